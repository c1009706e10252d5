// kt9.decoder with the code coverage switch and its option text: the options are reported, a known one reaches the
// report's header, an unknown one is refused with the option library's error and the processor is made anyway.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace {

using processortest::readWholeFile;
using processortest::TempFolder;

TEST(CodeCoverageProgramTest, OptionTextIsReportedAndApplied) {
  struct Case {
    std::string optionText;
    std::vector<std::string> stderrParts;
    bool optionsLine;
  };
  const std::vector<Case> cases = {
      {"'--big-executable'", {"Code coverage enabled options `'--big-executable'`"}, true},
      {"--separate-coverage", {"Code coverage enabled options `--separate-coverage`"}, false},
      {"--bogus", {"ERROR: unrecognised option '--bogus'", "Unrecognized options `--bogus`"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.optionText);
    TempFolder folder;
    std::ofstream(folder.file("in.bin"), std::ios::binary).close();
    const std::string command = "cd '" + folder.path() + "' && '" + KT9_BINARY_DIR +
                                "/bin/kt9.decoder' in.bin rows.csv -C --codecoverage-options \"" + c.optionText +
                                "\" >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string err = readWholeFile(folder.file("err.txt"));
    for (const std::string& part : c.stderrParts) EXPECT_NE(err.find(part), std::string::npos) << err;
    EXPECT_NE(readWholeFile(folder.file("out.txt")).find("INFO: Code coverage processor is enabled.\n"),
              std::string::npos);
    const std::string report = readWholeFile(folder.file("rows.flatprofiler"));
    const std::string header = c.optionsLine ? "**2\n\n\nOPTIONS:BIG_EXECUTABLES_OPTIMIZATION\n\n**Lines\n\n"
                                             : "**2\n\n\n**Lines\n\n";
    EXPECT_EQ(report.substr(0, header.size()), header);
  }
}

}  // namespace
}  // namespace vexaov
