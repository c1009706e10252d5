// The STM module against the simulated target: the control values with and without timestamps and hardware
// events, the generator step, and the rest path.
#include <gtest/gtest.h>

#include "ModuleBlocks.h"
#include "ModuleTestSupport.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/modules/StmModule.h"

namespace {

using namespace tctest;
using vexaov::StmModule;

TEST(StmModule, EnableSequences) {
  const Writes unlock = {{"STM", "STMLAR", 0xC5ACCE55}};
  const Writes timestamps = {{"TSGEN", "CNTCR", 3}, {"STM", "STMTSFREQR", 0}};
  const Writes ports = {{"STM", "STMAUXCR", 1}, {"STM", "STMSPER", 0xFFFFFFFF}};
  // STMTCSR is written twice, first with bit 0 clear and then with it set, so the enable bit goes
  // on last. For example, 0x00400005 gives 0x00400004, then 0x00400005.
  auto control = [](std::uint64_t value) {
    return Writes{{"STM", "STMTCSR", value & ~1ull}, {"STM", "STMTCSR", value}};
  };
  auto events = [](std::uint64_t bank) {
    return Writes{{"STM", "STMHEER", 0xFFFFFFFF}, {"STM", "STMHETER", 0xFFFFFFFF}, {"STM", "STMHEMCR", 0xF7},
                  {"STM", "STMHEBSR", bank}};
  };
  // Against the plain 0x00400005, timestamps add bit 1 (…7) and hardware events add bit 3 (…D), or
  // both (…F). Event writes come after the ports, and only with "Enable Hw Events Trace" set: a
  // bank ID alone writes none. A bank ID of 2 is expected as STMHEBSR 1, and 0 as 0.
  struct Case {
    const char* name;
    BlockBuilder block;
    Writes writes;
  } cases[] = {
      {"plain", stmBlock(), concat({unlock, control(0x00400005), ports})},
      {"timestamps", stmBlock().flag("Timestamp", true), concat({unlock, timestamps, control(0x00400007), ports})},
      {"timestamps and events of bank 2",
       stmBlock().flag("Timestamp", true).u32("Bank Event ID", 2).flag("Enable Hw Events Trace", true),
       concat({unlock, timestamps, control(0x0040000F), ports, events(1)})},
      {"events of bank 0", stmBlock().u32("Bank Event ID", 0).flag("Enable Hw Events Trace", true),
       concat({unlock, control(0x0040000D), ports, events(0)})},
      {"events switched off", stmBlock().u32("Bank Event ID", 2).flag("Enable Hw Events Trace", false),
       concat({unlock, control(0x00400005), ports})},
      {"bank without the events flag", stmBlock().u32("Bank Event ID", 2),
       concat({unlock, control(0x00400005), ports})},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    tatest::CoutCapture out;
    // timestampGenerator(true) gives the module a generator, which is why the timestamped cases
    // expect CNTCR 3 on TSGEN between the unlock and STMTSFREQR.
    StmModule stm("STM", k.block.build(), timestampGenerator(true));
    ASSERT_TRUE(stm.enable(target.access()));
    EXPECT_EQ(target.writes(), k.writes);
  }
}

// Without a generator, enable still succeeds after logging an error. STMTSFREQR and control bit 1
// are written, but TSGEN is not.
TEST(StmModule, TimestampsWithoutAGeneratorStillWriteTheFrequencyRegister) {
  SimulatedTarget target;
  StmModule stm("STM", stmBlock().flag("Timestamp", true).build(), nullptr);
  tatest::CoutCapture out;
  ASSERT_TRUE(stm.enable(target.access()));
  EXPECT_EQ(out.take(), "- 12:34:56.789 [vexaov.ov.kt9.config.StmModule] ERROR: Timestamps are on but STM has no "
                        "timestamp generator; the generator is not enabled.\n");
  EXPECT_EQ(target.writes(), (Writes{{"STM", "STMLAR", 0xC5ACCE55},
                                     {"STM", "STMTSFREQR", 0},
                                     {"STM", "STMTCSR", 0x00400006},
                                     {"STM", "STMTCSR", 0x00400007},
                                     {"STM", "STMAUXCR", 1},
                                     {"STM", "STMSPER", 0xFFFFFFFF}}));
}

// writeDisableRegisters and disable(false) each write STMTCSR 0 once.
TEST(StmModule, RestPathsWriteOnlyTheControlRegister) {
  SimulatedTarget target;
  StmModule stm("STM", stmBlock().build(), nullptr);
  EXPECT_TRUE(stm.writeDisableRegisters(target.access()));
  EXPECT_TRUE(stm.disable(target.access(), false));
  EXPECT_EQ(target.writes(), (Writes{{"STM", "STMTCSR", 0}, {"STM", "STMTCSR", 0}}));
  EXPECT_TRUE(stm.writeEnableRegisters(target.access()));
  // After the two rest writes, writeEnableRegisters puts the control value with bit 0 clear at
  // index 3, which leaves the STM disabled.
  EXPECT_EQ(target.writes()[3], (NamedWrite{"STM", "STMTCSR", 0x00400004})) << "not enabled: one control write";
}

}  // namespace
