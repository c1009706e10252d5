// The timestamp generator: counter control and base frequency writes, and the "not set" base addresses.
#include <gtest/gtest.h>

#include "ModuleTestSupport.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/modules/TimestampUtils.h"

namespace {

using namespace tctest;

// CNTCR takes bit 0 from "Enable Timestamp Generator" and bit 1 from "Halt on Debug": enable only
// gives 1, both give 3, and halt only gives 2. CNTFID0 follows only for a nonzero frequency, so
// 100000000 is written as 0x05F5E100.
TEST(TimestampUtils, WritesCounterControlThenFrequency) {
  struct Case {
    const char* name;
    std::uint64_t base;
    bool counterEnable;
    bool haltOnDebug;
    std::uint32_t frequency;
    // A base address of all ones, in 32 or 64 bits, counts as not set, and the generator then
    // writes nothing at all.
    Writes writes;
  } cases[] = {
      {"enable only", kTimestampBase, true, false, 0, {{"TSGEN", "CNTCR", 1}}},
      {"both flags and 100 MHz", kTimestampBase, true, true, 100000000,
       {{"TSGEN", "CNTCR", 3}, {"TSGEN", "CNTFID0", 0x05F5E100}}},
      {"halt on debug, counter stopped", kTimestampBase, false, true, 0, {{"TSGEN", "CNTCR", 2}}},
      {"32-bit all ones is not set", 0xFFFFFFFF, true, true, 1, {}},
      {"64-bit all ones is not set", 0xFFFFFFFFFFFFFFFFull, true, true, 1, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    vexaov::TimestampUtils generator(BlockBuilder("Timestamp Generator")
                                         .addr("Module Base Address", k.base)
                                         .flag("Enable Timestamp Generator", k.counterEnable)
                                         .flag("Halt on Debug", k.haltOnDebug)
                                         .text("MemSpace", "APB")
                                         .u32("Counter Base Frequency", k.frequency)
                                         .build());
    // enable returns true in every case, including the ones that write nothing.
    EXPECT_TRUE(generator.enable(target.access()));
    EXPECT_EQ(target.writes(), k.writes);
  }
}

// The server knows "APB" but leaves it out of its memory-space list: a looked-up name would be refused before
// any write, the name as written reaches the server.
TEST(TimestampUtils, MemorySpaceIsUsedAsWritten) {
  debugserver::DebugServerSim server;
  server.addComponent({"TSGEN", "APB", kTimestampBase, {{0x000, "CNTCR"}}});
  // The listing names only DAPv6_DM_APB and AXI.
  server.setMemorySpaceListing("DAPv6_DM_APB\nAXI\n");
  // The access's own memory space is AXI, which differs from the block's "APB".
  auto access = std::make_shared<vexaov::TaProcessBRQ>("127.0.0.1", server.port(), "c0", "soc", "core", "AXI", "little");
  vexaov::TimestampUtils generator(BlockBuilder("Timestamp Generator")
                                       .addr("Module Base Address", kTimestampBase)
                                       .flag("Enable Timestamp Generator", true)
                                       .flag("Halt on Debug", false)
                                       .text("MemSpace", "APB")
                                       .u32("Counter Base Frequency", 0)
                                       .build());
  EXPECT_EQ(ExtAddress::getMemorySpaceId("AXI"), "AXI");
  EXPECT_TRUE(generator.enable(access));
  // The write reaches TSGEN, whose block the server holds in APB, so it was addressed with "APB"
  // and not with the access's AXI.
  EXPECT_EQ(server.namedWrites(), (Writes{{"TSGEN", "CNTCR", 1}}));
}

// A block that lacks "Halt on Debug" keeps nothing, and a null block does the same. Both still
// report success from enable, and neither writes.
TEST(TimestampUtils, IncompleteOrMissingBlockStoresNothingAndWritesNothing) {
  SimulatedTarget target;
  tatest::CoutCapture out;
  vexaov::TimestampUtils withoutHalt(BlockBuilder("Timestamp Generator")
                                         .addr("Module Base Address", kTimestampBase)
                                         .flag("Enable Timestamp Generator", true)
                                         .text("MemSpace", "APB")
                                         .u32("Counter Base Frequency", 0)
                                         .build());
  vexaov::TimestampUtils noBlock(nullptr);
  // The capture is taken after both constructors and holds one line, so the null block logs
  // nothing.
  EXPECT_EQ(out.take(), "- 12:34:56.789 [vexaov.ov.tc.config.TimestampUtils] ERROR: [readModuleConfiguration]: "
                        "Error: Could not find attribute Halt on Debug for Timestamp Generator\n");
  // The base stays at all ones, the "not set" value, which is why enable writes nothing.
  EXPECT_EQ(withoutHalt.getModuleBaseAddress(), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_TRUE(withoutHalt.enable(target.access()));
  EXPECT_TRUE(noBlock.enable(target.access()));
  EXPECT_EQ(target.writes(), Writes{});
}

}  // namespace
