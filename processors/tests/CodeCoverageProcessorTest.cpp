// The code coverage processor's event handling: sources and contexts, the time of each instruction with and
// without timestamps, the branch source address, the events it ignores, and the processor layer's type 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processors/CCInstructions.h"
#include "processors/CodeCoverageProcessor.h"
#include "processors/ZelkorProcessorLayer.h"
#include "processors/tests/CCTestImage.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace {

using processortest::EventMaker;
using processortest::readWholeFile;
using processortest::TempFolder;

struct ProcessorRig {
  explicit ProcessorRig(TraceGeneratorTimestamps timestamps = {})
      : processor(std::make_shared<CodeCoverageProcessor>(folder.file("out.csv"), timestamps, 0)) {
    image.addProcedure(1, "f", 0x100, 0x10, "f.c");
    image.addCode(0x100, "f.c", {1, 2, 3, 4});
    maker.addSource(0, "CORE_A53_0");
  }
  std::shared_ptr<CCAsmInstruction> record(std::uint32_t context, std::uint64_t address) {
    return processor->sources().at(0)->contexts().at(context)->m_Instructions->getInstruction(address);
  }

  TempFolder folder;
  cctest::TestImage image;
  EventMaker maker{&image};
  std::shared_ptr<CodeCoverageProcessor> processor;
};

TEST(CodeCoverageProcessorTest, InstructionTimesComeFromTheHistoryOrTheRunningCount) {
  struct Case {
    bool timestamps;
    std::vector<std::uint64_t> times;  // of 0x100, 0x104, 0x108 (branch source, not in the history), 0x10c
  };
  // With timestamps: the branch event's history values 500 and 501, the event index 600 for the branch source,
  // then 620.
  const std::vector<Case> cases = {{false, {1, 1, 1, 1}}, {true, {500, 1, 99, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timestamps);
    ProcessorRig rig(TraceGeneratorTimestamps{{0, c.timestamps}});
    rig.processor->processTraceEvent(rig.maker.branch(0, 2, 600, 0x100, 0x108, 0x10c, 2, 500));
    rig.processor->processTraceEvent(rig.maker.linear(0, 2, 601, 0x10c, 1, 620));
    const std::vector<std::uint64_t>& expected = c.times;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto record = rig.record(2, 0x100 + 4 * i);
      EXPECT_EQ(record->m_ExecutionCount, 1u) << i;
      EXPECT_EQ(record->m_Time, expected[i]) << i;
    }
    EXPECT_EQ(rig.processor->sources().at(0)->m_Time, c.timestamps ? 620u : 4u);
  }
}

TEST(CodeCoverageProcessorTest, BranchSourceInTheHistoryIsCountedOnce) {
  ProcessorRig rig;
  rig.processor->processTraceEvent(rig.maker.branch(0, 2, 7, 0x100, 0x104, 0x100, 2));
  EXPECT_EQ(rig.record(2, 0x104)->m_ExecutionCount, 1u);
  EXPECT_EQ(rig.record(2, 0x100)->m_ExecutionCount, 1u);
}

TEST(CodeCoverageProcessorTest, ContextsAreCreatedActivatedAndNamedAsEventsArrive) {
  ProcessorRig rig;
  rig.maker.dataSet()->addSoftwareContext(createTraceSoftwareContext(7, "worker", 0, 0));
  rig.maker.dataSet()->addSoftwareContext(createTraceSoftwareContext(8, "first", 0, 0));
  CodeCoverageProcessor& processor = *rig.processor;
  // A switch that arrives first makes the source with that context: no name, no early binding.
  processor.processTraceEvent(rig.maker.contextSwitch(0, 8, 1));
  const auto& source = *processor.sources().at(0);
  EXPECT_EQ(source.name(), "CORE_a53_0");
  EXPECT_EQ(source.contexts().at(8)->m_Name, "");
  EXPECT_FALSE(source.contexts().at(8)->m_Executable);
  // A switch to a new context names it and binds its executable at once.
  processor.processTraceEvent(rig.maker.contextSwitch(0, 7, 2));
  EXPECT_EQ(source.contexts().at(7)->m_Name, "worker");
  EXPECT_TRUE(source.contexts().at(7)->m_Executable);
  // A program event of a new context id makes it active without a switch; one of a known, inactive id is counted
  // in the active context.
  processor.processTraceEvent(rig.maker.linear(0, 9, 3, 0x100, 1));
  processor.processTraceEvent(rig.maker.linear(0, 7, 4, 0x104, 1));
  EXPECT_EQ(source.activeContext()->m_Id, 9);
  EXPECT_EQ(rig.record(9, 0x104)->m_ExecutionCount, 1u);
  EXPECT_EQ(rig.record(7, 0x104)->m_ExecutionCount, 0u);
  // Events that carry no executed instructions change nothing.
  for (const auto& event : {rig.maker.hardwareContext(0, 3, 5), rig.maker.error(0, 6), rig.maker.info(0, 7, "x")}) {
    processor.processTraceEvent(event);
  }
  processor.processTraceEvent(nullptr);
  EXPECT_EQ(source.contexts().size(), 3u);
  EXPECT_EQ(source.activeContext()->m_Id, 9);
}

TEST(CodeCoverageProcessorTest, EventsOfAnUnknownTraceSourceAreSkippedWithOneMessage) {
  ProcessorRig rig;
  processortest::LogCapture capture(codeCoverageLog(), "WARNING");
  for (int i = 0; i < 3; ++i) rig.processor->processTraceEvent(rig.maker.linear(4, 0, i, 0x100, 1));
  rig.processor->processTraceEvent(rig.maker.contextSwitch(4, 1, 9));
  EXPECT_TRUE(rig.processor->sources().empty());
  const std::vector<std::string> lines = capture.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "ERROR: [CodeCoverageProcessor] Trace source not in the event's data set, its events are "
                       "skipped : 4"),
            1);
}

TEST(CodeCoverageProcessorTest, SeparateCoverageChangesNothingAndBigExecutableLeavesOutUnrunCode) {
  std::vector<std::string> reports;
  for (const int variant : {0, 1, 2}) {
    ProcessorRig rig;
    rig.image.addProcedure(2, "idle", 0x200, 4, "idle.c");
    rig.image.addCode(0x200, "idle.c", {1});
    rig.processor->setSeparateCoverage(variant == 1);
    rig.processor->setBigExecutablesOptimization(variant == 2);
    rig.processor->processTraceEvent(rig.maker.linear(0, 0, 1, 0x100, 2));
    rig.processor->processingFinished();
    reports.push_back(readWholeFile(rig.folder.file("out.flatprofiler")));
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_NE(reports[0].find("\"idle.c\""), std::string::npos);
  EXPECT_EQ(reports[2].find("\"idle.c\""), std::string::npos);
  EXPECT_NE(reports[2].find("OPTIONS:BIG_EXECUTABLES_OPTIMIZATION\n"), std::string::npos);
}

TEST(CodeCoverageProcessorTest, FinishingRequiresSharedOwnership) {
  TempFolder folder;
  CodeCoverageProcessor processor(folder.file("out.csv"), {}, 0);
  EXPECT_THROW(processor.processingFinished(), std::bad_weak_ptr);
}

TEST(CodeCoverageProcessorTest, ProcessorLayerMakesTypeTwoAndAppliesItsOptions) {
  TempFolder folder;
  zelkor::ZelkorProcessorLayer layer(nullptr);
  auto options = std::make_shared<zelkor::CriticalCodeOptions>();
  ASSERT_TRUE(options->parse("'--big-executable' -A"));
  const auto made = layer.makeProcessor(zelkor::ZelkorProcessorLayer::CodeCoverage, folder.file("run.csv"), options,
                                        {{3, true}}, 2);
  auto* coverage = dynamic_cast<CodeCoverageProcessor*>(made.get());
  ASSERT_NE(coverage, nullptr);
  EXPECT_TRUE(coverage->m_BigExecutables);
  EXPECT_TRUE(coverage->separateCoverage());
  EXPECT_EQ(coverage->reportName(), folder.file("run.flatprofiler"));
  EXPECT_EQ(coverage->osKind(), 2);
}

}  // namespace
}  // namespace vexaov
