// Reading a trace memory out through the debug-server process and the simulated TMC: what lands in the file, the
// result, and what the TMC was left with.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "probe/OV1ProbePlugin.h"
#include "probe/tests/ProbeConfig.h"
#include "target.access/TaProcessBRQ.h"
#include "target.access/libbrq/brq.h"
#include "testing/debugserver/DebugServerSim.h"
#include "testing/debugserver/TraceMemory.h"

using debugserver::TraceMemory;
using probetest::StreamBlock;

namespace {

constexpr std::uint64_t kEtfBase = 0x20010000;
constexpr std::uint64_t kEtrBase = 0x20070000;
constexpr std::uint64_t kEtf1Base = 0x20020000;

// The bytes are deterministic: seed 1 gives 1, 8, 15 and so on. The i >> 8 term shifts each run of
// 256 bytes, so repeats of the 7-step cycle differ.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed = 1) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

// A process that stops the collection after a number of piped reads, as a user's stop request between chunks.
class StopAfterPipedReads : public vexaov::TaProcess {
 public:
  // `reads` counts the piped reads still to go; the stop callback fires when it reaches zero.
  StopAfterPipedReads(std::shared_ptr<vexaov::TaProcess> inner, std::function<void()> stop, int reads)
      : m_Inner(std::move(inner)), m_Stop(std::move(stop)), m_Left(reads) {}
  bool writeMemory(const ExtAddress& a, std::uint64_t s, std::uint32_t c, const void* d) override {
    return m_Inner->writeMemory(a, s, c, d);
  }
  bool readMemory(const ExtAddress& a, std::uint64_t s, std::uint32_t c, void* d) override {
    return m_Inner->readMemory(a, s, c, d);
  }
  bool readMemoryPiped(const ExtAddress& a, std::uint64_t s, std::uint32_t c, void* d) override {
    bool ok = m_Inner->readMemoryPiped(a, s, c, d);
    // The decrement hits zero exactly once, so the stop runs once and only after the inner read,
    // and the chunk just read is kept.
    if (--m_Left == 0) m_Stop();
    return ok;
  }
  bool writeRegister(const ExtAddress& a, std::uint64_t o, std::uint32_t w, const void* v) override {
    return m_Inner->writeRegister(a, o, w, v);
  }
  bool readRegister(const ExtAddress& a, std::uint64_t o, std::uint32_t w, void* v) override {
    return m_Inner->readRegister(a, o, w, v);
  }
  bool readRegisterPiped(const ExtAddress& a, std::uint64_t o, std::uint32_t w, std::uint32_t c, void* d) override {
    return m_Inner->readRegisterPiped(a, o, w, c, d);
  }
  // Answers false without forwarding to the inner process.
  bool unusedQuery() override { return false; }
  int getType() override { return m_Inner->getType(); }

 private:
  std::shared_ptr<vexaov::TaProcess> m_Inner;
  std::function<void()> m_Stop;
  int m_Left;
};

// A simulated target with one TMC, the plugin configured for it and the debug-server process.
struct Rig {
  // The server's memory spaces and byte order are set before the process connects, and the same
  // endianness goes into both the configuration and the process.
  Rig(const std::vector<StreamBlock>& blocks, const std::string& location, const std::string& endianness = "little") {
    server.setMemorySpaces({"AXI"});
    server.setBigEndian(endianness == "big");
    probetest::TargetAccess access;
    access.endianness = endianness;
    config = dir.write("probe.xml", probetest::configXml(access, location, blocks));
    plugin = std::make_shared<OV::OV1ProbePlugin>("uuid", "1.0.0", config, "OV1Probe");
    process = std::make_shared<vexaov::TaProcessBRQ>("127.0.0.1", server.port(), "c0", "soc", "core", "AXI",
                                                     endianness);
    // A bounded timeout, so a stalled server fails the test instead of blocking it.
    brq_connection_set_timeout(process->connection(), 10000);
    plugin->setTaProcess(process);
  }
  std::shared_ptr<TraceMemory> addTmc(const std::string& name, const std::string& space, std::uint64_t base,
                                      TraceMemory::Kind kind, std::uint32_t words) {
    // The name given here is the one that appears in the server's namedWrites records.
    auto tmc = std::make_shared<TraceMemory>(kind, words);
    server.addTraceMemory(name, space, base, tmc);
    return tmc;
  }
  bool collect() {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Stdout and stderr are kept apart, because some messages are checked in either stream.
    bool ok = plugin->collect(output(), "OVC1");
    log = testing::internal::GetCapturedStdout();
    errors = testing::internal::GetCapturedStderr();
    return ok;
  }
  std::string output() const { return dir.file("out.dat"); }
  std::vector<std::uint8_t> written() const { return probetest::readFile(output()); }

  probetest::TempDir dir;
  debugserver::DebugServerSim server;
  std::string config;
  std::shared_ptr<OV::OV1ProbePlugin> plugin;
  std::shared_ptr<vexaov::TaProcessBRQ> process;
  std::string log, errors;
};

// A single "ETF 0" block at kEtfBase, matching the TMC that each test adds.
std::vector<StreamBlock> etfOnly(const std::string& space = "AXI") { return {{"ETF 0", space, kEtfBase}}; }

// ETF read-outs: what the TMC holds and how it behaves, what the file receives and the result.
TEST(Readout, EtfTable) {
  // The "exactly full" case loads 1200 bytes into a 300-word (1200-byte) RAM starting at byte 400,
  // and expects all 1200 bytes back, oldest first. In the "RRP stops short of RWP" case, the 10
  // words give 40 bytes before the error.
  struct Case {
    const char* what;
    std::uint32_t words;             // RAM depth
    std::size_t loaded;              // bytes of trace
    std::uint32_t start;             // where the trace begins in the RAM
    std::function<void(TraceMemory&, Rig&)> setUp;
    bool ok;
    std::size_t expectedBytes;       // the first bytes of the trace, oldest first
    const char* logged;              // a text the log must hold, or ""
  } cases[] = {
      {"empty: marker first", 64, 0, 0, nullptr, true, 0, ""},
      {"marker mid-chunk", 1024, 300, 0, nullptr, true, 300, ""},
      {"exactly full after wrapping, oldest first", 300, 1200, 400, nullptr, true, 1200, ""},
      {"two chunks and a part", 4096, 2500 * 4, 0, nullptr, true, 2500 * 4, ""},
      {"reported size 300, more data than that", 700, 700 * 4, 0,
       [](TraceMemory& t, Rig&) { t.setReportedSize(300); }, false, 600 * 4, "exceeded buffer total size"},
      {"reported size 0, a marker-free chunk", 2048, 2048 * 4, 0,
       [](TraceMemory& t, Rig&) { t.setReportedSize(0); }, false, 1024 * 4, "exceeded buffer total size"},
      {"RRP stops short of RWP", 1024, 400, 0, [](TraceMemory& t, Rig&) { t.endDataAfterWords(10); }, false, 40,
       "Error while reading trace buffer!"},
      {"piped read fails at chunk 2", 4096, 3000 * 4, 0, [](TraceMemory&, Rig& r) { r.server.failPipedRead(2); },
       false, 1024 * 4, "Error while reading trace buffer!"},
      {"never ready", 1024, 400, 0, [](TraceMemory& t, Rig&) { t.setReadyAfterStatusReads(-1); }, false, 0,
       "not ready after 100 status reads"},
      {"ready after 5 status reads", 1024, 400, 0, [](TraceMemory& t, Rig&) { t.setReadyAfterStatusReads(5); }, true,
       400, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh rig per case, so no server, plugin or file state carries over.
    Rig rig(etfOnly(), "ETF 0");
    auto tmc = rig.addTmc("ETF", "AXI", kEtfBase, TraceMemory::ETF, c.words);
    const auto trace = pattern(c.loaded);
    // The start offset is in bytes of the RAM; bytes before it hold the newest part of a wrapped
    // trace.
    tmc->load(trace, c.start);
    if (c.setUp) c.setUp(*tmc, rig);
    EXPECT_EQ(c.ok, rig.collect()) << rig.log;
    // A failed read-out still leaves in the file what it read before failing, hence a prefix of
    // the trace, not just success or failure.
    EXPECT_EQ(std::vector<std::uint8_t>(trace.begin(), trace.begin() + c.expectedBytes), rig.written());
    // An empty text means there is no log check for that case.
    if (*c.logged) {
      EXPECT_NE(std::string::npos, (rig.log + rig.errors).find(c.logged)) << rig.log << rig.errors;
    }
    // The status is 0 after every case, whether the read-out succeeded or not.
    EXPECT_EQ(0, rig.plugin->getStatus());
  }
}

// Failing the very first piped read leaves the file empty, and stderr shows "Error: " with the
// register's name on the next line.
TEST(Readout, PipedReadFailureNamesTheRegister) {
  Rig rig(etfOnly(), "ETF 0");
  auto tmc = rig.addTmc("ETF", "AXI", kEtfBase, TraceMemory::ETF, 1024);
  tmc->load(pattern(400));
  rig.server.failPipedRead(1);
  EXPECT_FALSE(rig.collect());
  EXPECT_NE(std::string::npos, rig.errors.find("Error: ")) << rig.errors;
  EXPECT_NE(std::string::npos, rig.errors.find("\nError while reading rrd_reg_address_etf")) << rig.errors;
  EXPECT_TRUE(rig.written().empty());
}

// The TMC starts locked, and it must end locked whether the read-out succeeds or fails.
TEST(Readout, LockedTmcIsRelockedEvenAfterAFailure) {
  for (bool fail : {false, true}) {
    Rig rig(etfOnly(), "ETF 0");
    auto tmc = rig.addTmc("ETF", "AXI", kEtfBase, TraceMemory::ETF, 1024);
    tmc->load(pattern(64));
    if (fail) rig.server.failPipedRead(1);
    EXPECT_EQ(!fail, rig.collect());
    EXPECT_TRUE(tmc->locked());
    using W = debugserver::NamedWrite;
    // The sequence is the same either way: two unlocks, the FFCR write that starts the stopping
    // flush, and the relock with LAR 0 last.
    std::vector<W> expected = {{"ETF", "LAR", 0xC5ACCE55}, {"ETF", "LAR", 0xC5ACCE55}, {"ETF", "FFCR", 0x1040},
                               {"ETF", "LAR", 0}};
    EXPECT_EQ(expected, rig.server.namedWrites());
  }
  Rig unlocked(etfOnly(), "ETF 0");
  auto tmc = unlocked.addTmc("ETF", "AXI", kEtfBase, TraceMemory::ETF, 1024);
  // A TMC found unlocked is left unlocked, so no LAR write of 0 may appear.
  tmc->setLocked(false);
  EXPECT_TRUE(unlocked.collect());
  EXPECT_FALSE(tmc->locked());
  for (const auto& w : unlocked.server.namedWrites()) EXPECT_FALSE(w.name == "LAR" && w.value == 0) << w;
}

TEST(Readout, StopRequestBetweenChunksEndsSuccessfully) {
  Rig rig(etfOnly(), "ETF 0");
  auto tmc = rig.addTmc("ETF", "AXI", kEtfBase, TraceMemory::ETF, 4096);
  const auto trace = pattern(3000 * 4);
  tmc->load(trace);
  auto* plugin = rig.plugin.get();
  // Wraps the real process so that the stop arrives right after the first piped read; a raw plugin
  // pointer is enough because the rig owns the plugin.
  rig.plugin->setTaProcess(std::make_shared<StopAfterPipedReads>(rig.process, [plugin] { plugin->abort(); }, 1));
  EXPECT_TRUE(rig.collect());
  // Only the first 4096 bytes, one chunk, reach the file, yet the collection counts as successful.
  EXPECT_EQ(std::vector<std::uint8_t>(trace.begin(), trace.begin() + 4096), rig.written());
}

TEST(Readout, StopRequestBeforeCollectReadsNothingAndIsCleared) {
  Rig rig(etfOnly(), "ETF 0");
  auto tmc = rig.addTmc("ETF", "AXI", kEtfBase, TraceMemory::ETF, 1024);
  tmc->load(pattern(400));
  // A stop requested before collect gives success with nothing read.
  rig.plugin->abort();
  EXPECT_TRUE(rig.collect());
  EXPECT_TRUE(rig.written().empty());
  // The request was cleared: the next collection reads everything.
  EXPECT_TRUE(rig.collect());
  EXPECT_EQ(pattern(400), rig.written());
}

TEST(Readout, SameFileThroughMemorySpaceAndRegisterSpaceInBothByteOrders) {
  const auto trace = pattern(5000, 9);
  for (const char* space : {"AXI", "DAPv6_DM_APB"}) {
    for (const char* order : {"little", "big"}) {
      SCOPED_TRACE(std::string(space) + " " + order);
      // The register space is addressed at its own base, 0x10000, rather than kEtfBase.
      const std::uint64_t base = std::string(space) == "AXI" ? kEtfBase : 0x10000;
      Rig rig({{"ETF 0", space, base}}, "ETF 0", order);
      auto tmc = rig.addTmc("ETF", space, base, TraceMemory::ETF, 2048);
      tmc->load(trace);
      EXPECT_TRUE(rig.collect()) << rig.log;
      // The file must be byte-identical across both spaces and both byte orders.
      EXPECT_EQ(trace, rig.written());
    }
  }
}

// ETF 1 (enable 0) must get no writes at all. The ETR is unlocked first, then ETF0 is unlocked and
// flushed. After that the ETR is unlocked again and flushed, its CTL and AXICTL are cleared, and
// LAR 0 relocks only the ETR.
TEST(Readout, EtrFlushesEachEnabledEtfThenEndsWithCtlAndAxictlZero) {
  std::vector<StreamBlock> blocks = {
      {"DDR", "AXI", kEtrBase}, {"ETF 0", "AXI", kEtfBase, true, 1}, {"ETF 1", "AXI", kEtf1Base, true, 0}};
  Rig rig(blocks, "DDR");
  auto etr = rig.addTmc("ETR", "AXI", kEtrBase, TraceMemory::ETR, 2048);
  auto etf0 = rig.addTmc("ETF0", "AXI", kEtfBase, TraceMemory::ETF, 64);
  auto etf1 = rig.addTmc("ETF1", "AXI", kEtf1Base, TraceMemory::ETF, 64);
  // The ETR's buffer lies above 4 GiB, so its address needs more than 32 bits.
  etr->setBufferAddress(0x880000000ull);
  const auto trace = pattern(2048 * 4, 3);
  // Byte 4096 of the 8192-byte buffer, so the read-out must wrap to return the trace oldest first.
  etr->load(trace, 4096);  // wrapped: the oldest byte in the middle
  EXPECT_TRUE(rig.collect()) << rig.log;
  EXPECT_EQ(trace, rig.written());
  using W = debugserver::NamedWrite;
  std::vector<W> expected = {{"ETR", "LAR", 0xC5ACCE55}, {"ETF0", "LAR", 0xC5ACCE55}, {"ETF0", "FFCR", 0x1040},
                             {"ETR", "LAR", 0xC5ACCE55}, {"ETR", "FFCR", 0x1040},     {"ETR", "CTL", 0},
                             {"ETR", "AXICTL", 0},       {"ETR", "LAR", 0}};
  EXPECT_EQ(expected, rig.server.namedWrites());
}

// The ETF never shows ready, so with a limit of 3 its wait is only logged, and the ETR read-out
// still returns the whole trace.
TEST(Readout, EtfFeedingTheEtrThatNeverStopsIsPassedBy) {
  std::vector<StreamBlock> blocks = {{"DDR", "AXI", kEtrBase}, {"ETF 0", "AXI", kEtfBase, true, 1}};
  Rig rig(blocks, "DDR");
  auto etr = rig.addTmc("ETR", "AXI", kEtrBase, TraceMemory::ETR, 256);
  auto etf = rig.addTmc("ETF0", "AXI", kEtfBase, TraceMemory::ETF, 64);
  etf->setReadyAfterStatusReads(-1);
  const auto trace = pattern(100 * 4);
  etr->load(trace);
  rig.plugin->setStatusPollLimit(3);
  EXPECT_TRUE(rig.collect());
  EXPECT_NE(std::string::npos, rig.log.find("not ready after 3 status reads")) << rig.log;
  EXPECT_EQ(trace, rig.written());
}

}  // namespace
