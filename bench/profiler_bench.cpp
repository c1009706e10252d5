// The hierarchical profiler on replayed events over a fake executable, in instruction-count mode. The
// executed-instruction infos are built before timing, so the figures are the profiler's own cost per instruction.
// - A loop: 24 instructions and the branch back. Target: at least 13 M instructions/s, OpenCSD's full ETMv4
//   decode rate, so that profiling never dominates a decode.
// - Recursion down to 1,000 and to 10,000 open frames and back: leaving a frame walks the stack once, so the time
//   per call and return may grow at most linearly with the depth (ns_per_call_and_return).
// - 10,000 functions called in turn from one function.
// - The peak resident set of a child process that replays 1 M and 10 M loop events: the statistics of a loop do not
//   grow with the trace.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/ChildPeakMemory.h"
#include "processors/HierarchicalProcessor.h"
#include "processors/tests/HPFakeExecutable.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace {

using vexaov::processortest::EventMaker;
using vexaov::processortest::FakeOp;
using vexaov::processortest::ProfiledExecutable;
using vexaov::processortest::TempFolder;

constexpr std::uint64_t kMain = 0x1000, kLoop = 0x2000, kRec = 0x3000, kManyMain = 0x100000, kMany = 0x200000;
constexpr std::uint32_t kFunctions = 10000;

struct Events {
  std::vector<std::shared_ptr<vexaov::TraceEvent>> list;
  std::uint64_t instructions = 0;

  void add(std::shared_ptr<vexaov::TraceEvent> event) {
    instructions += dynamic_cast<vexaov::AsmProgramTraceEvent&>(*event).getExecHistInstInfo().size();
    list.push_back(std::move(event));
  }
};

struct Program {
  Program() : maker(&executable) {
    executable.addFunction("main", kMain, 0x10, 2);
    executable.place(kMain, FakeOp::Call, kLoop);
    executable.place(kMain + 4, FakeOp::Call, kRec);
    executable.addFunction("loop", kLoop, 0x60, 3);
    executable.place(kLoop + 0x5c, FakeOp::Branch, kLoop);
    executable.addFunction("rec", kRec, 0x10, 4);
    executable.place(kRec + 4, FakeOp::Call, kRec);
    executable.place(kRec + 8, FakeOp::Return);
    executable.addFunction("caller", kManyMain, 4 * kFunctions, 5);
    for (std::uint32_t i = 0; i < kFunctions; ++i) {
      const std::uint64_t start = kMany + 0x10 * i;
      executable.addFunction("f" + std::to_string(i), start, 0xc, 10 + i);
      executable.place(kManyMain + 4 * i, FakeOp::Call, start);
      executable.place(start + 8, FakeOp::Return);
    }
    maker.addSource(0, "CORE_A53_0");
  }

  // 256 rounds of the loop body and its branch back, entered from main.
  Events loop() const {
    Events events;
    std::uint64_t index = 0;
    events.add(maker.linear(0, 1, index++, kMain, 1));
    for (int i = 0; i < 256; ++i) {
      events.add(maker.linear(0, 1, index++, kLoop, 23));
      events.add(maker.branch(0, 1, index++, kLoop + 0x5c, kLoop + 0x5c, kLoop, 1));
    }
    return events;
  }
  // main calls rec, which calls itself until `frames` frames are open, then every frame returns.
  Events recursion(std::uint32_t frames) const {
    Events events;
    std::uint64_t index = 0;
    events.add(maker.linear(0, 1, index++, kMain + 4, 1));
    for (std::uint32_t i = 2; i < frames; ++i) events.add(maker.linear(0, 1, index++, kRec, 2));
    events.add(maker.linear(0, 1, index++, kRec, 1));
    for (std::uint32_t i = 1; i < frames; ++i) events.add(maker.linear(0, 1, index++, kRec + 8, 1));
    return events;
  }
  // The caller calls each of the functions once.
  Events many() const {
    Events events;
    std::uint64_t index = 0;
    for (std::uint32_t i = 0; i < kFunctions; ++i) {
      events.add(maker.linear(0, 1, index++, kManyMain + 4 * i, 1));
      events.add(maker.linear(0, 1, index++, kMany + 0x10 * i, 3));
    }
    return events;
  }

  ProfiledExecutable executable;
  EventMaker maker;
};

Program& program() {
  static Program p;
  return p;
}

void replay(benchmark::State& state, const Events& events, double target) {
  TempFolder folder;
  vexaov::HierarchicalProcessor profiler(folder.file("trace.csv"), {{0, false}}, 0);
  std::uint64_t instructions = 0;
  for (auto _ : state) {
    for (const auto& event : events.list) profiler.processTraceEvent(event);
    instructions += events.instructions;
  }
  state.counters["M_instr/s"] = benchmark::Counter(instructions / 1e6, benchmark::Counter::kIsRate);
  if (target > 0) state.counters["target_M_instr/s"] = target;
  profiler.processingFinished();  // both reports, after the timed loop
}

void BM_ProfilerLoop(benchmark::State& state) {
  static const Events events = program().loop();
  replay(state, events, 13);
}
BENCHMARK(BM_ProfilerLoop)->Unit(benchmark::kMillisecond);

void BM_ProfilerRecursion(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  const Events events = program().recursion(frames);
  replay(state, events, 0);
  // Seconds per rate unit, the unit being 1e-9 of a call and its return: nanoseconds per call and return.
  state.counters["ns_per_call_and_return"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * (frames - 1) / 1e9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProfilerRecursion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ProfilerManyFunctions(benchmark::State& state) {
  static const Events events = program().many();
  replay(state, events, 0);
}
BENCHMARK(BM_ProfilerManyFunctions)->Unit(benchmark::kMillisecond);

// Peak resident set (KiB) of a child that replays `count` loop events through the profiler and writes the reports.
long childPeakKiB(std::uint64_t count) {
  static const Events events = program().loop();
  TempFolder folder;
  return kt9bench::childPeakKiB([&] {
    vexaov::HierarchicalProcessor profiler(folder.file("trace.csv"), {{0, false}}, 0);
    for (std::uint64_t n = 0; n < count; n += events.list.size()) {
      for (const auto& event : events.list) profiler.processTraceEvent(event);
    }
    profiler.processingFinished();
  });
}

void BM_ProfilerPeakMemory(benchmark::State& state) { kt9bench::peakMemoryAtTwoLengths(state, childPeakKiB); }
BENCHMARK(BM_ProfilerPeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
