// Random event sequences over a small fake executable through the timeline and its report: addresses inside and
// outside the code, context switches, sources missing from the data set or without executable, empty histories,
// empty events. The report must keep its frame and its total must count the record lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "analysisdata/AnalysisDataLog.h"
#include "processors/TimelineProcessor.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace {

using vexaov::processortest::EventMaker;
using vexaov::processortest::FakeExecutable;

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
  }
  vexaov::processortest::TempFolder folder;
  FakeExecutable executable;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  FuzzedDataProvider input(data, size);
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
