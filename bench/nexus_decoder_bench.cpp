// kt9.decoder on the reference example's execution re-encoded in the history form and replayed N times: messages/s
// and instructions/s with no rows (-f none) and with csv rows at one and four jobs, and the program's peak resident
// set at 100 and 1,000 replays (each run in a child process). Beside them, the ETMv4 walk without rows on
// bugfix-exact-match in the same iteration (the Nexus walk's peer), and the warm populate_instruction rate of the
// symbol services on the same image.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nexus.decoder/tests/NTraceReencoder.h"
#include "nexus.decoder/tests/ReferenceInputFolder.h"
#include "sym.services/SymbolServices.h"
#include "testing/TestData.h"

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

// The ETMv4 walk's inputs: bugfix-exact-match (7,581,461 instructions) with its memory dumps as target images, made
// by the ETMv4 flow benchmark's script.
const std::string& etmInputs() {
  static const std::string folder = [] {
    const std::string f = "/tmp/kt9_nexus_bench_etm_" + std::to_string(::getpid());
    const std::string command = "'" + std::string(KT9_SOURCE_DIR) + "/bench/etm40_flow_inputs.sh' '" +
                                kt9test::testData("opencsd-snapshots/bugfix-exact-match") + "' '" + f + "' 2> /dev/null";
    return std::system(command.c_str()) == 0 ? f : std::string();
  }();
  return folder;
}

// Wall time in seconds of kt9.decoder walking bugfix-exact-match without rows; negative when it failed.
double etmWalkSeconds() {
  const std::string command = "'" + std::string(KT9_BINARY_DIR) + "/bin/kt9.decoder' -c 65536 -t '" + etmInputs() +
                              "/platform.xml' -i '" + kt9test::testData("opencsd-snapshots/bugfix-exact-match") +
                              "/cstrace.bin' -o /dev/null -f none > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The Nexus walk without rows (100 replays) beside the ETMv4 walk without rows in the same iteration, each a whole
// program run: instructions per second of both and their ratio (target: Nexus at least the ETMv4 rate).
void BM_NexusWalkBesideEtmWalk(benchmark::State& state) {
  if (reference().code.empty()) return state.SkipWithError("riscv64-linux-gnu-objdump is not available");
  if (etmInputs().empty()) return state.SkipWithError("the ETMv4 inputs could not be made (llvm-objcopy-14, ld.lld)");
  const int replays = 100;
  const auto& files = inputFor(replays);
  double nexus = 0, etm = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (runDecoder(files, {"-f", "none"}) < 0) return state.SkipWithError("kt9.decoder failed");
    const double nexusSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double etmSeconds = etmWalkSeconds();
    if (etmSeconds < 0) return state.SkipWithError("kt9.decoder failed on the ETMv4 trace");
    nexus = replays * static_cast<double>(reference().pcs.size()) / nexusSeconds;
    etm = 7581461.0 / etmSeconds;
    state.SetIterationTime(nexusSeconds);
  }
  state.counters["nexus_instructions_per_s"] = nexus;
  state.counters["etm_instructions_per_s"] = etm;
  state.counters["nexus_over_etm"] = nexus / etm;
}
BENCHMARK(BM_NexusWalkBesideEtmWalk)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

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
