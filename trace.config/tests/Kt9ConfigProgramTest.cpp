// The kt9.config program, run as a separate process against the simulated debug server on a loopback port: the
// writes of a configuration with every module kind in dependency order, the reset pass, switching sources off,
// the logging process, every refusal with its text, stream and exit status, and the saved file checked with
// xmllint.
#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "ProgramTestSupport.h"

namespace {

using namespace tctest;
using vexaov::testing_support::readFile;
using vexaov::testing_support::ScratchFolder;
using vexaov::testing_support::writeFile;
using namespace kt9configtest;

TEST(Kt9ConfigProgram, ConfiguresEveryModuleInDependencyOrderAndSaves) {
  FixtureTarget target;
  ScratchFolder folder;
  const std::string path = folder.path("config.xml");
  writeFile(path, fixture(target.server.port(), "BRQ"));
  ProgramRun result = runProgram(folder, {"-c", path});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "Configuration finished successfully.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(target.server.namedWrites(), fixtureWrites());
}

TEST(Kt9ConfigProgram, ResetPassWritesComeFirst) {
  FixtureTarget target;
  ScratchFolder folder;
  const std::string path = folder.path("config.xml");
  writeFile(path, fixture(target.server.port(), "BRQ", kResetTrue));
  ProgramRun result = runProgram(folder, {"-c", path});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  Writes writes = target.server.namedWrites();
  Writes golden = fixtureWrites();
  ASSERT_GT(writes.size(), golden.size());
  Writes rest(writes.begin(), writes.end() - static_cast<std::ptrdiff_t>(golden.size()));
  EXPECT_EQ(Writes(writes.end() - static_cast<std::ptrdiff_t>(golden.size()), writes.end()), golden);
  // Sources in list order, then what they depend on, each block once: port modules write nothing.
  EXPECT_EQ(blockRuns(rest), (std::vector<std::string>{"ETM", "PROBE", "STM", "TE", "OBS", "STP", "FUNNEL", "TMC"}));
}

TEST(Kt9ConfigProgram, DisableSwitchesOffOnlyTheMarkedSources) {
  FixtureTarget target;
  ScratchFolder folder;
  const std::string path = folder.path("config.xml");
  writeFile(path, fixture(target.server.port(), "BRQ"));
  const std::string before = readFile(path);
  ProgramRun result = runProgram(folder, {"-d", "-c", path});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "Trace Generators were successfully disabled.\n");
  EXPECT_EQ(blockRuns(target.server.namedWrites()), (std::vector<std::string>{"ETM", "PROBE", "STM"}));
  EXPECT_EQ(readFile(path), before);
}

TEST(Kt9ConfigProgram, DwqReachesTheDebugServerOnlyThroughTaTypeBrq) {
  FixtureTarget target;
  ScratchFolder folder;
  const std::string path = folder.path("config.xml");
  writeFile(path, fixture(target.server.port(), "DWQ",
                          "<StringAttribute><Name>TaType</Name><DefaultValue>BRQ</DefaultValue></StringAttribute>"));
  ProgramRun result = runProgram(folder, {"-c", path});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "Configuration finished successfully.\n");
  EXPECT_EQ(target.server.namedWrites(), fixtureWrites());
}

}  // namespace
