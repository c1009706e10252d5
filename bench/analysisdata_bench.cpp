// Trace event model: execution-history appends (amortised constant time per entry whatever the length), copying
// a history into an event, and creating and describing events.
#include <benchmark/benchmark.h>

#include "analysisdata/TraceEvents.h"

namespace {

// Time per appended entry for histories of range(0) entries; should not grow with the length.
void BM_ExecHistoryPushBack(benchmark::State& state) {
  const auto entries = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    vexaov::ExecHistory history;
    for (std::uint32_t i = 0; i < entries; ++i) history.pushBack((i & 1) != 0, i, nullptr);
    benchmark::DoNotOptimize(history.size());
  }
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_ExecHistoryPushBack)->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);

// The decoder's cycle: fill, hand to a factory, clear.
void BM_LinearEventFromHistory(benchmark::State& state) {
  const auto entries = static_cast<std::uint32_t>(state.range(0));
  auto dataSet = vexaov::createTraceDataSet(0);
  vexaov::ExecHistory history;
  const std::uint64_t timestamp = 0;
  std::uint64_t index = 0;
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < entries; ++i) history.pushBack(true, 0, nullptr);
    auto event = vexaov::createAsmLinearProgramTraceEvent(dataSet, -1, -1, -1, -1, timestamp, index++, 0x1000, 0,
                                                          history, -1);
    history.clear();
    benchmark::DoNotOptimize(event.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinearEventFromHistory)->Arg(8)->Arg(200);

void BM_DataWriteDescription(benchmark::State& state) {
  const std::uint64_t timestamp = 0;
  auto event = vexaov::createAsmDataWriteEvent(nullptr, -1, -1, -1, -1, timestamp, 0, 0x20001000, 4, {0xdeadbeef});
  for (auto _ : state) benchmark::DoNotOptimize(event->toString());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DataWriteDescription);

}  // namespace

BENCHMARK_MAIN();
