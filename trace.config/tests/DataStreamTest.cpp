// Data streams and their TMC against the simulated target: the three kinds, programming once, the rest path,
// the status write-back, and the system-memory buffers the TMC cannot hold.
#include <gtest/gtest.h>

#include "ModuleBlocks.h"
#include "ModuleTestSupport.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/modules/DataStream.h"

namespace {

using namespace tctest;
using vexaov::TobraModule;
using vexaov::TobraModuleDDR;

// Every stream enable begins with the LAR write and CTL 0, so the unit is stopped before
// programming, and ends with CTL 1 from kStart.
const Writes kUnlockAndStop = {{"TMC", "LAR", 0xC5ACCE55}, {"TMC", "CTL", 0}};
const Writes kStart = {{"TMC", "CTL", 1}};

// The on-chip buffer sequence between stop and start: PSCR 0x1B and FFCR 0x1003 are fixed, and
// only MODE varies.
Writes onChipBuffer(std::uint64_t mode) {
  return concat({kUnlockAndStop, {{"TMC", "PSCR", 0x1B}, {"TMC", "FFCR", 0x1003}, {"TMC", "MODE", mode}}, kStart});
}

// Mode strings match case-sensitively. Only exact "PassThrough" skips PSCR and FFCR and writes
// MODE 2; "passthrough" falls through to a buffer with Overwrite, which is MODE 0. Only exact
// "Overwrite" gives MODE 0, so "overwrite" yields MODE 1 like "OneBuffer".
TEST(DataStream, OnChipStreamKinds) {
  struct Case {
    const char* bufferMode;
    const char* collectionMode;
    Writes writes;
  } cases[] = {
      {"PassThrough", "Overwrite", concat({kUnlockAndStop, {{"TMC", "MODE", 2}}, kStart})},
      {"Internal", "OneBuffer", onChipBuffer(1)},
      {"Internal", "Overwrite", onChipBuffer(0)},
      {"Internal", "overwrite", onChipBuffer(1)},
      {"passthrough", "Overwrite", onChipBuffer(0)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.bufferMode) + " " + k.collectionMode);
    SimulatedTarget target;
    auto block = onChipBlock(k.bufferMode, k.collectionMode).build();
    TobraModule stream("ETF 0", block);
    EXPECT_TRUE(stream.isTraceEnabled());
    ASSERT_TRUE(stream.enable(target.access()));
    EXPECT_EQ(target.writes(), k.writes);
    // Enabling also sets the block's "Enable Buffer" attribute to true.
    auto enableBuffer = std::dynamic_pointer_cast<vexaov::BoolAttribute>(block->getConfigAttribute("Enable Buffer"));
    EXPECT_TRUE(enableBuffer->getValue());
  }
}

// The base address splits into DBALO (low 32 bits) and DBAHI (the bits above), and RWP and RRP
// start at the low word. RSZ is the size in 32-bit words: 0x800000 / 4 = 0x200000, and 0x3FFFFFFFF
// / 4 truncates to 0xFFFFFFFF. STS is written back with the value read, before programming, only
// when bit 5 (0x20) is set: 0x24 but not 0x4.
TEST(DataStream, SystemMemoryStream) {
  struct Case {
    const char* name;
    std::uint64_t address;
    std::uint64_t size;
    std::uint32_t status;
    Writes writes;
  } cases[] = {
      {"8 MiB at 0x1280000000", 0x1280000000ull, 0x800000, 0x4,
       concat({kUnlockAndStop,
               {{"TMC", "FFCR", 0x5003},
                {"TMC", "MODE", 1},
                {"TMC", "DBALO", 0x80000000},
                {"TMC", "DBAHI", 0x12},
                {"TMC", "RWP", 0x80000000},
                {"TMC", "RRP", 0x80000000},
                {"TMC", "RSZ", 0x200000}},
               kStart})},
      {"status bit 5 written back", 0xFF00001000ull, 0x3FFFFFFFFull, 0x24,
       concat({kUnlockAndStop,
               {{"TMC", "STS", 0x24},
                {"TMC", "FFCR", 0x5003},
                {"TMC", "MODE", 1},
                {"TMC", "DBALO", 0x1000},
                {"TMC", "DBAHI", 0xFF},
                {"TMC", "RWP", 0x1000},
                {"TMC", "RRP", 0x1000},
                {"TMC", "RSZ", 0xFFFFFFFF}},
               kStart})},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    // Preset because the enable sequence reads STS to decide on the write-back.
    target.server().setComponentRegister("TMC", "STS", k.status);
    TobraModuleDDR stream("DDR 0", systemMemoryBlock(k.address, k.size).build());
    ASSERT_TRUE(stream.enable(target.access()));
    EXPECT_EQ(target.writes(), k.writes);
  }
}

// The TMC is programmed on the first enable only: six writes, LAR, CTL 0, PSCR, FFCR, MODE and CTL
// 1. Disable leaves it capturing and a second enable writes nothing. Only writeDisableRegisters
// stops it, with CTL 0.
TEST(DataStream, ProgrammedOnceStoppedByTheRestPathAndLeftCapturingByDisable) {
  SimulatedTarget target;
  TobraModule stream("ETF 0", onChipBlock("Internal", "OneBuffer").build());
  ASSERT_TRUE(stream.enable(target.access()));
  EXPECT_EQ(target.take().size(), 6u);
  EXPECT_TRUE(stream.disable(target.access(), false));
  EXPECT_EQ(target.take(), Writes{});
  EXPECT_TRUE(stream.enable(target.access()));
  EXPECT_EQ(target.take(), Writes{});
  EXPECT_TRUE(stream.writeDisableRegisters(target.access()));
  EXPECT_EQ(target.take(), (Writes{{"TMC", "CTL", 0}}));
  EXPECT_FALSE(stream.supportsBufferMonitoring());
  EXPECT_EQ(stream.getFillLevel(target.access()), 0);
  EXPECT_EQ(stream.getModuleType(), 1);
}

// A zero "Trace Buffer Size" is logged at construction but leaves trace on. RSZ 0 is then written
// second to last, just before the start.
TEST(DataStream, ZeroBufferIsOnlyReported) {
  SimulatedTarget target;
  tatest::CoutCapture out;
  TobraModuleDDR stream("DDR 0", systemMemoryBlock(0x80000000, 0).build());
  EXPECT_EQ(out.take(), "- 12:34:56.789 [vexaov.ov.kt9.config.TobraModuleDDR] ERROR: [loadDataStreamSettings] Could "
                        "not get value for 'Trace Buffer Size' config block for DDR 0\n");
  EXPECT_TRUE(stream.isTraceEnabled());
  ASSERT_TRUE(stream.enable(target.access()));
  // The last write is the CTL 1 start, so RSZ sits one before it.
  EXPECT_EQ(target.writes()[target.writes().size() - 2], (NamedWrite{"TMC", "RSZ", 0}));
}

// An address of 1 << 40 needs 41 bits, and 0x400000000 bytes are 0x100000000 words, one past 32
// bits. Either case is logged at load and leaves the stream with no TMC and trace off. After that,
// enable and writeDisableRegisters both fail without writing.
TEST(DataStream, BufferTheTmcCannotHoldIsRefusedAtLoad) {
  struct Case {
    std::uint64_t address;
    std::uint64_t size;
    const char* line;
  } cases[] = {
      {1ull << 40, 0x800000, "Trace buffer base address needs more than 40 bits for DDR 0"},
      {0x1280000000ull, 0x400000000ull, "Trace buffer size needs more than 32 bits of words for DDR 0"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    SimulatedTarget target;
    tatest::CoutCapture out;
    TobraModuleDDR stream("DDR 0", systemMemoryBlock(k.address, k.size).build());
    EXPECT_EQ(out.take(), std::string("- 12:34:56.789 [vexaov.ov.kt9.config.TobraModuleDDR] ERROR: "
                                      "[loadDataStreamSettings] ") +
                              k.line + "\n");
    EXPECT_FALSE(stream.getTmc());
    EXPECT_FALSE(stream.isTraceEnabled());
    EXPECT_FALSE(stream.enable(target.access()));
    EXPECT_FALSE(stream.writeDisableRegisters(target.access()));
    EXPECT_EQ(target.writes(), Writes{});
  }
}

// From 0xAB12345678 << 8 = 0xAB1234567800, DBALO takes the low word 0x34567800 and DBAHI only bits
// 32 to 39, 0x12, so 0xAB is lost. A circular system-memory buffer writes MODE 0.
TEST(TMC, HighAddressBitsBeyond39AreDropped) {
  SimulatedTarget target;
  vexaov::TMC tmc(kTmcBase, "AXI");
  tmc.setKind(vexaov::TMC::SystemMemory);
  tmc.setCircular(true);
  tmc.setBuffer(0xAB12345678ull << 8, 16);
  ASSERT_TRUE(tmc.configure(target.access()));
  Writes writes = target.writes();
  EXPECT_EQ(writes[1], (NamedWrite{"TMC", "MODE", 0}));
  EXPECT_EQ(writes[2], (NamedWrite{"TMC", "DBALO", 0x34567800}));
  EXPECT_EQ(writes[3], (NamedWrite{"TMC", "DBAHI", 0x12}));
}

}  // namespace
