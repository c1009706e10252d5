// kt9.decoder on the reference example's execution re-encoded in the history form and replayed N times: messages/s
// and instructions/s with no rows (-f none) and with csv rows at one and four jobs, and the program's peak resident
// set at 100 and 1,000 replays (each run in a child process). Beside them, the warm populate_instruction rate of the
// symbol services on the same image: the figure "-f none" should reach at least half of.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "nexus.decoder/tests/NTraceReencoder.h"
#include "nexus.decoder/tests/ReferenceInputFolder.h"
#include "sym.services/SymbolServices.h"

namespace {

struct Reference {
  nexus_test::Disassembly code;
  std::vector<std::uint64_t> pcs;
  nexus_test::Encoded history;
};

const Reference& reference() {
  static const Reference r = [] {
    Reference made;
    made.code = nexus_test::disassemble(nexus_test::oracleFolder() + "/test.elf");
    made.pcs = nexus_test::readPcs(nexus_test::oracleFolder() + "/test-PCOUT.txt");
    if (!made.code.empty()) made.history = nexus_test::writeHistoryForm(made.pcs, made.code);
    return made;
  }();
  return r;
}

// One input folder per replay count, kept for the whole run.
const nexus_test::InputFolder& inputFor(int replays) {
  static std::map<int, std::pair<std::unique_ptr<nexus_test::TestFolder>, nexus_test::InputFolder>> folders;
  auto& entry = folders[replays];
  if (!entry.first) {
    entry.first = std::make_unique<nexus_test::TestFolder>();
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < replays; ++i)
      bytes.insert(bytes.end(), reference().history.bytes.begin(), reference().history.bytes.end());
    entry.second = nexus_test::writeInputFolder(*entry.first, bytes);
  }
  return entry.second;
}

// Runs kt9.decoder in a child process; returns its peak resident set in KiB, or -1 when it failed.
long runDecoder(const nexus_test::InputFolder& files, const std::vector<std::string>& options) {
  std::vector<std::string> args{std::string(KT9_BINARY_DIR) + "/bin/kt9.decoder", "-t", files.config};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(files.input);
  args.push_back(files.input + ".rows");
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void reportRates(benchmark::State& state, int replays) {
  const double runs = static_cast<double>(state.iterations());
  state.counters["messages"] = benchmark::Counter(runs * replays * reference().history.messages, benchmark::Counter::kIsRate);
  state.counters["instructions"] =
      benchmark::Counter(runs * replays * static_cast<double>(reference().pcs.size()), benchmark::Counter::kIsRate);
}

void BM_Kt9DecoderNoRows(benchmark::State& state) {
  if (reference().code.empty()) return state.SkipWithError("riscv64-linux-gnu-objdump is not available");
  const int replays = static_cast<int>(state.range(0));
  const auto& files = inputFor(replays);
  for (auto _ : state)
    if (runDecoder(files, {"-f", "none"}) < 0) return state.SkipWithError("kt9.decoder failed");
  reportRates(state, replays);
}
BENCHMARK(BM_Kt9DecoderNoRows)->ArgName("replays")->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Kt9DecoderCsvRows(benchmark::State& state) {
  if (reference().code.empty()) return state.SkipWithError("riscv64-linux-gnu-objdump is not available");
  const int replays = 20;
  const auto& files = inputFor(replays);
  const std::string jobs = std::to_string(state.range(0));
  for (auto _ : state)
    if (runDecoder(files, {"-f", "csv", "-j", jobs}) < 0) return state.SkipWithError("kt9.decoder failed");
  reportRates(state, replays);
}
BENCHMARK(BM_Kt9DecoderCsvRows)->ArgName("jobs")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Kt9DecoderPeakMemory(benchmark::State& state) {
  if (reference().code.empty()) return state.SkipWithError("riscv64-linux-gnu-objdump is not available");
  const int replays = static_cast<int>(state.range(0));
  const auto& files = inputFor(replays);
  long peakKiB = 0;
  for (auto _ : state) peakKiB = runDecoder(files, {"-f", "none"});
  if (peakKiB < 0) return state.SkipWithError("kt9.decoder failed");
  state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}
BENCHMARK(BM_Kt9DecoderPeakMemory)->ArgName("replays")->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The peer figure: warm instruction lookups along the executed PCs.
void BM_WarmPopulateInstruction(benchmark::State& state) {
  const auto executable = ov_sym_service::get_executable_for_images({nexus_test::oracleFolder() + "/test.elf"}, "default");
  const auto& pcs = reference().pcs;
  for (std::uint64_t pc : pcs) (*executable)->populate_instruction(pc, false);
  for (auto _ : state)
    for (std::uint64_t pc : pcs) benchmark::DoNotOptimize((*executable)->populate_instruction(pc, false));
  state.counters["instructions"] =
      benchmark::Counter(static_cast<double>(state.iterations() * pcs.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WarmPopulateInstruction)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
