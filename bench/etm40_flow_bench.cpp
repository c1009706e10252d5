// ETMv4 program flow on bugfix-exact-match (7,581,461 instructions) with its memory dumps as target images:
// kt9.decoder writing csv rows beside trc_pkt_lister -decode writing its listing to /dev/null in the same run (wall
// and CPU time of both), and kt9.decoder making no rows (output format none; instructions per second, also over the
// buffer repeated 16 times).
// Peak memory of kt9.decoder writing csv rows for the trace buffer once and repeated 16 times, which must be equal.
// Each program is timed as a whole, one run per iteration.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/TestData.h"

namespace {

const std::string kSnapshot = kt9test::testData("opencsd-snapshots/bugfix-exact-match");
constexpr double kInstructions = 7581461;

const std::string& inputs() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string f = std::string(tmp && *tmp ? tmp : "/tmp") + "/kt9_etm_flow_bench_" + std::to_string(::getpid());
    const std::string command = "'" + std::string(KT9_SOURCE_DIR) + "/bench/etm40_flow_inputs.sh' '" + kSnapshot +
                                "' '" + f + "'";
    if (std::system(command.c_str()) != 0) std::abort();
    return f;
  }();
  return folder;
}

// Runs `command` through the shell; returns its wall time in seconds, its peak resident set in KiB and its CPU time
// (user and system, all threads) in seconds.
double run(const std::string& command, long* peakKib = nullptr, double* cpuSeconds = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  if (peakKib) *peakKib = usage.ru_maxrss;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  if (cpuSeconds) *cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `format` "none" decodes without making rows at all.
std::string decoder(const std::string& input, const std::string& output, const std::string& format = "csv") {
  // exec: the shell becomes the decoder, so the peak resident set is the decoder's own.
  return "exec '" + std::string(KT9_BINARY_DIR) + "/bin/kt9.decoder' -c 65536 -t '" + inputs() + "/platform.xml' -i '" +
         input + "' -o '" + output + "' -f " + format + " > /dev/null 2>&1";
}

// Wall and CPU time of each, and the ratios ours / lister (targets: CPU at most 0.5, wall at most 0.33). Each run of
// kt9.decoder starts without the last run's rows file (removed outside the measured time: truncating 494 MB is a
// cost of the old file, not of the trace).
void BM_RowsBesideLister(benchmark::State& state) {
  for (auto _ : state) {
    const std::string rows = inputs() + "/rows.csv";
    std::remove(rows.c_str());
    double oursCpu = 0, listerCpu = 0;
    const double ours = run(decoder(kSnapshot + "/cstrace.bin", rows), nullptr, &oursCpu);
    const double lister = run("cd '" + inputs() + "' && exec trc_pkt_lister -ss_dir '" + kSnapshot +
                              "' -decode -logfilename /dev/null > /dev/null 2>&1",
                              nullptr, &listerCpu);
    std::remove(rows.c_str());
    state.SetIterationTime(ours);
    state.counters["kt9_s"] = ours;
    state.counters["lister_s"] = lister;
    state.counters["kt9_cpu_s"] = oursCpu;
    state.counters["lister_cpu_s"] = listerCpu;
    state.counters["wall_ratio"] = ours / lister;
    state.counters["cpu_ratio"] = oursCpu / listerCpu;
  }
}

// Argument 1: the trace buffer once; 16: repeated 16 times, so that the program's start-up (loading and relocating
// libLLVM, reading the images: about 0.3 s) weighs little against decoding.
void BM_InstructionsWithoutRows(benchmark::State& state) {
  const bool sixteen = state.range(0) == 16;
  for (auto _ : state) {
    const double seconds =
        run(decoder(sixteen ? inputs() + "/cstrace16.bin" : kSnapshot + "/cstrace.bin", "/dev/null", "none"));
    state.SetIterationTime(seconds);
    state.counters["instructions_per_s"] = kInstructions * static_cast<double>(state.range(0)) / seconds;
  }
}

void BM_PeakMemoryOnceAndSixteenTimes(benchmark::State& state) {
  for (auto _ : state) {
    long once = 0, sixteen = 0;
    const double seconds = run(decoder(kSnapshot + "/cstrace.bin", "/dev/null"), &once);
    run(decoder(inputs() + "/cstrace16.bin", "/dev/null"), &sixteen);
    state.SetIterationTime(seconds);
    state.counters["peak_kib_1x"] = static_cast<double>(once);
    state.counters["peak_kib_16x"] = static_cast<double>(sixteen);
  }
}

// Five runs, each pair in the same minutes; the medians are the figures (the host's speed moves within minutes).
BENCHMARK(BM_RowsBesideLister)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_InstructionsWithoutRows)
    ->ArgName("buffers")
    ->Arg(1)
    ->Arg(16)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_PeakMemoryOnceAndSixteenTimes)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
BENCHMARK_MAIN();
