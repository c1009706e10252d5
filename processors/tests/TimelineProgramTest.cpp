// kt9.decoder with the timeline switch on an STM trace: the timeline is written next to the rows and, with no
// program trace in the input, holds no records.
#include <gtest/gtest.h>

#include <string>

#include "processors/tests/StmDecoderRun.h"

namespace vexaov {
namespace {

using namespace processortest;

TEST(TimelineProgramTest, StmTraceGivesATimelineWithoutProgramRecords) {
  TempFolder folder;
  const DecoderRun run = runDecoderOnStmTrace(folder, "-T");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("INFO: Timeline processor is enabled.\n"), std::string::npos);
  const std::string rows = readWholeFile(folder.file("rows.csv"));
  EXPECT_NE(rows.find("STM Data"), std::string::npos);  // the rows are still written
  EXPECT_EQ(readWholeFile(folder.file("rows.timeline")), "***Version 3\n3 0");
}

}  // namespace
}  // namespace vexaov
