// The Arm plug-in's flow class: every write of the PC and every instruction barrier stops a trace walk;
// exception-generating instructions, memory barriers and waits do not. Encodings from llvm-mc-14 -show-encoding.
#include <gtest/gtest.h>

#include <vector>

#include "disasm/plugin/DisassemblerPlugin.h"

using namespace vexaov::disasm;

namespace {

struct FlowRow {
  const char* text;
  const char* core;
  std::uint64_t flags;
  std::vector<std::uint8_t> bytes;
  std::int32_t flow;
};

constexpr std::uint64_t kA32 = 0, kThumb = 0x0100000000000001ull, kA64 = 0x2;

class ArmFlowClass : public ::testing::TestWithParam<FlowRow> {};

TEST_P(ArmFlowClass, MatchesTheArchitecture) {
  const FlowRow& row = GetParam();
  InstructionInfo info{};
  ASSERT_EQ(armDisassemblerPlugin().disassemble_info(row.core, row.flags, row.bytes.data(),
                                                      static_cast<std::uint32_t>(row.bytes.size()), 0x1000, &info),
            kResultOk);
  EXPECT_EQ(info.length, static_cast<std::int32_t>(row.bytes.size()));
  EXPECT_EQ(info.flow, row.flow) << row.text;
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ArmFlowClass,
    ::testing::Values(
        FlowRow{"a32 pop {r4, pc}", "ARMv7", kA32, {0x10, 0x80, 0xbd, 0xe8}, kFlowWaypoint},
        FlowRow{"a32 pop {r4, r5}", "ARMv7", kA32, {0x30, 0x00, 0xbd, 0xe8}, kFlowSequential},
        FlowRow{"a32 ldr pc, [r0]", "ARMv7", kA32, {0x00, 0xf0, 0x90, 0xe5}, kFlowWaypoint},
        FlowRow{"a32 ldm r0, {r1, pc}", "ARMv7", kA32, {0x02, 0x80, 0x90, 0xe8}, kFlowWaypoint},
        FlowRow{"a32 mov pc, lr", "ARMv7", kA32, {0x0e, 0xf0, 0xa0, 0xe1}, kFlowWaypoint},
        FlowRow{"a32 bx lr", "ARMv7", kA32, {0x1e, 0xff, 0x2f, 0xe1}, kFlowWaypoint},
        FlowRow{"a32 svc #0", "ARMv7", kA32, {0x00, 0x00, 0x00, 0xef}, kFlowSequential},
        FlowRow{"a32 isb sy", "ARMv7", kA32, {0x6f, 0xf0, 0x7f, 0xf5}, kFlowBarrier},
        FlowRow{"a32 dmb sy", "ARMv7", kA32, {0x5f, 0xf0, 0x7f, 0xf5}, kFlowSequential},
        FlowRow{"a32 wfi", "ARMv7", kA32, {0x03, 0xf0, 0x20, 0xe3}, kFlowSequential},
        FlowRow{"a32 add r0, r1, r2", "ARMv7", kA32, {0x02, 0x00, 0x81, 0xe0}, kFlowSequential},
        FlowRow{"t32 pop {r4, pc}", "ARMv7", kThumb, {0x10, 0xbd}, kFlowWaypoint},
        FlowRow{"t32 pop {r4, r5}", "ARMv7", kThumb, {0x30, 0xbc}, kFlowSequential},
        FlowRow{"t32 ldr pc, [r0]", "ARMv7", kThumb, {0xd0, 0xf8, 0x00, 0xf0}, kFlowWaypoint},
        FlowRow{"t32 ldm r0, {r1, pc}", "ARMv7", kThumb, {0x90, 0xe8, 0x02, 0x80}, kFlowWaypoint},
        FlowRow{"t32 mov pc, lr", "ARMv7", kThumb, {0xf7, 0x46}, kFlowWaypoint},
        FlowRow{"t32 bx lr", "ARMv7", kThumb, {0x70, 0x47}, kFlowWaypoint},
        FlowRow{"t32 svc #0", "ARMv7", kThumb, {0x00, 0xdf}, kFlowSequential},
        FlowRow{"t32 isb sy", "ARMv7", kThumb, {0xbf, 0xf3, 0x6f, 0x8f}, kFlowBarrier},
        FlowRow{"t32 dmb sy", "ARMv7", kThumb, {0xbf, 0xf3, 0x5f, 0x8f}, kFlowSequential},
        FlowRow{"t32 wfi", "ARMv7", kThumb, {0x30, 0xbf}, kFlowSequential},
        FlowRow{"a64 ret", "ARMv8", kA64, {0xc0, 0x03, 0x5f, 0xd6}, kFlowWaypoint},
        FlowRow{"a64 br x1", "ARMv8", kA64, {0x20, 0x00, 0x1f, 0xd6}, kFlowWaypoint},
        FlowRow{"a64 blr x2", "ARMv8", kA64, {0x40, 0x00, 0x3f, 0xd6}, kFlowWaypoint},
        FlowRow{"a64 eret", "ARMv8", kA64, {0xe0, 0x03, 0x9f, 0xd6}, kFlowWaypoint},
        FlowRow{"a64 b.eq", "ARMv8", kA64, {0x40, 0x00, 0x00, 0x54}, kFlowWaypoint},
        FlowRow{"a64 svc #0", "ARMv8", kA64, {0x01, 0x00, 0x00, 0xd4}, kFlowSequential},
        FlowRow{"a64 hvc #0", "ARMv8", kA64, {0x02, 0x00, 0x00, 0xd4}, kFlowSequential},
        FlowRow{"a64 brk #0", "ARMv8", kA64, {0x00, 0x00, 0x20, 0xd4}, kFlowSequential},
        FlowRow{"a64 isb", "ARMv8", kA64, {0xdf, 0x3f, 0x03, 0xd5}, kFlowBarrier},
        FlowRow{"a64 dmb ish", "ARMv8", kA64, {0xbf, 0x3b, 0x03, 0xd5}, kFlowSequential},
        FlowRow{"a64 wfi", "ARMv8", kA64, {0x7f, 0x20, 0x03, 0xd5}, kFlowSequential},
        FlowRow{"a64 add x0, x1, x2", "ARMv8", kA64, {0x20, 0x00, 0x02, 0x8b}, kFlowSequential}));

}  // namespace
