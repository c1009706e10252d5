/*
 * Implements the shared behaviour of trace events: resolving their ids through the data set,
 * visitor dispatch, filling search operands, row descriptions, the symbol-service instruction
 * lookups behind program events, and the factories. An EventIdentity holds only ids, and each
 * access resolves them again through the data set. resolve() turns a null data set or a thrown
 * Exception into a logged, empty answer. The description helpers append to the caller's string and
 * run each lookup inside describeSafely, so a failed lookup shows as "?" instead of an exception.
 * The detail lookups pick an executable from the configuration by source id and software context
 * id, then walk one instruction per execution-history entry from the start address.
 */
#include "analysisdata/TraceEvents.h"

#include <typeinfo>

#include "analysisdata/AnalysisDataLog.h"
#include "analysisdata/TraceEventsImpl.h"
#include "common/Exception.h"

namespace vexaov {

namespace {

// File tag passed with __LINE__ to every Exception thrown here.
constexpr const char* kSourceFile = "TraceEvents";

void logError(const std::string& text) { analysisDataLog().Get(text, logERROR); }

// Formats the exception into one trace text and logs it as a single error line.
void logException(const Exception& exception) {
  std::string trace;
  formatExceptionTrace(trace, exception);
  logError(trace);
}

// Resolves an id through the data set without ever throwing: the lookup's answer, or an empty one.
template <typename Lookup>
auto resolve(const TraceDataSetPtr& dataSet, Lookup lookup) -> decltype(lookup(*dataSet)) {
  // A null data set logs and answers the value-initialised result of the lookup's return type (an
  // empty shared_ptr or nullptr), without dereferencing.
  if (!dataSet) {
    logError("null trace data set");
    return {};
  }
  // Only Exception is caught here, so any other type the lookup throws reaches the caller.
  try {
    return lookup(*dataSet);
  } catch (const Exception& exception) {
    logException(exception);
    return {};
  }
}

// Runs a lookup that may throw while a description is written: a description never throws, so a failure is
// logged and the missing information shows as "?".
template <typename Action>
void describeSafely(Action action) {
  // Exception and ov_sym_service::Error are caught; anything else propagates. Whatever the action
  // assigned before it threw stays assigned.
  try {
    action();
  } catch (const Exception& exception) {
    logException(exception);
  } catch (const ov_sym_service::Error& error) {
    logError(error.text);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Identity

std::shared_ptr<TraceConfiguration> EventIdentity::configuration() const {
  // Ids are stored signed, with -1 for a registry's default entry, and handed over as unsigned, so
  // -1 becomes 0xFFFFFFFF.
  const auto id = static_cast<std::uint32_t>(configurationId);
  return resolve(dataSet, [id](TraceDataSet& set) { return set.getTraceConfiguration(id); });
}

// Same pattern as configuration(): a shared reference, or empty when the data set is null or the
// lookup throws.
std::shared_ptr<TraceSource> EventIdentity::source() const {
  const auto id = static_cast<std::uint32_t>(sourceId);
  return resolve(dataSet, [id](TraceDataSet& set) { return set.getTraceSource(id); });
}

std::shared_ptr<TraceSoftwareContext> EventIdentity::softwareContext() const {
  const auto id = static_cast<std::uint32_t>(softwareContextId);
  return resolve(dataSet, [id](TraceDataSet& set) { return set.getSoftwareContext(id); });
}

std::shared_ptr<TraceHardwareContext> EventIdentity::hardwareContext() const {
  const auto id = static_cast<std::uint32_t>(hardwareContextId);
  return resolve(dataSet, [id](TraceDataSet& set) { return set.getHardwareContext(id); });
}

// The find* forms answer a plain pointer and take no reference; the detail lookups below call them
// for every program event.
const TraceConfiguration* EventIdentity::findConfiguration() const {
  const auto id = static_cast<std::uint32_t>(configurationId);
  return resolve(dataSet, [id](TraceDataSet& set) { return set.findTraceConfiguration(id); });
}

const TraceSource* EventIdentity::findSource() const {
  const auto id = static_cast<std::uint32_t>(sourceId);
  return resolve(dataSet, [id](TraceDataSet& set) { return set.findTraceSource(id); });
}

// ---------------------------------------------------------------------------------------------------------------
// Dispatch and search

void TraceData::accept(AnalysisDataVisitor& visitor) { visitor.visit(*this); }

// Each accept calls the visit overload of the event's own interface class, chosen at compile time
// from the static type of *this.
void TraceEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void AsmLinearProgramTraceEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void AsmBranchEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void AsmFunctionCallEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void AsmFunctionReturnEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void AsmInterruptEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void AsmDataReadEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void AsmDataWriteEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void AsmDataAddressEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void AsmDataValueEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void HardwareContextEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void SoftwareContextEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void SignalEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void CustomEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void ErrorEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }
void InfoEvent::accept(TraceEventVisitor& visitor) { visitor.visit(*this); }

// Kind 3 (Index) needs a NumericSearchOperand<uint64_t>; kinds 0-2 need a StringSearchOperand.
bool TraceEvent::fillSearchOperand(std::shared_ptr<SearchOperand> operand) {
  // A null operand answers false before its kind is read.
  if (!operand) return false;
  const int kind = operand->getKind();
  if (kind == SearchOperand::Index) {
    // dynamic_cast on a pointer yields nullptr for the wrong operand class, so a mismatch answers
    // false instead of throwing.
    auto* numeric = dynamic_cast<NumericSearchOperand<std::uint64_t>*>(operand.get());
    if (!numeric) return false;
    numeric->setValue(getIndex());
    return true;
  }
  // Index has already been handled, so only kinds 0-2 pass here; negative kinds and kinds above 3
  // answer false before any cast.
  if (kind < SearchOperand::Description || kind > SearchOperand::SourceName) return false;
  auto* text = dynamic_cast<StringSearchOperand*>(operand.get());
  if (!text) return false;
  switch (kind) {
    case SearchOperand::Description:
      text->setValue(toString());
      return true;
    case SearchOperand::TypeName:
      text->setValue(getTypeName());
      return true;
    // Only SourceName reaches here. A null source answers false and leaves the operand's value as
    // it was.
    default: {
      const std::shared_ptr<TraceSource> source = getTraceSource();
      if (!source) return false;
      text->setValue(source->getName());
      return true;
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Keys and descriptions

namespace detail {

// Printed as unsigned, so a negative key shows its 32-bit two's-complement value: -2 prints as
// 4294967294.
std::string keyText(int key) { return std::to_string(static_cast<std::uint32_t>(key)); }

// -1 means "no key" and gives an empty cell; every other value goes through keyText.
std::string optionalKeyText(int key) { return key == -1 ? std::string() : keyText(key); }

// Describes a linear event as "Function <name>. Address = <end>.". With no instruction infos,
// because the lookup threw or found none, it falls back to the start address, and only when the
// history has entries.
void describeLinear(std::string& out, AsmProgramTraceEvent& event, std::uint64_t address,
                    const std::uint64_t& endAddress, const ExecHistory& history) {
  const std::vector<std::shared_ptr<AsmInstructionInfo>>* infos = nullptr;
  // If getExecHistInstInfo throws, infos stays nullptr and the fallback text below is written.
  describeSafely([&] { infos = &event.getExecHistInstInfo(); });
  if (!infos || infos->empty()) {
    // A known start address with history entries still names an address, but the function stays
    // "?" because there is no info.
    if (address != kNoAddress && history.size() != 0) {
      out += "Function ?. Address = 0x";
      text::appendHex(out, address);
      out += '.';
    } else {
      out += "Address = ?.";
    }
    return;
  }
  // Stays "?" when the last info has no function or when its lookup throws.
  std::string name = "?";
  describeSafely([&] {
    // infos is non-empty here, so back() is the last executed instruction, whose function the row
    // shows.
    const AsmFunctionInfo& function = infos->back()->getFunctionInfo();
    if (!function.isNull()) name = function.getName();
  });
  out += "Function ";
  out += name;
  out += ". Address = ";
  // An endAddress of all ones prints "?" instead of a hex address.
  if (endAddress == kNoAddress) {
    out += '?';
  } else {
    out += "0x";
    text::appendHex(out, endAddress);
  }
  out += '.';
}

namespace {
// Each null level (no info, a null instruction, a null function) leaves "?". The checks run inside
// describeSafely, so a throwing lookup gives "?" too.
std::string functionName(const std::shared_ptr<AsmInstructionInfo>& info) {
  std::string name = "?";
  describeSafely([&] {
    if (info && !info->isNull() && !info->getFunctionInfo().isNull()) name = info->getFunctionInfo().getName();
  });
  return name;
}

// "0x<hex>", or "?" for the address of all ones.
void appendAddress(std::string& out, std::uint64_t address) {
  if (address == kNoAddress) {
    out += '?';
  } else {
    out += "0x";
    text::appendHex(out, address);
  }
}

// "<prefix>[<high>:<low>] = 0x<hex> ".
void appendBitsField(std::string& out, const char* prefix, std::uint64_t high, std::uint64_t low, std::uint64_t value) {
  out += prefix;
  out += '[';
  text::appendDecimal(out, high);
  out += ':';
  text::appendDecimal(out, low);
  out += "] = 0x";
  text::appendHex(out, value);
  out += ' ';
}
}  // namespace

// Writes "<source function> to <target function>. Source address = ... . Target address = ... .".
// Each info is fetched in its own describeSafely, so a failed source lookup does not lose the
// target's name.
void describeChangeOfFlow(std::string& out, AsmCOFProgramTraceEvent& event) {
  std::shared_ptr<AsmInstructionInfo> source;
  std::shared_ptr<AsmInstructionInfo> target;
  describeSafely([&] { source = event.getSrcInstInfo(); });
  describeSafely([&] { target = event.getTargInstInfo(); });
  out += functionName(source);
  out += " to ";
  out += functionName(target);
  out += ". Source address = ";
  // The addresses come from the event, not from the infos, so they print even when neither
  // function is found.
  appendAddress(out, event.getSourceAddress());
  out += ". Target address = ";
  appendAddress(out, event.getTargetAddress());
  out += '.';
}

// Writes the address, then the value. Values arrive as 32-bit words, word 0 the least significant.
void describeDataAccess(std::string& out, std::uint64_t address, const std::vector<std::uint64_t>& words) {
  if (address == kNoAddress) {
    out += "addr = ? ";
  } else {
    out += "addr = 0x";
    text::appendHex(out, address);
    out += ' ';
  }
  if (words.empty()) {
    out += "val = ?";
  } else if (words.size() <= 2) {
    // One or two words make one 64-bit value. For example, words[0]=0x1 and words[1]=0x2 give
    // 0x200000001, printed with its decimal form 8589934593.
    const std::uint64_t value = words.size() == 1 ? words[0] : ((words[1] << 32) | words[0]);
    out += "val = 0x";
    text::appendHex(out, value);
    out += " (";
    text::appendDecimal(out, value);
    out += ')';
  } else {
    // Three or more words print one field per word, from word 0 upward: word 0 is labelled [31:0],
    // word 1 is labelled [63:32], and so on.
    for (std::size_t i = 0; i < words.size(); ++i) appendBitsField(out, "val bits", 32 * i + 31, 32 * i, words[i]);
  }
}

// A named custom event shows its name alone. An unnamed one lists every value's 64-bit words.
void describeCustom(std::string& out, const std::string& name, const std::vector<std::vector<std::uint64_t>>& values) {
  if (!name.empty()) {
    out += name;
    return;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += "value ";
    text::appendDecimal(out, i);
    out += ": ";
    const std::vector<std::uint64_t>& words = values[i];
    // Words print from the highest index down, so the most significant field comes first. A
    // two-word value prints bits[127:64] and then bits[63:0].
    for (std::size_t k = words.size(); k-- > 0;) appendBitsField(out, "bits", 64 * k + 63, 64 * k, words[k]);
  }
}

}  // namespace detail

// An address of all ones prints neither the address nor the endianness. The element index follows
// in both cases, for example "Address = 0x10 Little Endian transfer Index = 3".
void AsmDataAddressEventImpl::appendDescription(std::string& out) {
  if (m_Address == detail::kNoAddress) {
    out += "Address unknown Endianness unknown ";
  } else {
    out += "Address = 0x";
    text::appendHex(out, m_Address);
    out += m_BigEndian ? " Big Endian transfer " : " Little Endian transfer ";
  }
  out += "Index = ";
  text::appendDecimal(out, m_ElementIndex);
}

// Written in both hex and decimal, with a trailing space after the closing parenthesis.
void AsmDataValueEventImpl::appendDescription(std::string& out) {
  out += "Value = 0x";
  text::appendHex(out, getValue());
  out += " (";
  text::appendDecimal(out, getValue());
  out += ") ";
}

// A non-empty text replaces the numeric form. Otherwise type and code both print in hex with no 0x
// prefix.
void ErrorEventImpl::appendDescription(std::string& out) {
  if (!m_Text.empty()) {
    out += m_Text;
    return;
  }
  out += "error type = ";
  text::appendHex(out, m_ErrorType);
  out += " error code = ";
  text::appendHex(out, m_ErrorCode);
}

namespace {

// " id = N name = X" for a registered context; nothing of the default context's id or an empty name.
template <typename Context>
void describeContext(std::string& out, const Context& context) {
  // -1 is the default context's id and prints no id; other ids print as unsigned.
  if (context.getId() != -1) {
    out += " id = ";
    text::appendDecimal(out, static_cast<std::uint32_t>(context.getId()));
  }
  if (!context.getName().empty()) {
    out += " name = ";
    out += context.getName();
  }
}

// "<kind> context" and the context switched to, looked up through the event's data set; " (invalid)" when it
// cannot be; `missing` is logged when the data set has no such context.
template <typename Lookup>
void describeContextSwitch(std::string& out, const char* kind, const TraceDataSetPtr& dataSet, const char* missing,
                           Lookup lookup) {
  // The kind label is written first, so an unresolvable context still shows which kind of switch
  // it was, as in "software context (invalid)".
  out += kind;
  if (!dataSet) {
    logError("null trace data set");
    out += " (invalid)";
    return;
  }
  // Only Exception is caught here; the lookup's other exception types reach the caller.
  try {
    const auto context = lookup(*dataSet);
    if (!context) {
      // A null `missing` means a context the data set lacks is shown as invalid but not logged.
      if (missing) logError(missing);
      out += " (invalid)";
    } else {
      describeContext(out, *context);
    }
  } catch (const Exception& exception) {
    logException(exception);
    out += " (invalid)";
  }
}

}  // namespace

// Passes no missing text, so an unknown hardware context is not logged, unlike an unknown software
// context.
void HardwareContextEventImpl::appendDescription(std::string& out) {
  const auto id = static_cast<std::uint32_t>(getContextId());
  describeContextSwitch(out, "hardware context", identity().dataSet, nullptr,
                        [id](TraceDataSet& set) { return set.getHardwareContext(id); });
}

void SoftwareContextEventImpl::appendDescription(std::string& out) {
  const auto id = static_cast<std::uint32_t>(getContextId());
  describeContextSwitch(out, "software context", identity().dataSet, "null software context",
                        [id](TraceDataSet& set) { return set.getSoftwareContext(id); });
}

// ---------------------------------------------------------------------------------------------------------------
// Program-event instruction lookups

namespace detail {

namespace {

// The lookups below run for every program event, on the row workers too: they hold what they find by plain
// pointer (the data set and the configuration keep it), so that workers never contend on a shared reference count.
bool usable(const ov_sym_service::Executable* executable) { return executable && !executable->is_null(); }

// Executables are keyed by the source id and the event's software context id, both as unsigned.
// The address is passed too, for configurations that choose by address.
const ov_sym_service::Executable* findExecutable(const TraceConfiguration& configuration, const TraceSource& source,
                                                 const EventIdentity& identity, std::uint64_t address) {
  const ExecKey key(static_cast<std::uint32_t>(source.getId()),
                    static_cast<std::uint32_t>(identity.softwareContextId));
  return configuration.findExec(key, address);
}

// Accepts TraceConfigurationImpl and any class derived from it. The logged lookups call this only
// after deciding to build, so other configuration classes throw at that point.
void requireConfigurationImpl(const TraceConfiguration& configuration) {
  if (!dynamic_cast<const TraceConfigurationImpl*>(&configuration)) {
    throw Exception(kSourceFile, __LINE__, "invalid trace configuration object");
  }
}

// Unlike a missing configuration, which callers tolerate, a missing source throws.
const TraceSource& requireSource(const EventIdentity& identity) {
  const TraceSource* source = identity.findSource();
  if (!source) throw Exception(kSourceFile, __LINE__, "invalid trace source");
  return *source;
}

}  // namespace

// Builds one AsmInstructionInfo per history entry, walking forward from `address` through the
// executable's instructions; each info gets that entry's flag, value and metrics. Every early
// return leaves `infos` and `endAddress` untouched. A missing source, or a configuration of the
// wrong class, throws.
void buildExecHistInstInfo(const EventIdentity& identity, std::uint64_t address, const ExecHistory& history,
                           std::vector<std::shared_ptr<AsmInstructionInfo>>& infos, std::uint64_t& endAddress) {
  Log& log = analysisDataLog();
  const TraceConfiguration* configuration = identity.findConfiguration();
  if (!configuration) {
    // A missing configuration is only a warning, and no instructions are built.
    log.Get("[getExecHistInstInfo]: NULL trace configuration", logWARNING);
    return;
  }
  const TraceSource& source = requireSource(identity);
  const ov_sym_service::Executable* executable = findExecutable(*configuration, source, identity, address);
  if (!usable(executable)) {
    // An event without an executable is logged at debug level only.
    if (log.isEnabled(logDEBUG)) log.Get("[getExecHistInstInfo] null executable", logDEBUG);
    return;
  }
  // The all-ones address means "no address": nothing is built, though the executable lookup above
  // already ran with it.
  if (address == kNoAddress) return;
  ov_sym_service::Executable_Impl* impl = executable->get_impl();
  // The start instruction must exist before a range is asked for; a null instruction there yields
  // no infos.
  if (impl->populate_instruction(address, false).is_null()) return;
  // Runs only once a start instruction is found, so a configuration of another class throws only
  // where there was something to build.
  requireConfigurationImpl(*configuration);

  const std::uint32_t count = history.size();
  std::vector<std::shared_ptr<AsmInstructionInfo>> built;
  built.reserve(count);
  // The range may hold fewer instructions than the history has entries, and the loop stops at
  // whichever ends first. For example, 5 entries over 3 instructions build 3 infos.
  const ov_sym_service::InstructionRange range = impl->instruction_range_of_count(address, count, false);
  std::uint32_t i = 0;
  for (auto it = range.begin(); it != range.end() && i < count; ++it, ++i) {
    // Entry i of the history goes with the i-th instruction counted from the start address.
    built.push_back(createAsmInstructionInfo(*it, history.getFlag(i), history.getValue(i), history.getMetrics(i)));
  }
  // endAddress becomes the runtime address of the last built info; an empty build leaves it
  // unchanged.
  if (!built.empty()) endAddress = built.back()->getRuntimeAddress();
  // infos is replaced only at the end, so a throw part-way leaves the caller's vector as it was.
  infos = std::move(built);
}

// Quiet form: a missing configuration or source, or a configuration of another class, answers
// nullptr where the logged lookups would warn or throw.
ov_sym_service::Executable_Impl* quietExecutable(const EventIdentity& identity, std::uint64_t address) {
  const TraceConfiguration* configuration = identity.findConfiguration();
  const TraceSource* source = identity.findSource();
  if (!configuration || !source) return nullptr;
  // This dynamic_cast admits the same classes that requireConfigurationImpl admits.
  if (!dynamic_cast<const TraceConfigurationImpl*>(configuration)) return nullptr;
  const ov_sym_service::Executable* executable = findExecutable(*configuration, *source, identity, address);
  return usable(executable) ? executable->get_impl() : nullptr;
}

ov_sym_service::Executable_Impl* quietExecutable(const EventIdentity& identity, std::uint64_t address,
                                                 AsmProgramTraceEvent::ExecutableMemo* memo) {
  // Without a memo, every call does the full lookup.
  if (!memo) return quietExecutable(identity, address);
  // A hit needs the same data set, compared by address, and all three ids. A null memo->dataSet
  // marks an empty memo, so it never hits.
  if (memo->dataSet && memo->dataSet == identity.dataSet.get() && memo->configurationId == identity.configurationId &&
      memo->sourceId == identity.sourceId && memo->softwareContextId == identity.softwareContextId)
    return memo->executable;
  ov_sym_service::Executable_Impl* executable = quietExecutable(identity, address);
  // The configuration is fetched again here only to learn its exact class.
  const TraceConfiguration* configuration = identity.findConfiguration();
  // Only the plain configuration finds executables by key alone; one that looks at the address is asked each time.
  if (configuration && typeid(*configuration) == typeid(TraceConfigurationImpl)) {
    // typeid requires exactly TraceConfigurationImpl, so derived classes are never memoised. The
    // answer is stored even when it is nullptr, so a key with no executable is not looked up
    // again.
    memo->dataSet = identity.dataSet.get();
    memo->configurationId = identity.configurationId;
    memo->sourceId = identity.sourceId;
    memo->softwareContextId = identity.softwareContextId;
    memo->executable = executable;
  } else {
    // Clearing the data set empties the memo, so the next call looks up again whatever its ids.
    memo->dataSet = nullptr;
  }
  return executable;
}

// Finds a change-of-flow end's instruction without logging. False tells the caller to fall back to
// lookUpSourceInfo or lookUpTargetInfo, which log.
bool findInstructionQuietly(const EventIdentity& identity, std::uint64_t address, bool isSource,
                            ov_sym_service::Instruction& instruction) {
  ov_sym_service::Executable_Impl* impl = quietExecutable(identity, address);
  if (!impl) return false;
  if (address == kNoAddress) {
    // The source lookup logs an invalid address; the target lookup answers a null info.
    instruction = ov_sym_service::Instruction();
    // A source at the all-ones address answers false, so the logged lookup writes its error. A
    // target there answers true with a null instruction, matching lookUpTargetInfo.
    return !isSource;
  }
  // A null instruction still answers true, because the logged lookups would give a null info for
  // it without logging.
  instruction = impl->populate_instruction(address, false);
  return true;
}

// Appends bare instructions, with the same start check and the same count limit as
// buildExecHistInstInfo. True only when at least one was appended.
bool listExecutedInstructions(const EventIdentity& identity, std::uint64_t address, const ExecHistory& history,
                              std::vector<ov_sym_service::Instruction>& instructions) {
  if (address == kNoAddress) return false;
  ov_sym_service::Executable_Impl* impl = quietExecutable(identity, address);
  if (!impl) return false;
  if (impl->populate_instruction(address, false).is_null()) return false;
  const std::uint32_t count = history.size();
  // Counting from the old size lets the vector arrive already holding instructions, which are
  // kept.
  const std::size_t first = instructions.size();
  const ov_sym_service::InstructionRange range = impl->instruction_range_of_count(address, count, false);
  std::uint32_t i = 0;
  for (auto it = range.begin(); it != range.end() && i < count; ++it, ++i) instructions.push_back(*it);
  return instructions.size() != first;
}

// Always returns an info, a null one when nothing is found. It logs an error for an unusable
// executable or the all-ones address, and throws for a missing source or a configuration of the
// wrong class.
std::shared_ptr<AsmInstructionInfo> lookUpSourceInfo(const EventIdentity& identity, std::uint64_t address,
                                                     const ExecHistory& history) {
  Log& log = analysisDataLog();
  const TraceConfiguration* configuration = identity.findConfiguration();
  const TraceSource& source = requireSource(identity);
  const ov_sym_service::Executable* executable =
      configuration ? findExecutable(*configuration, source, identity, address) : nullptr;
  if (!usable(executable) && log.isEnabled(logDEBUG)) log.Get("[getSrcInstInfo] null executable", logDEBUG);
  ov_sym_service::Instruction instruction;
  if (usable(executable) && address != kNoAddress) {
    instruction = executable->get_impl()->populate_instruction(address, false);
  } else {
    // Also reached when the executable is unusable, so that case logs both the debug line and this
    // error. The address prints in decimal.
    log.Get("[getSrcInstInfo] Address + " + std::to_string(address) + " is invalid", logERROR);
  }
  const std::uint32_t entries = history.size();
  // The source info takes the flag of the last history entry; with 4 entries it reads entry 3. An
  // empty history gives true.
  const bool flag = entries == 0 ? true : history.getFlag(entries - 1);
  // Without a configuration there is nothing to look up; the caller gets a null info.
  if (configuration) requireConfigurationImpl(*configuration);
  // The info's value is the event index, where buildExecHistInstInfo passes each history entry's
  // value.
  return createAsmInstructionInfo(instruction, flag, identity.index, nullptr);
}

// Like lookUpSourceInfo, but an invalid address is not logged, the flag is always false and the
// value is 0.
std::shared_ptr<AsmInstructionInfo> lookUpTargetInfo(const EventIdentity& identity, std::uint64_t address) {
  Log& log = analysisDataLog();
  const TraceConfiguration* configuration = identity.findConfiguration();
  const TraceSource& source = requireSource(identity);
  const ov_sym_service::Executable* executable =
      configuration ? findExecutable(*configuration, source, identity, address) : nullptr;
  if (!usable(executable) && log.isEnabled(logDEBUG)) log.Get("[getTargInstInfo] null executable", logDEBUG);
  ov_sym_service::Instruction instruction;
  if (usable(executable) && address != kNoAddress) {
    instruction = executable->get_impl()->populate_instruction(address, false);
  }
  if (configuration) requireConfigurationImpl(*configuration);
  return createAsmInstructionInfo(instruction, false, 0, nullptr);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------------------------
// Factories

std::shared_ptr<AsmLinearProgramTraceEvent> createAsmLinearProgramTraceEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    int imageIndex, const ExecHistory& history, int rightHandKey) {
  // Passes VEXAOV_EVENT_IDENTITY and the linear event's address, image index, history and
  // right-hand key to makePooledEvent, which takes the storage from the event pool.
  return detail::makePooledEvent<AsmLinearProgramTraceEventImpl>(VEXAOV_EVENT_IDENTITY, address, imageIndex, history,
                                                          rightHandKey);
}

std::shared_ptr<AsmBranchEvent> createAsmBranchEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    std::uint64_t sourceAddress, int sourceImageIndex, std::uint64_t targetAddress, int targetImageIndex,
    const ExecHistory& history, int rightHandKey) {
  // The change-of-flow factories pass each end's address and image index. Of the four, only the
  // branch also takes a right-hand key.
  return detail::makePooledEvent<AsmBranchEventImpl>(VEXAOV_EVENT_IDENTITY, address, sourceAddress, sourceImageIndex,
                                              targetAddress, targetImageIndex, history, rightHandKey);
}

std::shared_ptr<AsmFunctionCallEvent> createAsmFunctionCallEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    std::uint64_t sourceAddress, int sourceImageIndex, std::uint64_t targetAddress, int targetImageIndex,
    const ExecHistory& history) {
  return detail::makePooledEvent<AsmFunctionCallEventImpl>(VEXAOV_EVENT_IDENTITY, address, sourceAddress, sourceImageIndex,
                                                    targetAddress, targetImageIndex, history);
}

std::shared_ptr<AsmFunctionReturnEvent> createAsmFunctionReturnEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    std::uint64_t sourceAddress, int sourceImageIndex, std::uint64_t targetAddress, int targetImageIndex,
    const ExecHistory& history) {
  return detail::makePooledEvent<AsmFunctionReturnEventImpl>(VEXAOV_EVENT_IDENTITY, address, sourceAddress,
                                                      sourceImageIndex, targetAddress, targetImageIndex, history);
}

std::shared_ptr<AsmInterruptEvent> createAsmInterruptEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    std::uint64_t sourceAddress, int sourceImageIndex, std::uint64_t targetAddress, int targetImageIndex,
    const ExecHistory& history) {
  return detail::makePooledEvent<AsmInterruptEventImpl>(VEXAOV_EVENT_IDENTITY, address, sourceAddress, sourceImageIndex,
                                                 targetAddress, targetImageIndex, history);
}

std::shared_ptr<AsmDataReadEvent> createAsmDataReadEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    int size, const ValueWords& valueWords) {
  // The value words are stored as given: 32 bits per word, word 0 the least significant, as
  // describeDataAccess reads them.
  return detail::makePooledEvent<AsmDataReadEventImpl>(VEXAOV_EVENT_IDENTITY, address, size, valueWords);
}

std::shared_ptr<AsmDataWriteEvent> createAsmDataWriteEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    int size, const ValueWords& valueWords) {
  return detail::makePooledEvent<AsmDataWriteEventImpl>(VEXAOV_EVENT_IDENTITY, address, size, valueWords);
}

std::shared_ptr<AsmDataAddressEvent> createAsmDataAddressEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    bool bigEndian, std::uint32_t elementIndex, int leftHandKey, int rightHandKey, const std::string& text) {
  // The only factory that takes both a left-hand and a right-hand key, as ints.
  return detail::makePooledEvent<AsmDataAddressEventImpl>(VEXAOV_EVENT_IDENTITY, address, bigEndian, elementIndex,
                                                   leftHandKey, rightHandKey, text);
}

std::shared_ptr<AsmDataValueEvent> createAsmDataValueEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t value,
    int leftHandKey, const std::string& text) {
  return detail::makePooledEvent<AsmDataValueEventImpl>(VEXAOV_EVENT_IDENTITY, value, leftHandKey, text);
}

std::shared_ptr<HardwareContextEvent> createHardwareContextEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, int contextId) {
  // contextId is the context switched to. It is resolved through the data set only when the
  // description is written.
  return detail::makePooledEvent<HardwareContextEventImpl>(VEXAOV_EVENT_IDENTITY, contextId);
}

std::shared_ptr<SoftwareContextEvent> createSoftwareContextEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, int contextId) {
  return detail::makePooledEvent<SoftwareContextEventImpl>(VEXAOV_EVENT_IDENTITY, contextId);
}

std::shared_ptr<SignalEvent> createSignalEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const std::string& name,
    bool asserted) {
  return detail::makePooledEvent<SignalEventImpl>(VEXAOV_EVENT_IDENTITY, name, asserted);
}

std::shared_ptr<CustomEvent> createCustomEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const CustomValues& values,
    const std::string& name) {
  // The name, when non-empty, is all that describeCustom shows; the values print only for an
  // unnamed event.
  return detail::makePooledEvent<CustomEventImpl>(VEXAOV_EVENT_IDENTITY, values, name);
}

std::shared_ptr<ErrorEvent> createErrorEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t errorType,
    std::uint64_t errorCode, const std::string& text) {
  // errorType and errorCode appear in the description only when text is empty.
  return detail::makePooledEvent<ErrorEventImpl>(VEXAOV_EVENT_IDENTITY, errorType, errorCode, text);
}

std::shared_ptr<InfoEvent> createInfoEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const std::string& text,
    int rightHandKey) {
  return detail::makePooledEvent<InfoEventImpl>(VEXAOV_EVENT_IDENTITY, text, rightHandKey);
}

#undef VEXAOV_EVENT_IDENTITY

// Registry objects are plain make_shared allocations and are not pooled like events.
std::shared_ptr<TraceDataSet> createTraceDataSet(int id) { return std::make_shared<TraceDataSetImpl>(id); }

std::shared_ptr<TraceSource> createTraceSource(int id, const std::string& name, int type) {
  return std::make_shared<TraceSourceImpl>(id, name, type);
}

std::shared_ptr<TraceSoftwareContext> createTraceSoftwareContext(int id, const std::string& name, int type,
                                                                 int secondValue) {
  return std::make_shared<TraceSoftwareContextImpl>(id, name, type, secondValue);
}

std::shared_ptr<TraceHardwareContext> createTraceHardwareContext(int id, const std::string& name, int type) {
  return std::make_shared<TraceHardwareContextImpl>(id, name, type);
}

std::shared_ptr<TraceConfiguration> createTraceConfiguration(int id) {
  return std::make_shared<TraceConfigurationImpl>(id);
}

// Builds a configuration that starts out holding executables and an address map.
// createTraceConfiguration gives one with the id alone.
std::shared_ptr<TraceConfiguration> createTraceConfigurationWithExecs(int id, const ExecutableMap& executables,
                                                                      int intValue, const AddressMap& addressMap) {
  return std::make_shared<TraceConfigurationImpl>(id, executables, intValue, addressMap);
}

}  // namespace vexaov
