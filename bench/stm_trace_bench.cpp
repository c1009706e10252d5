// kt9.stmtrace throughput and peak memory on large STM traces, run as the built program: input MB/s (wall clock
// and CPU time) and the child's peak resident set, at 1 KiB and 100 KiB chunks, with csv rows written to a file and
// with rows discarded (output format "none"). A 10 MiB trace beside the 100 MiB one shows that memory does not grow
// with the trace. The decoder alone (no pipeline, no rows) is measured too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pipeline/IZelkor.h"
#include "stm/STMDecoder.h"
#include "stm/tests/StpWriter.h"

extern char** environ;

namespace {

const std::uint8_t kAtbId = 0x20;

std::string workFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/kt9_stm_bench_" + std::to_string(::getpid());
  static const bool made = std::system(("mkdir -p '" + folder + "'").c_str()) == 0;
  (void)made;
  return folder;
}

// An STP stream like a busy STM's: mostly 8- and 32-bit data with Gray timestamps on a few hundred channels of a
// few masters, some 16- and 64-bit data, flags and markers. About `bytes` long.
std::vector<std::uint8_t> makeStream(std::size_t bytes, std::mt19937_64& random, std::uint64_t& ts) {
  std::vector<std::uint8_t> out;
  bool first = true;
  while (out.size() < bytes) {
    // A writer per batch keeps packing linear; each batch ends on a whole byte (a NULL nibble pads it).
    stm::testing::StpWriter writer;
    if (first) {
      writer.async();
      writer.version(4);
      first = false;
    }
    for (int i = 0; i < 4096; ++i) {
      const unsigned pick = random() % 32;
      if (pick == 0) {
        writer.master8(random() % 8);
      } else if (pick < 4) {
        writer.channel8(random() % 256);
      } else if (pick == 4) {
        writer.flag();
      } else {
        static const unsigned sizes[] = {8, 8, 8, 32, 32, 32, 16, 64};
        const unsigned size = sizes[random() % 8];
        const std::uint64_t value = size == 64 ? random() : random() & ((std::uint64_t(1) << size) - 1);
        const bool withTs = random() % 4 != 0;
        if (withTs) ts += 1 + random() % 2000;
        writer.data(size, value, random() % 16 == 0, withTs, ts);
      }
    }
    const auto batch = writer.bytes();
    out.insert(out.end(), batch.begin(), batch.end());
  }
  return out;
}

// Formatter frames of one source as a formatter writes them: an ID change at the start of the first frame only,
// then 15 payload bytes per frame; an even byte keeps its bit 0 in the frame's last byte.
class FrameWriter {
 public:
  explicit FrameWriter(std::ofstream& file) : m_File(file) { put((kAtbId << 1) | 1, true); }
  void data(const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t byte : bytes) put(byte, false);
  }

 private:
  void put(unsigned byte, bool id) {
    if (m_Used % 2 == 1) {
      m_Frame[m_Used] = static_cast<std::uint8_t>(byte);
    } else {
      m_Frame[m_Used] = static_cast<std::uint8_t>(id ? byte : byte & 0xFE);
      if (!id && (byte & 1)) m_Frame[15] = static_cast<std::uint8_t>(m_Frame[15] | (1u << (m_Used / 2)));
    }
    if (++m_Used == 15) {
      m_File.write(reinterpret_cast<const char*>(m_Frame), 16);
      std::fill(m_Frame, m_Frame + 16, 0);
      m_Used = 0;
    }
  }

  std::ofstream& m_File;
  std::uint8_t m_Frame[16] = {0};
  unsigned m_Used = 0;
};

// A raw trace file of about `mib` MiB of formatter frames carrying one STM source, written in pieces.
std::string traceFile(unsigned mib) {
  static std::map<unsigned, std::string> made;
  auto it = made.find(mib);
  if (it != made.end()) return it->second;
  const std::string path = workFolder() + "/stm_" + std::to_string(mib) + "MiB.bin";
  std::ofstream file(path, std::ios::binary);
  FrameWriter frames(file);
  std::mt19937_64 random(mib);
  std::uint64_t ts = 0, written = 0;
  const std::uint64_t target = std::uint64_t(mib) << 20;
  while (written < target) {
    const auto stream = makeStream(1 << 20, random, ts);
    frames.data(stream);
    written += stream.size() * 16 / 15;
  }
  // The last partial frame is left out; the decoder keeps its unfinished packet.
  made[mib] = path;
  return path;
}

std::string descriptionFile() {
  const std::string path = workFolder() + "/stm.xml";
  std::ofstream(path) << "<VEXAOV><Configuration><Name>STM description</Name><Version>1.0</Version>"
                         "<ConfigBlock><Name>Trace Generators</Name><ConfigBlock><Name>STM_0</Name>"
                         "<UInt32Attribute><Name>ATB ID</Name><DefaultValue>32</DefaultValue></UInt32Attribute>"
                         "<StringAttribute><Name>Decoder ID</Name><DefaultValue>STM</DefaultValue></StringAttribute>"
                         "</ConfigBlock></ConfigBlock></Configuration></VEXAOV>\n";
  return path;
}

struct ChildRun {
  int status = -1;
  double cpuSeconds = 0;
  long peakKiB = 0;
};

ChildRun runProgram(std::vector<std::string> arguments) {
  const std::string program = std::string(KT9_BINARY_DIR) + "/bin/kt9.stmtrace";
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Progress and timing messages are not measured.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ChildRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

// Arguments: trace MiB, chunk bytes, 1 for csv rows to a file / 0 for rows discarded.
void BM_StmTrace(benchmark::State& state) {
  const unsigned mib = static_cast<unsigned>(state.range(0));
  const std::string trace = traceFile(mib);
  const std::string description = descriptionFile();
  const bool csv = state.range(2) != 0;
  const std::string output = workFolder() + "/rows.csv";
  std::vector<std::string> arguments = {"-x", description, "-c", std::to_string(state.range(1)), trace};
  if (csv) {
    arguments.push_back(output);
  } else {
    arguments.push_back("-f");
    arguments.push_back("none");
  }
  double cpu = 0;
  long peak = 0;
  for (auto _ : state) {
    const ChildRun run = runProgram(arguments);
    if (run.status != 0) {
      state.SkipWithError("kt9.stmtrace failed");
      break;
    }
    cpu += run.cpuSeconds;
    peak = std::max(peak, run.peakKiB);
  }
  std::remove(output.c_str());
  const double bytes = double(std::uint64_t(mib) << 20) * double(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["cpu_MB/s"] = cpu > 0 ? bytes / 1e6 / cpu : 0;
  state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_StmTrace)
    ->ArgNames({"MiB", "chunk", "csv"})
    ->Args({100, 1024, 1})
    ->Args({100, 102400, 1})
    ->Args({100, 1024, 0})
    ->Args({100, 102400, 0})
    ->Args({10, 1024, 1})
    ->Args({10, 102400, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The decoder plugin alone on an in-memory STP stream, events created and dropped per chunk.
void BM_StmDecoder(benchmark::State& state) {
  static std::vector<std::uint8_t> stream;
  if (stream.empty()) {
    std::mt19937_64 random(1);
    std::uint64_t ts = 0;
    stream = makeStream(32 << 20, random, ts);
  }
  const std::size_t chunk = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    auto decoder = stm::createSTMDecoder(state.range(1) != 0, false, 3);
    zelkor::EventList events;
    for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
      decoder->decode(zelkor::ByteVector(stream.begin() + static_cast<std::ptrdiff_t>(offset),
                                         stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), offset + chunk))),
                      events, "");
      events.clear();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_StmDecoder)->ArgNames({"chunk", "text"})->Args({1024, 0})->Args({102400, 0})->Args({1024, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The generated traces are large; keep them only when asked (for profiling the program by hand).
  if (!std::getenv("KT9_STM_BENCH_KEEP")) std::system(("rm -rf '" + workFolder() + "'").c_str());
  return 0;
}
