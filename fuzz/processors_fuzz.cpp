// Random event sequences over small fake executables through the timeline and the code coverage processor and
// their reports: addresses inside and outside the code, context switches, sources missing from the data set or
// without executable, empty histories, empty events, metrics. The timeline report must keep its frame and its
// total must count the record lines; the coverage report must keep its header and its row forms.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "analysisdata/AnalysisDataLog.h"
#include "processors/CodeCoverageProcessor.h"
#include "processors/TimelineProcessor.h"
#include "processors/tests/CCTestImage.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace {

using vexaov::processortest::EventMaker;
using vexaov::processortest::FakeExecutable;

struct Setup {
  Setup() : maker(&executable), coverageMaker(&image) {
    executable.addFunction("main", 0x1000, 0x40);
    executable.addFunction("helper", 0x1040, 0x20, 2);
    executable.addFunction("helper", 0x1060, 0x20);  // same name, other start
    executable.addFunction("inl", 0x1080, 0x10, 4, true);
    executable.addFunction("unknown", 0x2000, 0x10, 4, false, true);
    maker.addSource(0, "CORE_A53_0");
    maker.addSource(1, "CORE__1");
    maker.addSource(2, "NOEXEC_2", false);
    maker.addSource(-1, "LAST");
    // For the coverage model: ids, files and lines, an inlined body, conditional branches, a procedure of id 0,
    // an unknown one, a file-less one, a not-covered file.
    using vexaov::cctest::Kind;
    image.addProcedure(1, "main", 0x1000, 0x40, "main.c", 3);
    image.addProcedure(2, "helper", 0x1010, 0x8, "main.c", 20, 1);
    image.addProcedure(3, "helper", 0x1040, 0x20, "util.c", 30);
    image.addProcedure(0, "anonymous", 0x1060, 0x10, "");
    image.addProcedure(5, "nodebug", 0x1070, 0x10, "")->m_Unknown = true;
    image.addProcedure(6, "idle", 0x1080, 0x20, "idle\"c\r");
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
    std::ofstream(settings) << "level = ERROR\ndestination = /dev/null\n";
    vexaov::timelineLog().ReadConfiguration(settings);
    vexaov::analysisDataLog().ReadConfiguration(settings);
    for (vexaov::Log* log : {&vexaov::codeCoverageLog(), &vexaov::ccSourceLog(), &vexaov::ccContextLog(),
                             &vexaov::ccFileLog(), &vexaov::ccInstructionsLog(), &vexaov::ccSourceLineLog(),
                             &vexaov::ccFunctionLog(), &vexaov::ccSerializerLog()}) {
      log->ReadConfiguration(settings);
    }
  }
  vexaov::processortest::TempFolder folder;
  FakeExecutable executable;
  EventMaker maker;
  vexaov::cctest::TestImage image;
  EventMaker coverageMaker;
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

// Header, then source, context, section and row lines only.
bool coverageReportKeepsItsForm(const std::string& report) {
  const std::size_t body = report.find("**Lines\n\n");
  if (report.rfind("**2\n", 0) != 0 || body == std::string::npos) return false;
  std::istringstream in(report.substr(body));
  std::string line;
  for (int skip = 0; skip < 6; ++skip) std::getline(in, line);  // "**Lines", empty, four schemas
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == '*') continue;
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

std::shared_ptr<vexaov::MetricsInfo> metrics(FuzzedDataProvider& input) {
  if (!input.ConsumeBool()) return nullptr;
  auto info = std::make_shared<vexaov::MetricsInfo>();
  const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 7);
  for (std::size_t i = 0; i < length; ++i) info->m_Metrics['f'].push_back(input.ConsumeIntegral<std::uint8_t>());
  if (input.ConsumeBool()) info->m_Metrics['a'].push_back(1);
  return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  FuzzedDataProvider input(data, size);
  const std::string output = setup.folder.file("trace.csv");
  vexaov::TimelineProcessor timeline(output, input.ConsumeIntegralInRange<int>(-1, 5));
  auto coverage = std::make_shared<vexaov::CodeCoverageProcessor>(
      output, vexaov::TraceGeneratorTimestamps{{0, input.ConsumeBool()}, {1, false}}, input.ConsumeIntegralInRange<int>(-1, 5));
  coverage->setBigExecutablesOptimization(input.ConsumeBool());
  const int sources[] = {0, 1, 2, -1, 42};
  std::uint64_t index = 0;
  while (input.remaining_bytes() > 0) {
    const int source = sources[input.ConsumeIntegralInRange<int>(0, 4)];
    const int context = input.ConsumeIntegralInRange<int>(-1, 3);
    index += input.ConsumeIntegralInRange<int>(0, 3);
    const std::uint32_t count = input.ConsumeIntegralInRange<std::uint32_t>(0, 40);
    const EventMaker& make = input.ConsumeBool() ? setup.coverageMaker : setup.maker;
    std::shared_ptr<vexaov::TraceEvent> event;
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
        event = vexaov::createAsmLinearProgramTraceEvent(make.dataSet(), input.ConsumeBool() ? 0 : 5, source, context,
                                                         -1, 0, index, address(input), 0,
                                                         vexaov::processortest::historyOf(count), -1);
        break;
      case 8: {
        vexaov::ExecHistory history;
        for (std::uint32_t i = 0; i < count; ++i) history.pushBack(false, input.ConsumeIntegral<std::uint16_t>(), metrics(input));
        event = vexaov::createAsmLinearProgramTraceEvent(make.dataSet(), 0, source, context, -1, 0, index,
                                                         address(input), 0, history, -1);
        break;
      }
      default:
        break;  // the empty event
    }
    timeline.processTraceEvent(event);
    coverage->processTraceEvent(event);
  }
  timeline.processingFinished();
  coverage->processingFinished();
  if (!coverageReportKeepsItsForm(vexaov::processortest::readWholeFile(coverage->reportName()))) std::abort();

  const std::string report = vexaov::processortest::readWholeFile(timeline.outputName());
  if (report.rfind("***Version 3\n", 0) != 0) std::abort();
  const std::size_t last = report.rfind('\n');
  if (last == std::string::npos || report.compare(last + 1, 2, "3 ") != 0) std::abort();
  if (std::stoull(report.substr(last + 3)) != recordLines(report)) std::abort();
  return 0;
}
