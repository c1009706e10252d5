// Random event sequences over small fake executables through the timeline and the code coverage processor and
// their reports: addresses inside and outside the code, context switches, sources missing from the data set or
// without executable, empty histories, empty events, metrics. The timeline report must keep its frame and its
// total must count the record lines; the coverage report must keep its header and its row forms.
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
#include "processors/CodeCoverageProcessor.h"
#include "processors/HPSerializer.h"
#include "processors/HierarchicalProcessor.h"
#include "processors/ReportNames.h"
#include "processors/TimelineProcessor.h"
#include "processors/tests/CCTestImage.h"
#include "processors/tests/HPFakeExecutable.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace {

using vexaov::processortest::EventMaker;
using vexaov::processortest::FakeExecutable;
using vexaov::processortest::FakeOp;
using vexaov::processortest::ProfiledExecutable;

// Shared fixture for the timeline and coverage paths: a fake executable and a coverage test image,
// each with its own EventMaker over source ids 0, 1 and 2, so one consumed bool can pick the data
// set an event belongs to.
struct Setup {
  // Members are built in declaration order, so executable and image exist before the makers are
  // built from their addresses, and folder exists before the body writes the log settings into it.
  Setup() : maker(&executable), coverageMaker(&image) {
    executable.addFunction("main", 0x1000, 0x40);
    executable.addFunction("helper", 0x1040, 0x20, 2);
    executable.addFunction("helper", 0x1060, 0x20);  // same name, other start
    executable.addFunction("inl", 0x1080, 0x10, 4, true);
    executable.addFunction("unknown", 0x2000, 0x10, 4, false, true);
    maker.addSource(0, "CORE_A53_0");
    maker.addSource(1, "CORE__1");
    maker.addSource(2, "NOEXEC_2", false);
    // Only this maker registers id -1; ids 42 and, for the coverage maker, -1 stay absent from the
    // data set.
    maker.addSource(-1, "LAST");
    // For the coverage model: ids, files and lines, an inlined body, conditional branches, a procedure of id 0,
    // an unknown one, a file-less one, a not-covered file.
    using vexaov::cctest::Kind;
    image.addProcedure(1, "main", 0x1000, 0x40, "main.c", 3);
    // Procedure 2 lies inside main's range, 0x1010 to 0x1018 within 0x1000 to 0x1040; it is the
    // inlined body.
    image.addProcedure(2, "helper", 0x1010, 0x8, "main.c", 20, 1);
    image.addProcedure(3, "helper", 0x1040, 0x20, "util.c", 30);
    image.addProcedure(0, "anonymous", 0x1060, 0x10, "");
    image.addProcedure(5, "nodebug", 0x1070, 0x10, "")->m_Unknown = true;
    image.addProcedure(6, "idle", 0x1080, 0x20, "idle\"c\r");
    // One instruction every 4 bytes from 0x1000 to 0x109c, 40 in all. For a = 0x1000 the line is
    // (4096 * 7 / 16) % 23 = 1792 % 23 = 21. Addresses divisible by 20 are conditional branches,
    // else those divisible by 28 are branches: 0x1004 (4100) is conditional, 0x1000 (4096) is
    // linear. Below 0x1040 the file is main.c, then util.c up to 0x1060, no file up to 0x1080,
    // then the name holding a quote and a carriage return.
    for (std::uint64_t a = 0x1000; a < 0x10a0; a += 4) {
      const std::int32_t line = static_cast<std::int32_t>((a * 7 / 16) % 23);
      const Kind kind = a % 20 == 0 ? Kind::ConditionalBranch : a % 28 == 0 ? Kind::Branch : Kind::Linear;
      image.addInstruction(a, a < 0x1040 ? "main.c" : a < 0x1060 ? "util.c" : a < 0x1080 ? "" : "idle\"c\r", line,
                           "op \"x\"", kind);
    }
    coverageMaker.addSource(0, "CORE_A53_0");
    coverageMaker.addSource(1, "CORE__1");
    coverageMaker.addSource(2, "NOEXEC_2", false);
    // Every run logs its lookup failures anew: send them nowhere, or the fuzzer spends its time writing them.
    const std::string settings = folder.file("log.txt");
    // The same settings file serves every log below.
    std::ofstream(settings) << "level = ERROR\ndestination = /dev/null\n";
    vexaov::timelineLog().ReadConfiguration(settings);
    vexaov::analysisDataLog().ReadConfiguration(settings);
    for (vexaov::Log* log : {&vexaov::codeCoverageLog(), &vexaov::ccSourceLog(), &vexaov::ccContextLog(),
                             &vexaov::ccFileLog(), &vexaov::ccInstructionsLog(), &vexaov::ccSourceLineLog(),
                             &vexaov::ccFunctionLog(), &vexaov::ccSerializerLog()}) {
      log->ReadConfiguration(settings);
    }
    vexaov::hierarchicalProcessorLog().ReadConfiguration(settings);
    vexaov::traceProfilerLog().ReadConfiguration(settings);
    vexaov::hierarchicalSerializerLog().ReadConfiguration(settings);
  }
  // Declared first, so it is built before the constructor body uses it.
  vexaov::processortest::TempFolder folder;
  FakeExecutable executable;
  EventMaker maker;
  vexaov::cctest::TestImage image;
  EventMaker coverageMaker;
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
    // The call at 0x100c is placed without a target.
    executable.place(0x1004, FakeOp::Call, 0x2000);
    executable.place(0x1008, FakeOp::Call, 0x3000);
    executable.place(0x100c, FakeOp::Call);
    executable.place(0x1010, FakeOp::Branch, 0x1000);
    executable.place(0x103c, FakeOp::Return);
    executable.place(0x2004, FakeOp::Call, 0x2000);
    executable.place(0x2008, FakeOp::ConditionalReturn);
    executable.place(0x200c, FakeOp::Return);
    executable.place(0x2010, FakeOp::Call, 0x4000);
    // Branches out of leaf: one into rec's body at its conditional return, one back to main's
    // start.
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
  // Four choices: an address from 0x1000 to 0x109F, which covers every instruction of the image
  // plus unaligned ones, the all-ones address, zero, or any 64-bit value.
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
    // A line starting with "***" ends the data, for example the header of the next source block.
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

// Header, then source, context, section and row lines only.
bool coverageReportKeepsItsForm(const std::string& report) {
  // The report must start with "**2\n" and contain "**Lines\n\n"; parsing then starts at that
  // section.
  const std::size_t body = report.find("**Lines\n\n");
  if (report.rfind("**2\n", 0) != 0 || body == std::string::npos) return false;
  std::istringstream in(report.substr(body));
  std::string line;
  for (int skip = 0; skip < 6; ++skip) std::getline(in, line);  // "**Lines", empty, four schemas
  while (std::getline(in, line)) {
    // Empty lines, '#' lines and '*' section lines are accepted as they are.
    if (line.empty() || line[0] == '#' || line[0] == '*') continue;
    // File, Function and Source rows must end in a quote, Assembly rows must end in a quote and a
    // semicolon, and any other line fails the check.
    if (line.rfind("\"File\"(index ", 0) == 0 || line.rfind("\"Function\"(parent ", 0) == 0 ||
        line.rfind("\"Source\"", 0) == 0) {
      if (line.back() != '"') return false;
    } else if (line.rfind("\"Assembly\"", 0) == 0) {
      if (line.compare(line.size() - 2, 2, "\";") != 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Stall values of kind 'f' of any length, sometimes with another kind beside them.
std::shared_ptr<vexaov::MetricsInfo> stallMetrics(FuzzedDataProvider& input) {
  // Half the time there are no metrics; otherwise 0 to 7 values from 0 to 255 under 'f', and
  // sometimes a single 1 under 'a'.
  if (!input.ConsumeBool()) return nullptr;
  auto info = std::make_shared<vexaov::MetricsInfo>();
  const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 7);
  for (std::size_t i = 0; i < length; ++i) info->m_Metrics['f'].push_back(input.ConsumeIntegral<std::uint8_t>());
  if (input.ConsumeBool()) info->m_Metrics['a'].push_back(1);
  return info;
}

std::uint64_t profiledAddress(FuzzedDataProvider& input) {
  // One time in eight any 64-bit value; otherwise a page start from 0x1000 to 0x7000 plus an even
  // offset up to 0x40, so 0x3000 + 2 * 1 = 0x3002 hits leaf's first branch, while 0x7000 holds no
  // function.
  if (input.ConsumeIntegralInRange<int>(0, 7) == 0) return input.ConsumeIntegral<std::uint64_t>();
  return 0x1000 * input.ConsumeIntegralInRange<std::uint64_t>(1, 7) + 2 * input.ConsumeIntegralInRange<int>(0, 0x20);
}

std::shared_ptr<vexaov::MetricsInfo> metrics(FuzzedDataProvider& input) {
  // The opposite polarity to stallMetrics: true gives no metrics. Otherwise up to 3 kinds each get
  // 0 to 6 random 32-bit values, and a kind drawn twice is resized and refilled.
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
    // Each entry gets false, a value from 0 to 1000 and its own metrics draw.
    history.pushBack(false, input.ConsumeIntegralInRange<std::uint64_t>(0, 1000), metrics(input));
  }
  return history;
}

std::size_t cellCount(const std::string& line) {
  std::size_t count = 0;
  // Counts "; " separators, so "a; b; c" gives 2.
  for (std::size_t at = line.find("; "); at != std::string::npos; at = line.find("; ", at + 2)) ++count;
  return count;
}

// Every row of the report has as many cells as its schema line has columns. Schema lines end their last column
// without "; " in .calltree and in the .perf call pairs; call-pair rows of .perf end in the call-site cell.
void checkReport(const std::string& report, bool perf) {
  // Both reports must begin with the "**2\n" header.
  if (report.rfind("**2\n", 0) != 0) std::abort();
  std::istringstream in(report);
  std::size_t functionColumns = 0, pairColumns = 0;
  for (std::string line; std::getline(in, line);) {
    const bool isFunction = line.rfind("\"Function\": ", 0) == 0;
    const bool isPair = line.rfind("\"Call Pair\": ", 0) == 0;
    if (!isFunction && !isPair) continue;
    // A call-pair line gets one extra cell, because its last column has no "; " after it.
    const std::size_t cells = cellCount(line) + (isPair ? 1 : 0);
    // A line holding "(width " is a schema line and sets the column count for its kind; every
    // other row is compared with the latest schema of its kind. In .calltree a call-pair row must
    // have one cell more than its schema: a schema with 2 separators counts 3, so the row must
    // count 4.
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
  // Removing the previous run's reports lets the existence check below see only this run's files.
  std::remove(calltreePath.c_str());  // the reports of the previous run
  std::remove(perfPath.c_str());
  // Timestamps for source 0 come from the input and are off for source 1; the last argument ranges
  // from -1 to 5.
  vexaov::HierarchicalProcessor profiler(output, {{0, input.ConsumeBool()}, {1, false}},
                                         input.ConsumeIntegralInRange<int>(-1, 5));
  std::uint64_t index = 0;
  while (input.remaining_bytes() > 0) {
    // Source 2 was never added to this maker, so its events name a source missing from the data
    // set.
    const int source = input.ConsumeIntegralInRange<int>(0, 2);
    const int context = input.ConsumeIntegralInRange<int>(-1, 2);
    // The index grows by 0 to 3, so events can repeat an index as well as advance it.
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
        // Up to 10100 events for source 0 and context 1, each with a strictly larger index.
        for (int i = 0; i < depth; ++i) profiler.processTraceEvent(make.linear(0, 1, ++index, 0x2000, 2));
        break;
      }
      default:
        // A null event must be accepted too.
        profiler.processTraceEvent(nullptr);
        break;
    }
  }
  profiler.processingFinished();
  // Reports are expected exactly when the profiler has a source: both files must exist then, and
  // neither otherwise.
  const bool written = !profiler.sources().empty();
  std::ifstream calltree(calltreePath);
  std::ifstream perf(perfPath);
  if (calltree.is_open() != written || perf.is_open() != written) std::abort();
  if (written) {
    // The .calltree report is checked with perf false, so its call-pair rows must carry the extra
    // call-site cell.
    checkReport(vexaov::processortest::readWholeFile(calltreePath), false);
    checkReport(vexaov::processortest::readWholeFile(perfPath), true);
  }
}

// Random samples straight into one context's statistics, then the end of trace.
void profileSamples(FuzzedDataProvider& input) {
  static ProfiledSetup setup;
  // A fresh statistics object on every run; only the setup is static.
  vexaov::HPStatistics statistics;
  statistics.setInstructionProvider(
      std::make_shared<vexaov::InstructionProvider>(setup.maker.dataSet()->getTraceConfiguration(0), 0, 1));
  statistics.setMetricsTracked(input.ConsumeBool());
  // One return event is made per run and attached to about half of the samples; the others carry
  // null.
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
    // Up to 10100 repeats. Each repeat passes a fresh copy, so every call starts from the values
    // drawn above.
    for (int repeat = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(1, 10100) : 1; repeat > 0; --repeat) {
      vexaov::InstructionSample copy = sample;
      statistics.processInstruction(copy);
    }
  }
  statistics.markMaxStacks();
  statistics.unwindAll();
  // After the final unwind the stack must be empty, and at least one node must exist even when no
  // sample was processed.
  if (!statistics.stack.empty() || statistics.nodes.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once per process. The first consumed value picks the profiler events (1), the samples
  // (2), or the timeline and coverage path (0).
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
  // Both processors get the same output name; the timeline report is read back through outputName
  // and the coverage report through reportName.
  vexaov::TimelineProcessor timeline(output, input.ConsumeIntegralInRange<int>(-1, 5));
  auto coverage = std::make_shared<vexaov::CodeCoverageProcessor>(
      output, vexaov::TraceGeneratorTimestamps{{0, input.ConsumeBool()}, {1, false}}, input.ConsumeIntegralInRange<int>(-1, 5));
  coverage->setBigExecutablesOptimization(input.ConsumeBool());
  // 42 is in neither data set, and -1 only in the first maker's.
  const int sources[] = {0, 1, 2, -1, 42};
  std::uint64_t index = 0;
  while (input.remaining_bytes() > 0) {
    const int source = sources[input.ConsumeIntegralInRange<int>(0, 4)];
    const int context = input.ConsumeIntegralInRange<int>(-1, 3);
    index += input.ConsumeIntegralInRange<int>(0, 3);
    const std::uint32_t count = input.ConsumeIntegralInRange<std::uint32_t>(0, 40);
    // The data set is picked apart from the source, so either maker can build an event for any
    // source.
    const EventMaker& make = input.ConsumeBool() ? setup.coverageMaker : setup.maker;
    std::shared_ptr<vexaov::TraceEvent> event;
    // Case 9 leaves the event null, and that null is passed to both processors.
    switch (input.ConsumeIntegralInRange<int>(0, 9)) {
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
        // The second argument is 0 or 5.
        event = vexaov::createAsmLinearProgramTraceEvent(make.dataSet(), input.ConsumeBool() ? 0 : 5, source, context,
                                                         -1, 0, index, address(input), 0,
                                                         vexaov::processortest::historyOf(count), -1);
        break;
      case 8: {
        vexaov::ExecHistory history;
        // Each history entry gets a 16-bit value and a stall metrics draw.
        for (std::uint32_t i = 0; i < count; ++i) history.pushBack(false, input.ConsumeIntegral<std::uint16_t>(), stallMetrics(input));
        event = vexaov::createAsmLinearProgramTraceEvent(make.dataSet(), 0, source, context, -1, 0, index,
                                                         address(input), 0, history, -1);
        break;
      }
      default:
        break;  // the empty event
    }
    // Every event, including null, goes to both processors in the same order.
    timeline.processTraceEvent(event);
    coverage->processTraceEvent(event);
  }
  timeline.processingFinished();
  coverage->processingFinished();
  // The coverage report is read only after processingFinished.
  if (!coverageReportKeepsItsForm(vexaov::processortest::readWholeFile(coverage->reportName()))) std::abort();

  const std::string report = vexaov::processortest::readWholeFile(timeline.outputName());
  if (report.rfind("***Version 3\n", 0) != 0) std::abort();
  const std::size_t last = report.rfind('\n');
  // The last line must start with "3 " followed by a number equal to the record line count, for
  // example a report ending in "\n3 12" must hold 12 data lines.
  if (last == std::string::npos || report.compare(last + 1, 2, "3 ") != 0) std::abort();
  if (std::stoull(report.substr(last + 3)) != recordLines(report)) std::abort();
  return 0;
}
