/*
 * Turns debug status, device id, ownership, error and watchpoint messages into trace events for
 * both analyzer sets. Most addTraceEvents methods hand decoding to a virtual helper, which picks
 * the field layout and text table from architecture() and isRiscv(). They then append events
 * stamped with eventWord(n), where n counts from 1 within the message. Ownership and error
 * messages also update the client's program or data trace record, which later messages from that
 * source read.
 */
#include "nexus.decoder/StatusMsgAnalyzers.h"

#include <cstdio>

#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "common/Exception.h"
#include "nexus.decoder/AnalyzerTexts.h"
#include "nexus.decoder/DecoderContext.h"
#include "nexus.decoder/DecoderUtils.h"
#include "nexus.decoder/NexusLog.h"

namespace Nexus {

void DebugStatusMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                            std::uint64_t time, EventList& events) {
  // STATUS sits at field position 2, and the event built from it carries no context ids (-1).
  const std::uint32_t status = message.getFieldByName("STATUS", 2).to_ulong();
  std::string text;
  describeStatus(getSrcId(message), client, text, status);
  events.push_back(vexaov::createInfoEvent(m_context->getTraceDataSet(), -1,
                                           static_cast<std::int32_t>(client.sourceId), -1, -1, eventWord(1), time,
                                           text, -1));
}

void DebugStatusMsgAnalyzer::describeStatus(std::uint32_t, NexusClientInfo&, std::string& text,
                                            std::uint32_t status) {
  const std::uint32_t arch = architecture();
  text = "Debug status = 0x" + hexDigits(status) + ":";
  // An alias of text, so every state is appended after the "Debug status = 0x...:" prefix.
  std::string& states = text;
  // Architectures 0 and 1 use the core table: the bits under 0xC pick one state by value, and the
  // bit of row 4 adds its own text. A nonzero status that matches neither leaves only the prefix.
  if (arch <= 1) {
    if (status == 0) {
      states += texts::kCoreStatus[0].text;
    } else {
      // Nothing is added when those bits are clear or when findText has no row for their value.
      if (const char* state = (status & 0xC) ? texts::findText(texts::kCoreStatus, status & 0xC) : nullptr)
        states += state;
      if (status & texts::kCoreStatus[4].code) states += texts::kCoreStatus[4].text;
    }
  } else if (status == 0) {
    states += texts::kThreadStatus[0].text;
  } else {
    texts::appendBitTexts(texts::kThreadStatus, status, states);
  }
}

NexusClientInfo& DeviceIdMsgAnalyzer::getClientInfo(const vexaov::NexusMessage&, std::uint64_t& time) {
  // Device id messages belong to no source: the time is reset to 0, and the shared empty client
  // supplies the event's source id.
  time = 0;
  return sharedEmptyClient();
}

void DeviceIdMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                         std::uint64_t time, EventList& events) {
  context();
  char text[48];
  std::snprintf(text, sizeof text, "Device id = 0x%08x: OV2.", message.getFieldByName("ID", 1).to_ulong());
  events.push_back(vexaov::createInfoEvent(m_context->getTraceDataSet(), -1,
                                           static_cast<std::int32_t>(client.sourceId), -1, -1, eventWord(1), time,
                                           text, -1));
}

void OwnershipTraceMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                               std::uint64_t time, EventList& events) {
  NexusClientInfo::ProgramTraceInfo& program = programTraceOf(client);
  OwnershipRecord record;
  decodeProcess(message, record);
  // Written unconditionally: a type-1 message leaves processId at -1, which becomes 0xFFFFFFFF
  // here.
  program.softwareContextId = static_cast<std::uint32_t>(record.processId);

  const std::shared_ptr<vexaov::TraceDataSet> dataSet = m_context->getTraceDataSet();
  const auto sourceId = static_cast<std::int32_t>(client.sourceId);
  // Re-read after each update, so the hardware context event and the work-mode event carry the
  // newest ids.
  auto ids = [&] {
    return std::make_tuple(static_cast<std::int32_t>(program.configurationId),
                           static_cast<std::int32_t>(program.softwareContextId),
                           static_cast<std::int32_t>(program.hardwareContextId));
  };
  // Events are numbered 1 for the software context and 2 for the hardware context. The work mode
  // takes 2 or 3, depending on whether a hardware context was named.
  std::uint32_t eventNumber = 1;

  // Each id is added to the data set once; later messages find it and skip creation.
  if (!dataSet->getSoftwareContext(program.softwareContextId))
    dataSet->addSoftwareContext(vexaov::createTraceSoftwareContext(record.processId, std::string(), 0, -1));
  auto [configurationId, softwareId, hardwareId] = ids();
  events.push_back(vexaov::createSoftwareContextEvent(dataSet, configurationId, sourceId, softwareId, hardwareId,
                                                      eventWord(eventNumber++), time, record.processId));

  // -1 means the message named no hardware context, so the record keeps its previous one.
  if (record.hardwareContextId != -1) {
    program.hardwareContextId = static_cast<std::uint32_t>(record.hardwareContextId);
    if (!dataSet->getHardwareContext(program.hardwareContextId))
      dataSet->addHardwareContext(vexaov::createTraceHardwareContext(record.hardwareContextId, std::string(), 0));
    std::tie(configurationId, softwareId, hardwareId) = ids();
    events.push_back(vexaov::createHardwareContextEvent(dataSet, configurationId, sourceId, softwareId, hardwareId,
                                                        eventWord(eventNumber++), time, record.hardwareContextId));
  }
  if (!record.workMode.empty())
    events.push_back(vexaov::createInfoEvent(dataSet, configurationId, sourceId, softwareId, hardwareId,
                                             eventWord(eventNumber), time, "Work mode = " + record.workMode, -1));
}

void OwnershipTraceMsgAnalyzer::requireProgramClient(const vexaov::NexusMessage& message) {
  ClientMap& clients = m_context->getProgramTraceInfoMap();
  // A source missing from the map throws "internal Nexus decoder error". programTraceOf then
  // throws if the entry has no program trace record.
  auto it = clients.find(getSrcId(message));
  if (it == clients.end()) VEXAOV_THROW("internal Nexus decoder error");
  programTraceOf(it->second);
}

void OwnershipTraceMsgAnalyzer::decodeProcess(const vexaov::NexusMessage& message, OwnershipRecord& record) {
  const std::uint64_t process = requiredField(message, "PROCESS", 2, "Invalid PROCESS Field").lowWord();
  const std::uint32_t arch = architecture();
  // Non-RISC-V architectures 0 and 1 have no type nibble: the low 32 bits are the process id.
  if (!isRiscv() && arch <= 1) {
    record.processId = static_cast<int>(static_cast<std::uint32_t>(process));
    requireProgramClient(message);
    return;
  }
  const std::uint32_t type = process & 0xF;
  switch (type) {
    case 0:
      // Example: PROCESS 0x120 gives type 0 and process id 0x12.
      record.processId = static_cast<int>(process >> 4);
      return;
    case 1:
      // Example: PROCESS 0x231 gives type 1 and hardware context 0x23, while the process id stays
      // -1.
      record.hardwareContextId = static_cast<int>((process >> 4) & 0xFF);
      return;
    case 2: {
      // RISC-V has no type 2; the break reaches the invalid-type throw.
      if (isRiscv()) break;
      // Type 2 needs an R900 context with a DC1[OTS] entry for the source; anything else throws.
      const auto* r900 = dynamic_cast<const DecoderContext_R900Impl*>(&context());
      const std::uint32_t sourceId = getSrcId(message);
      const bool known = r900 && r900->clientFlags().count(sourceId);
      if (!known) VEXAOV_THROW("Unknown DC1[OTS] setting for Nexus client %d", sourceId);
      // DC1[OTS] set: a full process id with the hardware context above it; clear: an 8-bit process id.
      const bool fullProcess = r900->clientFlags().at(sourceId);
      // Example with the flag clear: PROCESS 0xE422 is type 2 with process id (0xE422 >> 5) & 0xFF
      // = 0x21. Extra is 0xE422 >> 13 = 7, giving hardware context 3. Bit 0x10 is clear and extra
      // bit 0 is set, so the mode is guest supervisor.
      const std::uint64_t extra = fullProcess ? process >> 37 : process >> 13;
      record.processId = static_cast<int>(fullProcess ? process >> 5 : (process >> 5) & 0xFF);
      record.hardwareContextId = static_cast<int>((extra >> 1) & 0xFF);
      requireProgramClient(message);
      record.workMode = (process & 0x10) ? "user mode" : (extra & 1) ? "guest supervisor mode" : "hypervisor mode";
      return;
    }
    default:
      break;
  }
  // Reached for types 3 to 15, and for type 2 on RISC-V.
  VEXAOV_THROW("Invalid Nexus Ownership Trace Message type: 0x%x", type);
}

void ErrorMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                      std::uint64_t time, EventList& events) {
  std::int32_t configurationId = -1, softwareId = -1, hardwareId = -1;
  // Lost program or ownership trace (ECODE bits 0xC) makes the program addresses unknown and the
  // record unsynchronized. Only in that case does the error event carry the program's context ids;
  // otherwise they stay -1.
  if (isProgramTrace(message) && client.programTrace) {
    NexusClientInfo::ProgramTraceInfo& program = *client.programTrace;
    program.currentAddress = program.lastAddress = kUnknownAddress;
    program.synchronized = false;
    configurationId = static_cast<std::int32_t>(program.configurationId);
    softwareId = static_cast<std::int32_t>(program.softwareContextId);
    hardwareId = static_cast<std::int32_t>(program.hardwareContextId);
  }
  // Lost data trace (ECODE bit 0x2) forgets the data addresses; one message can reset both
  // records.
  if (isDataTrace(message) && client.dataTrace)
    client.dataTrace->currentAddress = client.dataTrace->lastAddress = kUnknownAddress;
  const std::uint32_t type = getErrorType(message);
  const std::uint32_t code = getErrorCode(message);
  std::string text;
  getErrorText(message, text);
  events.push_back(vexaov::createErrorEvent(m_context->getTraceDataSet(), configurationId,
                                            static_cast<std::int32_t>(client.sourceId), softwareId, hardwareId,
                                            eventWord(1), time, type, code, text));
}

std::uint32_t ErrorMsgAnalyzer::getErrorType(const vexaov::NexusMessage& message) {
  return requiredField(message, "ETYPE", 2, "Invalid ETYPE field").to_ulong();
}

std::uint32_t ErrorMsgAnalyzer::getErrorCode(const vexaov::NexusMessage& message) {
  return requiredField(message, "ECODE", 3, "Invalid ECODE field").to_ulong();
}

void ErrorMsgAnalyzer::requireNamedSource(const vexaov::NexusMessage& message, std::uint32_t arch) {
  const std::uint32_t sourceId = getSrcId(message);
  if (!DecoderUtils::isNamedSrcId(arch, sourceId))
    VEXAOV_THROW("Unexpected Nexus error message. Source = 0x%x", sourceId);
}

void ErrorMsgAnalyzer::getErrorText(const vexaov::NexusMessage& message, std::string& text) {
  const std::uint32_t arch = architecture();
  // Non-RISC-V checks the source first. RISC-V checks it last, so an unknown type or a missing
  // code throws before a bad source does.
  if (!isRiscv()) requireNamedSource(message, arch);
  const std::uint32_t type = getErrorType(message);
  const char* typeText = isRiscv() ? texts::findText(texts::kErrorTypesRiscv, type)
                                   : texts::findText(texts::kErrorTypes, type);
  if (!typeText) VEXAOV_THROW("Invalid Nexus error type: %d", static_cast<int>(type));
  text = typeText;
  const std::uint32_t code = getErrorCode(message);
  if (!isRiscv()) {
    texts::appendBitTexts(texts::kErrorCodes, code, text);
    return;
  }
  // The RISC-V trailer is added only when some code bit added text; with no matching bit, the text
  // is the type name alone.
  const std::size_t before = text.size();
  texts::appendBitTexts(texts::kErrorCodesRiscv, code, text);
  if (text.size() != before) text += texts::kErrorCodesRiscvTrailer;
  requireNamedSource(message, arch);
}

void WatchpointMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                           std::uint64_t time, EventList& events) {
  std::vector<std::string> hits;
  getWatchpointHits(message, hits);
  std::uint32_t eventNumber = 1;
  for (const std::string& hit : hits)
    events.push_back(vexaov::createSignalEvent(m_context->getTraceDataSet(), -1,
                                               static_cast<std::int32_t>(client.sourceId), -1, -1,
                                               eventWord(eventNumber++), time, hit, true));
}

void WatchpointMsgAnalyzer::getWatchpointHits(const vexaov::NexusMessage& message, std::vector<std::string>& hits) {
  const std::uint32_t arch = architecture();
  // At least three fields must exist before WPHIT, at position 2, is read.
  if (message.fields().size() < 3) VEXAOV_THROW("Invalid Nexus watchpoint message");
  const std::uint32_t bits = message.getFieldByName("WPHIT", 2).to_ulong();
  // Architecture 0 on a named non-RISC-V source uses the watchpoint table, where a row matches
  // when any of its code bits is set.
  if (!isRiscv() && arch == 0 && DecoderUtils::isNamedSrcId(arch, getSrcId(message))) {
    for (const texts::CodedText& row : texts::kWatchpoints)
      if (bits & row.code) hits.emplace_back(row.text);
    return;
  }
  // Only bits 0 to 14 are reported, by number. Example: WPHIT 0x5 gives "Watchpoint #0" and
  // "Watchpoint #2" as events 1 and 2.
  for (unsigned bit = 0; bit < 15; ++bit)
    if (bits & (1u << bit)) hits.push_back("Watchpoint #" + std::to_string(bit));
}

}  // namespace Nexus
