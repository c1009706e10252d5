/*
 * Decodes a batch by sending each message to the context's analyzer for its TCODE, or to a fresh
 * fallback analyzer, after a gate that drops unsynchronized program-trace messages. A failure
 * inside an analyzer becomes an error event for that message and the client's flow state restarts,
 * so the rest of the batch still decodes. The context's message index advances once per slot,
 * whether it is null, unparsed, gated, failed or decoded, which keeps event words tied to message
 * positions. The configure methods only forward to the context, and do nothing when none is set.
 */
#include "nexus.decoder/NexusDecoder.h"

#include <sstream>
#include <stdexcept>

#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "common/Exception.h"
#include "nexus.decoder/MsgAnalyzer.h"
#include "nexus.decoder/NexusLog.h"
#include "nexus.parser/NexusMessage.h"

namespace Nexus {

namespace {

// The message's source id; false when its source field is too wide to be one.
bool readSourceId(const vexaov::NexusMessage& message, std::uint32_t& id) {
  // getSrcId's overflow_error is turned into false here, so callers can fall back to source -1
  // instead of failing.
  try {
    id = static_cast<std::uint32_t>(message.getSrcId());
    return true;
  } catch (const std::overflow_error&) {
    return false;
  }
}

// The client a message's analyzer would use: by the source id, then by its cluster-level id. None for messages
// without fields beyond the TCODE and for analyzers that follow neither program nor data trace.
NexusClientInfo* findClient(DecoderContextImpl& context, const MsgAnalyzer& analyzer,
                            const vexaov::NexusMessage& message) {
  const bool data = analyzer.isDataTrace(message);
  std::uint32_t srcId = 0;
  if (message.fields().size() <= 1 || !(data || analyzer.isProgramTrace(message)) || !readSourceId(message, srcId))
    return nullptr;
  // Data messages use the data-trace map only when it holds entries; otherwise they are looked up
  // among the program-trace clients.
  ClientMap& clients = data && !context.getDataTraceInfoMap().empty() ? context.getDataTraceInfoMap()
                                                                      : context.getProgramTraceInfoMap();
  auto it = clients.find(srcId);
  // A source with no record under its own id falls back to the record stored under the context's
  // cluster-level id for it.
  if (it == clients.end()) it = clients.find(context.clusterLevelId(srcId));
  return it != clients.end() ? &it->second : nullptr;
}

// Program-trace messages pass when they carry a "SYNC" field or their own source is synchronized.
bool passesSyncGate(const MsgAnalyzer& analyzer, const vexaov::NexusMessage& message, const NexusClientInfo* client) {
  if (!analyzer.isProgramTrace(message)) return true;
  if (message.findFieldByName("SYNC", ~0u)) return true;
  // A message that fails the gate gets no event at all, not even an error; only the message index
  // moves on.
  return client && client->programTrace && client->programTrace->synchronized;
}

// The error event of a failed message; the client's decoding state starts afresh afterwards.
void addErrorEvent(DecoderContextImpl& context, const MsgAnalyzer* analyzer, const vexaov::NexusMessage& message,
                   const std::string& text, EventList& events) {
  const std::uint32_t index = context.messageIndex();
  std::uint32_t srcId = 0;
  const bool hasSourceId = readSourceId(message, srcId);
  std::int32_t configurationId = 0, softwareId = -1, hardwareId = -1;
  // The raw message timestamp is used unless a client that expects timestamps is found, whose
  // lastTimestamp then replaces it.
  std::uint64_t time = message.getTimestamp();
  // -1 unless the data set knows a trace source with this id; a found client overrides it with its
  // own sourceId.
  std::int32_t sourceId =
      hasSourceId && context.getTraceDataSet()->getTraceSource(srcId) ? static_cast<std::int32_t>(srcId) : -1;
  if (NexusClientInfo* client = analyzer ? findClient(context, *analyzer, message) : nullptr) {
    sourceId = static_cast<std::int32_t>(client->sourceId);
    if (client->programTrace) {
      configurationId = static_cast<std::int32_t>(client->programTrace->configurationId);
      softwareId = static_cast<std::int32_t>(client->programTrace->softwareContextId);
      hardwareId = static_cast<std::int32_t>(client->programTrace->hardwareContextId);
      // The ids are copied before reset so the error event carries the contexts that were in
      // effect; the next message starts with unknown addresses and an empty return list.
      client->programTrace->reset();
    }
    if (client->timestampsEnabled) time = client->lastTimestamp;
    if (client->dataTrace) client->dataTrace->lastAddress = client->dataTrace->currentAddress = kUnknownAddress;
  }
  std::ostringstream printed;
  std::uint64_t printIndex = index;
  // The printed message is appended after the error text, so the event shows what failed to
  // decode.
  message.print(printed, printIndex, true);
  // The error event follows on from the tag of the last event already in the list; an empty list
  // gives 0.
  const std::uint64_t word = eventTimestampWord(index, nextEventTag(events, false));
  events.push_back(vexaov::createErrorEvent(context.getTraceDataSet(), configurationId, sourceId, softwareId,
                                            hardwareId, word, time, 0, 0, text + printed.str()));
}

}  // namespace

void Decoder_OV::decode(const MessageList& messages, EventList& events) {
  vexaov::Log& log = nexusLog();
  log.Get("[PerformanceMetrics][NEXUS_DECODE_DATA]: Start decoding", vexaov::logINFO);
  auto* context = dynamic_cast<DecoderContextImpl*>(m_context.get());
  // decode needs the DecoderContextImpl behind the interface; a null or different context throws
  // before any message is read.
  if (!context) VEXAOV_THROW("Invalid Nexus decoder context object");

  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (!messages[i]) {
      context->advanceMessageIndex();
      continue;
    }
    const vexaov::NexusMessage& message = *messages[i];
    if (!message.isParsed()) {
      // No analyzer is passed for an unparsed message, so no client is looked up or reset and the
      // source id comes from the data set alone.
      addErrorEvent(*context, nullptr, message, message.error(), events);
      context->advanceMessageIndex();
      continue;
    }
    std::shared_ptr<MsgAnalyzer> analyzer = context->analyzerFor(message.getTCode());
    // A TCODE with no registered analyzer gets a new fallback analyzer for this message only.
    if (!analyzer) analyzer = std::make_shared<UnexpectedMsgAnalyzer>(context);
    if (passesSyncGate(*analyzer, message, findClient(*context, *analyzer, message))) {
      try {
        analyzer->analyze(message, events);
      } catch (const std::exception& error) {
        addErrorEvent(*context, analyzer.get(), message, error.what(), events);
      } catch (const ov_sym_service::Error& error) {
        addErrorEvent(*context, analyzer.get(), message, error.text, events);
      }
    }
    // Advanced after each message so the index of the next message matches its position in the
    // batch.
    context->advanceMessageIndex();
  }
  log.Get("[PerformanceMetrics][NEXUS_DECODE_DATA]: Stop decoding", vexaov::logINFO);
}

void Decoder_OV::configureProgramTraceClient(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                             ExecutablePtr executable, std::uint64_t dataAddress0,
                                             std::uint64_t dataAddress1, bool timestamps,
                                             const vexaov::AddressEntrySet* addressMap, bool ownershipFlag) {
  if (m_context)
    m_context->configureProgramTraceClient(sourceId, std::move(sources), std::move(executable), dataAddress0,
                                           dataAddress1, timestamps, addressMap, ownershipFlag);
}

void Decoder_OV::configureProgramTraceClientSimple(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                                   ExecutablePtr executable, bool timestamps) {
  if (m_context)
    m_context->configureProgramTraceClientSimple(sourceId, std::move(sources), std::move(executable), timestamps);
}

void Decoder_OV::configureDataTraceClient(std::uint32_t sourceId, std::uint64_t dataAddress0,
                                          std::uint64_t dataAddress1, bool timestamps) {
  if (m_context) m_context->configureDataTraceClient(sourceId, dataAddress0, dataAddress1, timestamps);
}

void Decoder_OV::configureLUT(const LookupTable& table) {
  if (m_context) m_context->configureLUT(table);
}

std::shared_ptr<Decoder> createNexusDecoder(std::uint32_t architecture, int clientMode) {
  // The context is created with 0 as its second argument; architecture and client mode pass
  // through unchanged.
  return std::make_shared<Decoder_OV>(createNexusDecoderContext(architecture, 0, clientMode));
}

}  // namespace Nexus
