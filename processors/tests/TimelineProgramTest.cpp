// kt9.decoder with the timeline switch on an STM trace: the timeline is written next to the rows and, with no
// program trace in the input, holds no records.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "processors/tests/ProcessorTestSupport.h"
#include "stm/tests/StpWriter.h"

namespace vexaov {
namespace {

using processortest::TempFolder;
using processortest::readWholeFile;

std::string platformXml(unsigned atbId) {
  return "<VEXAOV>\n<Configuration>\n<Name>Test platform</Name>\n<Version>1.0</Version>\n"
         "<ConfigBlock>\n<Name>Trace Generators</Name>\n<ConfigBlock>\n<Name>GEN_0</Name>\n<UInt32Attribute>\n"
         "<Name>ATB ID</Name>\n<DefaultValue>" +
         std::to_string(atbId) +
         "</DefaultValue>\n</UInt32Attribute>\n<StringAttribute>\n<Name>Decoder ID</Name>\n"
         "<DefaultValue>STM</DefaultValue>\n</StringAttribute>\n</ConfigBlock>\n</ConfigBlock>\n</Configuration>\n"
         "</VEXAOV>\n";
}

TEST(TimelineProgramTest, StmTraceGivesATimelineWithoutProgramRecords) {
  constexpr std::uint8_t kStmId = 32;
  stm::testing::StpWriter writer;
  writer.async();
  writer.version(4);
  writer.master8(5);
  writer.channel8(9);
  for (int i = 0; i < 50; ++i) writer.data(16, static_cast<std::uint64_t>(i), false, false);
  const std::vector<std::uint8_t> frames = stm::testing::formatFrames({{kStmId, writer.bytes()}}, 14);

  TempFolder folder;
  std::ofstream(folder.file("in.bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size()));
  std::ofstream(folder.file("platform.xml")) << platformXml(kStmId);

  const std::string command = "cd '" + folder.path() + "' && '" + KT9_BINARY_DIR +
                              "/bin/kt9.decoder' in.bin rows.csv -t platform.xml -T >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << readWholeFile(folder.file("err.txt"));
  EXPECT_NE(readWholeFile(folder.file("out.txt")).find("INFO: Timeline processor is enabled.\n"), std::string::npos);
  const std::string rows = readWholeFile(folder.file("rows.csv"));
  EXPECT_NE(rows.find("STM Data"), std::string::npos);  // the rows are still written
  EXPECT_EQ(readWholeFile(folder.file("rows.timeline")), "***Version 3\n3 0");
}

}  // namespace
}  // namespace vexaov
