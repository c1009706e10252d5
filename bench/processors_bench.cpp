// The timeline processor on replayed loop events: a 16-instruction loop body as a linear event and the branch
// back, over a fake executable whose body calls a second function. The executed-instruction infos are built before
// timing, so the figure is the timeline's own cost per instruction. Target: at least 20 M instructions/s, above a
// full ETMv4 decode (OpenCSD about 13 M/s on an 8-core server), so that the timeline never dominates a decode.
// The peak resident set of a child process that replays 1 M and 10 M events shows that memory does not grow with
// the trace (records go to a temporary file).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/ChildPeakMemory.h"
#include "processors/TimelineProcessor.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace {

using vexaov::processortest::EventMaker;
using vexaov::processortest::FakeExecutable;
using vexaov::processortest::TempFolder;

struct LoopEvents {
  LoopEvents() : maker(&executable) {
    executable.addFunction("loop", 0x1000, 0x30);
    executable.addFunction("body", 0x1030, 0x30);
    maker.addSource(0, "CORE_A53_0");
    // 256 iterations: 12 instructions in loop, 12 in body (a block change per event), then the branch back.
    for (std::uint64_t i = 0; i < 256; ++i) {
      events.push_back(maker.linear(0, 1, 2 * i, 0x1000, 24, 25 * i));
      events.push_back(maker.branch(0, 1, 2 * i + 1, 0x105C, 0x105C, 0x1000, 1, 25 * i + 24));
    }
    for (const auto& event : events) {
      auto& program = dynamic_cast<vexaov::AsmProgramTraceEvent&>(*event);
      instructions += program.getExecHistInstInfo().size();
    }
  }
  FakeExecutable executable;
  EventMaker maker;
  std::vector<std::shared_ptr<vexaov::TraceEvent>> events;
  std::uint64_t instructions = 0;
};

LoopEvents& loopEvents() {
  static LoopEvents loop;
  return loop;
}

void BM_TimelineInstructions(benchmark::State& state) {
  LoopEvents& loop = loopEvents();
  TempFolder folder;
  vexaov::TimelineProcessor timeline(folder.file("trace.csv"), 0);
  std::uint64_t instructions = 0;
  for (auto _ : state) {
    for (const auto& event : loop.events) timeline.processTraceEvent(event);
    instructions += loop.instructions;
  }
  state.counters["M_instr/s"] = benchmark::Counter(instructions / 1e6, benchmark::Counter::kIsRate);
  state.counters["target_M_instr/s"] = 20;
  timeline.processingFinished();  // after the timed loop
}
BENCHMARK(BM_TimelineInstructions)->Unit(benchmark::kMillisecond);

// Peak resident set (KiB) of a child that replays `events` events and writes the report.
long childPeakKiB(std::uint64_t events) {
  LoopEvents& loop = loopEvents();
  TempFolder folder;
  return kt9bench::childPeakKiB([&] {
    vexaov::TimelineProcessor timeline(folder.file("trace.csv"), 0);
    for (std::uint64_t n = 0; n < events; n += loop.events.size()) {
      for (const auto& event : loop.events) timeline.processTraceEvent(event);
    }
    timeline.processingFinished();
  });
}

void BM_TimelinePeakMemory(benchmark::State& state) { kt9bench::peakMemoryAtTwoLengths(state, childPeakKiB); }
BENCHMARK(BM_TimelinePeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
