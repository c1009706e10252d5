// unformat throughput on 64 MiB fed in 1 KiB pieces (target: at least 1 GB/s), and the ov_unformatter program on a
// 256 MiB file against plain copies of the same file in the same run (target: within 3x of the copy; see the
// "ratio" counters), on the usual stream and on one with an ID change in every frame. The copies: one in 1 MiB
// blocks through this process ("ratio"), and the system's `cp` ("cp_ratio"). Each time is the least of the
// iterations, as other work on the machine can only add to it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "unformatter/UnformatterOvPlugin.h"

namespace {

// Frames of three sources that change about every 100 bytes (or, with `changeEveryFrame`, in every frame), some
// changes delayed, like a busy trace buffer.
std::vector<std::uint8_t> makeFrames(std::size_t size, bool changeEveryFrame = false) {
  std::vector<std::uint8_t> out(size);
  std::mt19937 random(5);
  std::uint8_t id = 0x10;
  for (std::size_t pos = 0; pos + 16 <= size; pos += 16) {
    std::uint8_t* f = &out[pos];
    std::uint8_t aux = 0;
    for (int i = 0; i < 15; ++i) f[i] = static_cast<std::uint8_t>(random());
    for (int i = 0; i < 15; i += 2) f[i] &= 0xFE;
    if (pos == 0 || changeEveryFrame || random() % 7 == 0) {
      const int slot = 2 * static_cast<int>(random() % 7);
      id = static_cast<std::uint8_t>(0x10 + random() % 3);
      f[slot] = static_cast<std::uint8_t>(id << 1 | 1);
      if (random() % 2) aux |= static_cast<std::uint8_t>(1 << (slot / 2));
    }
    aux |= static_cast<std::uint8_t>(random() & 0x80);
    f[15] = aux;
  }
  return out;
}

void BM_UnformatRuns(benchmark::State& state) {
  const std::vector<std::uint8_t> data = makeFrames(64u << 20);
  const std::size_t piece = static_cast<std::size_t>(state.range(0));
  vexaov::AtbPayloadRuns runs;
  for (auto _ : state) {
    vexaov::UnformatterOvPlugin unformatter;
    for (std::size_t pos = 0; pos < data.size(); pos += piece) {
      unformatter.unformat(data.data() + pos, static_cast<std::uint32_t>(piece), 0, runs);
      runs.clear();
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_UnformatRuns)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_UnformatMap(benchmark::State& state) {
  const std::vector<std::uint8_t> data = makeFrames(64u << 20);
  const std::size_t piece = static_cast<std::size_t>(state.range(0));
  vexaov::AtbPayloadMap map;
  for (auto _ : state) {
    vexaov::UnformatterOvPlugin unformatter;
    for (std::size_t pos = 0; pos < data.size(); pos += piece) {
      unformatter.unformat(data.data() + pos, static_cast<std::uint32_t>(piece), 0, map);
      for (auto& entry : map) entry.second.clear();
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_UnformatMap)->Arg(1024)->Unit(benchmark::kMillisecond);

// User plus system time of this process, or of its finished children.
double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double secondsOf(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A plain user-space copy in 1 MiB blocks.
double copySeconds(const std::string& from, const std::string& to) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  std::vector<char> block(1 << 20);
  for (std::size_t n; in && out && (n = std::fread(block.data(), 1, block.size(), in)) > 0;) {
    std::fwrite(block.data(), 1, n, out);
  }
  if (in) std::fclose(in);
  if (out) std::fclose(out);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Argument: 1 for a stream with an ID change in every frame, 0 for the usual stream.
void BM_OvUnformatterVsCopy(benchmark::State& state) {
  char folder[] = "/tmp/kt9-unformatter-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = folder;
  const std::string input = dir + "/trace.bin";
  {
    const std::vector<std::uint8_t> data = makeFrames(256u << 20, state.range(0) != 0);
    std::FILE* f = std::fopen(input.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
  const std::string program = std::string(KT9_BINARY_DIR) + "/bin/ov_unformatter";
  const std::string command = "'" + program + "' -p '" + dir + "/out_' '" + input + "' >/dev/null";
  const std::string cpCommand = "cp '" + input + "' '" + dir + "/cp.bin'";
  // Elapsed times, and processor times (user + system), which a busy machine distorts less.
  double run = 1e9, copy = 1e9, cp = 1e9, programCpu = 1e9, copyCpu = 1e9, cpCpu = 1e9;
  for (auto _ : state) {
    const double selfBefore = cpuSeconds(RUSAGE_SELF);
    copy = std::min(copy, copySeconds(input, dir + "/copy.bin"));
    copyCpu = std::min(copyCpu, cpuSeconds(RUSAGE_SELF) - selfBefore);
    const double cpBefore = cpuSeconds(RUSAGE_CHILDREN);
    cp = std::min(cp, secondsOf(cpCommand));
    const double programBefore = cpuSeconds(RUSAGE_CHILDREN);
    cpCpu = std::min(cpCpu, programBefore - cpBefore);
    const double seconds = secondsOf(command);
    programCpu = std::min(programCpu, cpuSeconds(RUSAGE_CHILDREN) - programBefore);
    run = std::min(run, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["program_s"] = run;
  state.counters["copy_s"] = copy;
  state.counters["ratio"] = run / copy;
  state.counters["program_cpu_s"] = programCpu;
  state.counters["copy_cpu_s"] = copyCpu;
  state.counters["cpu_ratio"] = programCpu / copyCpu;
  state.counters["cp_s"] = cp;
  state.counters["cp_cpu_s"] = cpCpu;
  state.counters["cp_ratio"] = run / cp;
  state.counters["cp_cpu_ratio"] = programCpu / cpCpu;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (256u << 20)));
  std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_OvUnformatterVsCopy)
    ->ArgNames({"change_every_frame"})
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
