// Random packet streams through the ETMv4 packet decoder, the P0 element queue and the atom walk over a small
// built-in image of random instruction classes (A64-like 4-byte and Thumb-like 2- and 4-byte code), with random
// speculation depth, commit option, keys flag, data flag (the stream read as data trace) and start state. Events
// must be whole; nothing may crash.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysisdata/TraceConfiguration.h"
#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "etm40.decoder/ETM4AtomWalk.h"
#include "etm40.decoder/ETM4Config.h"
#include "etm40.decoder/ETM4EventCollection.h"
#include "etm40.decoder/ETM4P0Elements.h"
#include "etm40.decoder/ETM4PacketDecoder.h"
#include "etm40.decoder/tests/EtmFakeImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // 64 instructions from 0x1000; direct targets stay inside the image or point just past it.
  std::vector<ETM4_0::testing::FakeCode> code;
  const bool thumb = input.ConsumeBool();
  std::uint64_t address = 0x1000;
  for (int i = 0; i < 64; ++i) {
    const char kind = input.PickValueInArray({'o', 'o', 'o', 'l', 's', 'b', 'c', 'r', 'w'});
    const std::uint32_t length = thumb && input.ConsumeBool() ? 2 : 4;
    std::uint64_t target = ov_sym_service::kNoAddress;
    if ((kind == 'b' || kind == 'c') && input.ConsumeBool())
      target = 0x1000 + 2 * input.ConsumeIntegralInRange<std::uint64_t>(0, 160);
    code.push_back({address, length, kind, target});
    address += length;
  }
  ETM4_0::testing::FakeImage image(code);
  {
    auto context = std::make_shared<ETM4_0::ETM4_0DecoderContext>("core", nullptr);
    context->traceDataSet = vexaov::createTraceDataSet(0);
    auto configuration = std::make_shared<vexaov::TraceConfigurationImpl>(0);
    context->traceDataSet->addTraceConfiguration(configuration);
    configuration->addExec({0x10, 0}, std::make_shared<ov_sym_service::Executable>(&image));
    auto cfg = std::make_shared<ETM4_0::ETMCfg>("Cortex-A53", 0x10);
    cfg->configure(nullptr, context->traceDataSet);
    context->sourceIds["core"] = 0x10;
    context->sourceConfigs[0x10] = cfg;
    context->currentSourceId = 0x10;
    context->hasASync = input.ConsumeBool();
    context->commitOption1 = input.ConsumeBool();
    context->exceptionKeysEnabled = input.ConsumeBool();
    context->maxSpeculationDepth = input.ConsumeIntegralInRange<std::uint32_t>(0, 130);
    context->exceptionKeyModulus = input.ConsumeIntegralInRange<std::uint8_t>(1, 64);
    context->dataSlotModulus = input.ConsumeIntegralInRange<std::uint8_t>(1, 8);
    const bool dataTrace = input.ConsumeBool();
    ETM4_0::PacketCounters counters;
    auto strategy = std::make_shared<ETM4_0::ETM4DefaultStrategy>(&counters);
    ETM4_0::P0ElementQueue queue(context, strategy);
    ETM4_0::EventList events;
    while (input.remaining_bytes() > 0) {
      const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, 64);
      const std::vector<std::uint8_t> piece = input.ConsumeBytes<std::uint8_t>(length);
      context->byteBuffer->insert(context->byteBuffer->end(), piece.begin(), piece.end());
      if (dataTrace)
        ETM4_0::decodeDataTrace(context, *strategy, queue, events);
      else
        ETM4_0::decodeInstructionTrace(context, *strategy, queue, events);
      ETM4_0::putTraceEventInVector(context.get(), events);
      if (context->uncommittedCount != 0 && context->p0Elements.empty()) std::abort();
    }
    ETM4_0::breakPosition(*context, events);
    ETM4_0::putTraceEventInVector(context.get(), events);
    for (const auto& event : events) {
      if (!event) std::abort();
      (void)event->toString();
    }
    context->p0Elements.clear();
  }
  return 0;
}
