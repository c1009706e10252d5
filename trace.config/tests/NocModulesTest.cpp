// NoC observer and NoC probe against the simulated target: enable orders and values, and the two rest paths.
#include <gtest/gtest.h>

#include "ModuleBlocks.h"
#include "ModuleTestSupport.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/modules/NocObserverModule.h"
#include "trace.config/modules/NocProbeModule.h"

namespace {

using namespace tctest;
using vexaov::NocObserverModule;
using vexaov::NocProbeModule;

// A fresh observer reports trace as off. Enable clears both enables first, programs period and ID,
// then sets STP before OBS.
TEST(NocObserverModule, EnableAndRestPaths) {
  SimulatedTarget target;
  NocObserverModule observer("Main NoC Observer", observerBlock().build());
  EXPECT_FALSE(observer.isTraceEnabled());
  ASSERT_TRUE(observer.enable(target.access()));
  // The block's SyncPeriod of 300 arrives as 44 in ASYNC_PERIOD.
  EXPECT_EQ(target.take(), (Writes{{"OBS", "ATBEN", 0},
                                   {"STP", "STPV2_EN", 0},
                                   {"STP", "ASYNC_PERIOD", 44},
                                   {"OBS", "ATBID", 0x31},
                                   {"STP", "STPV2_EN", 1},
                                   {"OBS", "ATBEN", 1}}));
  // Disable clears the enables in the same order as enable's opening writes, OBS before STP.
  EXPECT_TRUE(observer.disable(target.access(), false));
  EXPECT_EQ(target.take(), (Writes{{"OBS", "ATBEN", 0}, {"STP", "STPV2_EN", 0}}));
  // This rest path writes all four registers to 0, including ID and period, which disable leaves
  // alone.
  EXPECT_TRUE(observer.writeDisableRegisters(target.access()));
  EXPECT_EQ(target.take(),
            (Writes{{"OBS", "ATBEN", 0}, {"OBS", "ATBID", 0}, {"STP", "ASYNC_PERIOD", 0}, {"STP", "STPV2_EN", 0}}));
  EXPECT_TRUE(observer.writeEnableRegisters(target.access()));
  // After disable the module counts as not enabled, so the enable-register path writes both
  // enables as 0. Only the last write is checked.
  EXPECT_EQ(target.take().back(), (NamedWrite{"OBS", "ATBEN", 0})) << "not enabled: both enables written 0";
}

TEST(NocProbeModule, MainControlFollowsTheSettings) {
  struct Case {
    const char* name;
    bool payload, statistics, intrusive;
    std::uint64_t main;
  } cases[] = {
      {"all three", true, true, true, 0x4E},
      {"none", false, false, false, 0x02},
      {"statistics only", false, true, false, 0x0A},
  };
  // Each case gets its own target, so writes() sees only that case's writes. The values show 0x02
  // with no option, 0x08 added for statistics (0x0A), and payload and intrusive mode together
  // adding 0x44 (0x4E).
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    NocProbeModule probe("Main NoC packet Probe 0", probeBlock()
                                                        .flag("Enable Payload", k.payload)
                                                        .flag("Enable Statistics", k.statistics)
                                                        .flag("Enable Intrusive Mode", k.intrusive)
                                                        .build());
    ASSERT_TRUE(probe.enable(target.access()));
    // MAINCTL is cleared before it gets the settings value, and CFGCTL is set only after port and
    // filter are programmed.
    EXPECT_EQ(target.writes(), (Writes{{"PROBE", "CFGCTL", 0},
                                       {"PROBE", "MAINCTL", 0},
                                       {"PROBE", "MAINCTL", k.main},
                                       {"PROBE", "TRACEPORT_SEL", 3},
                                       {"PROBE", "FILTER_LUT", 0xFFFF},
                                       {"PROBE", "CFGCTL", 1}}));
  }
}

// The two rest paths clear the same registers in opposite orders, and disable succeeds without a
// prior enable.
TEST(NocProbeModule, RestPaths) {
  SimulatedTarget target;
  NocProbeModule probe("Main NoC packet Probe 0", probeBlock().build());
  EXPECT_TRUE(probe.writeDisableRegisters(target.access()));
  EXPECT_EQ(target.take(), (Writes{{"PROBE", "CFGCTL", 0}, {"PROBE", "MAINCTL", 0}}));
  EXPECT_TRUE(probe.disable(target.access(), false));
  EXPECT_EQ(target.take(), (Writes{{"PROBE", "MAINCTL", 0}, {"PROBE", "CFGCTL", 0}}));
}

}  // namespace
