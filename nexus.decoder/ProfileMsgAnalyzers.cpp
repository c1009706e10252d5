/*
 * Turns two kinds of Nexus message into trace events. A timestamp correlation message becomes one
 * information event whose text gives the correlation code in hex and the name of the request. A
 * performance profile message becomes one TQPU performance profile event carrying the clock
 * source, the sync field and two or three counter values. Both read their fields by name and
 * position and stamp the event with the message time and eventWord(1).
 */
#include "nexus.decoder/ProfileMsgAnalyzers.h"

#include "analysisdata/TQPUEvents.h"
#include "nexus.decoder/AnalyzerTexts.h"
#include "nexus.decoder/DecoderContext.h"
#include "nexus.decoder/NexusLog.h"

namespace Nexus {

std::uint32_t TstampCorrelationMsgAnalyzer::getSrcId(const vexaov::NexusMessage& message) const {
  context();
  return static_cast<std::uint32_t>(message.getSrcId());
}

void TstampCorrelationMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                  std::uint64_t time, EventList& events) {
  const std::uint32_t code = message.getFieldByName("TCORR", 2).to_ulong();
  const std::uint32_t request = message.getFieldByName("TTYPE", 3).to_ulong();
  // findText returns null for a request that is not in the table; kCorrelationRequestOther stands
  // in then, so every request still yields an event.
  const char* requestText = texts::findText(texts::kCorrelationRequests, request);
  const std::string text = "Timestamp correlation code = 0x" + hexDigits(code) + ", correlation request = " +
                           (requestText ? requestText : texts::kCorrelationRequestOther);
  events.push_back(vexaov::createInfoEvent(m_context->getTraceDataSet(), -1,
                                           static_cast<std::int32_t>(client.sourceId), -1, -1, eventWord(1), time,
                                           text, -1));
}

void PerformanceProfileMsgAnalyzerImpl::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                       std::uint64_t time, EventList& events) {
  context();
  // Without program trace state there are no configuration or context ids for the event, so the
  // message is only logged as an error and produces nothing.
  if (!client.programTrace) {
    nexusLog().Get(isRiscv() ? "[PerformanceProfileMsgAnalyzer_RISCV::addTraceEvents] Invalid program trace context info"
                             : "[PerformanceProfileMsgAnalyzer_OV::addTraceEvents] Invalid program trace context info",
                   vexaov::logERROR);
    return;
  }
  const std::uint32_t clockSource = message.getFieldByName("CKSRC", 2).to_ulong();
  const std::uint32_t sync = message.getFieldByName("SYNC", 3).to_ulong();
  std::vector<std::uint64_t> values;
  getProfileValues(message, values);
  const NexusClientInfo::ProgramTraceInfo& program = *client.programTrace;
  events.push_back(vexaov::createTQPUPerformanceProfileEvent(
      m_context->getTraceDataSet(), program.configurationId, client.sourceId,
      static_cast<std::int32_t>(program.softwareContextId), static_cast<std::int32_t>(program.hardwareContextId),
      eventWord(1), time, static_cast<std::uint8_t>(clockSource), static_cast<std::uint8_t>(sync), values));
}

void PerformanceProfileMsgAnalyzerImpl::getProfileValues(const vexaov::NexusMessage& message,
                                                         std::vector<std::uint64_t>& values) {
  // The low byte of CKDF decides how many counters are read: CKDATA1 and CKDATA2 always, CKDATA3
  // only when that byte is 2 or more. E.g. CKDF 0x01 gives two values and 0x102 gives three.
  const std::uint32_t format = message.getFieldByName("CKDF", 4).to_ulong();
  values.push_back(message.getFieldByName("CKDATA1", 5).to_ulong());
  values.push_back(message.getFieldByName("CKDATA2", 6).to_ulong());
  if ((format & 0xFF) >= 2) values.push_back(message.getFieldByName("CKDATA3", 7).to_ulong());
}

}  // namespace Nexus
