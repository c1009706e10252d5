/*
 * Implements the plugin that decodes one ETMv4 source. Its context holds all decoding state, a
 * strategy chosen at construction turns packets into events and counts them in the decoder's
 * counters, and a P0 queue holds speculative elements. decode appends each chunk to the context's
 * byte buffer, and decodePackets then runs either the instruction-trace or the data-trace walk
 * over it before handing the pending event over. finishDecoding closes the stream at end of input.
 * The builder calls applyConfig after creation so that the context gets its data set and source
 * settings.
 */
#include "etm40.decoder/ETM4_0Decoder.h"

#include "common/ConfigAttribute.h"
#include "common/Configuration.h"
#include "etm40.decoder/ETM4AtomWalk.h"
#include "etm40.decoder/ETM4EventCollection.h"
#include "etm40.decoder/ETM4Log.h"
#include "etm40.decoder/ETM4P0Elements.h"
#include "etm40.decoder/ETM4PacketDecoder.h"

namespace ETM4_0 {

ETM4_0Decoder::ETM4_0Decoder(std::string& uuid, std::string& version, const std::string& configPath, std::string& name,
                             std::string sourceName, bool statisticsOnly)
    : vexaov::Plugin(uuid, version, configPath, name),
      context(std::make_shared<ETM4_0DecoderContext>(std::move(sourceName), &createETMCfg)) {
  // In statistics-only mode the strategy only has the counters and the queue is a NullP0Queue;
  // otherwise a P0ElementQueue shares the context and the same strategy.
  if (statisticsOnly) {
    strategy = std::make_shared<ETM4Statistics>(&counters);
    p0Queue = std::make_shared<NullP0Queue>();
  } else {
    strategy = std::make_shared<ETM4DefaultStrategy>(&counters);
    p0Queue = std::make_shared<P0ElementQueue>(context, strategy);
  }
}

ETM4_0Decoder::~ETM4_0Decoder() {
  // Queued elements refer to the context that holds them.
  if (context) context->p0Elements.clear();
}

void ETM4_0Decoder::decode(const std::vector<std::uint8_t>& bytes, EventList& events, const std::string& infoText,
                           std::uint32_t maxSpeculationDepth, bool keysFlag, bool dataTrace) {
  // Bytes are appended rather than replacing the buffer, so a packet cut at the end of one chunk
  // completes with the next.
  if (context && context->byteBuffer)
    context->byteBuffer->insert(context->byteBuffer->end(), bytes.begin(), bytes.end());
  decodePackets(context, events, maxSpeculationDepth, infoText, keysFlag, dataTrace);
}

void ETM4_0Decoder::decodePackets(const ContextPtr& ctx, EventList& events, std::uint32_t maxSpeculationDepth,
                                  const std::string& infoText, bool keysFlag, bool dataTrace) {
  if (!contextUsable(ctx.get())) return;
  ctx->maxSpeculationDepth = maxSpeculationDepth;
  if (!strategy) {
    etmLog().Get("Invalid etm4.0 decoder strategy", vexaov::logERROR);
    return;
  }
  auto config = getConfig();
  // The "UI Name" attribute is looked up again only when getConfig returns a different object,
  // compared by address; a null configuration clears it.
  if (config.get() != uiNameSource) {
    uiNameSource = config.get();
    uiName = config ? std::dynamic_pointer_cast<vexaov::StringAttribute>(
                          config->getAttribute("Trace Generators:CORE:" + ctx->sourceName + ":UI Name"))
                    : nullptr;
  }
  // The current kind is passed as the fallback, so a name coreKindOf does not map keeps it, as
  // with "Cortex-A72" and fallback 9.
  if (uiName) ctx->coreKind = coreKindOf(uiName->getValue(false), ctx->coreKind);
  ctx->exceptionKeysEnabled = keysFlag;
  // The info event is made before the walk, so it comes ahead of this chunk's events.
  if (!infoText.empty()) strategy->createInfoEvent(ctx, events, infoText);
  // Both walks share the same strategy and queue; dataTrace alone picks which one runs on this
  // chunk.
  if (dataTrace) {
    decodeDataTrace(ctx, *strategy, *p0Queue, events);
  } else {
    decodeInstructionTrace(ctx, *strategy, *p0Queue, events);
  }
  putTraceEventInVector(ctx.get(), events);
}

void ETM4_0Decoder::finishDecoding(EventList& events) {
  if (!contextUsable(context.get())) return;
  // Uncommitted elements were never executed; a branch still waiting for its target leaves without one.
  breakPosition(*context, events);
  putTraceEventInVector(context.get(), events);
}

std::shared_ptr<ETM4_0Decoder> createETM4_0Decoder(std::string uuid, std::string version, std::string configPath,
                                                   std::string name, std::string sourceName, bool statisticsOnly) {
  return std::make_shared<ETM4_0Decoder>(uuid, version, configPath, name, std::move(sourceName), statisticsOnly);
}

}  // namespace ETM4_0
