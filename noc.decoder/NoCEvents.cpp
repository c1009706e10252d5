/*
 * Builds the info and error events of the NoC decoder through one pending event held in the
 * decoder context. Each create function first emits the previous pending event with
 * putTraceEventInVector, then overwrites the pending one with its kind, source, hardware context
 * and text. An event therefore reaches the list only when the next one begins or when
 * putTraceEventInVector is called directly. The m_emitted flag keeps a pending event from being
 * pushed twice.
 */
#include "noc.decoder/NoCEvents.h"

#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "noc.decoder/NoCLog.h"
#include "noc.decoder/NoC_DecoderContext.h"

namespace NOC {
namespace {

void logError(const char* message) { decoderLog().Get(message, vexaov::logERROR); }

// Emits the previous event and prepares the pending one; false when there is no context to build in.
// `missingConfigMessage`, when given, is logged when the source has no configuration.
bool beginEvent(NoC_DecoderContext* context, zelkor::EventList& events, TmpTraceEvent::Kind kind,
                const char* missingConfigMessage = nullptr) {
  if (!contextUsable(context)) return false;
  putTraceEventInVector(context, events);
  TmpTraceEvent& event = *context->m_tmpEvent;
  // Timestamp and configuration id are not set here; the pending event keeps whatever values it
  // already holds.
  event.m_kind = kind;
  event.m_sourceId = static_cast<std::uint32_t>(context->getTraceSourceId());
  event.m_swContextId = 0;
  // Starts at 0, which the event carries when the source has no configuration.
  std::int32_t hardwareContext = 0;
  if (auto config = context->currentSourceConfig())
    config->getProperty(HardwareContextId, hardwareContext);
  else if (missingConfigMessage)
    logError(missingConfigMessage);
  event.m_hwContextId = static_cast<std::uint32_t>(hardwareContext);
  event.m_emitted = false;
  return true;
}

const char kHexDigits[] = "0123456789abcdef";

}  // namespace

void createInfoEventforNOCSync(NoC_DecoderContext* context, zelkor::EventList& events) {
  if (!beginEvent(context, events, TmpTraceEvent::Info, "[createInfoEventforNOCSync] Invalid TraceConfiguration"))
    return;
  context->m_tmpEvent->m_text = "SYNC packet - NoC";
}

void createInfoEventforDrop(NoC_DecoderContext* context, zelkor::EventList& events, std::uint8_t byte) {
  if (!beginEvent(context, events, TmpTraceEvent::Info)) return;
  std::string& text = context->m_tmpEvent->m_text;
  text = "Drop packet due to missing SYNC before it - NoC - val=0x";
  // Only the needed digits are written: 0x0A gives "val=0xa", and 0xAB gives "val=0xab".
  if (byte >= 16) text += kHexDigits[byte >> 4];
  text += kHexDigits[byte & 15];
}

void createInfoEventforTest(NoC_DecoderContext* context, zelkor::EventList& events, const std::string& text) {
  if (!beginEvent(context, events, TmpTraceEvent::Info, "[createInfoEventforTest] Invalid TraceConfiguration"))
    return;
  context->m_tmpEvent->m_text = text;
}

void createErrorEventforUnknown(NoC_DecoderContext* context, zelkor::EventList& events) {
  createErrorEventWithText(context, events, "UNKNOWN packet found while decoding - NoC");
}

void createInfoEventWithText(NoC_DecoderContext* context, zelkor::EventList& events, std::string text) {
  if (!beginEvent(context, events, TmpTraceEvent::Info)) return;
  context->m_tmpEvent->m_text = std::move(text);
}

// Returns the pending text for the caller to fill, or nullptr when the context is unusable. The
// text must be complete before the next event begins, because beginning one emits this row as it
// stands then.
std::string* beginPacketRow(NoC_DecoderContext* context, zelkor::EventList& events) {
  if (!beginEvent(context, events, TmpTraceEvent::Info)) return nullptr;
  context->m_tmpEvent->m_text.clear();
  return &context->m_tmpEvent->m_text;
}

void createErrorEventWithText(NoC_DecoderContext* context, zelkor::EventList& events, std::string text) {
  if (!beginEvent(context, events, TmpTraceEvent::Error)) return;
  TmpTraceEvent& event = *context->m_tmpEvent;
  event.m_errorText = std::move(text);
  event.m_errorType = 0;
  event.m_errorCode = 0;
}

bool contextUsable(NoC_DecoderContext* context) {
  if (!context) {
    logError("Invalid decoder context");
    return false;
  }
  if (!context->m_tmpEvent) {
    logError("Invalid decoder context internal data");
    return false;
  }
  return true;
}

void putTraceEventInVector(NoC_DecoderContext* context, zelkor::EventList& events) {
  if (!contextUsable(context)) return;
  TmpTraceEvent& event = *context->m_tmpEvent;
  // An event already emitted or of kind None is skipped, so calling this twice pushes the event
  // once.
  if (event.m_emitted || event.m_kind == TmpTraceEvent::None) return;
  if (!context->m_dataSet) {
    // The event stays unemitted here, so the next beginEvent overwrites it and it never reaches
    // the list.
    logOnce(context->m_reported.eventNotEmitted, "[putTraceEventInVector] Invalid TraceDataSet");
    return;
  }
  if (!context->m_dataSet->getTraceSource(event.m_sourceId)) {
    logOnce(context->m_reported.eventNotEmitted, "[putTraceEventInVector] Invalid TraceSource");
    return;
  }
  const auto configId = static_cast<std::int32_t>(event.m_configId);
  const auto sourceId = static_cast<std::int32_t>(event.m_sourceId);
  const auto swContextId = static_cast<std::int32_t>(event.m_swContextId);
  const auto hwContextId = static_cast<std::int32_t>(event.m_hwContextId);
  if (event.m_kind == TmpTraceEvent::Info) {
    events.push_back(vexaov::createInfoEvent(context->m_dataSet, configId, sourceId, swContextId, hwContextId,
                                             event.m_timestamp, 0, event.m_text, -1));
  } else {
    events.push_back(vexaov::createErrorEvent(context->m_dataSet, configId, sourceId, swContextId, hwContextId,
                                              event.m_timestamp, 0, event.m_errorType, event.m_errorCode,
                                              event.m_errorText));
  }
  // Marked only after a successful push, so after a failed attempt above, a later call can still
  // push the event while it is pending.
  event.markEmitted();
}

}  // namespace NOC
