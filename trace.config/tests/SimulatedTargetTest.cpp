// The simulator's named write log, through the debug-server process and register objects: blocks in a memory
// space and in the register space, 64-bit values in two halves, unnamed offsets, set read values and a register
// that refuses writes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ModuleTestSupport.h"
#include "common/Exception.h"
#include "target.access/vexaov/Register.h"

namespace {

using namespace tctest;
using vexaov::Register;

// Each word written is logged under its block's name and register name. An offset with no register
// name is logged as its hex offset, and an address outside every block gets an empty block name
// and its full address.
TEST(SimulatedTarget, NamesEveryWordWrittenByBlockAndRegister) {
  SimulatedTarget target;
  auto access = target.access();
  Register<std::uint32_t>(kEtmBase, 0x010, "AXI", "config").write(access, 0x8D0);
  // The 64-bit value is logged as two 32-bit writes, low half first: 0x55667788 under TRCACVR3,
  // then 0x11223344 under TRCACVR3.hi.
  Register<std::uint64_t>(kEtmBase, 0x418, "AXI", "comparator").write(access, 0x1122334455667788ull);
  // 0x00C has no register name in the ETM block, so the log names it "0xc".
  Register<std::uint32_t>(kEtmBase, 0x00C, "AXI", "gap").write(access, 5);
  // 0x90000000 lies in no block: the entry has an empty block name and the address as its register
  // name.
  Register<std::uint32_t>(0x90000000, 0, "AXI", "nowhere").write(access, 6);
  Register<std::uint32_t>(kFunnelBase, 0x004, "DAPv6_DM_APB", "priorities").write(access, 0x053977);
  // Split at the funnel base, the low half 0x300 goes to CSTFCR, and the high half 1 goes to
  // offset 0x004, which is CSTFPCR again.
  Register<std::uint64_t>(kFunnelBase, 0x000, "DAPv6_DM_APB", "both").write(access, 0x0000000100000300ull);
  EXPECT_EQ(target.writes(), (Writes{{"ETM", "TRCCONFIGR", 0x8D0},
                                     {"ETM", "TRCACVR3", 0x55667788},
                                     {"ETM", "TRCACVR3.hi", 0x11223344},
                                     {"ETM", "0xc", 5},
                                     {"", "0x90000000", 6},
                                     {"FUNNEL", "CSTFPCR", 0x053977},
                                     {"FUNNEL", "CSTFCR", 0x300},
                                     {"FUNNEL", "CSTFPCR", 1}}));
}

// setComponentRegister sets what a later read returns, and refuseWrites makes a write to that
// register throw.
TEST(SimulatedTarget, ReadValuesAndRefusedWrites) {
  SimulatedTarget target;
  auto access = target.access();
  target.server().setComponentRegister("ETM", "TRCIDR4", 0x44474144);
  target.server().setComponentRegister("FUNNEL", "CSTFCR", 0x303);
  EXPECT_EQ(Register<std::uint32_t>(kEtmBase, 0x1F0, "AXI", "idr4").read(access), 0x44474144u);
  EXPECT_EQ(Register<std::uint32_t>(kFunnelBase, 0x000, "DAPv6_DM_APB", "ctl").read(access), 0x303u);

  // Refused writes appear nowhere in the log, so the MODE write is its only entry.
  target.server().refuseWrites("TMC", "CTL");
  target.server().refuseWrites("FUNNEL", "LAR");
  EXPECT_THROW(Register<std::uint32_t>(kTmcBase, 0x020, "AXI", "CTL").write(access, 1), vexaov::Exception);
  EXPECT_THROW(Register<std::uint32_t>(kFunnelBase, 0xFB0, "DAPv6_DM_APB", "LAR").write(access, 1),
               vexaov::Exception);
  Register<std::uint32_t>(kTmcBase, 0x028, "AXI", "MODE").write(access, 2);
  EXPECT_EQ(target.writes(), (Writes{{"TMC", "MODE", 2}}));
}

TEST(SimulatedTarget, RefusesOverlappingBlocksAndUnknownRegisters) {
  SimulatedTarget target;
  auto& server = target.server();
  // A block starting at kEtmBase + 0xFB0 overlaps the ETM block and is refused, and so is a block
  // with no registers.
  EXPECT_THROW(server.addComponent({"ETM2", "AXI", kEtmBase + 0xFB0, {{0x0, "X"}}}), std::invalid_argument);
  EXPECT_THROW(server.addComponent({"EMPTY", "AXI", 0x10, {}}), std::invalid_argument);
  // The same base in another memory space does not overlap.
  EXPECT_NO_THROW(server.addComponent({"ETM_APB", "APB", kEtmBase, {{0x0, "X"}}}));
  // An unknown register or an unknown component is refused with std::invalid_argument.
  EXPECT_THROW(server.setComponentRegister("ETM", "TRCIDR5", 1), std::invalid_argument);
  EXPECT_THROW(server.refuseWrites("NOPE", "CTL"), std::invalid_argument);
}

}  // namespace
