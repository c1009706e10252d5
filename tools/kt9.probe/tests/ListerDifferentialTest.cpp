// Differential check with OpenCSD's trc_pkt_lister: a snapshot's trace buffer is loaded into the simulated TMC,
// kt9.probe reads it out over the debug server, and the snapshot lists byte for byte the same with the probe's
// file in place of its buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "probe/tests/ProbeConfig.h"
#include "testing/debugserver/DebugServerSim.h"
#include "testing/debugserver/TraceMemory.h"
#include "testing/TestData.h"
#include "testing/TestRequirements.h"

namespace fs = std::filesystem;
using debugserver::TraceMemory;

namespace {

const std::string kSnapshots = kt9test::testData("opencsd-snapshots/");

int shell(const std::string& command) {
  int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Copies the snapshot to <root>/snap, optionally replacing its buffer, and lists it there.
std::string list(const std::string& root, const std::string& snapshot, const std::string& buffer,
                 const std::string& replacement, const std::string& mode) {
  fs::create_directories(root);
  fs::copy(kSnapshots + snapshot, root + "/snap", fs::copy_options::recursive);
  if (!replacement.empty()) fs::copy_file(replacement, root + "/snap/" + buffer, fs::copy_options::overwrite_existing);
  EXPECT_EQ(0, shell("cd '" + root + "' && trc_pkt_lister -ss_dir snap " + mode +
                     " -logfilename listing.txt >/dev/null 2>&1"));
  return slurp(root + "/listing.txt");
}

struct Case {
  const char* snapshot;
  const char* buffer;
  TraceMemory::Kind kind;
  std::uint32_t ramWords;  // 0: exactly the buffer's size
  std::uint32_t start;     // where the trace begins in the RAM
  bool decode;
};

void check(const Case& c) {
  SCOPED_TRACE(std::string(c.snapshot) + "/" + c.buffer);
  const std::string source = kSnapshots + c.snapshot + "/" + c.buffer;
  const auto trace = probetest::readFile(source);
  ASSERT_FALSE(trace.empty());
  const std::uint32_t words = c.ramWords ? c.ramWords : static_cast<std::uint32_t>(trace.size() / 4);

  debugserver::DebugServerSim server;
  server.setMemorySpaces({"AXI"});
  auto tmc = std::make_shared<TraceMemory>(c.kind, words);
  const bool etr = c.kind == TraceMemory::ETR;
  const std::uint64_t base = etr ? 0x20070000 : 0x20010000;
  server.addTraceMemory(etr ? "ETR" : "ETF", "AXI", base, tmc);
  if (etr) tmc->setBufferAddress(0x880000000ull);
  tmc->load(trace, c.start);

  probetest::TempDir dir;
  probetest::TargetAccess access;
  access.port = server.port();
  const std::string location = etr ? "DDR" : "ETF 0";
  dir.write("probe.xml", probetest::configXml(access, location, {{location, "AXI", base}}));
  ASSERT_EQ(0, shell("cd '" + dir.path() + "' && '" KT9_PROBE_PROGRAM "' -c probe.xml -o read.bin >run.txt 2>&1"))
      << probetest::readFile(dir.file("run.txt")).size();
  ASSERT_EQ(0, shell("cmp -s '" + source + "' '" + dir.file("read.bin") + "'"));

  std::vector<std::string> modes = {"-o_raw_unpacked"};
  if (c.decode) modes.push_back("-decode");
  for (const auto& mode : modes) {
    const std::string tag = mode.substr(1);
    std::string original = list(dir.file("original-" + tag), c.snapshot, c.buffer, "", mode);
    std::string probed = list(dir.file("probed-" + tag), c.snapshot, c.buffer, dir.file("read.bin"), mode);
    EXPECT_GT(original.size(), 200u) << mode;
    EXPECT_TRUE(original == probed) << mode;
  }
}

TEST(ListerDifferential, SnapshotsListTheSameThroughTheProbe) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  KT9_REQUIRE_TEST_DATA("opencsd-snapshots");
  const Case cases[] = {
      {"juno_r1_1", "cstrace.bin", TraceMemory::ETF, 32768, 0, true},      // RAM larger than the data
      {"juno_r1_1", "cstrace.bin", TraceMemory::ETF, 0, 0x2340, true},     // exactly full, wrapped
      {"stm_only", "cstraceitm.bin", TraceMemory::ETF, 16384, 0, true},
      {"bugfix-exact-match", "cstrace.bin", TraceMemory::ETR, 0, 0x10000, false},  // 1 MiB
  };
  for (const auto& c : cases) check(c);
}

}  // namespace
