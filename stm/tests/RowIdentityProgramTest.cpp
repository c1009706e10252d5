// The rows of a large random STM trace are the same bytes whichever program writes them (kt9.decoder formats rows
// in parallel, kt9.stmtrace on one thread), with one worker or eight, and whatever the chunk size: batches of rows,
// worker hand-over and chunk boundaries never show in the output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stm/tests/StpWriter.h"

namespace stm {
namespace {

// Names ATB ID 32 an STM source; both programs read this description.
const char* const kDescription =
    "<VEXAOV><Configuration><Name>STM description</Name><Version>1.0</Version><ConfigBlock>"
    "<Name>Trace Generators</Name><ConfigBlock><Name>STM_0</Name><UInt32Attribute><Name>ATB ID</Name>"
    "<DefaultValue>32</DefaultValue></UInt32Attribute><StringAttribute><Name>Decoder ID</Name>"
    "<DefaultValue>STM</DefaultValue></StringAttribute></ConfigBlock></ConfigBlock></Configuration></VEXAOV>\n";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class RowIdentityProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "/tmp/kt9-row-identity-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    s_Folder = name;
    std::mt19937_64 random(16);
    std::uint64_t ts = 0;
    const auto frames = testing::formatFrames({{0x20, testing::randomStream(768 * 1024, random, ts, true)}}, 14);
    std::ofstream(s_Folder + "/in.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size()));
    std::ofstream(s_Folder + "/stm.xml") << kDescription;
  }
  static void TearDownTestSuite() { std::system(("rm -rf '" + s_Folder + "'").c_str()); }

  // The rows a program writes to a file of the given format; fails the test when the run fails.
  static std::string rows(const std::string& program, const std::string& options, const std::string& format) {
    const std::string output = s_Folder + "/rows." + format;
    std::remove(output.c_str());
    const std::string command = "cd '" + s_Folder + "' && '" + std::string(KT9_BINARY_DIR) + "/bin/" + program +
                                "' " + options + " in.bin rows." + format + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return readFile(output);
  }

  static std::string s_Folder;
};

std::string RowIdentityProgramTest::s_Folder;

TEST_F(RowIdentityProgramTest, RowsIndependentOfWorkersChunksAndProgram) {
  const struct {
    const char* program;
    const char* options;
  } runs[] = {
      {"kt9.decoder", "-t stm.xml -j 8 -c 102400"}, {"kt9.decoder", "-t stm.xml -j 8 -c 1024"},
      {"kt9.decoder", "-t stm.xml -j 8 -c 13"},     {"kt9.decoder", "-t stm.xml -j 1 -c 13"},
      {"kt9.stmtrace", "-x stm.xml -c 102400"},     {"kt9.stmtrace", "-x stm.xml -c 1024"},
      {"kt9.stmtrace", "-x stm.xml -c 13"},
  };
  for (const std::string format : {"csv", "txt"}) {
    const std::string reference = rows("kt9.decoder", "-t stm.xml -j 1 -c 102400", format);
    const char separator = format == "csv" ? ',' : '\t';
    // A header and a row for each of the many packets, so that every batch size is exercised.
    ASSERT_EQ(reference.compare(0, 9, std::string("Index(n)") + separator), 0);
    ASSERT_GT(std::count(reference.begin(), reference.end(), '\n'), 100000);
    for (const auto& run : runs) {
      SCOPED_TRACE(std::string(run.program) + " " + run.options + " " + format);
      const std::string text = rows(run.program, run.options, format);
      ASSERT_EQ(text.size(), reference.size());
      EXPECT_TRUE(text == reference);
    }
  }
}

}  // namespace
}  // namespace stm
