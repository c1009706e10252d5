// NoC decoder throughput, the decoder alone (no pipeline, rows discarded): 3-cell trace packets to events in pieces
// of 1 KiB to 100 KiB (packets/s), and a 100 MiB stream that never holds a SYNC (bytes/s). The counter rss_growth_kib
// is the growth of the resident set over the timed loop, to show that memory stays flat. No open NoC decoder exists,
// so there is no peer figure to print beside ours.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "noc.decoder/NoCLog.h"
#include "noc.decoder/NoC_Decoder.h"
#include "noc.decoder/tests/NoCTestSupport.h"

namespace {

using NOC::testing::CellWriter;

long residentKiB() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Description and configuration files for source NOC_A, written once.
struct Setup {
  NOC::testing::TempFolder folder;
  std::string config[2];
  Setup() {
    const std::string spec = folder.write("spec.xml", NOC::testing::descriptionXml());
    config[0] = folder.write("off.xml", NOC::testing::configurationXml(spec, {{"NOC_A", 9, "false"}}));
    config[1] = folder.write("on.xml", NOC::testing::configurationXml(spec, {{"NOC_A", 9, "true"}}));
  }
};

const Setup& setup() {
  static const Setup s;
  return s;
}

// `count` write requests of three cells each, with varying fields and two payload bytes.
std::vector<std::uint8_t> tracePackets(std::size_t count) {
  std::mt19937_64 random(9);
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) {
    CellWriter writer;
    const std::uint64_t r = random();
    writer.put(0, 2).put(r & 15, 4).put(1, 1).put(3, 3).put(26, 6).put(5, 6).put(2, 3).put(i & 0xFF, 8);
    writer.put(4, 4).put(0, 2).put(1, 8).put(r >> 48, 16);
    writer.put(r >> 8, 40).put(0, 3).put(r >> 20, 20);
    writer.nextCell().item(true, static_cast<std::uint8_t>(r)).item(true, static_cast<std::uint8_t>(r >> 8));
    NOC::testing::appendCells(bytes, writer.cells(3));
  }
  return bytes;
}

void BM_TracePacketsToEvents(benchmark::State& state) {
  const std::size_t piece = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kPackets = 100000;
  const std::vector<std::uint8_t> stream = tracePackets(kPackets);
  auto decoder = NOC::testing::makeDecoder(setup().config[0], "NOC_A");
  zelkor::EventList events;
  std::vector<std::uint8_t> chunk;
  // The first packet loads the description; keep that out of the timed loop.
  decoder->decode(std::vector<std::uint8_t>(stream.begin(), stream.begin() + 24), events);
  events.clear();
  const long before = residentKiB();
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      chunk.assign(stream.begin() + static_cast<std::ptrdiff_t>(at),
                   stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + piece)));
      decoder->decode(chunk, events);
      events.clear();
    }
  }
  state.counters["rss_growth_kib"] = static_cast<double>(residentKiB() - before);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPackets));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_TracePacketsToEvents)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(102400)->Unit(benchmark::kMillisecond);

void BM_StreamWithoutSync(benchmark::State& state) {
  const std::size_t piece = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kBytes = 100u << 20;
  std::vector<std::uint8_t> stream(kBytes);
  std::mt19937_64 random(5);
  for (auto& byte : stream) byte = static_cast<std::uint8_t>(random() >> 56);
  std::vector<std::uint8_t> chunk;
  zelkor::EventList events;
  long growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto decoder = NOC::testing::makeDecoder(setup().config[1], "NOC_A");
    const long before = residentKiB();
    state.ResumeTiming();
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      chunk.assign(stream.begin() + static_cast<std::ptrdiff_t>(at),
                   stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + piece)));
      decoder->decode(chunk, events);
      events.clear();
    }
    growth = residentKiB() - before;
  }
  state.counters["rss_growth_kib"] = static_cast<double>(growth);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_StreamWithoutSync)->Arg(1024)->Arg(102400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
