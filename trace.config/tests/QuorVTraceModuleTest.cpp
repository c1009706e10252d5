// The RISC-V trace encoder module against the simulated target: the composed control, implementation, timestamp
// and sink values, the rest sequence, and the first instruction trace mode.
#include <gtest/gtest.h>

#include "ModuleBlocks.h"
#include "ModuleTestSupport.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/modules/QuorVTraceModule.h"

namespace {

using namespace tctest;
using vexaov::QuorVTraceModule;

// Expected writes of one enable: teControl is cleared, then set to 1, then given the composed
// value. The other five registers follow, and teControl is written once more with last.
Writes encoderWrites(std::uint64_t c2, std::uint64_t impl, std::uint64_t ts, std::uint64_t sink, std::uint64_t last) {
  return {{"TE", "teControl", 0}, {"TE", "teControl", 1},    {"TE", "teControl", c2},       {"TE", "teImpl", impl},
          {"TE", "tsControl", ts}, {"TE", "OVCR", 0},        {"TE", "ST_CORESEL", 0},       {"TE", "ATBTraceSink", sink},
          {"TE", "teControl", last}};
}

// The final teControl write separates the two paths. enable adds bits 1 and 2 (0x31 becomes 0x37,
// 0x80E1 becomes 0x80E7), while writeEnableRegisters alone leaves it at the composed value.
TEST(QuorVTraceModule, EnableComposesTheEncoderValues) {
  // A lowercase "historymode" yields teControl 0x1 instead of the default block's 0x31, while
  // teImpl keeps 0x04500000; of these cases only "Disabled" lowers teImpl to 0x04000000.
  struct Case {
    const char* name;
    BlockBuilder block;
    bool throughEnable;
    Writes writes;
  } cases[] = {
      {"history mode, inhibit, data acquisition",
       encoderBlock()
           .choice("Support Instruction Trace Modes", {"HistoryMode"})
           .flag("Trace Encoder Inhibit Source ID", true)
           .flag("Data Acquisition Messages", true),
       true, encoderWrites(0x80E1, 0x04500000, 0, 0x1200, 0x80E7)},
      {"traditional mode", encoderBlock(), true, encoderWrites(0x31, 0x04500000, 0, 0x1200, 0x37)},
      {"disabled mode, timestamps, source 0",
       encoderBlock().choice("Support Instruction Trace Modes", {"Disabled"}).flag("Timestamp", true).u32(
           "Trace Encoder Source ID", 0),
       true, encoderWrites(0x1, 0x04000000, 1, 0x1200, 0x7)},
      {"other case of a mode text", encoderBlock().choice("Support Instruction Trace Modes", {"historymode"}), true,
       encoderWrites(0x1, 0x04500000, 0, 0x1200, 0x7)},
      {"first of two modes", encoderBlock().choice("Support Instruction Trace Modes", {"HistoryMode", "Disabled"}),
       true, encoderWrites(0x61, 0x04500000, 0, 0x1200, 0x67)},
      {"source ID bits beyond bit 31 are lost", encoderBlock().u32("Trace Encoder Source ID", 0x1005), true,
       encoderWrites(0x31, 0x04500000, 0, 0x1200, 0x37)},
      {"called while not enabled", encoderBlock(), false, encoderWrites(0x31, 0x04500000, 0, 0x1200, 0x31)},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh target and capture per case keep writes and log output from piling up across cases.
    SimulatedTarget target;
    tatest::CoutCapture out;
    QuorVTraceModule module("QuorVCore 0", k.block.build(), nullptr);
    EXPECT_TRUE(k.throughEnable ? module.enable(target.access()) : module.writeEnableRegisters(target.access()));
    EXPECT_EQ(target.writes(), k.writes);
  }
}

TEST(QuorVTraceModule, RestSequenceWritesTheSixDefaults) {
  SimulatedTarget target;
  tatest::CoutCapture out;
  QuorVTraceModule module("QuorVCore 0", encoderBlock().build(), nullptr);
  ASSERT_TRUE(module.enable(target.access()));
  // Drops the enable writes so that only the rest sequence is compared.
  target.take();
  EXPECT_TRUE(module.disable(target.access(), false));
  // The teImpl value 0x04000020 is also the default row of QuorV_teImpl in the register table.
  EXPECT_EQ(target.take(), (Writes{{"TE", "teControl", 0x51430008},
                                   {"TE", "teImpl", 0x04000020},
                                   {"TE", "tsControl", 0x1E000010},
                                   {"TE", "OVCR", 0},
                                   {"TE", "ST_CORESEL", 0},
                                   {"TE", "ATBTraceSink", 0}}));
  // Writing the disable registers again on their own produces the same number of writes.
  EXPECT_TRUE(module.writeDisableRegisters(target.access()));
  EXPECT_EQ(target.take().size(), 6u);
}

TEST(QuorVTraceModule, ScenariosAreKeptLastSelectedFirstAndTheMissingGeneratorIsReported) {
  SimulatedTarget target;  // its process gives the memory-space list that "MemSpace" is looked up in
  tatest::CoutCapture out;
  QuorVTraceModule module("QuorVCore 0", encoderBlock().build(), nullptr);
  EXPECT_EQ(module.getTraceScenarios(), (std::vector<std::string>{"DataTrace", "ProgramTrace"}));
  // The log text is compared whole, including the GppTraceModule logger name and the pinned time.
  EXPECT_EQ(out.take(), "- 12:34:56.789 [vexaov.ov.kt9.config.GppTraceModule] ERROR: Error: Timestamp module not "
                        "initialized. Make sure config block Timestamp Generator is present.\n");
}

}  // namespace
