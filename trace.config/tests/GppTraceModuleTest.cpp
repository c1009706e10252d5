// The ETMv4 core trace module against the simulated target: enable and rest sequences, sizing from TRCIDR4, data
// trace, timestamps, lockstep, the logging process, and a register that refuses writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModuleBlocks.h"
#include "ModuleTestSupport.h"
#include "target.access/TaProcessLogger.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/modules/GppTraceModule.h"

namespace {

using namespace tctest;
using vexaov::GppTraceModule;

// TRCIDR4 value for the simulator. The cases below tie its low nibble to address comparator pairs
// and its top nibble to VMID comparators, giving 8 TRCACVR and 4 TRCVMIDCVR registers.
const std::uint32_t kFourComparatorPairsFourVmids = 0x44474144;

// Collects values written to registers of this name in write order, from any component, so a
// register written twice or never shows two or no values.
std::vector<std::uint64_t> valuesOf(const Writes& writes, const std::string& name) {
  std::vector<std::uint64_t> values;
  for (const auto& w : writes)
    if (w.name == name) values.push_back(w.value);
  return values;
}

// The full enable writes TRCOSLAR and TRCLAR, then TRCPRGCTLR 0 to stop the unit. Next come the
// generator's CNTCR and the configuration, and TRCPRGCTLR 1 goes last so tracing starts only after
// every register is set. TRCCCCTLR appears because cycle counting is on.
TEST(GppTraceModule, EnableWithTimestampsAndCycleCounting) {
  SimulatedTarget target;
  // Preset because enable reads TRCIDR4 to size the register banks.
  target.server().setComponentRegister("ETM", "TRCIDR4", kFourComparatorPairsFourVmids);
  auto block = coreBlock().flag("Timestamp", true).flag("Cycle Counting", true).build();
  auto module = std::make_shared<GppTraceModule>("Core 0", block, timestampGenerator(false));
  ASSERT_TRUE(module->enable(target.access()));
  EXPECT_EQ(target.writes(), (Writes{{"ETM", "TRCOSLAR", 0},
                                     {"ETM", "TRCLAR", 0xC5ACCE55},
                                     {"ETM", "TRCPRGCTLR", 0},
                                     {"TSGEN", "CNTCR", 1},
                                     {"ETM", "TRCCONFIGR", 0x8D0},
                                     {"ETM", "TRCEVENTCTL0R", 0},
                                     {"ETM", "TRCEVENTCTL1R", 0},
                                     {"ETM", "TRCTRACEIDR", 0x10},
                                     {"ETM", "TRCSYNCPR", 10},
                                     {"ETM", "TRCCCCTLR", 0x200},
                                     {"ETM", "TRCTSCTLR", 1},
                                     {"ETM", "TRCVDARCCTLR", 0},
                                     {"ETM", "TRCVDCTLR", 0},
                                     {"ETM", "TRCVDSACCTLR", 0},
                                     {"ETM", "TRCVIIECTLR", 0},
                                     {"ETM", "TRCVISSCTLR", 0},
                                     {"ETM", "TRCVICTLR", 0x201},
                                     {"ETM", "TRCPRGCTLR", 1}}));
  // Enabling writes the block's "Enable Trace" back as true.
  EXPECT_TRUE(enableTraceOf(block));
  EXPECT_EQ(module->registers().bank64("ETM_TRCACVR").registers.size(), 8u);
  EXPECT_EQ(module->registers().bank32("ETM_TRCRSCTLR").registers.size(), 16u);
  EXPECT_EQ(module->registers().bank64("ETM_TRCVMIDCVR").registers.size(), 4u);
}

// writeDisableRegisters always writes the same head. It zeroes TRCCIDCCTLR1 with four comparator
// pairs but not with two, and zeroes TRCACVR and TRCACATR for twice the pair count and TRCVMIDCVR
// for each VMID comparator. An F nibble is capped at the banks' declared sizes, 16 and 8.
TEST(GppTraceModule, RestSequenceFollowsTheComparatorsTheUnitReports) {
  const Writes head = {{"ETM", "TRCOSLAR", 0},      {"ETM", "TRCLAR", 0xC5ACCE55},  {"ETM", "TRCVICTLR", 0},
                       {"ETM", "TRCVISSCTLR", 0},   {"ETM", "TRCEVENTCTL0R", 0},    {"ETM", "TRCEVENTCTL1R", 0},
                       {"ETM", "TRCPRGCTLR", 0},    {"ETM", "TRCVIIECTLR", 0},      {"ETM", "TRCCIDCCTLR0", 0}};
  const Writes cidcctlr1 = {{"ETM", "TRCCIDCCTLR1", 0}};
  struct Case {
    const char* name;
    std::uint32_t idr4;
    Writes tail;
  } cases[] = {
      {"four pairs, four VMID comparators", kFourComparatorPairsFourVmids,
       concat({cidcctlr1, zeroedBank64("ETM", "TRCACVR", 8), zeroedBank64("ETM", "TRCACATR", 8),
               zeroedBank64("ETM", "TRCVMIDCVR", 4)})},
      {"no VMID comparator", 0x04474144,
       concat({cidcctlr1, zeroedBank64("ETM", "TRCACVR", 8), zeroedBank64("ETM", "TRCACATR", 8)})},
      {"two pairs: no TRCCIDCCTLR1", 0x44474142,
       concat({zeroedBank64("ETM", "TRCACVR", 4), zeroedBank64("ETM", "TRCACATR", 4),
               zeroedBank64("ETM", "TRCVMIDCVR", 4)})},
      {"more than the banks hold: declared sizes", 0xF00F000F,
       concat({cidcctlr1, zeroedBank64("ETM", "TRCACVR", 16), zeroedBank64("ETM", "TRCACATR", 16),
               zeroedBank64("ETM", "TRCVMIDCVR", 8)})},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    target.server().setComponentRegister("ETM", "TRCIDR4", k.idr4);
    GppTraceModule module("Core 0", coreBlock().build(), nullptr);
    EXPECT_TRUE(module.writeDisableRegisters(target.access()));
    EXPECT_EQ(target.writes(), concat({head, k.tail}));
  }
}

// TRCCONFIGR starts at 0x40 and adds 0x80 when the unit has VMID comparators, 0x800 for
// timestamps, 0x10 for cycle counting and 0x6 for any data scenario. DataAddress adds 0x10000 and
// DataValue 0x20000, so 0x40 + 0x80 + 0x6 + 0x10000 + 0x20000 = 0x300C6. A data scenario also sets
// TRCVDCTLR to 1, and an unknown name such as "DataAdress" is ignored.
TEST(GppTraceModule, ConfigurationFollowsTheSettingsAndTheUnit) {
  struct Case {
    const char* name;
    std::uint32_t idr4;
    bool timestamps;
    bool cycleCounting;
    std::vector<std::string> scenarios;
    std::uint32_t config;
    std::uint64_t dataTrace;
  } cases[] = {
      {"timestamps and cycles, VMID comparators", kFourComparatorPairsFourVmids, true, true, {}, 0x8D0, 0},
      {"timestamps and cycles, no VMID comparator", 0x04474144, true, true, {}, 0x850, 0},
      {"address and value", kFourComparatorPairsFourVmids, false, false, {"DataAddress", "DataValue"}, 0x300C6, 1},
      {"program and value", kFourComparatorPairsFourVmids, false, false, {"ProgramTrace", "DataValue"}, 0x200C6, 1},
      {"address only", 0x04474144, false, false, {"DataAddress"}, 0x10046, 1},
      {"misspelt address", kFourComparatorPairsFourVmids, false, false, {"DataAdress"}, 0xC0, 0},
      {"no scenario", kFourComparatorPairsFourVmids, false, false, {}, 0xC0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    target.server().setComponentRegister("ETM", "TRCIDR4", k.idr4);
    auto block = coreBlock()
                     .flag("Timestamp", k.timestamps)
                     .flag("Cycle Counting", k.cycleCounting)
                     .choice("TraceScenario", k.scenarios)
                     .build();
    GppTraceModule module("Core 0", block, timestampGenerator(false));
    ASSERT_TRUE(module.enable(target.access()));
    Writes writes = target.writes();
    EXPECT_EQ(valuesOf(writes, "TRCCONFIGR"), std::vector<std::uint64_t>{k.config});
    EXPECT_EQ(valuesOf(writes, "TRCVDCTLR"), std::vector<std::uint64_t>{k.dataTrace});
    // TRCCCCTLR and CNTCR appear only when their feature is on, while TRCTSCTLR is always written,
    // as 1 or 0.
    EXPECT_EQ(valuesOf(writes, "TRCCCCTLR").size(), k.cycleCounting ? 1u : 0u);
    EXPECT_EQ(valuesOf(writes, "TRCTSCTLR"), std::vector<std::uint64_t>{k.timestamps ? 1u : 0u});
    EXPECT_EQ(valuesOf(writes, "CNTCR").size(), k.timestamps ? 1u : 0u);
  }
}

// With status 1 and "Main Lockstep Cluster" false, the core is left alone: enable and disable
// write nothing. In the other cases enable writes the 16-register sequence, and no case prints
// anything.
TEST(GppTraceModule, LockstepPartnersStayUntouched) {
  struct Case {
    const char* name;
    bool lockstepAttributes;
    std::uint32_t status;
    bool mainCluster;
    bool programmed;
  } cases[] = {
      {"lockstep, other cluster", true, 1, false, false},
      {"lockstep, main cluster", true, 1, true, true},
      {"not in lockstep", true, 0, false, true},
      {"no lockstep status register", false, 1, false, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    target.server().setComponentRegister("LOCKSTEP", "STATUS", k.status);
    auto builder = coreBlock().flag("Main Lockstep Cluster", k.mainCluster);
    // The memory space and the address are added together because a status register needs both.
    if (k.lockstepAttributes)
      builder.text("Lockstep Register MemSpace", "APB").addr("Lockstep Status Register", kLockstepStatus);
    GppTraceModule module("Core 0", builder.build(), nullptr);
    EXPECT_EQ(module.hasLockstepStatusRegister(), k.lockstepAttributes);
    tatest::CoutCapture out;
    EXPECT_TRUE(module.enable(target.access()));
    // 16 is the full enable sequence minus CNTCR and TRCCCCTLR, as timestamps and cycle counting
    // are off.
    EXPECT_EQ(target.take().size(), k.programmed ? 16u : 0u);
    EXPECT_TRUE(module.disable(target.access(), false));
    // Disable writes something only when enable programmed the unit.
    EXPECT_EQ(target.take().empty(), !k.programmed);
    EXPECT_EQ(out.take(), "");
  }
}

// A status read from a space the target rejects is logged and counted as not in lockstep, so the
// core still gets all 16 writes.
TEST(GppTraceModule, FailedLockstepReadCountsAsNoLockstep) {
  SimulatedTarget target;
  auto block = coreBlock()
                   .text("Lockstep Register MemSpace", "SECURE")  // a space the target does not know
                   .addr("Lockstep Status Register", kLockstepStatus)
                   .build();
  GppTraceModule module("Core 0", block, nullptr);
  tatest::CoutCapture out;
  EXPECT_TRUE(module.enable(target.access()));
  EXPECT_EQ(out.take(), "- 12:34:56.789 [vexaov.ov.kt9.config.GppTraceModule] ERROR: Error reading lockstep status "
                        "register.Error while reading LOCKSTEP_STATUS\n");
  EXPECT_EQ(target.writes().size(), 16u);
}

// A status register exists only when both the memory space and the address are given and the space
// is not empty.
TEST(GppTraceModule, LockstepSpaceWithoutAddressOrAddressWithoutSpaceGivesNoStatusRegister) {
  GppTraceModule noSpace("Core 0", coreBlock().addr("Lockstep Status Register", kLockstepStatus).build(), nullptr);
  GppTraceModule noAddress("Core 0", coreBlock().text("Lockstep Register MemSpace", "APB").build(), nullptr);
  GppTraceModule emptySpace(
      "Core 0",
      coreBlock().text("Lockstep Register MemSpace", "").addr("Lockstep Status Register", kLockstepStatus).build(),
      nullptr);
  EXPECT_FALSE(noSpace.hasLockstepStatusRegister());
  EXPECT_FALSE(noAddress.hasLockstepStatusRegister());
  EXPECT_FALSE(emptySpace.hasLockstepStatusRegister());
}

// The logging access prints each access as a write_mem or read_mem line. No lockstep status read
// appears although both attributes are set. The TRCIDR4 read at offset 0x1f0 returns 0x44474144,
// so the banks get the four-pair sizes. "ATB ID" 0x21 lands in TRCTRACEIDR at offset 0x40.
TEST(GppTraceModule, LoggingProcessReadsNoLockstepRegisterAndSizesFromTheDefaults) {
  auto access = std::make_shared<vexaov::TaProcessLogger>();
  auto block = coreBlock()
                   .u32("ATB ID", 0x21)
                   .text("Lockstep Register MemSpace", "APB")
                   .addr("Lockstep Status Register", kLockstepStatus)
                   .build();
  GppTraceModule module("Core 0", block, nullptr);
  tatest::CoutCapture out;
  ASSERT_TRUE(module.enable(access));
  EXPECT_EQ(out.take(),
            "write_mem 0x80010300 data=0x00000000 length=0x4 mem_space AXI\n"
            "write_mem 0x80010fb0 data=0xc5acce55 length=0x4 mem_space AXI\n"
            "write_mem 0x80010004 data=0x00000000 length=0x4 mem_space AXI\n"
            "read_mem  0x800101e8 data=0x00000148 length=0x4 mem_space AXI\n"
            "read_mem  0x800101f0 data=0x44474144 length=0x4 mem_space AXI\n"
            "write_mem 0x80010010 data=0x000000c0 length=0x4 mem_space AXI\n"
            "write_mem 0x80010020 data=0x00000000 length=0x4 mem_space AXI\n"
            "write_mem 0x80010024 data=0x00000000 length=0x4 mem_space AXI\n"
            "write_mem 0x80010040 data=0x00000021 length=0x4 mem_space AXI\n"
            "write_mem 0x80010034 data=0x0000000a length=0x4 mem_space AXI\n"
            "write_mem 0x80010030 data=0x00000000 length=0x4 mem_space AXI\n"
            "write_mem 0x800100a8 data=0x00000000 length=0x4 mem_space AXI\n"
            "write_mem 0x800100a0 data=0x00000000 length=0x4 mem_space AXI\n"
            "write_mem 0x800100a4 data=0x00000000 length=0x4 mem_space AXI\n"
            "write_mem 0x80010084 data=0x00000000 length=0x4 mem_space AXI\n"
            "write_mem 0x80010088 data=0x00000000 length=0x4 mem_space AXI\n"
            "write_mem 0x80010080 data=0x00000201 length=0x4 mem_space AXI\n"
            "write_mem 0x80010004 data=0x00000001 length=0x4 mem_space AXI\n");
  EXPECT_EQ(module.registers().bank64("ETM_TRCACVR").registers.size(), 8u);
  EXPECT_EQ(module.registers().bank32("ETM_TRCRSCTLR").registers.size(), 16u);
  EXPECT_EQ(module.registers().bank64("ETM_TRCVMIDCVR").registers.size(), 4u);
}

// A refused write is logged by the access layer, then again as "Cannot enable module" naming the
// register, and the enable ends there. TRCPRGCTLR 0 is the last recorded write, isEnabled still
// reports true, and "Enable Trace" stays false.
TEST(GppTraceModule, RefusedRegisterEndsTheEnableWithOneLine) {
  SimulatedTarget target;
  // The simulated server rejects every write to TRCCONFIGR.
  target.server().refuseWrites("ETM", "TRCCONFIGR");
  auto block = coreBlock().flag("Enable Trace", false).build();
  GppTraceModule module("Core 0", block, nullptr);
  tatest::CoutCapture out;
  EXPECT_FALSE(module.enable(target.access()));
  EXPECT_EQ(out.take(),
            "- 12:34:56.789 [vexa.ta.brq] ERROR: Cannot write memory through BRQ\n"
            "- 12:34:56.789 [vexaov.ov.tc.config.ConfigurationModule] ERROR: Cannot enable module: "
            "Error while writing ETM_TRCCONFIGR\n");
  EXPECT_TRUE(module.isEnabled());
  EXPECT_FALSE(enableTraceOf(block));
  EXPECT_EQ(target.writes().back(), (NamedWrite{"ETM", "TRCPRGCTLR", 0}));
}

// With timestamps on but no generator, only CNTCR is dropped and an error is printed. TRCCONFIGR
// still carries 0x800 (0x8C0) and TRCTSCTLR is 1, so there are 16 writes.
TEST(GppTraceModule, TimestampsWithoutAGeneratorSkipOnlyTheGenerator) {
  SimulatedTarget target;
  target.server().setComponentRegister("ETM", "TRCIDR4", kFourComparatorPairsFourVmids);
  GppTraceModule module("Core 0", coreBlock().flag("Timestamp", true).build(), nullptr);
  tatest::CoutCapture out;
  ASSERT_TRUE(module.enable(target.access()));
  EXPECT_EQ(out.take(), "- 12:34:56.789 [vexaov.ov.kt9.config.GppTraceModule] ERROR: Timestamps are on but Core 0 "
                        "has no timestamp generator; the generator is not enabled.\n");
  Writes writes = target.writes();
  EXPECT_EQ(valuesOf(writes, "TRCCONFIGR"), std::vector<std::uint64_t>{0x8C0});
  EXPECT_EQ(valuesOf(writes, "TRCTSCTLR"), std::vector<std::uint64_t>{1});
  EXPECT_EQ(writes.size(), 16u);
}

}  // namespace
