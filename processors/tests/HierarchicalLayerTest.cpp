// The profiler behind the processor layer and in kt9.decoder.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "pipeline/PropertiesHolder.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorProperty.h"
#include "processors/ZelkorProcessorLayer.h"
#include "processors/tests/HPFakeExecutable.h"
#include "processors/tests/StmDecoderRun.h"

namespace vexaov {
namespace {

using namespace processortest;

TEST(HierarchicalLayerTest, TheSwitchMakesTheProfilerThatWritesBothReports) {
  TempFolder folder;
  auto properties = std::make_shared<PropertiesHolder>();
  // Setting the switch is enough for the layer to build the profiler. Its reports take their names
  // from OutputFile, as rows.perf and rows.calltree, and parameter 2 gives the Linux User Space
  // platform line checked below.
  properties->setBool(zelkor::ZelkorProperty::HierarchicalEnabled, true);
  properties->setString(zelkor::ZelkorProperty::OutputFile, folder.file("rows.csv"));
  properties->setUInt(zelkor::ZelkorProperty::ProcessorParameter, 2);
  auto layer = std::make_shared<zelkor::ZelkorProcessorLayer>(std::make_shared<zelkor::Zelkor>(properties));
  ::testing::internal::CaptureStderr();
  // Output written to stderr during start is captured and thrown away.
  layer->start();
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(layer->processorCount(), 1u);
  EXPECT_TRUE(layer->makeProcessor(zelkor::ZelkorProcessorLayer::Hierarchical, "out.csv", nullptr, {}, 0));

  ProfiledExecutable executable;
  executable.addFunction("main", 0x1000, 0x20, 2);
  EventMaker maker(&executable);
  maker.addSource(0, "CORE_A53_0");
  // One event at 0x1000 whose last argument, 4, shows up as main's inclusive time in the .perf
  // row, next to a single call.
  layer->processEvents(maker.linear(0, 1, 1, 0x1000, 4));
  // The reports are written here, so the files are read only after this.
  layer->finishProcessors();
  const std::string perf = readWholeFile(folder.file("rows.perf"));
  EXPECT_EQ(perf.rfind("**2\nLinux User Space\n\n**Lines\n\n", 0), 0u) << perf;
  EXPECT_NE(perf.find("\"Function\": \"main\"(link 3); \"1\"; \"4\";"), std::string::npos) << perf;
  EXPECT_NE(readWholeFile(folder.file("rows.calltree")).find("\"<START>\""), std::string::npos);
}

TEST(HierarchicalLayerTest, StmTraceWritesNeitherReport) {
  TempFolder folder;
  // With -H the decoder reports the profiler as enabled and writes STM rows to the csv. No
  // call-tree or perf report appears for an STM trace.
  const DecoderRun run = runDecoderOnStmTrace(folder, "-H");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("INFO: Hierarchical processor is enabled.\n"), std::string::npos);
  EXPECT_NE(readWholeFile(folder.file("rows.csv")).find("STM Data"), std::string::npos);
  EXPECT_FALSE(boost::filesystem::exists(folder.file("rows.calltree")));
  EXPECT_FALSE(boost::filesystem::exists(folder.file("rows.perf")));
}

}  // namespace
}  // namespace vexaov
