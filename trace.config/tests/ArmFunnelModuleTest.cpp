// Funnel and funnel port modules: the composed port enables and priorities on the register space, the two rest
// paths, and the port module's settings with their limits.
#include <gtest/gtest.h>

#include "ModuleBlocks.h"
#include "ModuleTestSupport.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/modules/ArmFunnelModule.h"
#include "trace.config/modules/ArmFunnelPortModule.h"

namespace {

using namespace tctest;
using vexaov::ArmFunnelModule;
using vexaov::ArmFunnelPortModule;

// The expected values put each port's three-bit priority at bit 3 × port in CSTFPCR, and make
// CSTFCR 0x300 ORed with the enabled-port mask. For port 3 with priority 2 that gives 2 << 9 =
// 0x400 and 0x300 | 0x08 = 0x308. For the reversed case it gives 7 | 6<<3 | 5<<6 | 4<<9 | 3<<12 |
// 2<<15 | 1<<18 = 0x053977.
TEST(ArmFunnelModule, EnableOpensThePortsWithTheirPriorities) {
  struct Case {
    const char* name;
    std::bitset<8> enabled;
    ArmFunnelModule::PortPriorities priorities;
    std::uint64_t control;
    std::uint64_t priorityValue;
  } cases[] = {
      {"ports 0 and 1", 0x03, {1, 0, 0, 0, 0, 0, 0, 0}, 0x303, 0x1},
      {"port 3 with priority 2", 0x08, {0, 0, 0, 2, 0, 0, 0, 0}, 0x308, 0x400},
      {"no port", 0x00, {}, 0x300, 0},
      {"all ports, reversed priorities", 0xFF, {7, 6, 5, 4, 3, 2, 1, 0}, 0x3FF, 0x053977},
      {"closed port keeps its priority", 0x00, {0, 0, 5, 0, 0, 0, 0, 0}, 0x300, 0x140},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    ArmFunnelModule funnel("GPP Cluster Funnel 0", funnelBlock().build());
    // Priorities are written for closed ports too: in the last case port 2's priority 5 lands at 5
    // << 6 = 0x140 while CSTFCR stays 0x300.
    funnel.setPortTables(k.enabled, k.priorities);
    // Enable writes all three registers, LAR first, even when no port is open.
    EXPECT_TRUE(funnel.enable(target.access()));
    EXPECT_EQ(target.writes(), (Writes{{"FUNNEL", "LAR", 0xC5ACCE55},
                                       {"FUNNEL", "CSTFCR", k.control},
                                       {"FUNNEL", "CSTFPCR", k.priorityValue}}));
  }
}

// writeEnableRegisters writes nothing until enable has run, and disable only closes the ports.
// writeDisableRegisters closes them and resets each port's priority to its own number, whatever
// was set: 1<<3 | 2<<6 | … | 7<<21 = 0xFAC688.
TEST(ArmFunnelModule, RestPaths) {
  SimulatedTarget target;
  ArmFunnelModule funnel("GPP Cluster Funnel 0", funnelBlock().build());
  funnel.setPortTables(0xFF, {7, 6, 5, 4, 3, 2, 1, 0});
  EXPECT_TRUE(funnel.writeEnableRegisters(target.access()));
  EXPECT_EQ(target.take(), Writes{}) << "not enabled: no write";
  ASSERT_TRUE(funnel.enable(target.access()));
  // take() drops the enable writes so the checks below see only what each rest path adds.
  target.take();
  EXPECT_TRUE(funnel.disable(target.access(), false));
  EXPECT_EQ(target.take(), (Writes{{"FUNNEL", "CSTFCR", 0x300}}));
  EXPECT_TRUE(funnel.writeDisableRegisters(target.access()));
  EXPECT_EQ(target.take(), (Writes{{"FUNNEL", "CSTFCR", 0x300}, {"FUNNEL", "CSTFPCR", 0xFAC688}}));
}

// A port reads "Enable Port" and "Port Priority" from its block and its number from the last word
// of its name. Each problem is printed at construction with the prefix below and turns trace off,
// but the other values come back as read: port 8 keeps number 8, and priority 9 is clamped to 7.
TEST(ArmFunnelPortModule, SettingsAndLimits) {
  const std::string prefix = "- 12:34:56.789 [vexaov.ov.kt9.config.ArmFunnelModule] ERROR: [readModuleConfiguration]: "
                             "Error: ";
  struct Case {
    const char* name;
    bool hasEnable;
    std::uint32_t priorityAttribute;  // 99: absent
    std::uint32_t number;
    bool enabled;
    std::uint32_t priority;
    bool traceEnabled;
    std::string line;
  } cases[] = {
      {"Funnel Port 3", true, 2, 3, true, 2, true, ""},
      {"Funnel Port 7", true, 7, 7, true, 7, true, ""},
      {"Funnel Port 8", true, 1, 8, true, 1, false,
       "Port number exceeds maximum value (7) for Funnel Port 8\n"},
      {"Funnel Port 2", true, 9, 2, true, 7, false,
       "Port priority exceeds maximum value (7) for Funnel Port 2. Priority will be set to lowest.\n"},
      {"Funnel Port 1", false, 2, 1, false, 0, false, "Could not find attribute Enable Port for Funnel Port 1\n"},
      {"Funnel Port 4", true, 99, 4, true, 0, false, "Could not find attribute Port Priority for Funnel Port 4\n"},
      {"Funnel Port x", true, 2, 0, false, 0, false, "Could get module index from name for Funnel Port x\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    BlockBuilder builder(k.name);
    if (k.hasEnable) builder.flag("Enable Port", true);
    // 99 leaves "Port Priority" out of the block, so the priority reads back as 0.
    if (k.priorityAttribute != 99) builder.u32("Port Priority", k.priorityAttribute);
    tatest::CoutCapture out;
    ArmFunnelPortModule port(k.name, builder.build());
    // Only the constructor reports, so output is captured around it alone.
    EXPECT_EQ(out.take(), k.line.empty() ? "" : prefix + k.line);
    EXPECT_EQ(port.getPortNumber(), k.number);
    EXPECT_EQ(port.isPortEnabled(), k.enabled);
    EXPECT_EQ(port.getPriority(), k.priority);
    EXPECT_EQ(port.isTraceEnabled(), k.traceEnabled);
    EXPECT_EQ(port.getModuleType(), 3);
  }
}

// Port modules write no registers, so all four calls accept a null access and report success.
TEST(ArmFunnelPortModule, TouchesNoTargetEvenWithoutAnAccessProcess) {
  ArmFunnelPortModule port("Funnel Port 3", BlockBuilder("Funnel Port 3").flag("Enable Port", true).build());
  EXPECT_TRUE(port.writeEnableRegisters(nullptr));
  EXPECT_TRUE(port.writeDisableRegisters(nullptr));
  EXPECT_TRUE(port.enable(nullptr));
  EXPECT_TRUE(port.disable(nullptr, true));
}

}  // namespace
