// Nexus message splitting on a generated N-Trace stream: parseMessages alone at 1 KiB and 64 KiB pieces, the
// parser layer (synchronisation included) at the same pieces, and the layer's peak resident set for 10 and
// 100 MiB of trace (each in a child process). The STM decoder alone runs beside them as the figure to match.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "nexus.parser/NexusParser.h"
#include "nexus.parser/ZelkorNexusParserLayer.h"
#include "nexus.parser/tests/NexusStreamWriter.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorProperty.h"
#include "stm/STMDecoder.h"
#include "stm/tests/StpWriter.h"

namespace {

const std::string kDescription = KT9_SOURCE_DIR "/samples/quorv_parser.xml";
constexpr std::uint8_t kAtbId = 0x20;

std::uint64_t bits(std::mt19937_64& random, unsigned width) {
  return width >= 64 ? random() : random() & ((std::uint64_t(1) << width) - 1);
}

// 16 MiB of RISC-V N-Trace as a branch-history encoder writes it: mostly Indirect Branch History and Resource Full
// messages, some Direct Branch and Sync messages, a quarter of them with a timestamp. It ends on a message end
// and a whole word, so it can be fed round and round.
const std::vector<std::uint8_t>& ntraceStream() {
  static std::vector<std::uint8_t> stream;
  if (!stream.empty()) return stream;
  std::mt19937_64 random(7);
  std::uint64_t time = 0;
  std::vector<nexus_test::PacketBits> packets;
  while (stream.size() < (16u << 20)) {
    packets.clear();
    const unsigned pick = random() % 16;
    if (pick < 7) {  // Indirect Branch History: TCODE, BTYPE | ICNT, UADDR, HIST
      packets.push_back({28 | (bits(random, 2) << 6) | (bits(random, 8) << 8), 16});
      packets.push_back({bits(random, 20), 20});
      packets.push_back({bits(random, 31) | 1, 32});
    } else if (pick < 12) {  // Resource Full: TCODE, RCODE | RDATA, HREPEAT for RCODE 2
      const unsigned rcode = 1 + random() % 2;
      packets.push_back({27 | (rcode << 6) | (bits(random, 32) << 10), 42});
      if (rcode == 2) packets.push_back({1 + bits(random, 5), 6});
    } else if (pick < 15) {  // Direct Branch: TCODE, ICNT
      packets.push_back({3 | (bits(random, 12) << 6), 18});
    } else {  // Sync: TCODE, SYNC | ICNT, FADDR
      packets.push_back({9 | (1u << 6) | (bits(random, 2) << 10), 12});
      packets.push_back({bits(random, 30), 30});
    }
    if (random() % 4 == 0) {
      time += 1 + random() % 5000;
      packets.push_back({time, 36});
    }
    nexus_test::writeMessage(stream, packets);
  }
  nexus_test::padToWords(stream);
  return stream;
}

// Feeds `total` bytes of the stream in pieces of `piece` bytes to `take(data, length)`.
template <class Take>
void feed(std::size_t total, std::size_t piece, Take&& take) {
  const std::vector<std::uint8_t>& stream = ntraceStream();
  std::size_t offset = 0;
  for (std::size_t done = 0; done < total;) {
    const std::size_t n = std::min({piece, total - done, stream.size() - offset});
    take(stream.data() + offset, n);
    done += n;
    offset = (offset + n) % stream.size();
  }
}

void BM_ParseMessages(benchmark::State& state) {
  const std::size_t total = std::size_t(100) << 20;
  const std::size_t piece = static_cast<std::size_t>(state.range(0));
  std::uint64_t messageCount = 0;
  ntraceStream();
  for (auto _ : state) {
    vexaov::NexusParser parser(kDescription.c_str());
    vexaov::NexusMessageList messages;
    feed(total, piece, [&](const std::uint8_t* data, std::size_t n) {
      parser.parseMessages(data, static_cast<std::uint32_t>(n), 0, messages, true, 0);
      messageCount += messages.size();
      messages.clear();
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(total) * state.iterations());
  state.counters["messages"] = benchmark::Counter(static_cast<double>(messageCount), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseMessages)->ArgName("piece")->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder with the platform description of one RISC-V source whose encoder leaves source ids out.
std::string platformFile() {
  static std::string path;
  if (!path.empty()) return path;
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/kt9_nexus_bench_" + std::to_string(getpid());
  if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0) return path;
  path = folder + "/platform.xml";
  std::ofstream(path) << "<VEXAOV><Configuration><Name>Bench</Name><Version>1.0</Version>"
                         "<ConfigBlock><Name>Trace Generators</Name><ConfigBlock><Name>CORE_0</Name>"
                         "<UInt32Attribute><Name>ATB ID</Name><DefaultValue>32</DefaultValue></UInt32Attribute>"
                         "<StringAttribute><Name>Decoder ID</Name><DefaultValue>QUOR-V</DefaultValue></StringAttribute>"
                         "<BoolAttribute><Name>Trace Encoder Inhibit Source ID</Name><DefaultValue>true</DefaultValue>"
                         "</BoolAttribute></ConfigBlock></ConfigBlock></Configuration></VEXAOV>\n";
  return path;
}

// The parser layer over the pipeline core; returns the number of messages.
std::uint64_t runLayer(std::size_t total, std::size_t piece) {
  auto properties = std::make_shared<vexaov::PropertiesHolder>();
  auto layer = std::make_shared<zelkor::ZelkorNexusParserLayer>(std::make_shared<zelkor::Zelkor>(properties));
  layer->setStringProperty(zelkor::ZelkorProperty::ConfigurationFile, platformFile());
  layer->setStringProperty(zelkor::ZelkorProperty::NexusDescriptionFile, kDescription);
  layer->start();
  zelkor::MessageList messages;
  std::uint64_t count = 0;
  feed(total, piece, [&](const std::uint8_t* data, std::size_t n) {
    layer->parse(kAtbId, zelkor::ByteVector(data, data + n), false, messages);
    count += messages.size();
    messages.clear();
  });
  return count;
}

void BM_ParserLayer(benchmark::State& state) {
  const std::size_t total = std::size_t(100) << 20;
  std::uint64_t messageCount = 0;
  ntraceStream();
  std::cout.setstate(std::ios::failbit);  // the layer's "INFO: Using ..." line per run
  for (auto _ : state) messageCount += runLayer(total, static_cast<std::size_t>(state.range(0)));
  std::cout.clear();
  state.SetBytesProcessed(static_cast<std::int64_t>(total) * state.iterations());
  state.counters["messages"] = benchmark::Counter(static_cast<double>(messageCount), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParserLayer)->ArgName("piece")->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident set of a child process that builds the stream and runs the layer over `MiB` of it.
void BM_ParserLayerPeakMemory(benchmark::State& state) {
  const std::size_t total = static_cast<std::size_t>(state.range(0)) << 20;
  long peakKiB = 0;
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      std::cout.setstate(std::ios::failbit);
      runLayer(total, 1024);
      _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}
BENCHMARK(BM_ParserLayerPeakMemory)->ArgName("MiB")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1);

// The figure to match: the STM decoder alone on 32 MiB of STP data (8- and 32-bit data, a third with timestamps,
// on a few channels), 1 KiB chunks, events dropped per chunk.
void BM_StmDecoderAlone(benchmark::State& state) {
  static std::vector<std::uint8_t> stream;
  if (stream.empty()) {
    std::mt19937_64 random(3);
    std::uint64_t time = 0;
    while (stream.size() < (32u << 20)) {
      stm::testing::StpWriter writer;
      if (stream.empty()) {
        writer.async();
        writer.version(4);
      }
      for (int i = 0; i < 4096; ++i) {
        if (i % 64 == 0) writer.channel8(random() % 16);
        const unsigned size = random() % 2 ? 8 : 32;
        const bool withTs = random() % 3 == 0;
        if (withTs) time += 1 + random() % 1000;
        writer.data(size, bits(random, size), false, withTs, time);
      }
      const auto batch = writer.bytes();
      stream.insert(stream.end(), batch.begin(), batch.end());
    }
  }
  for (auto _ : state) {
    auto decoder = stm::createSTMDecoder(false, false, 3);
    zelkor::EventList events;
    for (std::size_t offset = 0; offset < stream.size(); offset += 1024) {
      decoder->decode(zelkor::ByteVector(stream.begin() + static_cast<std::ptrdiff_t>(offset),
                                         stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), offset + 1024))),
                      events, "");
      events.clear();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_StmDecoderAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
