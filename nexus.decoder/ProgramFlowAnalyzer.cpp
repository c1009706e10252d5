/*
 * Rebuilds executed instruction paths from Nexus branch-history messages by walking the
 * executable's instructions from the client's current address, and turns the walk into linear,
 * branch, call, return, interrupt and information events. addTraceEvents reads the history bits
 * and the instruction count, steps through instructions (passing cached plain runs in one step),
 * uses history bits at conditional and branch instructions, and follows targets from the
 * instruction or the return list. finalize then sets the new PC from the message's address through
 * updatePC and emits the closing change-of-flow event. ProgramTraceInfo carries state between
 * messages: current and last address, return list, plain-run cache and the address-range flag.
 */
#include "nexus.decoder/ProgramFlowAnalyzer.h"

#include <cstdio>
#include <vector>

#include "analysisdata/TraceConfiguration.h"
#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "common/Exception.h"
#include "nexus.decoder/DecoderContext.h"
#include "nexus.decoder/NexusLog.h"
#include "sym.services/MrexInstruction.h"

namespace Nexus {

namespace {

// Used both when an unconditional indirect branch meets an empty return list inside the history
// and when one turns up before the message's count is used up.
constexpr const char* kUnconditionalIndirectRecovery =
    "Recovered after finding incorrectly traced unconditional indirect branch instruction.";
constexpr const char* kUnconditionalIndirectError =
    "Error while decoding Nexus branch message: unconditional indirect branch instruction traced incorrectly";

}  // namespace

// An unknown address gives an empty Instruction without asking the executable; any other address
// is decoded by the executable at that runtime address.
Instruction instructionAt(const ProgramTraceInfo& program, std::uint64_t address) {
  if (address == kUnknownAddress) return Instruction();
  return (*program.executable)->populate_instruction(address, false);
}

bool hasExecutable(const ProgramTraceInfo& program) {
  return program.executable && !program.executable->is_null();
}

std::unique_ptr<ov_sym_service::Instruction_Impl> makeAddressOnlyInstruction(std::uint64_t address) {
  return std::make_unique<ov_sym_service::Void_Instruction_Impl>(address, ov_sym_service::Procedure());
}

std::uint32_t field32(const vexaov::NexusMessage& message, const char* name, unsigned position) {
  return message.getFieldByName(name, position).to_ulong();
}

std::uint64_t fieldLow(const vexaov::NexusMessage& message, const char* name, unsigned position) {
  return message.getFieldByName(name, position).lowWord();
}

std::uint32_t IndirectBranchHistoryMsgAnalyzer::architecture() const {
  DecoderContext_OVImpl* context = contextOV();
  if (!context) VEXAOV_THROW("Invalid Nexus context object");
  return context->architecture();
}

ProgramTraceInfo& IndirectBranchHistoryMsgAnalyzer::programOf(NexusClientInfo& client) {
  if (!client.programTrace) VEXAOV_THROW("Invalid program trace context info");
  return *client.programTrace;
}

// Keeps the return list as a bounded stack with the newest address at the front: depth 0 disables
// it, and a full list drops its oldest entry first. E.g. a 4-byte call at 0x1000 pushes 0x1004,
// and with depth 2 the list [A, B] becomes [0x1004, A].
void IndirectBranchHistoryMsgAnalyzer::pushReturnAddress(ProgramTraceInfo& program, const Instruction& call) {
  if (program.returnStackDepth == 0) return;
  if (program.returnStack.size() >= program.returnStackDepth) program.returnStack.pop_back();
  program.returnStack.push_front(call.get_runtime_address() + call.get_size());
}

std::uint64_t IndirectBranchHistoryMsgAnalyzer::getHistory(const vexaov::NexusMessage& message) {
  return fieldLow(message, "HIST", 5);
}

std::uint32_t IndirectBranchHistoryMsgAnalyzer::getICNT(NexusClientInfo&, const vexaov::NexusMessage& message) {
  // architecture() is called only for its check: it throws when the analyzer has no concrete
  // context.
  architecture();
  return field32(message, "ICNT", 3);
}

// E.g. a RISC-V UADDR of 0x91A gives 0x1234; on the other set the field is used as sent.
std::uint64_t IndirectBranchHistoryMsgAnalyzer::getBranchAddressField(const vexaov::NexusMessage& message) {
  const std::uint64_t unique = fieldLow(message, "UADDR", 4);
  // RISC-V address fields count 16-bit units.
  return isRiscv() ? unique * 2 : unique;
}

bool IndirectBranchHistoryMsgAnalyzer::isExceptionBranch(const vexaov::NexusMessage& message) {
  // Architectures below 2 never report exception branches, so BTYPE is read only from 2 upwards,
  // and only a BTYPE of 1 counts.
  if (architecture() < 2) return false;
  return field32(message, "BTYPE", 2) == 1;
}

// Walks from the client's current address, first through the len history bits, where each
// conditional or branch instruction uses one bit, then on through count (ICNT, in half-words),
// where plain instructions subtract size / 2. Taken direct branches and returns resolved from the
// return list close change-of-flow events; the remaining history goes to finalize together with
// the message's own target.
void IndirectBranchHistoryMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                      std::uint64_t time, EventList& events) {
  logDebug([] { return std::string("[IndirectBrHistMsgAnalyzer::addTraceEvents] Start creating events"); });
  const unsigned tcode = message.getTCode();
  const std::uint64_t historyField = getHistory(message);
  ProgramTraceInfo& program = programOf(client);
  std::uint32_t count = getICNT(client, message);
  // start is where the current event's range of instructions begins; it moves to the new pc each
  // time an event is emitted.
  std::uint64_t start = program.currentAddress;
  std::uint32_t eventNumber = 1;
  vexaov::ExecHistory history;
  Instruction current;
  if (!hasExecutable(program)) {
    logDebug([] { return std::string("[IndirectBranchHistoryMsgAnalyzer::addTraceEvents] Null executable."); });
    addNoExeTraceEvent(message, client, time, events);
    return;
  }
  // pc aliases program.currentAddress, so each step of the walk updates the client state that the
  // next message starts from.
  std::uint64_t& pc = program.currentAddress;
  if (pc != kUnknownAddress) current = instructionAt(program, pc);

  // History bits below the stop bit, oldest first.
  int stop = 63;
  while (stop >= 0 && ((historyField >> stop) & 1u) == 0) --stop;
  // len counts the bits under the stop bit; a field of 0 or 1 has none. E.g. 0b1011 gives stop 3
  // and len 3, and bitAt(0), bitAt(1), bitAt(2) read bits 2, 1, 0, that is 0, 1, 1.
  unsigned len = stop > 0 ? static_cast<unsigned>(stop) : 0;
  unsigned pos = 0;
  // After the previous message's PC was replaced through the address map, the flag is cleared and
  // one bit dropped: with len one lower, bitAt starts one bit lower, so for 0b1011 only bits 1 and
  // 0 (1, 1) are walked.
  if (len != 0 && client.addressRangeHit) {
    client.addressRangeHit = false;
    --len;
  }
  auto bitAt = [&](unsigned p) { return ((historyField >> (len - 1 - p)) & 1u) != 0; };

  // Each history entry, and the change-of-flow, linear and predicate events made inside the walk,
  // carry the last timestamp when timestamps are enabled, else 0.
  const std::uint64_t entryValue = client.timestampsEnabled ? client.lastTimestamp : 0;
  // Only TCODE 29 messages recover: a note is added, and pc and current are cleared so the walk
  // stops and finalize gets no last instruction; any other TCODE throws the error text.
  auto recoverOrThrow = [&](const char* recovery, const char* error) {
    if (tcode != 29) VEXAOV_THROW(error);
    addInfoEvent(client, time, events, recovery, eventNumber++);
    pc = kUnknownAddress;
    current = Instruction();
  };

  // The plain instructions walked since the last other one, kept as a run for later walks when the walk leaves them.
  program.plainRuns.use(program.executable->get_impl(), program.conditionalHistory);
  PlainRuns::Run walked;
  // record ignores an empty run and keeps any longer run already stored from the same start;
  // walked is reset so that the next plain instruction opens a new run.
  const auto keepWalked = [&] {
    program.plainRuns.record(walked);
    walked = PlainRuns::Run();
  };

  // The walk goes on while history bits or count remain, and stops once pc becomes unknown through
  // recovery, a failed decode or a zero branch target.
  while ((pos < len || count != 0) && pc != kUnknownAddress) {
    // A known run of plain instructions passes in one step where the count does not end inside it.
    if (const PlainRuns::Run* run = program.plainRuns.find(pc)) {
      // In the history phase plain instructions use neither bits nor count, so the whole run
      // passes; after it, the run passes only if count covers all its half-words. E.g. with
      // halfWords 8, count 10 leaves 2, while count 6 falls back to single steps so the walk can
      // stop inside the run.
      if (pos < len || count >= run->halfWords) {
        history.pushBackRun(run->count, true, entryValue);
        if (pos >= len) count -= run->halfWords;
        // Runs passed back to back, and the plain instructions around them, merge into one walked
        // run from the first address, so later walks can pass the whole stretch at once.
        if (walked.count == 0) walked.start = pc;
        walked.count += run->count;
        walked.halfWords += run->halfWords;
        walked.bytes += run->bytes;
        walked.last = run->last;
        pc += run->bytes;
        // current becomes the run's last instruction, which finalize uses as the source if the
        // walk ends here.
        current = Instruction(run->last);
        continue;
      }
    }
    current = instructionAt(program, pc);
    const std::uint32_t size = current ? current.get_size() : 0;
    // A size of 0 means nothing could be decoded at pc. The walk loses sync: pc, lastAddress and
    // start go unknown and the return list is cleared. With lastAddress unknown, updatePC in
    // finalize leaves PC unknown, so finalize only logs an error.
    if (size == 0) {
      keepWalked();
      nexusLog().Get("Decoder went out of sync - failed to disassemble instruction at address " + std::to_string(pc),
                     vexaov::logERROR);
      pc = program.lastAddress = start = kUnknownAddress;
      program.returnStack.clear();
      break;
    }
    const bool cond = isConditionalInstruction(current, program.conditionalHistory);
    const bool cof = isChangeOfFlow(current);
    const bool direct = hasStaticTarget(current);
    const bool historyPhase = pos < len;
    const bool bit = historyPhase && bitAt(pos);
    bool taken = false;
    bool returnResolved = false;
    // Any instruction that is not plain ends the current plain run before it is classified, so
    // runs hold only plain instructions.
    if (cond || cof || direct) keepWalked();

    // Conditional instructions that are not branches, and conditional direct branches, take their
    // bit as taken; after the history they count as not taken and leave count unchanged.
    if (cond && (!cof || direct)) {
      if (historyPhase) {
        taken = bit;
        ++pos;
      }
    } else if (cond) {
      // A conditional indirect branch with its bit set is taken only while the return list has an
      // entry; with the list empty the walk recovers or throws.
      if (historyPhase) {
        if (!bit) {
          ++pos;
        } else if (!program.returnStack.empty()) {
          taken = true;
          ++pos;
        } else {
          recoverOrThrow(
              "Recovered after finding incorrectly traced conditional indirect branch instruction.",
              "Error while decoding Nexus branch message: conditional indirect branch instruction traced incorrectly");
          break;
        }
      }
    } else if (direct) {
      // Inside the history an unconditional direct branch still uses a bit. Past it, the branch is
      // followed and count drops to 0, ending the walk; a recovery note comes first unless count
      // is exactly 1 and endsWithDirectBranch returns true, which in this class it never does.
      if (historyPhase) {
        taken = bit;
        ++pos;
      } else {
        if (count > 1 || (count == 1 && !endsWithDirectBranch()))
          addInfoEvent(client, time, events,
                       "Recovered after finding incorrectly traced unconditional direct branch instruction.",
                       eventNumber++);
        taken = true;
        count = 0;
      }
    } else if (cof) {
      // Inside the history an unconditional indirect branch resolves only through the return list,
      // whatever its kind; with the list empty the walk recovers or throws.
      if (historyPhase) {
        if (program.returnStack.empty()) {
          recoverOrThrow(kUnconditionalIndirectRecovery, kUnconditionalIndirectError);
          break;
        }
        taken = returnResolved = true;
        ++pos;
      } else {
        // The message's own branch.
        if (count <= 1) break;
        if (count == getICNT(client, message)) {
          addInfoEvent(client, time, events, kUnconditionalIndirectRecovery, eventNumber++);
          break;
        }
        recoverOrThrow(kUnconditionalIndirectRecovery, kUnconditionalIndirectError);
        break;
      }
    } else {
      // A plain instruction is always recorded as taken; past the history it uses size / 2 of
      // count (2 for a 4-byte instruction) and extends the walked run.
      taken = true;
      if (!historyPhase) count -= size / 2;
      if (walked.count == 0) walked.start = pc;
      ++walked.count;
      walked.halfWords += size / 2;
      walked.bytes += size;
      walked.last = current.get_impl();
    }

    history.pushBack(taken, entryValue, nullptr);

    // pc moves on sequentially for non-branches, not-taken branches, and conditional branches
    // while count is nonzero; only the remaining taken branches pick a target.
    if (!cof || (cond && count != 0) || !taken) {
      pc += size;
    } else {
      // Only a direct call pushes its return address here; the call that ends the message is
      // pushed in finalize.
      if (isCall(current) && direct) pushReturnAddress(program, current);
      if (returnResolved) {
        // Taken from the return list, whatever the instruction's kind; the entry is used up.
        pc = program.returnStack.front();
        program.returnStack.pop_front();
      } else if (direct) {
        pc = staticTargetAddress(current);
        // A static target of 0 is treated as unresolvable: pc goes unknown and the walk stops.
        if (pc == 0) {
          pc = kUnknownAddress;
          break;
        }
      } else if (isReturn(current) && !program.returnStack.empty()) {
        pc = program.returnStack.front();
        program.returnStack.pop_front();
      } else if (tcode == 29) {
        addInfoEvent(client, entryValue, events,
                     "Recovered after finding incorrectly traced indirect branch instruction.", eventNumber++);
        pc = kUnknownAddress;
        current = Instruction();
        break;
      } else {
        VEXAOV_THROW("Error while decoding Nexus branch message: indirect branch instruction traced incorrectly");
      }
    }

    // A taken direct branch or a return resolved from the return list closes an event from start
    // to this branch: the branch's own entry is popped, the event carries the entries before it,
    // and the next range starts at the target.
    if ((direct && taken) || returnResolved) {
      const Instruction target = instructionAt(program, pc);
      history.popBack();
      addChangeOfFlowEvent(message, client, entryValue, events, start, current, target, history, eventNumber++,
                           false, returnResolved ? FlowKind::Return : FlowKind::ByInstruction);
      start = pc;
      history.clear();
    } else if (cond && !cof && program.conditionalHistory) {
      addLinearEvent(client, entryValue, events, start, history, eventNumber++, current);
      start = pc;
      addInfoEvent(client, entryValue, events,
                   std::string("Predicate instruction bit =  ") + (taken ? "true." : "false."), eventNumber++);
      history.clear();
    }
  }
  // The last plain run is kept even when the walk ended inside it; record keeps any longer run
  // already known from the same start.
  keepWalked();
  finalize(message, client, time, events, start, current, history, eventNumber);
}

// Runs after the walk: updatePC sets PC from the message's address field, then the remaining
// history goes into one closing event.
void IndirectBranchHistoryMsgAnalyzer::finalize(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                std::uint64_t time, EventList& events, std::uint64_t start,
                                                Instruction last, vexaov::ExecHistory& history,
                                                std::uint32_t eventNumber) {
  ProgramTraceInfo& program = programOf(client);
  updatePC(message, client, time);
  const std::uint64_t next = program.currentAddress;
  const bool withExecutable = hasExecutable(program);
  // With no valid start (0 or unknown) there is no source for a branch, so the remaining history
  // becomes a linear event that begins at the new PC; if the new PC is unknown too, only an error
  // is logged.
  if (start == 0 || start == kUnknownAddress) {
    if (next == 0 || next == kUnknownAddress) {
      nexusLog().Get("[IndirectBranchHistoryMsgAnalyzer::finalize] Invalid source and target address.",
                     vexaov::logERROR);
      return;
    }
    const Instruction target = withExecutable ? instructionAt(program, next) : Instruction();
    addLinearEvent(client, time, events, next, history, eventNumber, target);
    return;
  }
  const Instruction target = next != kUnknownAddress && withExecutable ? instructionAt(program, next) : Instruction();
  // The message's own branch updates the return list: a call pushes its return address, while a
  // return clears the whole list instead of popping one entry.
  if (isCall(last)) {
    pushReturnAddress(program, last);
  } else if (isReturn(last)) {
    program.returnStack.clear();
  }
  // exceptionCheck is true only here, so only the message's own branch can become an interrupt
  // event.
  addChangeOfFlowEvent(message, client, time, events, start, last, target, history, eventNumber, true);
  logDebug([] { return std::string("[IndirectBrHistMsgAnalyzer::finalize] Finished creating events"); });
}

// The unique address is XORed with the last address, e.g. lastAddress 0x1000 and a field of 0x0234
// give 0x1234. Without a last address, PC stays as the walk left it.
void IndirectBranchHistoryMsgAnalyzer::updatePC(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                std::uint64_t) {
  const std::uint64_t address = getBranchAddressField(message);
  ProgramTraceInfo& program = programOf(client);
  if (program.lastAddress == kUnknownAddress) return;
  const std::uint64_t next = address ^ program.lastAddress;
  logDebug([&] {
    return "[IndirectBrHistMsgAnalyzer::updatePC] update PC from 0x" + hexDigits(program.currentAddress) + " to 0x" +
           hexDigits(next);
  });
  program.currentAddress = next;
  // A hit in the address map replaces PC and leaves lastAddress at the unmapped address, and the
  // flag makes the next message drop one history bit; otherwise the new PC becomes the base for
  // the next XOR.
  if (updatePC(client.sourceId, program)) {
    client.addressRangeHit = true;
  } else {
    program.lastAddress = program.currentAddress;
  }
}

// Looks PC up in the configuration's address map under the source id and software context id. A
// missing configuration is logged; a missing source, an empty map or no matching entry just
// returns false with PC unchanged.
bool IndirectBranchHistoryMsgAnalyzer::updatePC(std::uint32_t sourceId, ProgramTraceInfo& program) {
  const std::shared_ptr<vexaov::TraceDataSet> dataSet = m_context->getTraceDataSet();
  const std::shared_ptr<vexaov::TraceConfiguration> configuration =
      dataSet->getTraceConfiguration(program.configurationId);
  if (!configuration) {
    nexusLog().Get("[IndirectBrHistMsgAnalyzer::updatePC] invalid configuration", vexaov::logERROR);
    return false;
  }
  const std::shared_ptr<vexaov::TraceSource> source = dataSet->getTraceSource(sourceId);
  const vexaov::AddressMap& map = configuration->getAddressMap();
  if (!source || map.empty()) return false;
  auto entries = map.find(vexaov::ExecKey(static_cast<std::uint32_t>(source->getId()), program.softwareContextId));
  if (entries == map.end()) return false;
  auto entry = entries->second.find(vexaov::AddressEntry{program.currentAddress, 0});
  if (entry == entries->second.end()) return false;
  // lastAddress keeps the unmapped address, so the next message's XOR works from it.
  program.lastAddress = program.currentAddress;
  program.currentAddress = entry->second;
  return true;
}

void IndirectBranchHistoryMsgAnalyzer::addNoExeTraceEvent(const vexaov::NexusMessage& message,
                                                          NexusClientInfo& client, std::uint64_t time,
                                                          EventList& events) {
  const std::uint64_t previous = client.programTrace ? client.programTrace->currentAddress : kUnknownAddress;
  ProgramTraceInfo& program = programOf(client);
  const unsigned tcode = message.getTCode();
  // For TCODE 28 and 29 one branch event goes from the old PC to the new one, with an unknown
  // source address, image 0 and empty history; other TCODEs go through finalize with the old PC as
  // start and no last instruction.
  if (tcode == 28 || tcode == 29) {
    updatePC(message, client, time);
    const std::uint64_t next = program.currentAddress;
    if (next == 0 || next == kUnknownAddress) {
      nexusLog().Get("[IndirectBrHistMsgAnalyzer::addNoExeTraceEvent] Invalid source and target addresses for branch.",
                     vexaov::logERROR);
      return;
    }
    events.push_back(vexaov::createAsmBranchEvent(
        m_context->getTraceDataSet(), static_cast<std::int32_t>(program.configurationId),
        static_cast<std::int32_t>(client.sourceId), static_cast<std::int32_t>(program.softwareContextId),
        static_cast<std::int32_t>(program.hardwareContextId), eventTimestampWord(m_context->messageIndex(), 1), time,
        previous, kUnknownAddress, 0, next, 0, vexaov::ExecHistory(), -1));
    logDebug([&] {
      return "[IndirectBrHistMsgAnalyzer::addNoExeTraceEvent] AsmBranchEvent created for address 0x" + hexDigits(next);
    });
    return;
  }
  vexaov::ExecHistory history;
  finalize(message, client, time, events, previous, Instruction(), history, 1);
}

void IndirectBranchHistoryMsgAnalyzer::addInfoEvent(const NexusClientInfo& client, std::uint64_t time,
                                                    EventList& events, const std::string& text,
                                                    std::uint32_t eventNumber) {
  events.push_back(vexaov::createInfoEvent(m_context->getTraceDataSet(), -1, static_cast<std::int32_t>(client.sourceId),
                                           -1, -1, eventTimestampWord(m_context->messageIndex(), eventNumber), time,
                                           text, -1));
}

void IndirectBranchHistoryMsgAnalyzer::addLinearEvent(const NexusClientInfo& client, std::uint64_t time,
                                                      EventList& events, std::uint64_t start,
                                                      const vexaov::ExecHistory& history, std::uint32_t eventNumber,
                                                      const Instruction& instruction) {
  const ProgramTraceInfo& program = *client.programTrace;
  events.push_back(vexaov::createAsmLinearProgramTraceEvent(
      m_context->getTraceDataSet(), static_cast<std::int32_t>(program.configurationId),
      static_cast<std::int32_t>(client.sourceId), static_cast<std::int32_t>(program.softwareContextId),
      static_cast<std::int32_t>(program.hardwareContextId), eventTimestampWord(m_context->messageIndex(), eventNumber),
      time, start, imageIndexOf(instruction), history, -1));
}

// Chooses the event kind in order: interrupt (only with exceptionCheck and an exception BTYPE),
// return (by FlowKind or by the source instruction), call, then plain branch. An empty source or
// target gives kUnknownAddress and image 0.
void IndirectBranchHistoryMsgAnalyzer::addChangeOfFlowEvent(const vexaov::NexusMessage& message,
                                                            const NexusClientInfo& client, std::uint64_t time,
                                                            EventList& events, std::uint64_t start,
                                                            const Instruction& source, const Instruction& target,
                                                            const vexaov::ExecHistory& history,
                                                            std::uint32_t eventNumber, bool exceptionCheck,
                                                            FlowKind kind) {
  const ProgramTraceInfo& program = *client.programTrace;
  const std::uint64_t sourceAddress = source ? source.get_runtime_address() : kUnknownAddress;
  const int sourceImage = source ? imageIndexOf(source) : 0;
  const std::uint64_t targetAddress = target ? target.get_runtime_address() : kUnknownAddress;
  const int targetImage = target ? imageIndexOf(target) : 0;
  const auto dataSet = m_context->getTraceDataSet();
  const auto configurationId = static_cast<std::int32_t>(program.configurationId);
  const auto sourceId = static_cast<std::int32_t>(client.sourceId);
  const auto softwareId = static_cast<std::int32_t>(program.softwareContextId);
  const auto hardwareId = static_cast<std::int32_t>(program.hardwareContextId);
  const std::uint64_t word = eventTimestampWord(m_context->messageIndex(), eventNumber);
  if (exceptionCheck && isExceptionBranch(message)) {
    events.push_back(vexaov::createAsmInterruptEvent(dataSet, configurationId, sourceId, softwareId, hardwareId, word,
                                                     time, start, sourceAddress, sourceImage, targetAddress,
                                                     targetImage, history));
  } else if (kind == FlowKind::Return || isReturn(source)) {
    events.push_back(vexaov::createAsmFunctionReturnEvent(dataSet, configurationId, sourceId, softwareId, hardwareId,
                                                          word, time, start, sourceAddress, sourceImage,
                                                          targetAddress, targetImage, history));
  } else if (isCall(source)) {
    events.push_back(vexaov::createAsmFunctionCallEvent(dataSet, configurationId, sourceId, softwareId, hardwareId,
                                                        word, time, start, sourceAddress, sourceImage, targetAddress,
                                                        targetImage, history));
  } else {
    events.push_back(vexaov::createAsmBranchEvent(dataSet, configurationId, sourceId, softwareId, hardwareId, word,
                                                  time, start, sourceAddress, sourceImage, targetAddress, targetImage,
                                                  history, -1));
  }
}

void IndirectBranchHistoryMsgAnalyzer::flushWalkedInstructions(const NexusClientInfo& client, std::uint64_t time,
                                                               EventList& events, std::uint64_t start,
                                                               vexaov::ExecHistory& history,
                                                               std::uint32_t& eventNumber, const Instruction& last) {
  // Emits nothing when there is no history, no known start or no last instruction; otherwise the
  // walked entries become one linear event, eventNumber advances through the reference and history
  // is emptied.
  if (history.size() == 0 || start == kUnknownAddress || !last) return;
  addLinearEvent(client, time, events, start, history, eventNumber++, last);
  history.clear();
}

}  // namespace Nexus
