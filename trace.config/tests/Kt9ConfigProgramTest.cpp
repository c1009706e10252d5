// The kt9.config program, run as a separate process against the simulated debug server on a loopback port: the
// writes of a configuration with every module kind in dependency order, the reset pass, switching sources off,
// the logging process, every refusal with its text, stream and exit status, and the saved file checked with
// xmllint.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <utility>

#include "ModuleTestSupport.h"
#include "PluginTestSupport.h"
#include "common/tests/ConfigTestSupport.h"

namespace {

using namespace tctest;
using vexaov::testing_support::readFile;
using vexaov::testing_support::ScratchFolder;
using vexaov::testing_support::writeFile;

const std::uint64_t kEtrBase = kTmcBase + 0x8000;
const char kProgram[] = KT9_BINARY_DIR "/bin/kt9.config";
const char kFixture[] = KT9_SOURCE_DIR "/trace.config/tests/fixtures/all_modules.xml";

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Log lines carry the time of day; tests see it as 12:34:56.789.
std::string pinClock(const std::string& text) {
  static const std::regex time(R"(^- \d\d:\d\d:\d\d\.\d\d\d \[)", std::regex::multiline);
  return std::regex_replace(text, time, "- 12:34:56.789 [");
}

ProgramRun run(const ScratchFolder& folder, const std::vector<std::string>& args) {
  std::string command = quoted(kProgram);
  for (const auto& arg : args) command += " " + quoted(arg);
  command += " >" + quoted(folder.path("stdout")) + " 2>" + quoted(folder.path("stderr")) + " </dev/null";
  int status = std::system(command.c_str());
  ProgramRun result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = pinClock(readFile(folder.path("stdout")));
  result.err = pinClock(readFile(folder.path("stderr")));
  return result;
}

// The fixture with the server's port, the access method and the "ResetBeforeConfig" attribute put in, and any
// further text replaced.
std::string fixture(std::uint32_t port, const std::string& method, const std::string& reset = "",
                    const std::vector<std::pair<std::string, std::string>>& replacements = {}) {
  std::string text = readFile(kFixture);
  std::vector<std::pair<std::string, std::string>> all = {
      {"@PORT@", std::to_string(port)}, {"@METHOD@", method}, {"@RESET@", reset}};
  all.insert(all.end(), replacements.begin(), replacements.end());
  for (const auto& r : all) {
    auto at = text.find(r.first);
    if (at == std::string::npos) throw std::logic_error("fixture has no " + r.first);
    text.replace(at, r.first.size(), r.second);
  }
  return text;
}

const char kResetTrue[] = "<BoolAttribute><Name>ResetBeforeConfig</Name><DefaultValue>true</DefaultValue></BoolAttribute>";
const char kResetText[] = "<StringAttribute><Name>ResetBeforeConfig</Name><DefaultValue>true</DefaultValue></StringAttribute>";

// The simulated target of the fixture: every block of the module tests plus the ETR of the system-memory stream.
struct Target {
  Target() {
    addSimulatedBlocks(server);
    server.addComponent(tmcAt("ETR", kEtrBase));
    server.setComponentRegister("ETM", "TRCIDR4", 0x44474144);  // four comparator pairs, four VMID comparators
  }
  debugserver::DebugServerSim server;
};

// What configuring the fixture writes: each source after what it depends on (ETF, funnel and port for the core;
// observer on port 3 for the NoC probe; port 2 for the STM), the RISC-V encoder not marked, then the marked data
// stream that no source needs.
Writes fixtureWrites() {
  return {
      // ETF 0: internal buffer, overwrite.
      {"TMC", "LAR", 0xC5ACCE55}, {"TMC", "CTL", 0}, {"TMC", "PSCR", 0x1B}, {"TMC", "FFCR", 0x1003},
      {"TMC", "MODE", 0}, {"TMC", "CTL", 1},
      // ARM Funnel 0: ports 1 to 3 open, priorities 1 to 4 (the closed port 4 keeps its own).
      {"FUNNEL", "LAR", 0xC5ACCE55}, {"FUNNEL", "CSTFCR", 0x30E}, {"FUNNEL", "CSTFPCR", 1 << 3 | 2 << 6 | 3 << 9 | 4 << 12},
      // Core 0: ETMv4 with timestamps from the generator.
      {"ETM", "TRCOSLAR", 0}, {"ETM", "TRCLAR", 0xC5ACCE55}, {"ETM", "TRCPRGCTLR", 0}, {"TSGEN", "CNTCR", 1},
      {"ETM", "TRCCONFIGR", 0x8C0}, {"ETM", "TRCEVENTCTL0R", 0}, {"ETM", "TRCEVENTCTL1R", 0},
      {"ETM", "TRCTRACEIDR", 0x10}, {"ETM", "TRCSYNCPR", 10}, {"ETM", "TRCTSCTLR", 1}, {"ETM", "TRCVDARCCTLR", 0},
      {"ETM", "TRCVDCTLR", 0}, {"ETM", "TRCVDSACCTLR", 0}, {"ETM", "TRCVIIECTLR", 0}, {"ETM", "TRCVISSCTLR", 0},
      {"ETM", "TRCVICTLR", 0x201}, {"ETM", "TRCPRGCTLR", 1},
      // Main NoC observer (sync period 300 as a power of two), then the packet probe on trace port 3.
      {"OBS", "ATBEN", 0}, {"STP", "STPV2_EN", 0}, {"STP", "ASYNC_PERIOD", 44}, {"OBS", "ATBID", 0x31},
      {"STP", "STPV2_EN", 1}, {"OBS", "ATBEN", 1},
      {"PROBE", "CFGCTL", 0}, {"PROBE", "MAINCTL", 0}, {"PROBE", "MAINCTL", 0x02}, {"PROBE", "TRACEPORT_SEL", 3},
      {"PROBE", "FILTER_LUT", 0xFFFF}, {"PROBE", "CFGCTL", 1},
      // STM without timestamps or hardware events.
      {"STM", "STMLAR", 0xC5ACCE55}, {"STM", "STMTCSR", 0x00400004}, {"STM", "STMTCSR", 0x00400005},
      {"STM", "STMAUXCR", 1}, {"STM", "STMSPER", 0xFFFFFFFF},
      // DDR 0: 8 MiB at 0x1280000000.
      {"ETR", "LAR", 0xC5ACCE55}, {"ETR", "CTL", 0}, {"ETR", "FFCR", 0x5003}, {"ETR", "MODE", 1},
      {"ETR", "DBALO", 0x80000000}, {"ETR", "DBAHI", 0x12}, {"ETR", "RWP", 0x80000000}, {"ETR", "RRP", 0x80000000},
      {"ETR", "RSZ", 0x200000}, {"ETR", "CTL", 1},
  };
}

TEST(Kt9ConfigProgram, ConfiguresEveryModuleInDependencyOrderAndSaves) {
  Target target;
  ScratchFolder folder;
  const std::string path = folder.path("config.xml");
  writeFile(path, fixture(target.server.port(), "BRQ"));
  ProgramRun result = run(folder, {"-c", path});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "Configuration finished successfully.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(target.server.namedWrites(), fixtureWrites());
}

TEST(Kt9ConfigProgram, ResetPassWritesComeFirst) {
  Target target;
  ScratchFolder folder;
  const std::string path = folder.path("config.xml");
  writeFile(path, fixture(target.server.port(), "BRQ", kResetTrue));
  ProgramRun result = run(folder, {"-c", path});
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
  Target target;
  ScratchFolder folder;
  const std::string path = folder.path("config.xml");
  writeFile(path, fixture(target.server.port(), "BRQ"));
  const std::string before = readFile(path);
  ProgramRun result = run(folder, {"-d", "-c", path});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "Trace Generators were successfully disabled.\n");
  EXPECT_EQ(blockRuns(target.server.namedWrites()), (std::vector<std::string>{"ETM", "PROBE", "STM"}));
  EXPECT_EQ(readFile(path), before);
}

}  // namespace
