// The probe plugin's collection around the read-out: output file handling, missing settings and process, the stop
// request and the status; and which TMC the data-stream settings select.
#include <gtest/gtest.h>

#include <filesystem>

#include "probe/OV1ProbePlugin.h"
#include "probe/OV1ProbeRegisters.h"
#include "probe/tests/ProbeConfig.h"
#include "target.access/TaProcessLogger.h"

using probetest::StreamBlock;

namespace {

struct Collected {
  bool ok;
  std::string log;
};

// Stdout becomes the returned log, and stderr is captured only so that it is discarded.
Collected collect(OV::OV1ProbePlugin& plugin, const std::string& path) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  bool ok = plugin.collect(path, "OVC1");
  std::string log = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return {ok, log};
}

// Writes probe.xml with the default target access; a second call on the same folder overwrites
// that file.
std::shared_ptr<OV::OV1ProbePlugin> pluginFor(const probetest::TempDir& dir, const std::string& location,
                                              const std::vector<StreamBlock>& blocks) {
  auto path = dir.write("probe.xml", probetest::configXml(probetest::TargetAccess(), location, blocks));
  return std::make_shared<OV::OV1ProbePlugin>("uuid", "1.0.0", path, "OV1Probe");
}

TEST(ProbePlugin, MissingSettingsFailTheCollectionWithoutAFile) {
  struct Case {
    const char* what;
    std::string location;
    std::vector<StreamBlock> blocks;
  } cases[] = {
      {"no TraceLocation", "", {{"ETF 0", "AXI", 0x1000}}},
      {"selected block missing", "ETF 7", {{"ETF 0", "AXI", 0x1000}}},
      {"no MemSpace", "ETF 0", {{"ETF 0", "", 0x1000}}},
      {"no base address", "ETF 0", {{"ETF 0", "AXI", 0x1000, false}}},
      {"enabled ETF without base address", "DDR", {{"DDR", "AXI", 0x1000}, {"ETF 0", "AXI", 0, false, 1}}},
  };
  // Each case gets a fresh folder and a logging process, so only the settings can make it fail,
  // and no output file may appear.
  for (const auto& c : cases) {
    probetest::TempDir dir;
    auto plugin = pluginFor(dir, c.location, c.blocks);
    plugin->setTaProcess(std::make_shared<vexaov::TaProcessLogger>());
    auto result = collect(*plugin, dir.file("out.dat"));
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.dat"))) << c.what;
  }
}

// ETF0 (enable 1) is kept, ETF1 (enable 0) is skipped without a log line, ETF2, which has no
// Enable Buffer, is logged and skipped, and STM, also without it, is not kept.
TEST(ProbePlugin, EnabledEtfsOfAnEtrReadOut) {
  probetest::TempDir dir;
  auto plugin = pluginFor(dir, "DDR",
                          {{"DDR", "AXI", 0x1000},
                           {"ETF0", "AXI", 0x2000, true, 1},
                           {"ETF1", "AXI", 0x3000, true, 0},
                           {"ETF2", "AXI", 0x4000, true, -1},
                           {"STM", "AXI", 0x5000}});
  testing::internal::CaptureStdout();
  // The constructor logs to stdout, hence the capture around it.
  OV::OV1ProbeRegisters registers(plugin.get());
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ("DDR", registers.traceLocation());
  ASSERT_EQ(1u, registers.etfBuffers().size());
  EXPECT_EQ(0x2000u, registers.etfBuffers()[0].getAddress());
  EXPECT_NE(std::string::npos, log.find("Could not find attribute Enable Buffer for ETF2")) << log;
  EXPECT_EQ(std::string::npos, log.find("ETF1")) << log;

  // A location named "ETB" is reported as traceLocation "ETF", with the ETB block's base address.
  auto etb = pluginFor(dir, "ETB", {{"ETB", "AXI", 0x7000}});
  OV::OV1ProbeRegisters etbRegisters(etb.get());
  EXPECT_EQ("ETF", etbRegisters.traceLocation());
  EXPECT_EQ(0x7000u, etbRegisters.baseAddress());
}

TEST(ProbePlugin, OutputFileHandling) {
  probetest::TempDir dir;
  auto plugin = pluginFor(dir, "ETF 0", {{"ETF 0", "AXI", 0x1000}});

  // No process: false, and the (truncated) file stays empty.
  std::string out = dir.write("out.dat", "old contents");
  auto result = collect(*plugin, out);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(std::string::npos, result.log.find("[initValues]: No active process set.")) << result.log;
  EXPECT_TRUE(probetest::readFile(out).empty());

  // A file that cannot be created fails before any target access.
  auto logger = std::make_shared<vexaov::TaProcessLogger>();
  plugin->setTaProcess(logger);
  // The logging process writes "write_mem" to the log for a target write, so its absence shows
  // that no target access happened.
  result = collect(*plugin, dir.file("missing/folder/out.dat"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(std::string::npos, result.log.find("write_mem")) << result.log;

  // A full device: the write or the close fails, and so does the collection.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(collect(*plugin, "/dev/full").ok);
  }
  // The plugin's status is back to 0 after these failed collections.
  EXPECT_EQ(0, plugin->getStatus());
}

TEST(ProbePlugin, TraceMemoryThatNeverStopsFailsTheReadOut) {
  probetest::TempDir dir;
  auto plugin = pluginFor(dir, "ETF 0", {{"ETF 0", "AXI", 0x1000}});
  plugin->setTaProcess(std::make_shared<vexaov::TaProcessLogger>());
  plugin->setStatusPollLimit(0);
  // The logging process never shows TMCReady: with no poll allowed the read-out fails at once.
  EXPECT_FALSE(collect(*plugin, dir.file("out.dat")).ok);
  // The output file exists although the read-out failed, because it is created before the TMC is
  // touched.
  EXPECT_TRUE(std::filesystem::exists(dir.file("out.dat")));
}

}  // namespace
