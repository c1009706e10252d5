// Costly rows, as the ETMv4 and Nexus decoders make them: linear and branch events whose rows carry a line per
// executed instruction, looked up in a fake executable, formatted by the output layer with 1, 2, 4 and 8 workers
// ("speedup" against one worker). Then rows per second through the output layer (Ov2ZelkorDecoderLayer::exportEvents, csv, rows discarded) with 1, 2 and
// 8 worker threads, against one pool task per event and against formatting the same rows one after another on the
// calling thread. Events are info
// events and STM data events from the STM decoder, handed over in batches the size one chunk of trace yields
// (256 events) and in large batches (4,096 events). The worker pool only grows, so the job counts run in rising
// order.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "analysisdata/ExecHistory.h"
#include "analysisdata/SymbolServicesInterface.h"
#include "analysisdata/TraceConfiguration.h"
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

// An executable of 64 functions of 64 four-byte instructions from 0x10000, built once and only read afterwards,
// so that several workers may look instructions up at once.
class BenchProcedure : public ov_sym_service::Procedure_Impl {
 public:
  BenchProcedure(std::string name, std::uint64_t address) : m_Name(std::move(name)), m_Address(address) {}
  std::string get_name() override { return m_Name; }
  std::uint64_t get_address() override { return m_Address; }
  ov_sym_service::SourceLocation source_location() override { return {m_Name + ".c", 1}; }

 private:
  std::string m_Name;
  std::uint64_t m_Address;
};

class BenchInstruction : public ov_sym_service::Instruction_Impl {
 public:
  BenchInstruction(std::uint64_t address, BenchProcedure* procedure, std::string text)
      : m_Address(address), m_Procedure(procedure), m_Text(std::move(text)) {}
  ov_sym_service::Procedure get_procedure() override { return ov_sym_service::Procedure(m_Procedure); }
  std::uint64_t get_runtime_address() override { return m_Address; }
  ov_sym_service::SourceLocation source_location() override { return {"code.c", static_cast<int>(m_Address)}; }
  std::uint32_t get_size() override { return 4; }
  std::string get_disassembly() override { return m_Text; }
  std::string get_comment() override { return std::string(); }

 private:
  std::uint64_t m_Address;
  BenchProcedure* m_Procedure;
  std::string m_Text;
};

class BenchExecutable : public ov_sym_service::Executable_Impl {
 public:
  static constexpr std::uint64_t kBase = 0x10000;
  static constexpr int kFunctions = 64;
  static constexpr int kInstructionsPerFunction = 64;

  BenchExecutable() {
    for (int f = 0; f < kFunctions; ++f) {
      const std::uint64_t start = kBase + std::uint64_t(f) * kInstructionsPerFunction * 4;
      m_Procedures.push_back(std::make_unique<BenchProcedure>("function_" + std::to_string(f), start));
      for (int i = 0; i < kInstructionsPerFunction; ++i) {
        m_Instructions.push_back(std::make_unique<BenchInstruction>(
            start + std::uint64_t(i) * 4, m_Procedures.back().get(),
            "add x" + std::to_string(i % 31) + ", x" + std::to_string((i + 7) % 31) + ", #0x" + std::to_string(i)));
      }
    }
  }
  const std::vector<std::string>& get_file_names() override { return m_Files; }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> getCodeSymEntries() override { return {}; }
  std::uint32_t getBytesPerCodeAddress() override { return 1; }
  ov_sym_service::Instruction populate_instruction(std::uint64_t address, bool) override {
    if (address < kBase || (address - kBase) % 4 != 0) return ov_sym_service::Instruction();
    const std::uint64_t slot = (address - kBase) / 4;
    if (slot >= m_Instructions.size()) return ov_sym_service::Instruction();
    return ov_sym_service::Instruction(m_Instructions[slot].get());
  }

 private:
  std::vector<std::string> m_Files{"bench.elf"};
  std::vector<std::unique_ptr<BenchProcedure>> m_Procedures;
  std::vector<std::unique_ptr<BenchInstruction>> m_Instructions;
};

// `count` program events of source 7: linear runs of 16 instructions and branches after them, alternating. They
// are made afresh for every measurement, since events keep their instruction lookups.
EventList costlyEvents(std::size_t count) {
  static BenchExecutable executable;
  static const vexaov::TraceDataSetPtr dataSet = [] {
    auto set = vexaov::createTraceDataSet(0);
    set->addTraceSource(vexaov::createTraceSource(7, "core0", 1));
    vexaov::ExecutableMap executables;
    executables[vexaov::ExecKey(7, vexaov::kAnyContext)] = std::make_shared<ov_sym_service::Executable>(&executable);
    set->addTraceConfiguration(vexaov::createTraceConfigurationWithExecs(1, executables, 0, vexaov::AddressMap()));
    return set;
  }();
  vexaov::ExecHistory history;
  for (int i = 0; i < 16; ++i) history.pushBack(true, static_cast<std::uint64_t>(i), nullptr);
  EventList events;
  events.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t function = (i * 7) % BenchExecutable::kFunctions;
    const std::uint64_t start = BenchExecutable::kBase + function * BenchExecutable::kInstructionsPerFunction * 4;
    if (i % 2 == 0) {
      events.push_back(vexaov::createAsmLinearProgramTraceEvent(dataSet, 1, 7, -1, -1, i, i, start, 0, history, -1));
    } else {
      const std::uint64_t source = start + 15 * 4;
      const std::uint64_t target = BenchExecutable::kBase + ((function + 5) % BenchExecutable::kFunctions) *
                                                                BenchExecutable::kInstructionsPerFunction * 4;
      events.push_back(
          vexaov::createAsmBranchEvent(dataSet, 1, 7, -1, -1, i, i, start, source, 0, target, 0, history, -1));
    }
  }
  return events;
}

// User plus system time of the whole process (all its threads).
double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Args: worker threads. Batches of 1,024 events, as a chunk of program trace yields them; the output layer keeps a
// few batches in flight, so workers go on with the next batch while the last rows of one are formatted. Besides
// rows/s and the speedup, "cpu_us/row" (processor time of all threads per row: it stays flat when workers add no
// overhead of their own) and "cores" (processor time over elapsed time: how many cores the run had; on a busy
// machine the speedup cannot exceed it).
void BM_CostlyRows(benchmark::State& state) {
  static double oneWorkerRate = 0;
  TaskThreadPool::instance().ensureWorkers(static_cast<unsigned>(state.range(0)));
  constexpr std::size_t kEvents = 16384, kBatch = 1024;
  NullBuffer sink;
  std::ostream out(&sink);
  // Rows formatted once untimed first: the event pool and the heap reach their steady size, so that a run of a
  // single iteration does not measure the first touch of fresh memory.
  auto format = [&](const EventList& all) {
    auto core = std::make_shared<zelkor::Zelkor>(std::make_shared<vexaov::PropertiesHolder>());
    zelkor::Ov2ZelkorDecoderLayer layer(core);
    layer.setUIntProperty(zelkor::ZelkorProperty::NextEventIndex, 1);
    for (std::size_t at = 0; at < all.size(); at += kBatch) {
      EventList part(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + kBatch));
      layer.exportEvents(part, "csv", out);
    }
    layer.flushRows();
  };
  format(costlyEvents(kEvents));
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EventList all = costlyEvents(kEvents);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    format(all);
    cpu += processCpuSeconds() - cpuStart;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    all.clear();
    state.ResumeTiming();
  }
  const double rate = double(kEvents) * double(state.iterations()) / seconds;
  if (state.range(0) == 1) oneWorkerRate = rate;
  state.counters["workers"] = TaskThreadPool::instance().workerCount();
  state.counters["rows/s"] = rate;
  state.counters["speedup"] = oneWorkerRate > 0 ? rate / oneWorkerRate : 0;
  state.counters["cpu_us/row"] = cpu * 1e6 / (double(kEvents) * double(state.iterations()));
  state.counters["cores"] = seconds > 0 ? cpu / seconds : 0;
}
// Registered first: the pool only grows, so the worker counts must come in rising order.
BENCHMARK(BM_CostlyRows)->ArgNames({"jobs"})->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    layer.flushRows();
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
