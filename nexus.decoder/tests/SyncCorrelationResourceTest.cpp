// Program Trace Sync, Program Correlation and Resource Full.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysisdata/TraceDataSet.h"
#include "nexus.decoder/tests/ScriptedExecutable.h"

namespace nexus_test {
namespace {

using ::testing::ElementsAre;

// rfind from position 0 can only match at the start; an empty prefix always matches.
bool hasPrefix(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Architecture 1 takes FADDR 0x1000 unchanged: one linear event of one instruction with history
// flag 0 set, both addresses at 0x1000, the return stack emptied and the source synchronized.
TEST(SyncTest, NetworkProcessorAddressIsUsedAsIs) {
  Rig rig(1, {{0x1000, 4}});
  rig.program().returnStack = {0x20};
  EXPECT_THAT(rig.run({message(9, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x1000}})}),
              ElementsAre("Linear 0x1000 n1"));
  EXPECT_EQ(rig.program().currentAddress, 0x1000u);
  EXPECT_EQ(rig.program().lastAddress, 0x1000u);
  EXPECT_TRUE(rig.program().returnStack.empty());
  EXPECT_TRUE(rig.program().synchronized);
  EXPECT_TRUE(rig.events[0] && dynamic_cast<vexaov::AsmLinearProgramTraceEvent&>(*rig.events[0])
                                   .getExecHistory()
                                   .getFlag(0));
}

TEST(SyncTest, RiscvAddressIsDoubledWithinTheFieldWidth) {
  // Bits 31 and 11 of a 32-bit field: bit 31 moves out, bit 11 becomes bit 12.
  Rig rig(4, {{0x1000, 4}});
  rig.run({message(9, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x80000800, 32}})});
  EXPECT_EQ(rig.program().currentAddress, 0x1000u);
  // The branch classes double in 64 bits and keep the bit.
  Rig branch(4, {{0x1000, 4}, {0x100001000, 4}});
  // Same address field as above, but TCODE 12 instead of 9; the rig has a row at 0x100001000 as
  // well.
  branch.run({message(12, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x80000800, 32}})});
  EXPECT_EQ(branch.program().currentAddress, 0x100001000u);
}

// FADDR 0 emits nothing and keeps the PC at 0x1000, yet the return stack is still cleared.
TEST(SyncTest, InvalidAddressOnlyEmptiesTheReturnList) {
  Rig rig(1, {{0x1000, 4}});
  rig.at(0x1000);
  rig.program().returnStack = {0x20};
  EXPECT_TRUE(rig.run({message(9, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0}})}).empty());
  EXPECT_EQ(rig.program().currentAddress, 0x1000u);
  EXPECT_TRUE(rig.program().returnStack.empty());
}

// ICNT 3 is refused with different words: "Unsupported" on architecture 1, "Invalid" on 4.
TEST(SyncTest, NonZeroCountIsRefused) {
  struct Case {
    std::uint32_t arch;
    const char* text;
  };
  for (const Case& c : {Case{1, "Error: Unsupported ICNT value in Nexus Sync (TCODE 9) message: 3"},
                        Case{4, "Error: Invalid ICNT value in Nexus Sync (TCODE 9) message: 3"}}) {
    Rig rig(c.arch, {{0x1000, 4}});
    // Architecture 4 doubles FADDR, so 0x800 names the same 0x1000 row that architecture 1 gets as
    // is.
    const auto lines = rig.run({message(9, {{"SYNC", 0, 4}, {"ICNT", 3}, {"FADDR", c.arch == 4 ? 0x800u : 0x1000u}})});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(hasPrefix(lines[0], c.text)) << lines[0];
  }
}

// No rows, so no executable: the sync still reports one instruction at the doubled 0x1000.
TEST(SyncTest, WithoutExecutableTheLinearEventHasNoInstructionData) {
  Rig rig(4, {});
  EXPECT_THAT(rig.run({message(9, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x800}})}), ElementsAre("Linear 0x1000 n1"));
  EXPECT_EQ(rig.program().currentAddress, 0x1000u);
}

// Program Correlation (TCODE 33) with ICNT 0; CDF defaults to 1 and CDATA2 to 0.
std::shared_ptr<vexaov::NexusMessage> correlation(std::uint32_t evcode, std::uint64_t cdata1, std::uint32_t cdf = 1,
                                                  std::uint32_t cdata2 = 0) {
  return message(33, {{"EVCODE", evcode}, {"CDF", cdf}, {"ICNT", 0}, {"CDATA1", cdata1}, {"CDATA2", cdata2}});
}

// Two plain instructions and a conditional branch: one history bit (0) walks three instructions.
const std::vector<Row> kThreeInstructions = {{0x1000, 4}, {0x1004, 4}, {0x1008, 4, Kind::Branch, true, 0x1000},
                                             {0x100c, 4}};

// Architecture 0, EVCODE 4: the history in CDATA1 is walked first (0x1000 to the untaken branch at
// 0x1008, three instructions), then the info, and the PC is lost.
TEST(ProgramCorrelationTest, TraceDisabledClosesTheHistoryAndLosesThePc) {
  Rig rig(0, kThreeInstructions);
  rig.at(0x1000);
  EXPECT_THAT(rig.run({correlation(4, 0b10)}),
              ElementsAre("Linear 0x1000 n3", "Info: Program Correlation: Program Trace disabled."));
  // The top byte of each timestamp holds the event's number: 1 for the linear event, 2 for the
  // info.
  EXPECT_EQ(rig.events[0]->getTimestamp() >> 56, 1u);
  EXPECT_EQ(rig.events[1]->getTimestamp() >> 56, 2u);
  EXPECT_EQ(rig.program().currentAddress, kUnknown);
}

// EVCODE 5 with CDF 2 takes CDATA2 0x2A as process id 42; the second identical message must not
// fail, and its two events carry software context 42.
TEST(ProgramCorrelationTest, ProcessIdRegistersTheSoftwareContextOnce) {
  Rig rig(1, kThreeInstructions);
  rig.at(0x1000);
  EXPECT_THAT(rig.run({correlation(5, 1, 2, 0x2A)}),
              ElementsAre("Software Context", "Info: Program Correlation: Process ID value (0x2a) is established "
                                              "in PID0/NPIDR via mtspr PID0/NPIDR."));
  EXPECT_EQ(rig.program().softwareContextId, 42u);
  EXPECT_TRUE(rig.context().getTraceDataSet()->getSoftwareContext(42));
  rig.program().synchronized = true;
  EXPECT_NO_THROW(rig.run({correlation(5, 1, 2, 0x2A)}));
  ASSERT_EQ(rig.events.size(), 2u);
  EXPECT_EQ(rig.events[0]->getSoftwareContextId(), 42);
}

// EVCODE 7 is unknown: the history is still closed before the error, and the PC is lost.
TEST(ProgramCorrelationTest, UnknownEventCodeFailsAfterClosingTheHistory) {
  Rig rig(1, kThreeInstructions);
  rig.at(0x1000);
  const auto lines = rig.run({correlation(7, 0b10)});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Linear 0x1000 n3");
  EXPECT_TRUE(hasPrefix(lines[1], "Error: Unexpected Program Correlation Message EVCODE: 0x7")) << lines[1];
  EXPECT_EQ(rig.program().currentAddress, kUnknown);
}

// Architecture 4 with the same message keeps a PC: 0x100c, the row after the untaken branch.
TEST(ProgramCorrelationTest, RiscvKeepsThePcAndReportsTheWalkedInstructions) {
  Rig rig(4, kThreeInstructions);
  rig.at(0x1000);
  EXPECT_THAT(rig.run({correlation(4, 0b10)}),
              ElementsAre("Linear 0x1000 n3", "Info: Program Correlation: Program Trace disabled."));
  EXPECT_EQ(rig.program().currentAddress, 0x100cu);
}

// Resource Full message (TCODE 27).
std::shared_ptr<vexaov::NexusMessage> resourceFull(std::uint32_t rcode, std::uint32_t rdata) {
  return message(27, {{"RCODE", rcode}, {"RDATA", rdata}});
}

TEST(ResourceFullTest, InstructionCounterWalksItsUnits) {
  std::vector<Row> rows;
  // 256 two-byte rows from 0x1000 to 0x11fe.
  for (std::uint64_t a = 0x1000; a < 0x1000 + 2 * 256; a += 2) rows.push_back({a, 2});
  Rig rig(1, rows);
  rig.at(0x1000);
  // RCODE 0 with RDATA 0xFF walks 255 instructions, leaving the PC at 0x1000 + 2 * 255 = 0x11fe;
  // RDATA 0xFE is refused.
  EXPECT_THAT(rig.run({resourceFull(0, 0xFF)}),
              ElementsAre("Linear 0x1000 n255", "Info: Resource Full: Instruction Counter."));
  EXPECT_EQ(rig.program().currentAddress, 0x1000u + 2 * 255);
  rig.at(0x1000);
  const auto lines = rig.run({resourceFull(0, 0xFE)});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(hasPrefix(lines[0], "Error: Unexpected Nexus Resource Full Message RDATA: 0xfe"));
}

// RCODE 2 is refused on architecture 4.
TEST(ResourceFullTest, OtherCodesAreRefused) {
  Rig rig(4, kThreeInstructions);
  rig.at(0x1000);
  const auto lines = rig.run({resourceFull(2, 5)});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(hasPrefix(lines[0], "Error: Unexpected Nexus Resource Full Message RCODE: 0x2")) << lines[0];
}

// Two independent architecture-0 rigs: after RCODE 8 on the first, its sync with TSTAMP 5 reads
// 0x40000005, while the second rig still reads 5.
TEST(ResourceFullTest, TimestampOverflowOfArchitectureZeroRaisesTheBaseOfItsOwnContext) {
  Rig rig(0, kThreeInstructions, true);
  Rig other(0, kThreeInstructions, true);
  rig.at(0x1000);
  EXPECT_THAT(rig.run({resourceFull(8, 0)}), ElementsAre("Info: Resource Full: Timestamp counter."));
  rig.run({message(1, {{"X", 1}}), message(9, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x1000}, {"TSTAMP", 5}})});
  EXPECT_EQ(rig.client().lastTimestamp, 0x40000005u);
  other.run({message(9, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x1000}, {"TSTAMP", 5}})});
  EXPECT_EQ(other.client().lastTimestamp, 5u);
}

// Architecture 4 takes RDATA 0xFFFFFF as the timestamp base; RDATA 0xFF is refused as the second
// event.
TEST(ResourceFullTest, RiscvTimestampOverflowNeedsTheFullCounter) {
  Rig rig(4, kThreeInstructions, true);
  rig.at(0x1000);
  rig.run({resourceFull(8, 0xFFFFFF), resourceFull(8, 0xFF)});
  EXPECT_EQ(rig.client().timestampBase, 0xFFFFFFu);
  ASSERT_EQ(rig.events.size(), 2u);
  EXPECT_TRUE(hasPrefix(describe(*rig.events[1]), "Error: Unexpected Nexus Resource Full Message RDATA: 0xff"));
}

// RCODE 1 on a synchronized source with no PC: the first message adds the warning as event 2, the
// second gives only the info line.
TEST(ResourceFullTest, HistoryOverflowWithoutEventsWarnsOnce) {
  Rig rig(4, kThreeInstructions);
  rig.program().synchronized = true;  // PC unknown: nothing can be walked
  const std::string warning =
      "Info: Warning: Unable to reconstruct Program Trace because one or more Branch/Predicate History overflows "
      "has occurred with no sync.";
  EXPECT_THAT(rig.run({resourceFull(1, 0b101), resourceFull(1, 0b101)}),
              ElementsAre("Info: Resource Full: Branch History Buffer.", warning,
                          "Info: Resource Full: Branch History Buffer."));
  EXPECT_EQ(rig.events[1]->getTimestamp() >> 56, 2u);
}

// Rows: a call at 0x1000 to 0x2000, a 2-byte row at 0x2000, a conditional branch at 0x2002 back to
// 0x1000, and 0x2006.
TEST(ResourceFullTest, WalkedInstructionsAfterTheLastBranchGoIntoOneLinearEvent) {
  const std::vector<Row> rows = {{0x1000, 4, Kind::Call, false, 0x2000}, {0x2000, 2},
                                 {0x2002, 4, Kind::Branch, true, 0x1000}, {0x2006, 4}};
  Rig rig(4, rows);
  rig.at(0x1000);
  // Bits: the call (1), the conditional branch not taken (0).
  EXPECT_THAT(rig.run({resourceFull(1, 0b110)}),
              ElementsAre("Function Call 0x1000 0x1000->0x2000 n0", "Linear 0x2000 n2",
                          "Info: Resource Full: Branch History Buffer."));
  EXPECT_EQ(rig.program().currentAddress, 0x2006u);
}

// TSTAMP 100, 150, 140 and 0 give times 0, 50, 50 and 50: the earlier 140 and the zero don't lower
// the time, and the stored last timestamp ends at 140, not 0.
TEST(TimestampTest, ElapsedTimeFollowsTheMessagesTimestamps) {
  Rig rig(4, {{0x1000, 4}}, true);
  std::vector<std::uint64_t> times;
  for (std::uint64_t ts : {100, 150, 140, 0}) {
    rig.run({message(9, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x800}, {"TSTAMP", ts}})});
    ASSERT_EQ(rig.events.size(), 1u);
    times.push_back(rig.events[0]->getIndex());
  }
  EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 50, 50, 50}));
  EXPECT_EQ(rig.client().lastTimestamp, 140u);
}

// With timestamps off, a TSTAMP field leaves the index at 0xFFFFFFFF, while a sync without one
// gets 0.
TEST(TimestampTest, UnexpectedTimestampLeavesTheTimeUnset) {
  Rig rig(4, {{0x1000, 4}}, false);
  rig.run({message(9, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x800}, {"TSTAMP", 100}})});
  ASSERT_EQ(rig.events.size(), 1u);
  EXPECT_EQ(rig.events[0]->getIndex(), 0xFFFFFFFFu);
  rig.run({message(9, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x800}})});
  EXPECT_EQ(rig.events[0]->getIndex(), 0u);
}

}  // namespace
}  // namespace nexus_test
