// Rows per second through the output layer (Ov2ZelkorDecoderLayer::exportEvents, csv, rows discarded) with 1, 2 and
// 8 worker threads, against one pool task per event and against formatting the same rows one after another on the
// calling thread. Events are info
// events and STM data events from the STM decoder, handed over in batches the size one chunk of trace yields
// (256 events) and in large batches (4,096 events). The worker pool only grows, so the job counts run in rising
// order.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "pipeline/OrderedTasks.h"
#include "pipeline/Ov2ZelkorDecoderLayer.h"
#include "pipeline/PrintVisitors.h"
#include "pipeline/TaskThreadPool.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorProperty.h"
#include "stm/STMDecoder.h"

namespace {

using zelkor::EventList;

// Accepts and drops everything, so only formatting is measured.
class NullBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
  int overflow(int c) override { return traits_type::not_eof(c); }
};

// STP nibbles of master 5, channel 9 and `count` 16-bit data packets, low nibble first in each byte.
std::vector<std::uint8_t> stpData(int count) {
  std::vector<std::uint8_t> nibbles(21, 0xF);
  nibbles.push_back(0x0);
  for (std::uint8_t n : {0xF, 0x0, 0x0, 0x4, 0x1, 0x0, 0x5, 0x3, 0x0, 0x9}) nibbles.push_back(n);
  for (int i = 0; i < count; ++i) {
    nibbles.push_back(0x5);
    const int value = i * 7919;
    for (int shift = 12; shift >= 0; shift -= 4) nibbles.push_back(static_cast<std::uint8_t>(value >> shift & 0xF));
  }
  std::vector<std::uint8_t> bytes((nibbles.size() + 1) / 2, 0);
  for (std::size_t i = 0; i < nibbles.size(); ++i) bytes[i / 2] |= static_cast<std::uint8_t>(nibbles[i] << (i % 2 * 4));
  return bytes;
}

// 64 Ki events: STM data events from the STM decoder, every fourth one an info event with a two-line description.
const EventList& events() {
  static const EventList all = [] {
    EventList stmEvents;
    auto decoder = stm::createSTMDecoder(false, false, 3);
    static_cast<zelkor::IDecoder&>(*decoder).decode(stpData(3 << 14), stmEvents, "");
    decoder->finishDecoding(stmEvents);
    auto dataSet = vexaov::createTraceDataSet(0);
    dataSet->addTraceSource(vexaov::createTraceSource(7, "core0", 1));
    EventList mixed;
    std::size_t next = 0;
    for (std::uint64_t i = 0; mixed.size() < (1u << 16); ++i) {
      if (i % 4 == 3 || next >= stmEvents.size()) {
        mixed.push_back(vexaov::createInfoEvent(dataSet, -1, 7, -1, -1, i, i,
                                                "Info event " + std::to_string(i) + ";second line", -1));
      } else {
        mixed.push_back(stmEvents[next++]);
      }
    }
    return mixed;
  }();
  return all;
}

void setCounters(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * events().size()));
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * events().size()), benchmark::Counter::kIsRate);
}

// The former way of the output layer, kept for comparison: one task per event.
class OneEventTask : public VXTask<std::string, OneEventTask> {
 public:
  OneEventTask(std::shared_ptr<vexaov::TraceEvent> event, std::uint64_t index)
      : m_Event(std::move(event)), m_Index(index) {}
  std::string run() override { return zelkor::formatEventRow(zelkor::RowStyle::Ov2, m_Event, ",", m_Index, nullptr); }

 private:
  std::shared_ptr<vexaov::TraceEvent> m_Event;
  std::uint64_t m_Index;
};

void oneTaskPerEvent(const EventList& part, std::uint64_t& index, std::ostream& out) {
  std::vector<std::shared_ptr<VXTask<std::string, OneEventTask>>> tasks;
  tasks.reserve(part.size());
  for (const auto& event : part) tasks.push_back(std::make_shared<OneEventTask>(event, index++));
  std::vector<std::string> rows;
  runTasksInOrder(tasks, rows);
  for (const auto& row : rows) out.write(row.data(), static_cast<std::streamsize>(row.size()));
}

// Args: worker threads, events per exportEvents call, 0 for the output layer or 1 for one task per event.
void BM_OutputLayerRows(benchmark::State& state) {
  TaskThreadPool::instance().ensureWorkers(static_cast<unsigned>(state.range(0)));
  const std::size_t batch = static_cast<std::size_t>(state.range(1));
  const bool perEvent = state.range(2) != 0;
  const EventList& all = events();
  NullBuffer sink;
  std::ostream out(&sink);
  for (auto _ : state) {
    auto core = std::make_shared<zelkor::Zelkor>(std::make_shared<vexaov::PropertiesHolder>());
    zelkor::Ov2ZelkorDecoderLayer layer(core);
    layer.setUIntProperty(zelkor::ZelkorProperty::NextEventIndex, 1);
    std::uint64_t index = 1;
    for (std::size_t at = 0; at < all.size(); at += batch) {
      EventList part(all.begin() + static_cast<long>(at),
                     all.begin() + static_cast<long>(std::min(all.size(), at + batch)));
      if (perEvent) {
        oneTaskPerEvent(part, index, out);
      } else {
        layer.exportEvents(part, "csv", out);
      }
    }
  }
  state.counters["workers"] = TaskThreadPool::instance().workerCount();
  setCounters(state);
}
BENCHMARK(BM_OutputLayerRows)
    ->ArgNames({"jobs", "batch", "per_event"})
    ->Args({1, 256, 0})->Args({1, 256, 1})->Args({1, 4096, 0})->Args({1, 4096, 1})
    ->Args({2, 256, 0})->Args({2, 256, 1})->Args({2, 4096, 0})->Args({2, 4096, 1})
    ->Args({8, 256, 0})->Args({8, 256, 1})->Args({8, 4096, 0})->Args({8, 4096, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same rows formatted on the calling thread alone.
void BM_SerialRows(benchmark::State& state) {
  const EventList& all = events();
  NullBuffer sink;
  std::ostream out(&sink);
  for (auto _ : state) {
    std::uint64_t index = 1;
    for (const auto& event : all) {
      const std::string row = zelkor::formatEventRow(zelkor::RowStyle::Ov2, event, ",", index++, nullptr);
      out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
  }
  setCounters(state);
}
BENCHMARK(BM_SerialRows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
