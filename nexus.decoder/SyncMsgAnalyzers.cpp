/*
 * Decodes Sync, Program Correlation and Resource Full messages into program trace events. Sync
 * re-anchors a client's program trace at the message's full address, empties its return stack and
 * emits one linear event, or a placeholder when no executable is loaded. The Program Correlation
 * and Resource Full templates are instantiated for both analyzer sets. They supply getHistory and
 * getICNT from message fields and do their work in finalize, which receives the walk's start
 * address, last instruction and history. There they apply the message's effect on addresses,
 * contexts or timestamp bases and end with an info event.
 */
#include "nexus.decoder/SyncMsgAnalyzers.h"

#include <cstdio>

#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "nexus.decoder/DecoderContext.h"

namespace Nexus {

namespace {

// Only RCODE 0, 1 and 8 have names; any other value throws.
const char* resourceName(std::uint32_t rcode) {
  switch (rcode) {
    case 0: return "Instruction Counter";
    case 1: return "Branch History Buffer";
    case 8: return "Timestamp counter";
    default: VEXAOV_THROW("Unexpected Nexus Resource Full Message RCODE: 0x%x", rcode);
  }
}

// Names of the core events of a Program Correlation message; null for an unknown code.
const char* correlationEventName(std::uint32_t arch, std::uint32_t code) {
  // Architectures 2 and up use the first table, and RISC-V finalize always asks for it. A code
  // missing from the chosen table gives null, which makes the callers throw.
  if (arch >= 2) {
    switch (code) {
      case 0: return "Entry into halted state for debug";
      case 1: return "Entry into halted or stopped state for power management";
      case 4: return "Program Trace disabled";
      case 9: return "Begin masking of Program Trace due to MSR[PMM]=0";
      case 10: return "Branch and link instruction occurrence";
      default: return nullptr;
    }
  }
  switch (code) {
    case 0: return "Entry into Debug Mode";
    case 1: return "Entry into Low Power Mode";
    case 4: return "Program Trace disabled";
    case 5: return "";
    case 9: return "Begin masking of Program Trace due to MSR[PMM]=0 and DC4[PTMARK]=1";
    case 10: return "Branch and link instruction occurrence";
    default: return nullptr;
  }
}

}  // namespace

// ----- Sync -----------------------------------------------------------------------------------------------------

std::uint32_t SyncMsgAnalyzer::architecture() const {
  // Same check and message as SetMsgAnalyzer::context(): a missing context throws before the
  // architecture is read.
  DecoderContext_OVImpl* context = contextOV();
  if (!context) VEXAOV_THROW("Invalid Nexus context object");
  return context->architecture();
}

std::uint32_t SyncMsgAnalyzer::getICNT(const vexaov::NexusMessage& message) {
  const std::uint32_t arch = architecture();
  const std::uint32_t count = field32(message, "ICNT", 3);
  // Architectures 2 and up reject a nonzero ICNT here. For lower ones addTraceEvents rejects it
  // afterwards, so in addTraceEvents only 0 passes.
  if (arch >= 2 && count != 0) VEXAOV_THROW("Invalid ICNT value in Nexus Sync (TCODE 9) message: %d", count);
  return count;
}

void SyncMsgAnalyzer::addSyncLinearEvent(const NexusClientInfo& client, std::uint64_t time, EventList& events,
                                         std::uint64_t address, int imageIndex,
                                         const vexaov::ExecHistory& history) {
  // Callers must have checked programTrace; both callers in this class throw first.
  const ProgramTraceInfo& program = *client.programTrace;
  events.push_back(vexaov::createAsmLinearProgramTraceEvent(
      m_context->getTraceDataSet(), static_cast<std::int32_t>(program.configurationId),
      static_cast<std::int32_t>(client.sourceId), static_cast<std::int32_t>(program.softwareContextId),
      static_cast<std::int32_t>(program.hardwareContextId), eventTimestampWord(m_context->messageIndex(), 1), time,
      address, imageIndex, history, -1));
}

void SyncMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                     std::uint64_t time, EventList& events) {
  if (!client.programTrace) VEXAOV_THROW("Invalid program trace context info");
  ProgramTraceInfo& program = *client.programTrace;
  const std::uint64_t address = getFullAddress(message, program);
  // Cleared before the address is validated, so even a rejected sync discards the stored returns.
  clearReturnStack(program);
  // Zero and the unknown address are logged, not thrown: no event is added and the record's
  // addresses stay as they were.
  if (address == 0 || address == kUnknownAddress) {
    nexusLog().Get("[SyncMsgAnalyzer::addTraceEvents] Invalid address.", vexaov::logERROR);
    return;
  }
  if (!hasExecutable(program)) {
    logDebug([] { return std::string("[SyncMsgAnalyzer::addTraceEvents] Null executable."); });
    addNoExeTraceEvent(message, client, time, events);
    return;
  }
  const Instruction instruction = instructionAt(program, address);
  // An address outside the executable is an error rather than a placeholder.
  if (!instruction)
    VEXAOV_THROW("Unexpected program address in Nexus Sync (TCODE 9) message: 0x%llx",
                 static_cast<unsigned long long>(address));
  // Both addresses move to the sync point, so the next message continues from here.
  program.currentAddress = program.lastAddress = address;
  const int image = imageIndexOf(instruction);
  const std::uint32_t count = getICNT(message);
  // Any nonzero count throws; on lower architectures this message is used instead of getICNT's.
  if (count != 0) VEXAOV_THROW("Unsupported ICNT value in Nexus Sync (TCODE 9) message: %d", count);
  vexaov::ExecHistory history;
  // The single history entry is the negation of isChangeOfFlow for the instruction at the sync
  // address.
  history.pushBack(!isChangeOfFlow(instruction), time, nullptr);
  addSyncLinearEvent(client, time, events, address, image, history);
}

void SyncMsgAnalyzer::addNoExeTraceEvent(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                         std::uint64_t time, EventList& events) {
  if (!client.programTrace) VEXAOV_THROW("Invalid program trace context info");
  ProgramTraceInfo& program = *client.programTrace;
  // Not re-validated here; when called from addTraceEvents it has already passed the zero and
  // unknown checks.
  const std::uint64_t address = getFullAddress(message, program);
  program.currentAddress = program.lastAddress = address;
  vexaov::ExecHistory history;
  // Without an executable there is no instruction to inspect, so image index 0 and a false entry
  // are used.
  history.pushBack(false, time, nullptr);
  addSyncLinearEvent(client, time, events, address, 0, history);
  logDebug([&] {
    return "[SyncMsgAnalyzer::addNoExeTraceEvent] AsmLinearProgramTraceEvent created for address 0x" + hexDigits(address);
  });
}

// ----- Program Correlation -------------------------------------------------------------------------------------

template <typename Set>
std::uint64_t ProgramCorrelationMsgAnalyzerOf<Set>::getHistory(const vexaov::NexusMessage& message) {
  const std::uint32_t arch = this->architecture();
  // Non-RISC-V architectures 2 and up read CDATA at position 4. Architectures 0 and 1 must have
  // CDF 1 or 2. Both they and RISC-V read CDATA1 at position 5, with RISC-V skipping the CDF
  // check.
  if (!Set::kRiscv && arch >= 2) return fieldLow(message, "CDATA", 4);
  if (!Set::kRiscv) {
    const std::uint32_t cdf = field32(message, "CDF", 3);
    if (cdf != 1 && cdf != 2) VEXAOV_THROW("Unexpected Nexus Program Correlation Message CDF: 0x%x", cdf);
  }
  return fieldLow(message, "CDATA1", 5);
}

template <typename Set>
void ProgramCorrelationMsgAnalyzerOf<Set>::finalize(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                    std::uint64_t time, EventList& events, std::uint64_t start,
                                                    Instruction last, vexaov::ExecHistory& history,
                                                    std::uint32_t eventNumber) {
  const std::uint32_t arch = this->architecture();
  ProgramTraceInfo& program = this->programOf(client);
  const std::uint32_t code = field32(message, "EVCODE", 2);
  std::string text = "Program Correlation: ";
  // RISC-V applies no effect: it only checks the code against the architecture-2 table before the
  // flush and the info event.
  if (Set::kRiscv) {
    const char* name = correlationEventName(2, code);
    if (!name) VEXAOV_THROW("Unexpected Program Correlation Message EVCODE: 0x%x", code);
    // The instructions walked since the last change-of-flow event are reported before the event's name.
    this->flushWalkedInstructions(client, time, events, start, history, eventNumber, last);
    this->addInfoEvent(client, time, events, text + name + ".", eventNumber);
    logDebug([] { return std::string("[ProgramCorrelationMsgAnalyzer::finalize] Finished creating events"); });
    return;
  }
  // Code 10 acts only when an executable is loaded and the instruction at the current address has
  // a static target. Then its return address is pushed, the current address jumps to the target
  // and a change-of-flow event is added. Otherwise nothing is emitted and history is kept.
  if (code == 10) {
    const Instruction branch =
        hasExecutable(program) ? instructionAt(program, program.currentAddress) : Instruction();
    if (hasStaticTarget(branch)) {
      this->pushReturnAddress(program, branch);
      program.currentAddress = staticTargetAddress(branch);
      const Instruction target = instructionAt(program, program.currentAddress);
      this->addChangeOfFlowEvent(message, client, time, events, start, branch, target, history, eventNumber++, false);
      // Emptied so the walked instructions are not reported again.
      history.clear();
    }
  } else {
    // Other codes flush any walked history as one linear event from start with image index 0, then
    // make both addresses unknown.
    if (history.size() != 0) {
      const ProgramTraceInfo& p = program;
      events.push_back(vexaov::createAsmLinearProgramTraceEvent(
          this->m_context->getTraceDataSet(), static_cast<std::int32_t>(p.configurationId),
          static_cast<std::int32_t>(client.sourceId), static_cast<std::int32_t>(p.softwareContextId),
          static_cast<std::int32_t>(p.hardwareContextId),
          eventTimestampWord(this->m_context->messageIndex(), eventNumber++), time, start, 0, history, -1));
    }
    program.currentAddress = program.lastAddress = kUnknownAddress;
  }
  // An unknown code throws only here, after the events above have already been appended.
  const char* name = correlationEventName(arch, code);
  if (!name) VEXAOV_THROW("Unexpected Program Correlation Message EVCODE: 0x%x", code);
  text += name;
  // Code 5 on architectures 0 and 1 needs CDF 2. CDATA2 at position 6 becomes the software context
  // id, which is registered if new and gets a context event before the info event.
  if (arch < 2 && code == 5) {
    const std::uint32_t cdf = field32(message, "CDF", 3);
    if (cdf != 2) VEXAOV_THROW("Unexpected Nexus Program Correlation Message CDF: 0x%x", cdf);
    const std::uint32_t pid = field32(message, "CDATA2", 6);
    program.softwareContextId = pid;
    auto dataSet = this->m_context->getTraceDataSet();
    auto context = dataSet->getSoftwareContext(pid);
    if (!context) {
      context = vexaov::createTraceSoftwareContext(static_cast<int>(pid), "", 0, -1);
      dataSet->addSoftwareContext(context);
    }
    events.push_back(vexaov::createSoftwareContextEvent(
        dataSet, static_cast<std::int32_t>(program.configurationId), static_cast<std::int32_t>(client.sourceId),
        static_cast<std::int32_t>(program.softwareContextId), static_cast<std::int32_t>(program.hardwareContextId),
        eventTimestampWord(this->m_context->messageIndex(), eventNumber++), time, static_cast<int>(pid)));
    text += "Process ID value (0x" + hexDigits(pid) + ") is established in PID0/NPIDR via mtspr PID0/NPIDR";
  }
  this->addInfoEvent(client, time, events, text + ".", eventNumber);
  logDebug([] { return std::string("[ProgramCorrelationMsgAnalyzer::finalize] Finished creating events"); });
}

// ----- Resource Full -------------------------------------------------------------------------------------------

template <typename Set>
std::uint64_t ResourceFullMsgAnalyzerOf<Set>::getHistory(const vexaov::NexusMessage& message) {
  const std::uint32_t rcode = getRCode(message);
  // RCODE 0 and 8 give a history of 1, and RCODE 1 returns RDATA.
  if (rcode == 0 || rcode == 8) return 1;
  if (rcode == 1) return getRData(message);
  VEXAOV_THROW("Unexpected Nexus Resource Full Message RCODE: 0x%x", rcode);
}

template <typename Set>
std::uint32_t ResourceFullMsgAnalyzerOf<Set>::getICNT(NexusClientInfo&, const vexaov::NexusMessage& message) {
  const std::uint32_t arch = this->architecture();
  const std::uint32_t rcode = getRCode(message);
  if (rcode == 1 || rcode == 8) return 0;
  if (rcode != 0) VEXAOV_THROW("Unexpected Nexus Resource Full Message RCODE: 0x%x", rcode);
  const std::uint32_t rdata = getRData(message);
  // RCODE 0 accepts only RDATA 0xFF below architecture 2, and only 0xFD or 0xFE from 2 up,
  // returned as the count. Example: 0xFF on architecture 2 throws.
  if (arch < 2 ? rdata == 0xFF : (rdata == 0xFD || rdata == 0xFE)) return rdata;
  VEXAOV_THROW("Unexpected Nexus Resource Full Message RDATA: 0x%x", rdata);
}

template <typename Set>
void ResourceFullMsgAnalyzerOf<Set>::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                    std::uint64_t time, EventList& events) {
  // Counts events from here so finalize can tell how many the walk appended. m_walkEvents stays 0
  // if finalize is not reached.
  m_eventsBefore = events.size();
  m_walkEvents = 0;
  IndirectBranchHistoryMsgAnalyzer::addTraceEvents(message, client, time, events);
  // RCODE 1 with no walked events warns only while m_warned is still clear; this method then sets
  // it.
  if (getRCode(message) == 1 && m_walkEvents == 0 && !m_warned) {
    m_warned = true;
    this->addInfoEvent(client, time, events,
                       "Warning: Unable to reconstruct Program Trace because one or more Branch/Predicate History "
                       "overflows has occurred with no sync.",
                       nextEventTag(events, true));
  }
}

template <typename Set>
void ResourceFullMsgAnalyzerOf<Set>::finalize(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                              std::uint64_t time, EventList& events, std::uint64_t start,
                                              Instruction last, vexaov::ExecHistory& history,
                                              std::uint32_t eventNumber) {
  // The number of events the walk appended before finalize adds its own.
  m_walkEvents = events.size() - m_eventsBefore;
  const std::uint32_t arch = this->architecture();
  const std::uint32_t rcode = getRCode(message);
  const std::uint32_t rdata = getRData(message);
  std::string text = std::string("Resource Full: ") + resourceName(rcode);
  // RCODE 8 advances a timestamp base. Non-RISC-V architecture 0 adds a fixed step to the
  // context's shared base, and architecture 1 adds RDATA to the client's base. Otherwise RDATA
  // must be 0xFFFFFF before it is added to the client's base.
  if (rcode == 8) {
    if (!Set::kRiscv && arch == 0) {
      this->m_context->sharedTimestampBase += 0x40000000u;
      this->m_context->sharedTimestampBaseSet = true;
    } else if (!Set::kRiscv && arch == 1) {
      client.timestampBase += rdata;
    } else {
      if (rdata != 0xFFFFFF) VEXAOV_THROW("Unexpected Nexus Resource Full Message RDATA: 0x%x", rdata);
      client.timestampBase += rdata;
    }
  }
  // The instructions walked since the last change-of-flow event are reported before the overflow itself.
  this->flushWalkedInstructions(client, time, events, start, history, eventNumber, last);
  this->addInfoEvent(client, time, events, text + ".", eventNumber);
  logDebug([] { return std::string("[ResourceFullMsgAnalyzer::finalize] Finished creating events"); });
}

// The member definitions live in this file, so both sets are instantiated here for other files to
// link against.
template class ProgramCorrelationMsgAnalyzerOf<MessageAnalyzer_OV>;
template class ProgramCorrelationMsgAnalyzerOf<MessageAnalyzer_RISCV>;
template class ResourceFullMsgAnalyzerOf<MessageAnalyzer_OV>;
template class ResourceFullMsgAnalyzerOf<MessageAnalyzer_RISCV>;

}  // namespace Nexus
