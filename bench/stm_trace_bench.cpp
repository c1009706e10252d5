// kt9.stmtrace against OpenCSD's trc_pkt_lister on the same large STM trace, each run as a program: input MB/s
// (wall clock, and per second of processor time) of kt9.stmtrace writing csv rows to a file, txt rows to a file and
// discarding its rows (output format "none"), and of `trc_pkt_lister -decode` writing its listing to a file. The
// children's peak resident set is reported at two trace sizes (16 and 128 MiB) to show that memory does not grow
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
    const auto stream = stm::testing::randomStream(1 << 20, random, ts, true);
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

// Runs `program` with `arguments` in `folder`, its standard output and error discarded (progress and timing
// messages are not measured).
ChildRun runProgram(const std::string& program, std::vector<std::string> arguments, const std::string& folder) {
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  ChildRun run;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

// Runs a program over a trace of `mib` MiB per iteration and reports input MB/s and the peak resident set.
// `before` runs ahead of each run, outside the measured time.
template <typename Run, typename Before>
void measureRuns(benchmark::State& state, unsigned mib, Run run, Before before) {
  double cpu = 0;
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before();
    state.ResumeTiming();
    const ChildRun child = run();
    if (child.status != 0) {
      state.SkipWithError("the program failed");
      return;
    }
    cpu += child.cpuSeconds;
    peak = std::max(peak, child.peakKiB);
  }
  const double bytes = double(std::uint64_t(mib) << 20) * double(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["cpu_MB/s"] = cpu > 0 ? bytes / 1e6 / cpu : 0;
  state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}

enum Output { kNone = 0, kCsv = 1, kTxt = 2 };

// Arguments: trace MiB, chunk bytes, output (0: rows discarded, 1: csv rows to a file, 2: txt rows to a file).
void BM_StmTrace(benchmark::State& state) {
  const unsigned mib = static_cast<unsigned>(state.range(0));
  const std::string trace = traceFile(mib);
  const std::string description = descriptionFile();
  const auto output = static_cast<Output>(state.range(2));
  const std::string rows = workFolder() + (output == kTxt ? "/rows.txt" : "/rows.csv");
  std::vector<std::string> arguments = {"-x", description, "-c", std::to_string(state.range(1)), trace};
  if (output == kNone) {
    arguments.push_back("-f");
    arguments.push_back("none");
  } else {
    arguments.push_back(rows);
  }
  const std::string program = std::string(KT9_BINARY_DIR) + "/bin/kt9.stmtrace";
  // Every run writes a new rows file, as a first run does: truncating the last run's output (224 MB of csv for
  // 16 MiB of trace) costs the file system 0.1-0.3 s, a cost of the old file rather than of this run's trace.
  const auto removeRows = [&] { std::remove(rows.c_str()); };
  measureRuns(state, mib, [&] { return runProgram(program, arguments, workFolder()); }, removeRows);
  removeRows();
}
BENCHMARK(BM_StmTrace)
    ->ArgNames({"MiB", "chunk", "out"})
    ->Args({16, 10240, kCsv})
    ->Args({16, 10240, kTxt})
    ->Args({16, 10240, kNone})
    ->Args({16, 1024, kCsv})
    ->Args({16, 102400, kCsv})
    ->Args({128, 10240, kCsv})
    ->Args({128, 10240, kNone})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// OpenCSD's trc_pkt_lister decoding the same trace (an STM source on trace ID 0x20) to its listing file.
void BM_OpenCsdListerDecode(benchmark::State& state) {
  if (std::system("command -v trc_pkt_lister > /dev/null 2>&1") != 0) {
    state.SkipWithError("trc_pkt_lister (libopencsd-bin) is not installed");
    return;
  }
  const unsigned mib = static_cast<unsigned>(state.range(0));
  const std::string snapshot = workFolder() + "/snapshot_" + std::to_string(mib);
  std::system(("mkdir -p '" + snapshot + "' && ln -sf '" + traceFile(mib) + "' '" + snapshot + "/trace.bin'").c_str());
  std::ofstream(snapshot + "/snapshot.ini") << "[snapshot]\nversion=1.0\n\n[device_list]\ndevice0=device_0.ini\n\n"
                                              "[trace]\nmetadata=trace.ini\n";
  std::ofstream(snapshot + "/device_0.ini") << "[device]\nname=STM_0\nclass=trace_source\ntype=STM\n\n[regs]\n"
                                              "STMTCSR(0x3A0)=0x00200007\n";
  std::ofstream(snapshot + "/trace.ini") << "[trace_buffers]\nbuffers=buffer1\n\n[buffer1]\nname=ETB_1\n"
                                            "file=trace.bin\nformat=coresight\n\n[source_buffers]\nSTM_0=ETB_1\n\n"
                                            "[core_trace_sources]\n";
  const std::vector<std::string> arguments = {"-ss_dir", snapshot, "-decode", "-logfilename", "listing.ppl"};
  const auto removeListing = [&] { std::remove((snapshot + "/listing.ppl").c_str()); };
  measureRuns(state, mib, [&] { return runProgram("trc_pkt_lister", arguments, snapshot); }, removeListing);
  removeListing();
}
BENCHMARK(BM_OpenCsdListerDecode)->ArgNames({"MiB"})->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The decoder plugin alone on an in-memory STP stream, events created and dropped per chunk.
void BM_StmDecoder(benchmark::State& state) {
  static std::vector<std::uint8_t> stream;
  if (stream.empty()) {
    std::mt19937_64 random(1);
    std::uint64_t ts = 0;
    stream = stm::testing::randomStream(32 << 20, random, ts, true);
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
