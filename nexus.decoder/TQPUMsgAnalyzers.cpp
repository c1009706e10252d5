/*
 * Turns TQPU task messages into trace events, one event per message. For the program-trace kinds,
 * addTraceEvents asks the subclass's updateAddr for a new program address and keeps the old one
 * when the answer is kUnknownAddress. It then looks the instruction up or wraps the bare address
 * in a placeholder, and passes a one-entry history to the subclass's addTaskEvent. The TCODE 58
 * analyzer runs after the branch-history walk instead: its finalize moves the PC and adds one
 * history entry per instruction crossed before it builds the accelerator call event. The status,
 * frame, scope and grant analyzers read their fields, compose a text or a value list and push one
 * event. EventIds gathers the ids that all these events share.
 */
#include "nexus.decoder/TQPUMsgAnalyzers.h"

#include "analysisdata/TQPUEvents.h"
#include "nexus.decoder/AcceleratorNames.h"
#include "nexus.decoder/AnalyzerTexts.h"
#include "nexus.decoder/DecoderContext.h"
#include "nexus.decoder/NexusLog.h"

namespace Nexus {

namespace {

// The ids every TQPU event carries, from the client's program trace record.
struct EventIds {
  // Reads through client.programTrace, which must be non-null; every caller here calls
  // checkedProgram or programOf first. The context ids are converted to signed 32-bit values for
  // the event constructors.
  explicit EventIds(const NexusClientInfo& client)
      : configurationId(client.programTrace->configurationId),
        sourceId(client.sourceId),
        softwareContextId(static_cast<std::int32_t>(client.programTrace->softwareContextId)),
        hardwareContextId(static_cast<std::int32_t>(client.programTrace->hardwareContextId)) {}
  std::uint32_t configurationId;
  std::uint32_t sourceId;
  std::int32_t softwareContextId;
  std::int32_t hardwareContextId;
};

// An empty Instruction yields kUnknownAddress, so an event is still built when no instruction was
// found.
std::uint64_t addressOf(const Instruction& instruction) {
  return instruction ? instruction.get_runtime_address() : kUnknownAddress;
}

// Falls back to image index 0 when there is no instruction.
int imageOf(const Instruction& instruction) { return instruction ? imageIndexOf(instruction) : 0; }

// The field's 32-bit value cut to `width` bits at `shift`.
std::uint32_t packed(const vexaov::NexusMessage& message, const char* name, unsigned position, unsigned width,
                     unsigned shift) {
  // Masks the value to its low `width` bits, then shifts it. Example: CHANNEL 0x1AB with width 8
  // and shift 14 keeps 0xAB and returns 0xAB << 14 = 0x2AC000. Width must stay below 32, since
  // shifting 1u by 32 is undefined.
  return (field32(message, name, position) & ((1u << width) - 1)) << shift;
}

}  // namespace

void TQPUProgramTraceMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                 std::uint64_t time, EventList& events) {
  ProgramTraceInfo& program = programTraceOf(client);
  // Saved first because updateAddr overrides may overwrite currentAddress themselves. The saved
  // value is what survives an unknown result, as with TCODE 54, whose updateAddr always answers
  // kUnknownAddress.
  const std::uint64_t previous = program.currentAddress;
  std::uint64_t address = updateAddr(message, program);
  if (address == kUnknownAddress) address = previous;
  // Both fields get the final address, so the next TCODE 57 XOR update starts from it.
  program.currentAddress = program.lastAddress = address;

  Instruction instruction;
  // Owns the address-only instruction and lives until the function ends, after addTaskEvent has
  // used the Instruction built from its raw pointer.
  std::unique_ptr<ov_sym_service::Instruction_Impl> placeholder;
  // The lookup needs both an executable and a known address. With an executable but an unknown
  // address the else branch runs too, and the instruction stays empty.
  if (hasExecutable(program) && address != kUnknownAddress) {
    instruction = instructionAt(program, address);
    // A failed lookup is logged but still produces an event, with kUnknownAddress and image 0.
    if (!instruction)
      nexusLog().Get("Unexpected program address in TQPU message: 0x" + hexDigits(address), vexaov::logERROR);
  } else {
    logDebug([] { return std::string("[TQPUProgramtraceMsgAnalyzer_OV::addTraceEvents] Null executable."); });
    // currentAddress equals address at this point; when it is unknown the instruction stays empty.
    if (program.currentAddress != kUnknownAddress) {
      placeholder = makeAddressOnlyInstruction(program.currentAddress);
      instruction = Instruction(placeholder.get());
    }
  }
  vexaov::ExecHistory history;
  // A single executed entry stamped with this message's time.
  history.pushBack(true, time, nullptr);
  addTaskEvent(message, client, time, events, history, instruction);
}

void ProgramTaskExecuteMsgAnalyzer::addTaskEvent(const vexaov::NexusMessage&, NexusClientInfo& client,
                                                 std::uint64_t time, EventList& events,
                                                 const vexaov::ExecHistory& history, const Instruction& instruction) {
  // Called before EventIds, which reads the client's program trace record.
  checkedProgram(client);
  const EventIds ids(client);
  events.push_back(vexaov::createTQPUTaskExecuteEvent(
      m_context->getTraceDataSet(), ids.configurationId, ids.sourceId, ids.softwareContextId, ids.hardwareContextId,
      eventWord(1), time, addressOf(instruction), imageOf(instruction), history, -1));
}

std::uint64_t ProgramTaskAccelCallOrderScopeMsgAnalyzer::updateAddr(const vexaov::NexusMessage& message,
                                                                    ProgramTraceInfo& program) {
  // UADDR carries the new address XORed with the last one. Example: lastAddress 0x1000 and UADDR
  // 0x0234 give 0x1234.
  const std::uint64_t unique = fieldLow(message, "UADDR", 3);
  // With no last address, UADDR is taken as the full address, and the fields are left for the
  // caller to set.
  if (program.lastAddress == kUnknownAddress) return unique;
  const std::uint64_t next = unique ^ program.lastAddress;
  logDebug([&] {
    return "[ProgramTaskAccelCallOrderScopeMsgAnalyzer_OV::updateAddr] update PC from 0x" +
           hexDigits(program.currentAddress) + " to 0x" + hexDigits(next);
  });
  // Stored here as well as by the caller, which then writes the same value again.
  program.currentAddress = program.lastAddress = next;
  return next;
}

void ProgramTaskAccelCallOrderScopeMsgAnalyzer::addTaskEvent(const vexaov::NexusMessage& message,
                                                             NexusClientInfo& client, std::uint64_t time,
                                                             EventList& events, const vexaov::ExecHistory& history,
                                                             const Instruction& instruction) {
  checkedProgram(client);
  const EventIds ids(client);
  // AOTYPE comes from position 2; only its low 8 bits reach the event, through the uint8_t cast.
  const std::uint32_t callType = field32(message, "AOTYPE", 2);
  events.push_back(vexaov::createTQPUAcceleratorCallEvent(
      m_context->getTraceDataSet(), ids.configurationId, ids.sourceId, ids.softwareContextId, ids.hardwareContextId,
      eventWord(1), time, static_cast<std::uint8_t>(callType), addressOf(instruction), imageOf(instruction),
      history));
}

// Only the low 8 bits of SEL are compared, so SEL 0x102 also selects. Any other selector gives all
// ones, which updateAddr then passes to lookupLUT as the key.
std::uint32_t WorkSchedulerTaskAlocateMsgAnalyzer::getEntryPointId(const vexaov::NexusMessage& message) {
  // Selector 2: the identifier is an entry point id.
  if ((field32(message, "SEL", 7) & 0xFF) != 2) return 0xFFFFFFFFu;
  // Read whole here, while getAllocationFields keeps only its low 24 bits.
  return field32(message, "FQID_ICID_EPID", 13);
}

std::uint64_t WorkSchedulerTaskAlocateMsgAnalyzer::updateAddr(const vexaov::NexusMessage& message,
                                                              ProgramTraceInfo& program) {
  const std::uint32_t key = getEntryPointId(message);
  // If the table answers kUnknownAddress, the caller restores the address it saved before this
  // call.
  const std::uint64_t address = context().lookupLUT(key);
  logDebug([&] {
    return "[WorkSchedulertaskAlocateMsgAnalyzer_OV::updateAddr] update PC from 0x" +
           hexDigits(program.currentAddress) + " to 0x" + hexDigits(address);
  });
  program.currentAddress = program.lastAddress = address;
  return address;
}

void WorkSchedulerTaskAlocateMsgAnalyzer::getAllocationFields(TaskAllocationFields& fields,
                                                              const vexaov::NexusMessage& message) {
  // Word 0 layout: PRI bits 0-2, WQID 3-5, DD 6-9, FDSRC 10-13, CHANNEL 14-21, SEL 22-23, PL 24,
  // FCF 25, BDI 26, VA 27; bits 28-31 stay 0.
  fields.words[0] = packed(message, "PRI", 2, 3, 0) | packed(message, "WQID", 3, 3, 3) |
                    packed(message, "DD", 4, 4, 6) | packed(message, "FDSRC", 5, 4, 10) |
                    packed(message, "CHANNEL", 6, 8, 14) | packed(message, "SEL", 7, 2, 22) |
                    packed(message, "PL", 8, 1, 24) | packed(message, "FCF", 9, 1, 25) |
                    packed(message, "BDI", 10, 1, 26) | packed(message, "VA", 11, 1, 27);
  // Word 1 holds the low 24 bits of FQID_ICID_EPID; bits 24-31 stay 0.
  fields.words[1] = packed(message, "FQID_ICID_EPID", 13, 24, 0);
}

void WorkSchedulerTaskAlocateMsgAnalyzer::addTaskEvent(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                       std::uint64_t time, EventList& events,
                                                       const vexaov::ExecHistory& history,
                                                       const Instruction& instruction) {
  checkedProgram(client);
  const EventIds ids(client);
  TaskAllocationFields fields;
  getAllocationFields(fields, message);
  // Word 1 is widened before the shift so that its bits land in 32-63. Example: words {0x7, 0x5}
  // give 0x0000000500000007.
  const std::uint64_t word = fields.words[0] | (std::uint64_t(fields.words[1]) << 32);
  events.push_back(vexaov::createTQPUTaskAllocateEvent(
      m_context->getTraceDataSet(), ids.configurationId, ids.sourceId, ids.softwareContextId, ids.hardwareContextId,
      eventWord(1), time, addressOf(instruction), imageOf(instruction), history, word));
}

// Builds the event without the walk: finalize gets an empty history, an empty instruction and
// event number 1.
void ProgramTaskAccelCallOrderScopeHistoryMsgAnalyzer_OV::addNoExeTraceEvent(const vexaov::NexusMessage& message,
                                                                             NexusClientInfo& client,
                                                                             std::uint64_t time, EventList& events) {
  ProgramTraceInfo& program = programOf(client);
  vexaov::ExecHistory history;
  finalize(message, client, time, events, program.currentAddress, Instruction(), history, 1);
}

// Ignores the start address and last instruction it is given and works from the program state
// instead.
void ProgramTaskAccelCallOrderScopeHistoryMsgAnalyzer_OV::finalize(const vexaov::NexusMessage& message,
                                                                   NexusClientInfo& client, std::uint64_t time,
                                                                   EventList& events, std::uint64_t, Instruction,
                                                                   vexaov::ExecHistory& history,
                                                                   std::uint32_t eventNumber) {
  ProgramTraceInfo& program = programOf(client);
  const std::uint64_t old = program.currentAddress;
  // The base's three-argument updatePC moves currentAddress for this message; next is read after
  // it.
  updatePC(message, client, time);
  const std::uint64_t next = program.currentAddress;
  Instruction instruction;
  std::unique_ptr<ov_sym_service::Instruction_Impl> placeholder;
  // With an unknown old address the event gets no instruction, and no history entries are added
  // besides the closing one.
  if (old != kUnknownAddress) {
    if (hasExecutable(program)) {
      // The event's instruction is the one at the old address, not the one at the new address.
      instruction = instructionAt(program, old);
      // One history entry per instruction from the old address up to the new one.
      for (std::uint64_t running = old; running < next;) {
        const Instruction at = instructionAt(program, running);
        const std::uint32_t size = at ? at.get_size() : 0;
        // Stops on an unknown instruction, whose size 0 would never advance the loop, and on
        // address wrap-around.
        if (size == 0 || running + size < running) break;
        history.pushBack(true, time, nullptr);
        running += size;
      }
    } else {
      // Without an executable the placeholder carries the new address.
      placeholder = makeAddressOnlyInstruction(next);
      instruction = Instruction(placeholder.get());
    }
  }
  // Always added, so the history passed on holds at least one entry.
  history.pushBack(true, time, nullptr);
  addAcceleratorCallEvent(message, client, time, events, history, instruction, eventNumber);
  logDebug([] {
    return std::string("[ProgramTaskAccelCallOrderScopeHistoryMsgAnalyzer_OV::finalize] Finished creating events");
  });
}

void ProgramTaskAccelCallOrderScopeHistoryMsgAnalyzer_OV::addAcceleratorCallEvent(
    const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time, EventList& events,
    const vexaov::ExecHistory& history, const Instruction& instruction, std::uint32_t eventNumber) {
  architecture();
  programOf(client);
  const EventIds ids(client);
  const std::uint32_t callType = field32(message, "AOTYPE", 2);
  // Unlike the other TQPU events, the timestamp word comes from the message index and the caller's
  // event number.
  events.push_back(vexaov::createTQPUAcceleratorCallEvent(
      m_context->getTraceDataSet(), ids.configurationId, ids.sourceId, ids.softwareContextId, ids.hardwareContextId,
      eventTimestampWord(m_context->messageIndex(), eventNumber), time, static_cast<std::uint8_t>(callType),
      addressOf(instruction), imageOf(instruction), history));
}

void TaskStateTrackerTraceMsgAnalyzer::getProfileValues(const vexaov::NexusMessage& message,
                                                        std::vector<std::uint64_t>& values) {
  // Sixteen states take 48 bits, all in the field's low word; missing bits read as 0.
  const std::uint64_t states = message.getFieldByName("TSTATE", 2).lowWord();
  values.reserve(16);
  // Task i takes bits 3i to 3i+2. Example: low bits 0b101011 give task 0 the value 3, task 1 the
  // value 5 and tasks 2 to 15 the value 0. Values are appended, so the vector should come in
  // empty.
  for (unsigned task = 0; task < 16; ++task) values.push_back((states >> (3 * task)) & 0x7);
}

void TaskStatusMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                           std::uint64_t time, EventList& events) {
  // Starts empty; the subclass's getProfileValues fills it and its createEvent turns it into the
  // event.
  std::vector<std::uint64_t> values;
  getProfileValues(message, values);
  checkedProgram(client);
  events.push_back(createEvent(client, time, values));
}

std::shared_ptr<vexaov::TraceEvent> TaskStateTrackerTraceMsgAnalyzer::createEvent(
    const NexusClientInfo& client, std::uint64_t time, const std::vector<std::uint64_t>& values) {
  const EventIds ids(client);
  return vexaov::createTQPUTaskStateEvent(m_context->getTraceDataSet(), ids.configurationId, ids.sourceId,
                                          ids.softwareContextId, ids.hardwareContextId, eventWord(1), time, values);
}

void TaskReadyMsgAnalyzer::getProfileValues(const vexaov::NexusMessage& message,
                                            std::vector<std::uint64_t>& values) {
  // A single value: RDYSTATE from position 2.
  values.push_back(field32(message, "RDYSTATE", 2));
}

std::shared_ptr<vexaov::TraceEvent> TaskReadyMsgAnalyzer::createEvent(const NexusClientInfo& client,
                                                                      std::uint64_t time,
                                                                      const std::vector<std::uint64_t>& values) {
  const EventIds ids(client);
  return vexaov::createTQPUTaskReadyEvent(m_context->getTraceDataSet(), ids.configurationId, ids.sourceId,
                                          ids.softwareContextId, ids.hardwareContextId, eventWord(1), time, values);
}

std::uint64_t WorkSchedulerFrameAddress::getFrameAddress(const vexaov::NexusMessage& message) {
  return fieldLow(message, "FADDR", 2);
}

void WorkSchedulerFrameAddress::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                               std::uint64_t time, EventList& events) {
  // The address in hex after 0x, built before the client check.
  const std::string text = "Frame Address = 0x" + hexDigits(getFrameAddress(message));
  checkedProgram(client);
  const EventIds ids(client);
  events.push_back(vexaov::createTQPUInfoEvent(m_context->getTraceDataSet(), ids.configurationId, ids.sourceId,
                                               ids.softwareContextId, ids.hardwareContextId, eventWord(1), time,
                                               text));
}

// A code listed in kOrderScopeCodes returns its own text; only unlisted codes are composed, and a
// listed one gets no end word.
std::string orderScopeCodeText(std::uint32_t code) {
  if (const char* own = texts::findText(texts::kOrderScopeCodes, code)) return own;
  const texts::OrderScopeWords& words = texts::kOrderScopeWords;
  std::string text;
  // Words come in a fixed order: enter (0x40), transition (0x40 and 0x20 both), incremental
  // (0x10), then the requests. Bit 0x20 alone adds no word but still turns on the with prefix, and
  // bit 0x01 adds nothing.
  if (code & 0x40) text += words.enter;
  if ((code & 0x60) == 0x60) text += words.transition;
  if (code & 0x10) text += words.incremental;
  // Requests follow an enter or exit with " w/".
  const char* with = (code & 0x60) ? words.with : "";
  // Example: an unlisted 0x4C gives enter, then with plus relinquish, then with plus
  // requestExclusivity, then end; each request gets its own prefix.
  if (code & 0x08) text += std::string(with) + words.relinquish;
  if (code & 0x04) text += std::string(with) + words.requestExclusivity;
  if (code & 0x02) text += std::string(with) + words.requestInhibit;
  return text + words.end;
}

std::uint32_t OrderScopeTraceTaskMsgAnalyzer::getOrderScope(const vexaov::NexusMessage& message) {
  return field32(message, "OSCOPE", 3);
}

std::uint32_t OrderScopeTraceTaskMsgAnalyzer::getOrderScopeCode(const vexaov::NexusMessage& message) {
  return field32(message, "OSCODE", 2);
}

void OrderScopeTraceTaskMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                    std::uint64_t time, EventList& events) {
  const std::uint32_t scope = getOrderScope(message);
  const std::uint32_t code = getOrderScopeCode(message);
  // Shows both values in hex together with the composed text; the event also gets code and scope
  // as ints.
  const std::string text =
      "Order scope = 0x" + hexDigits(scope) + ". Code = 0x" + hexDigits(code) + ": " + orderScopeCodeText(code);
  checkedProgram(client);
  const EventIds ids(client);
  events.push_back(vexaov::createTQPUOrderScopeEvent(m_context->getTraceDataSet(), ids.configurationId, ids.sourceId,
                                                     ids.softwareContextId, ids.hardwareContextId, eventWord(1), time,
                                                     text, static_cast<int>(code), static_cast<int>(scope)));
}

std::uint32_t AccelSchedTraceAccelGrantMsgAnalyzer::getAcceleratorId(const vexaov::NexusMessage& message) {
  return field32(message, "AID", 2);
}

void AccelSchedTraceAccelGrantMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message,
                                                          NexusClientInfo& client, std::uint64_t time,
                                                          EventList& events) {
  const std::uint32_t id = getAcceleratorId(message);
  // The accelerator's name followed by its id in hex, in parentheses.
  const std::string text = acceleratorName(id) + " (0x" + hexDigits(id) + ").";
  checkedProgram(client);
  const EventIds ids(client);
  events.push_back(vexaov::createTQPUAcceleratorGrantEvent(m_context->getTraceDataSet(), ids.configurationId,
                                                           ids.sourceId, ids.softwareContextId,
                                                           ids.hardwareContextId, eventWord(1), time, text,
                                                           static_cast<int>(id)));
}

}  // namespace Nexus
