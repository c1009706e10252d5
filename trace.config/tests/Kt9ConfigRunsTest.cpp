// What kt9.config says and how it ends: the texts of every refusal with their stream and exit status, the
// logging process, modules whose settings did not load, a server that is not there, a write the server refuses
// while configuring or switching off (the file stays as it was), and the saved file read back with xmllint.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "PluginTestSupport.h"
#include "ProgramTestSupport.h"
#include "common/Version.h"

namespace {

using namespace kt9configtest;
using vexaov::testing_support::readFile;
using vexaov::testing_support::writeFile;

const std::string kHelp =
    "This application configures trace on Ordovan2 target\n"
    "Usage: kt9.config <-h|-v|-d|-c <xml_config_file>\n"
    "Options:\n"
    "  -h [ --help ]               Displays this help message\n"
    "  -c [ --config-file ] path   Path to the xml configuration file\n"
    "  -d [ --disable ]            Disables all trace generators\n"
    "  -v [ --version ]            Shows version info\n"
    "\n";

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A loopback port on which nothing listens: one the system handed out and that was closed again.
std::uint16_t closedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

TEST(Kt9ConfigRuns, TextsStreamsAndExitStatus) {
  const std::string client = "[KT9 Trace Configuration Client]";
  const std::string success = "Configuration finished successfully.\n";
  const std::string serverAddress =
      "<StringAttribute><Name>ServerAddress</Name><DefaultValue>127.0.0.1</DefaultValue></StringAttribute>";
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "@CONFIG@" stands for the configuration file, "@TEXT@" for a copy not named .xml
    bool withFile;
    std::uint64_t port;
    std::string method;
    std::string reset;
    std::vector<std::pair<std::string, std::string>> replacements;
    int status;
    std::string out;  // the end of standard output
    std::string err;
  } cases[] = {
      {"no arguments", {}, false, 0, "", "", {}, 1, kHelp, ""},
      {"help wins over version", {"-h", "-v"}, false, 0, "", "", {}, 1, kHelp, ""},
      {"version wins over disable", {"-v", "-d"}, false, 0, "", "", {}, 0,
       "This application configures trace on Ordovan2 target\nVersion: " + vexaov::versionText() + "\n", ""},
      {"disable without a file", {"-d"}, false, 0, "", "", {}, 1, client + " Cannot find configuration\n", ""},
      {"not an XML file name", {"-c", "@TEXT@"}, true, 0, "Logger", "", {}, 1,
       client + " Cannot find configuration\n", ""},
      {"unknown option", {"--frobnicate"}, false, 0, "", "", {}, 1, "", "ERROR: unrecognised option '--frobnicate'\n\n"},
      {"highest port", {"-c", "@CONFIG@"}, true, 65535, "Logger", "", {}, 0, success, ""},
      {"port beyond 16 bits", {"-c", "@CONFIG@"}, true, 65536, "Logger", "", {}, 1, "",
       "[KT9 CONFIG]: Invalid port number!\n"},
      {"method in lower case", {"-c", "@CONFIG@"}, true, 2331, "logger", "", {}, 1,
       client + " Target access type different than DWQ, Logger or BRQ.\n", ""},
      {"DWQ without TaType", {"-c", "@CONFIG@"}, true, 2331, "DWQ", "", {}, 1, client + " Cannot find valid process\n",
       ""},
      {"reset flag as a string", {"-c", "@CONFIG@"}, true, 2331, "Logger", kResetText, {}, 0, success, ""},
      {"no server address", {"-c", "@CONFIG@"}, true, 2331, "Logger", "", {{serverAddress, ""}}, 1, "",
       "[KT9 CONFIG]: Could not find 'ServerAddress' config block!\n"},
      {"no server port", {"-c", "@CONFIG@"}, true, 2331, "Logger", "", {{"<Name>ServerPort</Name>", "<Name>Port</Name>"}},
       1, "", "[KT9 CONFIG]: Could not find 'ServerPort' config block!\n"},
      {"empty method list", {"-c", "@CONFIG@"}, true, 2331, "", "", {}, 1,
       client + ": Could not get values for 'Target Access Method' config block!\n", ""},
      {"no method attribute", {"-c", "@CONFIG@"}, true, 2331, "Logger", "",
       {{"<Name>Target Access Method</Name>", "<Name>Method</Name>"}}, 1,
       client + ": Could not find 'Target Access Method' config block!\n", ""},
      {"no target access block", {"-c", "@CONFIG@"}, true, 2331, "Logger", "",
       {{"<Name>Target Access</Name>", "<Name>Target</Name>"}}, 1,
       client + ": Unable to get configuration block: 'Target Access'.\n", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchFolder folder;
    const std::string path = folder.path("config.xml");
    std::vector<std::string> args = k.args;
    const std::string text = folder.path("config.txt");
    for (auto& arg : args) {
      if (arg == "@CONFIG@") arg = path;
      if (arg == "@TEXT@") arg = text;
    }
    if (k.withFile) {
      writeFile(path, fixture(k.port, k.method, k.reset, k.replacements));
      writeFile(text, readFile(path));
    }
    ProgramRun result = runProgram(folder, args);
    EXPECT_EQ(result.status, k.status);
    EXPECT_TRUE(endsWith(result.out, k.out)) << result.out;
    if (k.out.empty() || k.out == kHelp) EXPECT_EQ(result.out, k.out);
    EXPECT_EQ(result.err, k.err);
  }
}

TEST(Kt9ConfigRuns, LoggerPrintsEveryWriteAndIgnoresAResetFlagOfAnotherKind) {
  ScratchFolder folder;
  const std::string path = folder.path("config.xml");
  std::vector<std::string> outputs;
  for (const char* reset : {"", kResetText, kResetTrue}) {
    writeFile(path, fixture(2331, "Logger", reset));
    ProgramRun result = runProgram(folder, {"-c", path});
    EXPECT_EQ(result.status, 0) << reset;
    EXPECT_TRUE(endsWith(result.out, "Configuration finished successfully.\n")) << result.out;
    outputs.push_back(result.out);
  }
  // Every register and memory write of the configuration, one line each, starting with the ETF's unlock.
  EXPECT_EQ(countOf(outputs[0], "write_mem ") + countOf(outputs[0], "write_reg "), fixtureWrites().size());
  EXPECT_EQ(outputs[0].find("write_mem 0x80060fb0 data=0xc5acce55 length=0x4 mem_space AXI\n"), 0u);
  EXPECT_EQ(outputs[1], outputs[0]) << "a string flag is no flag";
  EXPECT_GT(outputs[2].size(), outputs[0].size()) << "the boolean flag adds the reset pass";
}

// A module whose settings did not load is left out of the reset and disable passes with its one line; the run
// fails only when a module to be enabled depends on it. Write lines name the modules by their base addresses.
TEST(Kt9ConfigRuns, IncompleteModuleFailsOnlyWhatDependsOnIt) {
  const std::string success = "\nConfiguration finished successfully.\n";
  const std::string failure = "\nConfiguration was unsuccessful.\n";
  const std::string disabled = "\nTrace Generators were successfully disabled.\n";
  const std::pair<std::string, std::string> incompleteEncoder = {"<Name>Trace Encoder Source ID</Name>",
                                                                 "<Name>Source ID</Name>"};
  const std::pair<std::string, std::string> incompleteFunnel = {
      "<Name>MemSpace</Name><DefaultValue>DAPv6_DM_APB</DefaultValue>",
      "<Name>Space</Name><DefaultValue>DAPv6_DM_APB</DefaultValue>"};
  const std::pair<std::string, std::string> incompleteObserver = {"<Name>SyncPeriod</Name>", "<Name>Period</Name>"};
  const std::pair<std::string, std::string> probeNotMarked = {
      "<Name>Main NoC packet Probe 0</Name>\n\t\t\t\t\t\t<BoolAttribute><Name>Enable Trace</Name><DefaultValue>true",
      "<Name>Main NoC packet Probe 0</Name>\n\t\t\t\t\t\t<BoolAttribute><Name>Enable Trace</Name><DefaultValue>false"};
  const std::string encoderWrite = "write_mem 0x8002";
  const std::string observerWrite = "write_mem 0x8003";
  const std::string funnelWrite = "write_reg 1000 ";
  const std::string coreOn = "write_mem 0x80010004 data=0x00000001 ";  // TRCPRGCTLR
  const std::string coreOff = "write_mem 0x80010004 data=0x00000000 ";
  const std::string etfOn = "write_mem 0x80060020 data=0x00000001 ";  // CTL
  const std::string probeOn = "write_mem 0x8004000c data=0x00000001 ";  // CFGCTL
  struct Case {
    const char* name;
    bool disable;
    std::string reset;
    std::vector<std::pair<std::string, std::string>> replacements;
    std::string incomplete;  // the module's name
    std::size_t lines;       // of that module's "is incomplete" line
    std::vector<std::string> absent;  // write lines that must not occur
    std::string present;              // a write line of a module met after the incomplete one
    int status;
    std::string end;
  } cases[] = {
      // The reset pass goes on with the observer, which comes after the encoder.
      {"encoder not marked, reset pass", false, kResetTrue, {incompleteEncoder}, "QuorVCore 0", 1,
       {encoderWrite}, observerWrite, 0, success},
      {"encoder not marked, no reset pass", false, "", {incompleteEncoder}, "QuorVCore 0", 0, {encoderWrite}, "", 0,
       success},
      {"observer of an unmarked probe, reset pass", false, kResetTrue, {incompleteObserver, probeNotMarked},
       "Main NoC observer", 1, {observerWrite, probeOn}, funnelWrite, 0, success},
      // The core waits for the funnel, which waits for the ETF: the ETF is programmed, the core never switched on.
      {"funnel of the marked core", false, "", {incompleteFunnel}, "ARM Funnel 0", 1, {funnelWrite, coreOn},
       etfOn, 1, failure},
      {"funnel of the marked core, reset pass", false, kResetTrue, {incompleteFunnel}, "ARM Funnel 0", 2,
       {funnelWrite, coreOn}, etfOn, 1, failure},
      {"switching off", true, "", {incompleteEncoder}, "QuorVCore 0", 1, {encoderWrite}, coreOff, 0, disabled},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchFolder folder;
    const std::string path = folder.path("config.xml");
    writeFile(path, fixture(2331, "Logger", k.reset, k.replacements));
    std::vector<std::string> args = {"-c", path};
    if (k.disable) args.push_back("-d");
    ProgramRun result = runProgram(folder, args);
    EXPECT_EQ(result.status, k.status);
    EXPECT_TRUE(endsWith(result.out, k.end)) << result.out;
    EXPECT_EQ(countOf(result.out, "- 12:34:56.789 [vexaov.ov.tc.config.ConfigurationModule] ERROR: Module " +
                                      k.incomplete +
                                      " is incomplete: its settings did not load, so its registers are not "
                                      "accessed.\n"),
              k.lines)
        << result.out;
    EXPECT_EQ(countOf(result.out, " is incomplete: "), k.lines) << result.out;
    for (const auto& line : k.absent) EXPECT_EQ(result.out.find(line), std::string::npos) << line;
    EXPECT_NE(result.out.find(k.present), std::string::npos) << k.present;
    EXPECT_EQ(result.err, "");
  }
}

TEST(Kt9ConfigRuns, ServerThatIsNotThereIsReportedOnce) {
  ScratchFolder folder;
  const std::string path = folder.path("config.xml");
  writeFile(path, fixture(closedPort(), "BRQ"));
  ProgramRun result = runProgram(folder, {"-c", path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "- 12:34:56.789 [vexa.ta.brq] ERROR: Cannot open a connection to server\n"
            "[KT9 Trace Configuration Client] Cannot find valid process\n");
  EXPECT_EQ(result.err, "");
}

// Configuring stops at the STM, the last source; switching off stops at the core, the first marked one, so the
// probe and the STM are never reached.
TEST(Kt9ConfigRuns, RefusedWriteEndsTheRunAndLeavesTheFile) {
  // Configuring gets as far as the STM's unlock, the write before the refused one.
  tctest::Writes golden = fixtureWrites();
  auto stm =
      std::find_if(golden.begin(), golden.end(), [](const tctest::NamedWrite& w) { return w.component == "STM"; });
  const auto beforeStm = tctest::blockRuns(tctest::Writes(golden.begin(), stm + 1));
  struct Case {
    bool disable;
    const char* component;
    const char* refused;
    std::string message;
    std::string end;
    std::vector<std::string> runs;
  } cases[] = {
      {false, "STM", "STMTCSR", "ERROR: Cannot enable module: Error while writing ",
       "\nConfiguration was unsuccessful.\n", beforeStm},
      {true, "ETM", "TRCVICTLR", "ERROR: Cannot disable module: Error while writing ",
       "\nTrace Generators were unsuccessfully disabled.\n", {"ETM"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.end);
    FixtureTarget target;
    target.server.refuseWrites(k.component, k.refused);
    ScratchFolder folder;
    const std::string path = folder.path("config.xml");
    writeFile(path, fixture(target.server.port(), "BRQ"));
    const std::string before = readFile(path);
    std::vector<std::string> args = {"-c", path};
    if (k.disable) args.push_back("-d");
    ProgramRun result = runProgram(folder, args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(countOf(result.out, k.message), 1u) << result.out;
    EXPECT_EQ(countOf(result.out, " module: "), 1u) << result.out;
    EXPECT_TRUE(endsWith(result.out, k.end)) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tctest::blockRuns(target.server.namedWrites()), k.runs);
    EXPECT_EQ(readFile(path), before);
  }
}

TEST(Kt9ConfigRuns, SavedFileKeepsTheInputButTheSwitchedStates) {
  FixtureTarget target;
  ScratchFolder folder;
  const std::string path = folder.path("config.xml");
  const std::string input = folder.path("input.xml");
  writeFile(path, fixture(target.server.port(), "BRQ"));
  writeFile(input, readFile(path));
  ASSERT_EQ(runProgram(folder, {"-c", path}).status, 0);
  ASSERT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  auto before = attributeValues(folder, input);
  auto after = attributeValues(folder, path);
  ASSERT_EQ(before.size(), after.size());
  ASSERT_GT(before.size(), 90u);
  // The funnel and the observer came up as dependencies; every marked source stayed marked.
  for (auto& entry : before) {
    SCOPED_TRACE(entry.first);
    if (entry.first == "ARM Funnel 0/Enable Trace" || entry.first == "Main NoC observer/Enable Trace") {
      EXPECT_EQ(entry.second, "false");
      EXPECT_EQ(after[entry.first], "true");
    } else {
      EXPECT_EQ(after[entry.first], entry.second);
    }
  }
}

}  // namespace
