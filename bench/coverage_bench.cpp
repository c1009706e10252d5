// The code coverage processor.
// - Instructions per second on replayed loop events (a 24-instruction body over two functions and the branch
//   back) over a test image with files, lines and a conditional branch; the executed-instruction infos are built
//   before timing. Target: at least 50 M instructions/s, about 4x a full ETMv4 decode (OpenCSD about 13 M/s), so
//   that coverage never dominates a decode.
// - Peak resident set of a child process replaying 1 M and 10 M events: the model grows with the code, not the
//   trace, so both should be the same.
// - The end of the trace over a RISC-V image of more than 100,000 instructions of which one ran: the walk that adds
//   the code that never ran and the report, timed against `llvm-objdump-14 -d` over the same image.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "bench/ChildPeakMemory.h"
#include "processors/CodeCoverageProcessor.h"
#include "processors/tests/CCTestImage.h"
#include "processors/tests/ProcessorTestSupport.h"
#include "processors/tests/QemuTraceEvents.h"
#include "sym.services/SymbolServices.h"

namespace {

using vexaov::cctest::Kind;
using vexaov::processortest::EventMaker;
using vexaov::processortest::TempFolder;

struct LoopEvents {
  LoopEvents() : maker(&image) {
    image.addProcedure(1, "loop", 0x1000, 0x30, "loop.c", 10);
    image.addProcedure(2, "body", 0x1030, 0x30, "body.c", 40);
    for (std::uint64_t a = 0x1000; a < 0x1060; a += 4) {
      const Kind kind = a == 0x105C ? Kind::ConditionalBranch : Kind::Linear;
      image.addInstruction(a, a < 0x1030 ? "loop.c" : "body.c", static_cast<std::int32_t>(10 + (a - 0x1000) / 8),
                           "op", kind);
    }
    maker.addSource(0, "CORE_A53_0");
    // 256 iterations: 12 instructions in loop, 12 in body, then the branch back.
    for (std::uint64_t i = 0; i < 256; ++i) {
      events.push_back(maker.linear(0, 1, 2 * i, 0x1000, 24, 25 * i));
      events.push_back(maker.branch(0, 1, 2 * i + 1, 0x105C, 0x105C, 0x1000, 1, 25 * i + 24));
    }
    for (const auto& event : events) {
      auto& program = dynamic_cast<vexaov::AsmProgramTraceEvent&>(*event);
      instructions += program.getExecHistInstInfo().size();
    }
  }
  vexaov::cctest::TestImage image;
  EventMaker maker;
  std::vector<std::shared_ptr<vexaov::TraceEvent>> events;
  std::uint64_t instructions = 0;
};

LoopEvents& loopEvents() {
  static LoopEvents loop;
  return loop;
}

std::shared_ptr<vexaov::CodeCoverageProcessor> newProcessor(const TempFolder& folder) {
  return std::make_shared<vexaov::CodeCoverageProcessor>(folder.file("trace.csv"), vexaov::TraceGeneratorTimestamps(),
                                                         0);
}

void BM_CoverageInstructions(benchmark::State& state) {
  LoopEvents& loop = loopEvents();
  TempFolder folder;
  const auto coverage = newProcessor(folder);
  std::uint64_t instructions = 0;
  for (auto _ : state) {
    for (const auto& event : loop.events) coverage->processTraceEvent(event);
    instructions += loop.instructions;
  }
  state.counters["M_instr/s"] = benchmark::Counter(instructions / 1e6, benchmark::Counter::kIsRate);
  state.counters["target_M_instr/s"] = 50;
  coverage->processingFinished();  // after the timed loop
}
BENCHMARK(BM_CoverageInstructions)->Unit(benchmark::kMillisecond);

// Peak resident set (KiB) of a child that replays `events` events and writes the report.
long childPeakKiB(std::uint64_t events) {
  LoopEvents& loop = loopEvents();
  TempFolder folder;
  return kt9bench::childPeakKiB([&] {
    const auto coverage = newProcessor(folder);
    for (std::uint64_t n = 0; n < events; n += loop.events.size()) {
      for (const auto& event : loop.events) coverage->processTraceEvent(event);
    }
    coverage->processingFinished();
  });
}

void BM_CoveragePeakMemory(benchmark::State& state) { kt9bench::peakMemoryAtTwoLengths(state, childPeakKiB); }
BENCHMARK(BM_CoveragePeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

// A RISC-V image of generated functions, each about 50 instructions at -O0, in a folder of its own.
struct LargeImage {
  LargeImage() {
    if (!vexaov::processortest::haveRiscvTools() ||
        vexaov::processortest::runCommand("command -v llvm-objdump-14").status != 0) {
      return;
    }
    std::ofstream source(folder.file("big.c"));
    source << "volatile int sink;\n";
    for (int i = 0; i < kFunctions; ++i) {
      source << "int f" << i << "(int x) {\n  int s = x * " << i % 13 + 3 << ";\n  if (s > " << i % 17
             << ") s -= x;\n  for (int k = 0; k < " << i % 5 + 2 << "; ++k) s += k ^ x;\n  sink = s;\n  return s + "
             << i << ";\n}\n";
    }
    source << "void _start(void) {\n  for (;;) {\n  }\n}\n";
    source.close();
    ok = vexaov::processortest::runCommand("cd '" + folder.path() +
                                           "' && riscv64-linux-gnu-gcc -g -O0 -ffreestanding -nostdlib -static -o "
                                           "big.elf big.c 2>&1")
             .status == 0;
    std::istringstream listing(
        vexaov::processortest::runCommand("riscv64-linux-gnu-objdump -d '" + folder.file("big.elf") + "'").output);
    for (std::string line; std::getline(listing, line);) instructions += line.find(":\t") != std::string::npos;
  }
  static constexpr int kFunctions = 2400;
  TempFolder folder;
  bool ok = false;
  std::uint64_t instructions = 0;
};

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CoverageEndWalkAgainstObjdump(benchmark::State& state) {
  static LargeImage image;
  if (!image.ok) {
    state.SkipWithError("riscv64 cross tools, qemu-riscv64 or llvm-objdump-14 missing");
    return;
  }
  const std::string elf = image.folder.file("big.elf");
  double walk = 0, objdump = 0;
  for (auto _ : state) {
    TempFolder folder;
    EventMaker maker(ov_sym_service::get_executable_for_images({elf}, "RISCV"));
    maker.addSource(0, "CORE_RV_0");
    const auto coverage = newProcessor(folder);
    const std::uint64_t start =
        (*maker.dataSet()->getTraceConfiguration(0)->getExec(vexaov::ExecKey(0, 0), 0))
            ->get_symbol_link_address_by_name("_start")
            .address;
    coverage->processTraceEvent(maker.linear(0, 0, 1, start, 1));
    walk += secondsOf([&] { coverage->processingFinished(); });
    objdump += secondsOf([&] {
      if (std::system(("llvm-objdump-14 -d '" + elf + "' >/dev/null").c_str()) != 0) state.SkipWithError("objdump");
    });
  }
  state.counters["instructions"] = static_cast<double>(image.instructions);
  state.counters["end_walk_and_report_s"] = walk / static_cast<double>(state.iterations());
  state.counters["llvm_objdump_s"] = objdump / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CoverageEndWalkAgainstObjdump)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
