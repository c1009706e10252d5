/*
 * Carries each message from its client record to the concrete analyzer's events. getClientInfo
 * keeps per-client timestamp state: a relative timestamp is added to the last value, an absolute
 * one is offset by the context's shared base or the client's own base, and elapsedTime only grows
 * by forward steps that fit. The fallback analyzer skips all of this, using a cleared shared
 * record and time 0. nextEventTag reads the event number from the top byte of the last event's
 * timestamp word.
 */
#include "nexus.decoder/MsgAnalyzer.h"

#include <cstdio>

#include "analysisdata/TraceEvents.h"
#include "nexus.decoder/DecoderContext.h"
#include "nexus.decoder/NexusLog.h"

namespace Nexus {

void MsgAnalyzer::analyze(const vexaov::NexusMessage& message, EventList& events) {
  // getClientInfo returns early without writing time when a source sends an unexpected timestamp,
  // so this starting value is what addTraceEvents then receives.
  std::uint64_t time = 0xFFFFFFFFu;
  NexusClientInfo& client = getClientInfo(message, time);
  addTraceEvents(message, client, time, events);
}

NexusClientInfo& MsgAnalyzer::getClientInfo(const vexaov::NexusMessage& message, std::uint64_t& time) {
  const std::uint32_t srcId = getSrcId(message);
  NexusClientInfo& client =
      isDataTrace(message) ? m_context->getDataTraceInfo(srcId) : m_context->getProgramTraceInfo(srcId);
  const std::uint64_t ts = getTimestamp(message);
  // The record is returned untouched: lastTimestamp and elapsedTime do not move for a timestamp
  // the source was not configured to send.
  if (!client.timestampsEnabled && ts != 0) {
    char text[96];
    std::snprintf(text, sizeof text, "unexpected timestamp in message from Nexus client %x", srcId);
    nexusLog().Get(text, vexaov::logERROR);
    return client;
  }
  const std::uint64_t prev = client.lastTimestamp;
  std::uint64_t now = prev;
  // Relative mode adds the delta to the last value, e.g. last 100 and ts 5 give 105. In absolute
  // mode a ts of 0 leaves both now and lastTimestamp at prev.
  if (!client.absoluteTimestamps) {
    now = client.lastTimestamp = prev + ts;
  } else if (ts != 0) {
    now = ts + (m_context->sharedTimestampBaseSet ? m_context->sharedTimestampBase : client.timestampBase);
    client.lastTimestamp = now;
  }
  // While lastTimestamp is still 0, no earlier timestamp exists to measure from, so the reported
  // time is 0.
  if (client.timestampsEnabled && prev != 0) {
    if (now < prev) {
      nexusLog().Get(
          "We have invalid timestamp. Current timestamp value is smaller than the previous, either the counter "
          "wraped, or the value was sent incorrectly. We will skip this",
          vexaov::logERROR);
    } else if (prev - now - 1 < client.elapsedTime) {
      nexusLog().Get("Timestamp overflows", vexaov::logINFO);
    } else {
      client.elapsedTime += now - prev;
    }
    time = client.elapsedTime;
  } else {
    time = 0;
  }
  return client;
}

NexusClientInfo& sharedEmptyClient() {
  static NexusClientInfo empty;
  // Reassigned on every call so that changes an analyzer made for an earlier message do not carry
  // over; absoluteTimestamps is switched off because its default is true.
  empty = NexusClientInfo();
  empty.absoluteTimestamps = false;
  return empty;
}

NexusClientInfo& UnexpectedMsgAnalyzer::getClientInfo(const vexaov::NexusMessage&, std::uint64_t& time) {
  time = 0;
  return sharedEmptyClient();
}

void UnexpectedMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                           std::uint64_t time, EventList& events) {
  // The single event of an unexpected message always takes event number 1.
  const std::uint64_t word = eventTimestampWord(m_context->messageIndex(), 1);
  events.push_back(vexaov::createInfoEvent(m_context->getTraceDataSet(), -1, static_cast<std::int32_t>(client.sourceId),
                                           -1, -1, word, time,
                                           "Unexpected message: TCODE = " + std::to_string(message.getTCode()), -1));
}

std::uint32_t nextEventTag(const EventList& events, bool emptyGivesOne) {
  if (events.empty() || !events.back()) return emptyGivesOne ? 1 : 0;
  const std::uint64_t word = events.back()->getTimestamp();
  // An all-ones word gives tag 0; otherwise the top byte plus one wraps in 8 bits, e.g. 3 gives 4
  // and 0xFF gives 0.
  if (word == ~std::uint64_t(0)) return 0;
  return static_cast<std::uint32_t>(((word >> 56) + 1) & 0xFFu);
}

}  // namespace Nexus
