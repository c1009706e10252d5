// Random event sequences over a small fake executable through the timeline and its report: addresses inside and
// outside the code, context switches, sources missing from the data set or without executable, empty histories,
// empty events. The report must keep its frame and its total must count the record lines.
//
// The hierarchical profiler gets random events over a fake executable with calls, recursion, branches and
// (conditional) returns, with metrics and bursts of recursion past the frame limit, or random samples straight into
// its statistics. Both reports are written each run; every row must have as many cells as its header has columns.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "analysisdata/AnalysisDataLog.h"
#include "processors/HPSerializer.h"
#include "processors/HierarchicalProcessor.h"
#include "processors/ReportNames.h"
#include "processors/TimelineProcessor.h"
#include "processors/tests/HPFakeExecutable.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace {

using vexaov::processortest::EventMaker;
using vexaov::processortest::FakeExecutable;
using vexaov::processortest::FakeOp;
using vexaov::processortest::ProfiledExecutable;

struct Setup {
  Setup() : maker(&executable) {
    executable.addFunction("main", 0x1000, 0x40);
    executable.addFunction("helper", 0x1040, 0x20, 2);
    executable.addFunction("helper", 0x1060, 0x20);  // same name, other start
    executable.addFunction("inl", 0x1080, 0x10, 4, true);
    executable.addFunction("unknown", 0x2000, 0x10, 4, false, true);
    maker.addSource(0, "CORE_A53_0");
    maker.addSource(1, "CORE__1");
    maker.addSource(2, "NOEXEC_2", false);
    maker.addSource(-1, "LAST");
    // Every run logs its lookup failures anew: send them nowhere, or the fuzzer spends its time writing them.
    const std::string settings = folder.file("log.txt");
    std::ofstream(settings) << "level = ERROR\ndestination = /dev/null\n";
    vexaov::timelineLog().ReadConfiguration(settings);
    vexaov::analysisDataLog().ReadConfiguration(settings);
    vexaov::hierarchicalProcessorLog().ReadConfiguration(settings);
    vexaov::traceProfilerLog().ReadConfiguration(settings);
    vexaov::hierarchicalSerializerLog().ReadConfiguration(settings);
  }
  vexaov::processortest::TempFolder folder;
  FakeExecutable executable;
  EventMaker maker;
};

// main calls rec and leaf; rec calls itself and returns conditionally or not; leaf branches into rec's body and to
// main's start; inl is inlined into rec; nodebug has no debug information; "one" has the placeholder id 1.
struct ProfiledSetup {
  ProfiledSetup() : maker(&executable) {
    executable.addFunction("main", 0x1000, 0x40, 2);
    executable.addFunction("rec", 0x2000, 0x20, 3);
    executable.addFunction("leaf", 0x3000, 0x10, 4, 2);
    executable.addFunction("inl", 0x4000, 0x10, 5, 4, 3);
    executable.addFunction("Unknown", 0x5000, 0x10, 0, 4, -1, true);
    executable.addFunction("one", 0x6000, 0x10, 1);
    executable.place(0x1004, FakeOp::Call, 0x2000);
    executable.place(0x1008, FakeOp::Call, 0x3000);
    executable.place(0x100c, FakeOp::Call);
    executable.place(0x1010, FakeOp::Branch, 0x1000);
    executable.place(0x103c, FakeOp::Return);
    executable.place(0x2004, FakeOp::Call, 0x2000);
    executable.place(0x2008, FakeOp::ConditionalReturn);
    executable.place(0x200c, FakeOp::Return);
    executable.place(0x2010, FakeOp::Call, 0x4000);
    executable.place(0x3002, FakeOp::Branch, 0x2008);
    executable.place(0x3004, FakeOp::Branch, 0x1000, true);
    executable.place(0x3006, FakeOp::Return);
    executable.place(0x4004, FakeOp::Return);
    executable.place(0x5000, FakeOp::Return);
    executable.place(0x5004, FakeOp::Call, 0x6000);
    maker.addSource(0, "CORE_A53_0");
    maker.addSource(1, "CORE_R5_1");
  }
  ProfiledExecutable executable;
  EventMaker maker;
};

std::uint64_t address(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return 0x1000 + input.ConsumeIntegralInRange<std::uint64_t>(0, 0x9F);  // in the code, maybe unaligned
    case 1:
      return ~std::uint64_t(0);
    case 2:
      return 0;
    default:
      return input.ConsumeIntegral<std::uint64_t>();
  }
}

// Lines after each "**Data" up to the next source block, without the total line.
std::uint64_t recordLines(const std::string& report) {
  std::istringstream in(report);
  std::uint64_t lines = 0;
  bool inData = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "**Data") {
      inData = true;
    } else if (line.rfind("***", 0) == 0) {
      inData = false;
    } else if (inData && !in.eof()) {
      ++lines;
    }
  }
  return lines;
}

std::uint64_t profiledAddress(FuzzedDataProvider& input) {
  if (input.ConsumeIntegralInRange<int>(0, 7) == 0) return input.ConsumeIntegral<std::uint64_t>();
  return 0x1000 * input.ConsumeIntegralInRange<std::uint64_t>(1, 7) + 2 * input.ConsumeIntegralInRange<int>(0, 0x20);
}

std::shared_ptr<vexaov::MetricsInfo> metrics(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return nullptr;
  auto info = std::make_shared<vexaov::MetricsInfo>();
  const char kinds[] = {'d', 'e', 'f', 'o', 'p', 'x'};
  for (int n = input.ConsumeIntegralInRange<int>(0, 3); n > 0; --n) {
    auto& values = info->m_Metrics[kinds[input.ConsumeIntegralInRange<int>(0, 5)]];
    values.resize(input.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (auto& value : values) value = input.ConsumeIntegral<std::uint32_t>();
  }
  return info;
}

vexaov::ExecHistory profiledHistory(FuzzedDataProvider& input, std::uint32_t count) {
  vexaov::ExecHistory history;
  for (std::uint32_t i = 0; i < count; ++i) {
    history.pushBack(false, input.ConsumeIntegralInRange<std::uint64_t>(0, 1000), metrics(input));
  }
  return history;
}

std::size_t cellCount(const std::string& line) {
  std::size_t count = 0;
  for (std::size_t at = line.find("; "); at != std::string::npos; at = line.find("; ", at + 2)) ++count;
  return count;
}

// Every row of the report has as many cells as its schema line has columns. Schema lines end their last column
// without "; " in .calltree and in the .perf call pairs; call-pair rows of .perf end in the call-site cell.
void checkReport(const std::string& report, bool perf) {
  if (report.rfind("**2\n", 0) != 0) std::abort();
  std::istringstream in(report);
  std::size_t functionColumns = 0, pairColumns = 0;
  for (std::string line; std::getline(in, line);) {
    const bool isFunction = line.rfind("\"Function\": ", 0) == 0;
    const bool isPair = line.rfind("\"Call Pair\": ", 0) == 0;
    if (!isFunction && !isPair) continue;
    const std::size_t cells = cellCount(line) + (isPair ? 1 : 0);
    if (line.find("(width ") != std::string::npos) {
      (isFunction ? functionColumns : pairColumns) = cells;
    } else if (cells != (isFunction ? functionColumns : pairColumns) + (isPair && !perf ? 1 : 0)) {
      std::abort();
    }
  }
}

void profileEvents(FuzzedDataProvider& input, const std::string& output) {
  static ProfiledSetup setup;
  const EventMaker& make = setup.maker;
  const std::string calltreePath = vexaov::reportFileName(output, ".calltree");
  const std::string perfPath = vexaov::reportFileName(output, ".perf");
  std::remove(calltreePath.c_str());  // the reports of the previous run
  std::remove(perfPath.c_str());
  vexaov::HierarchicalProcessor profiler(output, {{0, input.ConsumeBool()}, {1, false}},
                                         input.ConsumeIntegralInRange<int>(-1, 5));
  std::uint64_t index = 0;
  while (input.remaining_bytes() > 0) {
    const int source = input.ConsumeIntegralInRange<int>(0, 2);
    const int context = input.ConsumeIntegralInRange<int>(-1, 2);
    index += input.ConsumeIntegralInRange<int>(0, 3);
    const std::uint32_t count = input.ConsumeIntegralInRange<std::uint32_t>(0, 12);
    const std::uint64_t start = profiledAddress(input);
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:
        profiler.processTraceEvent(vexaov::createAsmLinearProgramTraceEvent(
            make.dataSet(), 0, source, context, -1, 0, index, start, 0, profiledHistory(input, count), -1));
        break;
      case 1:
        profiler.processTraceEvent(vexaov::createAsmBranchEvent(make.dataSet(), 0, source, context, -1, 0, index, start,
                                                                profiledAddress(input), 0, profiledAddress(input), 0,
                                                                profiledHistory(input, count), -1));
        break;
      case 2:
        profiler.processTraceEvent(vexaov::createAsmFunctionCallEvent(
            make.dataSet(), 0, source, context, -1, 0, index, start, profiledAddress(input), 0, profiledAddress(input),
            0, profiledHistory(input, count)));
        break;
      case 3:
        profiler.processTraceEvent(vexaov::createAsmFunctionReturnEvent(
            make.dataSet(), 0, source, context, -1, 0, index, start, profiledAddress(input), 0, profiledAddress(input),
            0, profiledHistory(input, count)));
        break;
      case 4:
        profiler.processTraceEvent(vexaov::createAsmInterruptEvent(
            make.dataSet(), 0, source, context, -1, 0, index, start, profiledAddress(input), 0, profiledAddress(input),
            0, profiledHistory(input, count)));
        break;
      case 5:
        profiler.processTraceEvent(make.contextSwitch(source, context, index));
        break;
      case 6: {
        // A burst of recursion: each event runs rec's first instruction and its call to itself.
        const int depth = input.ConsumeIntegralInRange<int>(0, 10100);
        for (int i = 0; i < depth; ++i) profiler.processTraceEvent(make.linear(0, 1, ++index, 0x2000, 2));
        break;
      }
      default:
        profiler.processTraceEvent(nullptr);
        break;
    }
  }
  profiler.processingFinished();
  const bool written = !profiler.sources().empty();
  std::ifstream calltree(calltreePath);
  std::ifstream perf(perfPath);
  if (calltree.is_open() != written || perf.is_open() != written) std::abort();
  if (written) {
    checkReport(vexaov::processortest::readWholeFile(calltreePath), false);
    checkReport(vexaov::processortest::readWholeFile(perfPath), true);
  }
}

// Random samples straight into one context's statistics, then the end of trace.
void profileSamples(FuzzedDataProvider& input) {
  static ProfiledSetup setup;
  vexaov::HPStatistics statistics;
  statistics.setInstructionProvider(
      std::make_shared<vexaov::InstructionProvider>(setup.maker.dataSet()->getTraceConfiguration(0), 0, 1));
  statistics.setMetricsTracked(input.ConsumeBool());
  const auto event = vexaov::createAsmFunctionReturnEvent(setup.maker.dataSet(), 0, 0, 1, -1, 0, 1, 0x2000, 0x200c, 0,
                                                          0x1008, 0, vexaov::ExecHistory());
  while (input.remaining_bytes() > 0) {
    vexaov::InstructionSample sample;
    sample.address = profiledAddress(input);
    sample.functionId = input.ConsumeIntegralInRange<std::uint32_t>(0, 6);
    sample.calleeId = input.ConsumeIntegralInRange<std::uint32_t>(0, 6);
    sample.kind = static_cast<vexaov::InstructionSampleKind>(input.ConsumeIntegralInRange<int>(0, 6));
    sample.cost.time = input.ConsumeIntegralInRange<std::uint64_t>(0, 5);
    sample.event = input.ConsumeBool() ? event.get() : nullptr;
    for (int repeat = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(1, 10100) : 1; repeat > 0; --repeat) {
      vexaov::InstructionSample copy = sample;
      statistics.processInstruction(copy);
    }
  }
  statistics.markMaxStacks();
  statistics.unwindAll();
  if (!statistics.stack.empty() || statistics.nodes.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  FuzzedDataProvider input(data, size);
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 1:
      profileEvents(input, setup.folder.file("profile.csv"));
      return 0;
    case 2:
      profileSamples(input);
      return 0;
    default:
      break;
  }
  const std::string output = setup.folder.file("trace.csv");
  vexaov::TimelineProcessor timeline(output, input.ConsumeIntegralInRange<int>(-1, 5));
  const int sources[] = {0, 1, 2, -1, 42};
  std::uint64_t index = 0;
  while (input.remaining_bytes() > 0) {
    const int source = sources[input.ConsumeIntegralInRange<int>(0, 4)];
    const int context = input.ConsumeIntegralInRange<int>(-1, 3);
    index += input.ConsumeIntegralInRange<int>(0, 3);
    const std::uint32_t count = input.ConsumeIntegralInRange<std::uint32_t>(0, 40);
    const EventMaker& make = setup.maker;
    std::shared_ptr<vexaov::TraceEvent> event;
    switch (input.ConsumeIntegralInRange<int>(0, 8)) {
      case 0:
        event = make.linear(source, context, index, address(input), count);
        break;
      case 1:
        event = make.branch(source, context, index, address(input), address(input), address(input), count);
        break;
      case 2:
        event = vexaov::createAsmFunctionCallEvent(make.dataSet(), 0, source, context, -1, 0, index, address(input),
                                                   address(input), 0, address(input), 0,
                                                   vexaov::processortest::historyOf(count));
        break;
      case 3:
        event = make.contextSwitch(source, context, index);
        break;
      case 4:
        event = make.hardwareContext(source, context, index);
        break;
      case 5:
        event = make.error(source, index);
        break;
      case 6:
        event = make.info(source, index, input.ConsumeBool() ? "Trace buffer read finished." : "text");
        break;
      case 7:
        event = vexaov::createAsmLinearProgramTraceEvent(make.dataSet(), input.ConsumeBool() ? 0 : 5, source, context,
                                                         -1, 0, index, address(input), 0,
                                                         vexaov::processortest::historyOf(count), -1);
        break;
      default:
        break;  // the empty event
    }
    timeline.processTraceEvent(event);
  }
  timeline.processingFinished();

  const std::string report = vexaov::processortest::readWholeFile(timeline.outputName());
  if (report.rfind("***Version 3\n", 0) != 0) std::abort();
  const std::size_t last = report.rfind('\n');
  if (last == std::string::npos || report.compare(last + 1, 2, "3 ") != 0) std::abort();
  if (std::stoull(report.substr(last + 3)) != recordLines(report)) std::abort();
  return 0;
}
