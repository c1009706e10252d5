// The kt9.probe program as a user runs it: options, configuration faults, collection through the simulated debug
// server, and the dry run against its own local agent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "probe/tests/ProbeConfig.h"
#include "testing/debugserver/DebugServerSim.h"
#include "testing/debugserver/TraceMemory.h"

using debugserver::TraceMemory;
using probetest::StreamBlock;
using probetest::TargetAccess;

namespace {

// Exit status, or -1 when the program did not exit normally, with everything it printed to stdout
// and stderr.
struct ProgramRun {
  int status;
  std::string out, err;
};

// Reads the whole file; a missing file gives an empty string.
std::string slurpFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program in `dir` with the arguments (already quoted for the shell).
ProgramRun runProbe(const probetest::TempDir& dir, const std::string& arguments) {
  // Runs in dir so probe.xml and out.dat resolve there; stdin is /dev/null so the program cannot
  // wait for input, and both streams are read back from files.
  const std::string command = "cd '" + dir.path() + "' && '" KT9_PROBE_PROGRAM "' " + arguments +
                              " >stdout.txt 2>stderr.txt </dev/null";
  int raw = std::system(command.c_str());
  ProgramRun result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurpFile(dir.file("stdout.txt")), slurpFile(dir.file("stderr.txt"))};
  return result;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Each search restarts one past the last match, so overlapping matches count: aaa in aaaa counts
  // 2.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One ETF stream block in the AXI space at 0x20010000, the base where SimulatedEtf places its
// trace memory.
const std::vector<StreamBlock> kEtf = {{"ETF 0", "AXI", 0x20010000}};

TEST(ProbeProgram, VersionAndHelp) {
  probetest::TempDir dir;
  // Both flags: version wins, so status 0 and stdout opens with the description line.
  ProgramRun both = runProbe(dir, "-v -h");
  EXPECT_EQ(0, both.status);
  EXPECT_EQ(0u, both.out.find("This application reads the trace from OV1 target\nVersion: ")) << both.out;
  // No -c in any of these, so each prints the usage and option table and exits 1.
  for (const char* arguments : {"-h", "", "-o x.dat"}) {
    ProgramRun help = runProbe(dir, arguments);
    EXPECT_EQ(1, help.status) << arguments;
    EXPECT_NE(std::string::npos,
              help.out.find("Usage: kt9.probe -h|-v|-c <xml_config_file>|-o <output_file>\nOptions:\n"))
        << help.out;
    EXPECT_NE(std::string::npos, help.out.find("-c [ --config-file ] path")) << help.out;
  }
  ProgramRun bad = runProbe(dir, "--nonsense");
  EXPECT_EQ(1, bad.status);
  EXPECT_EQ(0u, bad.err.find("ERROR: ")) << bad.err;
}

TEST(ProbeProgram, ConfigurationFaults) {
  // Each case changes one field of the default access; onStandardError names the stream the whole
  // message must equal.
  struct Case {
    const char* what;
    TargetAccess access;
    const char* expected;
    bool onStandardError;
  } cases[] = {
      {"port 65536", [] { TargetAccess a; a.method = "Logger"; a.port = 65536; return a; }(),
       "[KT9 Probe]: Invalid port number!\n", true},
      {"no port", [] { TargetAccess a; a.port = -1; return a; }(),
       "[KT9 Probe]: Could not find 'ServerPort' config block!\n", true},
      {"no address", [] { TargetAccess a; a.address = ""; return a; }(),
       "[KT9 Probe]: Could not find 'ServerAddress' config block!\n", true},
      {"no method", [] { TargetAccess a; a.method = ""; return a; }(),
       "[KT9 Probe]: Could not find 'Target Access Method' config block!\n", false},
      {"unknown method", [] { TargetAccess a; a.method = "JTAG"; return a; }(),
       "[KT9 Probe] Target access type different than KXW, DWQ or Logger.\n", false},
      {"KXW without TaType", [] { TargetAccess a; a.method = "KXW"; return a; }(),
       "[KT9 Probe] Cannot find process\n", false},
      {"DWQ without TaType", [] { TargetAccess a; a.method = "DWQ"; return a; }(),
       "[KT9 Probe] Cannot find process\n", false},
  };
  for (const auto& c : cases) {
    probetest::TempDir dir;
    dir.write("probe.xml", probetest::configXml(c.access, "ETF 0", kEtf));
    ProgramRun run = runProbe(dir, "-c probe.xml");
    EXPECT_EQ(1, run.status) << c.what;
    EXPECT_EQ(c.expected, c.onStandardError ? run.err : run.out) << c.what;
  }
  // A config path with no file behind it fails before the Target Access block is read.
  probetest::TempDir dir;
  ProgramRun missing = runProbe(dir, "-c nowhere.xml");
  EXPECT_EQ(1, missing.status);
  EXPECT_NE(std::string::npos, missing.out.find("Unable to get configuration.\n")) << missing.out;
}

TEST(ProbeProgram, NoServerGivesTheCauseOnce) {
  probetest::TempDir dir;
  int closedPort;
  {
    debugserver::DebugServerSim gone;
    closedPort = gone.port();
  }
  TargetAccess access;
  access.port = closedPort;
  dir.write("probe.xml", probetest::configXml(access, "ETF 0", kEtf));
  ProgramRun run = runProbe(dir, "-c probe.xml");
  EXPECT_EQ(1, run.status);
  // The connection failure must be reported once by the access layer and once by the probe, not
  // repeated.
  EXPECT_EQ(1u, count(run.out, "[vexa.ta.brq] ERROR: ")) << run.out;
  EXPECT_EQ(1u, count(run.out, "[KT9 Probe] Cannot find process\n")) << run.out;
}

struct SimulatedEtf {
  // An ETF of 1024 words holding 1000 bytes of pattern i*13+5 truncated to a byte, e.g. byte 20 is
  // 265 mod 256 = 9.
  SimulatedEtf() {
    server.setMemorySpaces({"AXI"});
    tmc = std::make_shared<TraceMemory>(TraceMemory::ETF, 1024);
    server.addTraceMemory("ETF", "AXI", 0x20010000, tmc);
    trace.resize(1000);
    for (std::size_t i = 0; i < trace.size(); ++i) trace[i] = static_cast<std::uint8_t>(i * 13 + 5);
    tmc->load(trace);
  }
  // Default access aimed at this simulator's port, reading the ETF 0 block at its base.
  std::string config() const {
    TargetAccess access;
    access.port = server.port();
    return probetest::configXml(access, "ETF 0", kEtf);
  }
  debugserver::DebugServerSim server;
  std::shared_ptr<TraceMemory> tmc;
  std::vector<std::uint8_t> trace;
};

TEST(ProbeProgram, CollectsIntoOutDatByDefault) {
  SimulatedEtf target;
  probetest::TempDir dir;
  dir.write("probe.xml", target.config());
  ProgramRun run = runProbe(dir, "-c probe.xml");
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("Trace saved successfully.\n")) << run.out;
  // With no -o the trace lands in out.dat, which must hold exactly the loaded bytes.
  EXPECT_EQ(target.trace, probetest::readFile(dir.file("out.dat")));
}

TEST(ProbeProgram, UnwritableOutputFails) {
  SimulatedEtf target;
  probetest::TempDir dir;
  dir.write("probe.xml", target.config());
  // Writes to /dev/full fail, so collect returns false and the program exits 1.
  ProgramRun run = runProbe(dir, "-c probe.xml -o /dev/full");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("An error occurred while saving trace.\n")) << run.out;
}

// Method "Logger" aimed at the program's own agent on port 5000: a dry run in which every access is printed and
// reads return the last value written, so the trace memory never reports ready.
TEST(ProbeProgramLocalAgent, DryRunOnItsOwnAgent) {
  // CTest runs this case alone under its lock on the port (tools/kt9.probe/CMakeLists.txt).
  if (!std::getenv("KT9_LOCAL_AGENT_PORT_LOCKED")) GTEST_SKIP() << "runs only under the port-5000 lock";
  probetest::TempDir dir;
  TargetAccess access;
  access.method = "Logger";
  access.port = 5000;
  // An empty soc is expected to bring the SOC warning below.
  access.soc = "";
  dir.write("probe.xml", probetest::configXml(access, "ETF 0", kEtf));
  // Status 1: the trace memory never becomes ready, so collection fails after the status polls.
  ProgramRun run = runProbe(dir, "-c probe.xml");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("Warning: [KT9 Probe]Could not get value for 'SOC' attribute\n"));
  EXPECT_NE(std::string::npos, run.out.find("read_mem  0x20010fb4 data=0x00000000 length=0x4\n")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("write_mem 0x20010fb0 data=0xc5acce55 length=0x4\n")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("write_mem 0x20010304 data=0x00001040 length=0x4\n")) << run.out;
  // Reads echo the last write, so each of the 100 status reads at offset 0xc returns 0x1040, the
  // value written to offset 0x304, before the probe gives up.
  EXPECT_EQ(100u, count(run.out, "read_mem  0x2001000c data=0x00001040 length=0x4\n")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("not ready after 100 status reads")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("An error occurred while saving trace.\n")) << run.out;
}

}  // namespace
