// Random bytes in random pieces through the ETMv4 packet decoder and the event creator, with every start state,
// speculation depth, commit option, core kind, keys flag and context field width. Every byte must be counted once:
// the packet counters plus the bytes still waiting make up the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysisdata/TraceEvents.h"
#include "etm40.decoder/ETM4Config.h"
#include "etm40.decoder/ETM4EventCollection.h"
#include "etm40.decoder/ETM4PacketDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  auto context = std::make_shared<ETM4_0::ETM4_0DecoderContext>("core", nullptr);
  context->traceDataSet = vexaov::createTraceDataSet(0);
  auto cfg = std::make_shared<ETM4_0::ETMCfg>("Cortex-M33", 0x10);
  cfg->configure(nullptr, context->traceDataSet);
  context->sourceIds["core"] = 0x10;
  context->sourceConfigs[0x10] = cfg;
  context->currentSourceId = 0x10;
  context->hasASync = input.ConsumeBool();
  context->commitOption1 = input.ConsumeBool();
  context->exceptionKeysEnabled = input.ConsumeBool();
  context->coreKind = input.PickValueInArray({0, 1, 4, 7});
  context->maxSpeculationDepth = input.ConsumeIntegral<std::uint32_t>();
  context->vmidBytes = input.PickValueInArray<std::uint8_t>({0, 1, 2, 4});
  context->contextIdBytes = input.PickValueInArray<std::uint8_t>({0, 4});
  ETM4_0::PacketCounters counters;
  ETM4_0::ETM4DefaultStrategy strategy(&counters);
  ETM4_0::NullP0Queue queue;
  ETM4_0::EventList events;
  std::size_t total = 0;
  while (input.remaining_bytes() > 0) {
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::vector<std::uint8_t> piece = input.ConsumeBytes<std::uint8_t>(length);
    total += piece.size();
    context->byteBuffer->insert(context->byteBuffer->end(), piece.begin(), piece.end());
    ETM4_0::decodeInstructionTrace(context, strategy, queue, events);
    ETM4_0::putTraceEventInVector(context.get(), events);
  }
  std::size_t counted = 0;
  for (const auto& counter : counters) {
    if (counter.first > 64) std::abort();
    counted += static_cast<std::uint32_t>(counter.second.bytes);
  }
  if (counted + context->byteBuffer->size() + context->pendingZeros != total) std::abort();
  for (const auto& event : events) {
    if (!event) std::abort();
    (void)event->toString();
  }
  return 0;
}
