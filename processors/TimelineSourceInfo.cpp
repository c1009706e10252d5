/*
 * Turns one source's events into timeline records. Context switches select or create a
 * TimelineContextInfo holding that context's functions. Program events are resolved through the
 * trace configuration's executable to instructions and their procedures, so each run of
 * consecutive instructions in one function becomes a FunctionBlock record. All records pass
 * through one scratch TimelineEventInfo into the spool, and repeated lookup failures go to the
 * processor's shared RepeatedMessageLog.
 */
#include "processors/TimelineSourceInfo.h"

#include "processors/ITraceEventProcessor.h"

namespace vexaov {

namespace {

constexpr std::uint64_t kAllOnes = ~std::uint64_t(0);
const char* const kNoExecutable = "[TimelineSourceInfo][addEventToList] Not found executable for address : ";
const char* const kInvalidAddress = "[TimelineSourceInfo][addEventToList] Invalid address";
const char* const kInvalidInstruction = "[TimelineSourceInfo][addEventToList] Invalid instruction";
const char* const kInvalidInstructionAt = "Invalid instruction at address : ";

// Procedures are the same function when name and start address agree. The same object is trivially the same;
// an empty handle equals only another empty handle.
bool sameFunction(const ov_sym_service::Procedure& a, const ov_sym_service::Procedure& b) {
  ov_sym_service::Procedure_Impl* pa = a.get_impl();
  ov_sym_service::Procedure_Impl* pb = b.get_impl();
  if (pa == pb) return true;
  if (!pa || !pb) return false;
  return pa->get_address() == pb->get_address() && pa->get_name() == pb->get_name();
}

}  // namespace

TimelineSourceInfo::TimelineSourceInfo(std::int32_t sourceId, std::string name, RepeatedMessageLog& messages)
    : m_SourceId(sourceId), m_Name(std::move(name)), m_Messages(messages) {}

void TimelineSourceInfo::addRecord(TimelineEventType type, std::uint64_t index, std::uint64_t address,
                                   std::int32_t count, std::int32_t contextId) {
  // Only the numeric fields are set here; m_Text is whatever the caller left, and only Error lines
  // write it.
  m_Scratch.m_Type = type;
  m_Scratch.m_Index = index;
  m_Scratch.m_Address = address;
  m_Scratch.m_Count = count;
  m_Scratch.m_ContextId = contextId;
  m_Events.add(m_Scratch);
}

std::shared_ptr<TimelineContextInfo> TimelineSourceInfo::addContext(TraceEvent& event) {
  const std::int32_t id = event.getSoftwareContextId();
  auto context = std::make_shared<TimelineContextInfo>(id);
  context->collectFunctions(event.getTraceConfiguration());
  // emplace does not replace an entry, and this is only reached for an id not yet in the map.
  m_Contexts.emplace(static_cast<std::uint32_t>(id), context);
  return context;
}

void TimelineSourceInfo::switchContext(TraceEvent& event) {
  const std::int32_t id = event.getSoftwareContextId();
  const auto found = m_Contexts.find(static_cast<std::uint32_t>(id));
  // A context seen before keeps the functions collected when it was first seen.
  m_CurrentContext = found != m_Contexts.end() ? found->second : addContext(event);
  addRecord(ContextSwitch, event.getIndex(), 0, 0, id);
}

void TimelineSourceInfo::addEventToList(TraceEvent& event) {
  const std::uint64_t kind = event.getKindMask();
  if (isProgramEvent(kind)) {
    // A program kind whose object is not an AsmProgramTraceEvent is dropped.
    if (auto* program = dynamic_cast<AsmProgramTraceEvent*>(&event)) addProgramEvent(*program, kind);
  } else if (isInfoEvent(kind)) {
    m_Description.clear();
    event.appendDescription(m_Description);
    if (m_Description == kTraceEndText) addRecord(TraceEnd, 0, 0, 0, 0);
  } else if (isErrorEvent(kind)) {
    m_Scratch.m_Text.clear();
    event.appendTraceSourceName(m_Scratch.m_Text);
    addRecord(Error, event.getIndex(), 0, 0, 0);
    // Cleared again so the scratch record carries no text into later records.
    m_Scratch.m_Text.clear();
  }
}

void TimelineSourceInfo::addProgramEvent(AsmProgramTraceEvent& event, std::uint64_t kind) {
  const bool changeOfFlow = isChangeOfFlowEvent(kind);
  auto* cof = changeOfFlow ? dynamic_cast<AsmCOFProgramTraceEvent*>(&event) : nullptr;
  // For change-of-flow events the address is the branch itself, not its target.
  const std::uint64_t address = cof ? cof->getSourceAddress() : event.getAddress();
  // Program events that arrive before any switch get a context built from their own software
  // context id.
  if (!m_CurrentContext) m_CurrentContext = addContext(event);

  const std::shared_ptr<TraceConfiguration> configuration = event.getTraceConfiguration();
  const ExecKey key(static_cast<std::uint32_t>(event.getTraceSourceId()),
                    static_cast<std::uint32_t>(event.getSoftwareContextId()));
  // The executable is looked up by source id, software context id and address.
  const ov_sym_service::Executable* executable = configuration ? configuration->findExec(key, address) : nullptr;
  ov_sym_service::Executable_Impl* impl = executable ? executable->get_impl() : nullptr;
  if (!impl) {
    m_Messages.write(kNoExecutable, std::to_string(address), logERROR);
    return;
  }
  // This check runs after the executable lookup, so an all-ones address without an executable is
  // reported as not found.
  if (address == kAllOnes) {
    m_Messages.write(kInvalidAddress, logWARNING);
    return;
  }
  const ov_sym_service::Instruction first = impl->populate_instruction(address, false);
  if (first.is_null()) {
    m_Messages.write(kInvalidInstruction, logWARNING);
    return;
  }

  // The procedure at the event's address is the starting function of the run.
  ov_sym_service::Procedure function = first->get_procedure();
  std::uint64_t blockStart = address;
  std::int32_t count = 0;
  const std::uint64_t index = event.getIndex();
  // A block starts at its first executed instruction: a change-of-flow event's address is its branch, which may
  // end a run that started further up (Nexus events carry the whole run before the branch).
  const auto countInstruction = [&](std::uint64_t runtimeAddress) {
    const ov_sym_service::Instruction instruction = impl->populate_instruction(runtimeAddress, false);
    if (instruction.is_null()) {
      m_Messages.write(kInvalidInstructionAt, std::to_string(runtimeAddress), logERROR);
      return;
    }
    const ov_sym_service::Procedure procedure = instruction->get_procedure();
    if (!sameFunction(procedure, function)) {
      // A change of procedure closes the run so far as one block starting at blockStart.
      addRecord(FunctionBlock, index, blockStart, count, 0);
      count = 0;
      function = procedure;
    }
    // blockStart takes the instruction's runtime address whenever a run begins.
    if (count == 0) blockStart = instruction->get_runtime_address();
    ++count;
  };
  const auto& executed = event.getExecHistInstInfo();
  bool sawBranch = false;
  // Example: a branch at 0x108 whose list holds 0x100, 0x104 and 0x108 in one function sets
  // sawBranch and gives one block at 0x100 with count 3. If the list stops at 0x104, the branch is
  // counted after it, still giving count 3.
  for (const auto& info : executed) {
    const std::uint64_t runtimeAddress = info->getRuntimeAddress();
    sawBranch |= runtimeAddress == address;
    countInstruction(runtimeAddress);
  }
  // The branch ran after the instructions of the list when the list does not hold it.
  if (cof && !executed.empty() && !sawBranch) countInstruction(address);
  // An event without history counts as one instruction at its address, since blockStart still
  // holds that address.
  if (executed.empty()) count = 1;
  if (count != 0) addRecord(FunctionBlock, index, blockStart, count, 0);
  // The branch target follows as a block record with count 0.
  if (cof) addRecord(FunctionBlock, index, cof->getTargetAddress(), 0, 0);
}

void TimelineSourceInfo::saveTOC(std::ofstream& out) const {
  // The list of contexts ends with a lone "*" line.
  out << "***Sources: " << m_Name << '\n';
  for (const auto& entry : m_Contexts) {
    if (!out.is_open()) {
      timelineLog().Get("[saveTOC] Stream was not opened for saving context info!", logERROR);
      continue;
    }
    out << "***Contexts: " << entry.first << '\n';
  }
  out << "*\n";
}

std::uint64_t TimelineSourceInfo::saveSourceInfo(std::ofstream& out) {
  if (!out.is_open()) {
    timelineLog().Get("[saveSourceInfo] Stream was not opened for saving source info!", logERROR);
    return 0;
  }
  out << "***Trace_Source_ID " << m_Name << "\n\n";
  // Contexts are written in id order; the data section then holds every record line in arrival
  // order.
  for (const auto& entry : m_Contexts) entry.second->saveContextInfo(out);
  out << "**Data\n";
  m_Events.copyTo(out);
  return m_Events.size();
}

}  // namespace vexaov
