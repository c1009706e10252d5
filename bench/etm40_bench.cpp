// ETMv4 decoding speed on bugfix-exact-match's per-ID streams (split by our unformatter), repeated to 64 MiB and fed
// in 1 KiB and 64 KiB chunks, with the statistics-only strategy and with the default strategy (events made), beside
// OpenCSD's trc_pkt_lister listing the same snapshot's packets (its 1 MiB buffer, timed as a whole program in the
// same run). Peak memory: a child process decodes 4 MiB and another 64 MiB of the repeated streams; both report
// their peak resident set, which must not grow with the input.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "etm40.decoder/ETM4_0Decoder.h"
#include "unformatter/UnformatterOvPlugin.h"
#include "testing/TestData.h"

namespace {

const std::string kSnapshot = kt9test::testData("opencsd-snapshots/bugfix-exact-match");
constexpr std::size_t kTotal = 64u << 20;

std::string workFolder() {
  const char* tmp = std::getenv("TMPDIR");
  static const std::string folder =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/kt9_etm_bench_" + std::to_string(::getpid());
  static const bool made = std::system(("mkdir -p '" + folder + "'").c_str()) == 0;
  (void)made;
  return folder;
}

const vexaov::AtbPayloadMap& streams() {
  static const vexaov::AtbPayloadMap map = [] {
    std::ifstream in(kSnapshot + "/cstrace.bin", std::ios::binary);
    const std::vector<std::uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vexaov::UnformatterOvPlugin unformatter;
    vexaov::AtbPayloadMap payload;
    unformatter.unformat(raw.data(), static_cast<std::uint32_t>(raw.size()), 0, payload);
    return payload;
  }();
  return map;
}

// A platform description of one ETMv4 core, so the decoders have their data set and source.
const std::string& platform() {
  static const std::string path = [] {
    const std::string p = workFolder() + "/platform.xml";
    std::ofstream(p) << "<VEXAOV><Configuration><Name>b</Name><Version>1.0</Version><ConfigBlock><Name>Trace "
                        "Generators</Name><ConfigBlock><Name>CORE</Name><ConfigBlock><Name>cpu</Name><UInt32Attribute>"
                        "<Name>ATB ID</Name><DefaultValue>16</DefaultValue></UInt32Attribute><StringAttribute><Name>"
                        "UI Name</Name><DefaultValue>Cortex-A53</DefaultValue></StringAttribute><EnumAttribute><Name>"
                        "TraceScenario</Name><DefaultValue>InstructionTrace</DefaultValue><EnumValues>InstructionTrace"
                        "</EnumValues></EnumAttribute><ConfigBlock><Name>Target Images</Name></ConfigBlock>"
                        "</ConfigBlock></ConfigBlock></ConfigBlock></Configuration></VEXAOV>\n";
    return p;
  }();
  return path;
}

// Feeds `total` bytes of the repeated per-ID streams, `chunk` bytes per call, one decoder per ID.
std::size_t decodeRepeated(bool statisticsOnly, std::size_t chunk, std::size_t total) {
  std::vector<std::shared_ptr<ETM4_0::ETM4_0Decoder>> decoders;
  std::vector<const std::vector<std::uint8_t>*> inputs;
  for (const auto& entry : streams()) {
    if (entry.second.size() < 1024) continue;
    decoders.push_back(ETM4_0::createETM4_0Decoder("u", "1.0.0", platform(), "n", "cpu", statisticsOnly));
    decoders.back()->applyConfig();
    inputs.push_back(&entry.second);
  }
  std::vector<std::uint8_t> piece;
  ETM4_0::EventList events;
  std::vector<std::size_t> offsets(inputs.size(), 0);
  std::size_t fed = 0;
  while (fed < total) {
    for (std::size_t i = 0; i < inputs.size() && fed < total; ++i) {
      const auto& input = *inputs[i];
      piece.clear();
      while (piece.size() < chunk) {
        const std::size_t take = std::min(chunk - piece.size(), input.size() - offsets[i]);
        piece.insert(piece.end(), input.begin() + offsets[i], input.begin() + offsets[i] + take);
        offsets[i] = (offsets[i] + take) % input.size();
      }
      decoders[i]->decode(piece, events, std::string(), 0, false, false);
      events.clear();
      fed += piece.size();
    }
  }
  return fed;
}

void BM_Decode(benchmark::State& state) {
  const bool statisticsOnly = state.range(0) != 0;
  const auto chunk = static_cast<std::size_t>(state.range(1));
  streams();
  std::size_t bytes = 0;
  for (auto _ : state) bytes += decodeRepeated(statisticsOnly, chunk, kTotal);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetLabel(statisticsOnly ? "statistics only" : "default strategy");
}
BENCHMARK(BM_Decode)
    ->Args({1, 1024})
    ->Args({1, 65536})
    ->Args({0, 1024})
    ->Args({0, 65536})
    ->Unit(benchmark::kMillisecond);

// trc_pkt_lister listing every packet of the snapshot's 1 MiB buffer to a file.
void BM_TrcPktLister(benchmark::State& state) {
  if (std::system("command -v trc_pkt_lister > /dev/null 2>&1") != 0) {
    state.SkipWithError("trc_pkt_lister not installed");
    return;
  }
  const std::string command = "cd '" + workFolder() + "' && trc_pkt_lister -ss_dir '" + kSnapshot +
                              "' -pkt_mon -logfilename lister.ppl > /dev/null 2>&1";
  std::ifstream in(kSnapshot + "/cstrace.bin", std::ios::binary | std::ios::ate);
  const auto size = static_cast<std::int64_t>(in.tellg());
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("trc_pkt_lister failed");
  }
  state.SetBytesProcessed(size * static_cast<std::int64_t>(state.iterations()));
  state.SetLabel("trc_pkt_lister -pkt_mon, formatted buffer");
}
BENCHMARK(BM_TrcPktLister)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident set (KiB) of a child that decodes `total` bytes.
long childPeak(std::size_t total) {
  const pid_t child = ::fork();
  if (child == 0) {
    decodeRepeated(false, 65536, total);
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

void BM_PeakMemory(benchmark::State& state) {
  streams();
  platform();
  long small = 0, large = 0;
  for (auto _ : state) {
    small = childPeak(kTotal / 16);
    large = childPeak(kTotal);
  }
  state.counters["peak_KiB_4MiB"] = static_cast<double>(small);
  state.counters["peak_KiB_64MiB"] = static_cast<double>(large);
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
