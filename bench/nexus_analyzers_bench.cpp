// Decoder_OV::decode on a generated mix of data, status, watchpoint, timestamp-correlation, performance and TQPU
// task messages of one TQPU core (architecture 0, no executable), events kept: messages/s beside the parser's
// messages/s on the same bytes, and the peak resident set of a child process that parses and decodes 10^5 and 10^7
// messages in batches (events handed on per batch, as the pipeline does). The rates run for a few seconds each, so
// the first run's page faults for the event memory (which the event pool then reuses) do not dominate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/ChildPeakMemory.h"
#include "nexus.decoder/NexusDecoder.h"
#include "nexus.decoder/tests/DescribedMessageWriter.h"
#include "nexus.parser/NexusParser.h"

namespace {

// The message mix: data write with sync and plain, data acquisition, debug status, watchpoint, timestamp
// correlation, performance profile and the task messages without program walk.
const unsigned kMix[] = {13, 5, 5, 7, 0, 15, 56, 35, 53, 54, 57, 59, 60, 61, 62, 55};

// 16 MiB of TQPU trace: one sync, then messages of the mix with random field values from source 0 (cluster 0,
// core 0, task 0). Ends on a whole word so it can be fed round and round; the sync is first and repeats harmlessly.
const std::vector<std::uint8_t>& tqpuStream() {
  static std::vector<std::uint8_t> stream;
  if (!stream.empty()) return stream;
  vexaov::NexusParser parser(nexus_test::tqpuDescription().c_str());
  const Nexus::TCodeTable& table = *parser.sourceTable().at(Nexus::kCatchAllSource);
  std::mt19937_64 random(11);
  auto valueOf = [&](const std::string& name, unsigned) -> std::uint64_t {
    if (name == "SRC") return 0;
    if (name == "DSZ") return random() % 9;
    if (name == "HIST") return 1;
    if (name == "WPHIT") return std::uint64_t(1) << (random() % 32);
    return random();
  };
  nexus_test::writeDescribedMessage(stream, table.at(9), [](const std::string& name, unsigned) {
    return name == "SYNC" ? 1 : name == "FADDR" ? 0x1000 : 0;
  });
  while (stream.size() < (16u << 20))
    nexus_test::writeDescribedMessage(stream, table.at(kMix[random() % std::size(kMix)]), valueOf);
  nexus_test::padToWords(stream);
  return stream;
}

std::shared_ptr<Nexus::Decoder> makeDecoder() {
  auto decoder = Nexus::createNexusDecoder(0, 2);
  decoder->configureProgramTraceClient(0, {}, nullptr, 0, 0, false, nullptr, false);
  decoder->configureProgramTraceClient(0x100, {}, nullptr, 0, 0, false, nullptr, false);
  decoder->configureDataTraceClient(0, 0, 0, false);
  decoder->configureLUT({{1, 0x2000}, {2, 0x3000}});
  return decoder;
}

// Parses `count` messages from the stream, fed round and round in 64 KiB pieces, handing each piece's messages
// to `take`.
template <class Take>
void parseMessages(std::size_t count, Take&& take) {
  const std::vector<std::uint8_t>& stream = tqpuStream();
  vexaov::NexusParser parser(nexus_test::tqpuDescription().c_str());
  vexaov::NexusMessageList messages;
  std::size_t offset = 0;
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min<std::size_t>(65536, stream.size() - offset);
    parser.parseMessages(stream.data() + offset, static_cast<std::uint32_t>(n), 0, messages, false, 0);
    offset = (offset + n) % stream.size();
    done += messages.size();
    take(messages);
    messages.clear();
  }
}

constexpr std::size_t kMessages = 1000000;

// Peak resident set of a child that parses and decodes `count` messages, handing the events on per batch.
void BM_DecodePeakMemory(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  tqpuStream();
  long peakKiB = 0;
  for (auto _ : state)
    peakKiB = kt9bench::childPeakKiB([count] {
      auto decoder = makeDecoder();
      Nexus::EventList events;
      parseMessages(count, [&](const vexaov::NexusMessageList& m) {
        decoder->decode(m, events);
        events.clear();
      });
    });
  if (peakKiB < 0) return state.SkipWithError("the decoding child failed");
  state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}
BENCHMARK(BM_DecodePeakMemory)->ArgName("messages")->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1);

// The peer figure: the parser on the same bytes.
void BM_ParseTqpuMix(benchmark::State& state) {
  tqpuStream();
  std::size_t parsed = 0;
  for (auto _ : state) parseMessages(kMessages, [&](const vexaov::NexusMessageList& m) { parsed += m.size(); });
  state.counters["messages"] = benchmark::Counter(static_cast<double>(parsed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseTqpuMix)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// decode alone, on messages parsed beforehand: every event kept until the run ends (kept:1), or handed on after
// each batch of one 64 KiB piece's messages, as the pipeline does (kept:0).
void BM_DecodeTqpuMix(benchmark::State& state) {
  const bool keepAll = state.range(0) != 0;
  std::vector<vexaov::NexusMessageList> batches;
  parseMessages(kMessages, [&](const vexaov::NexusMessageList& m) { batches.push_back(m); });
  std::size_t decoded = 0, eventCount = 0;
  for (auto _ : state) {
    auto decoder = makeDecoder();
    Nexus::EventList events;
    for (const auto& batch : batches) {
      decoder->decode(batch, events);
      decoded += batch.size();
      if (!keepAll) {
        eventCount += events.size();
        events.clear();
      }
    }
    eventCount += events.size();
    state.PauseTiming();
    events = Nexus::EventList();
    state.ResumeTiming();
  }
  state.counters["messages"] = benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
  state.counters["events_per_message"] = static_cast<double>(eventCount) / static_cast<double>(decoded);
}
BENCHMARK(BM_DecodeTqpuMix)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
