// The history walk and the counted walk of the branch messages, on scripted code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "nexus.decoder/tests/ScriptedExecutable.h"

namespace nexus_test {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// RISC-V shaped code: main calls f and g directly, then calls through a register. f returns with `jalr x0, 0(ra)`
// (a call without target to the symbol services), g with `c.jr ra` (a branch without target).
const std::vector<Row> kCallsAndReturns = {
    {0x100, 4}, {0x104, 4, Kind::Call, false, 0x200}, {0x108, 4, Kind::Call, false, 0x300}, {0x10c, 4, Kind::Call},
    {0x110, 4}, {0x200, 4}, {0x204, 4, Kind::Call}, {0x300, 2}, {0x302, 2, Kind::Branch},
};

std::shared_ptr<vexaov::NexusMessage> history(unsigned tcode, std::uint64_t hist, std::uint32_t icnt,
                                              std::uint64_t uaddr = 0) {
  return message(tcode, {{"BTYPE", 0, 2}, {"ICNT", icnt}, {"UADDR", uaddr}, {"HIST", hist, 64}});
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Direct Branch A (4 bytes), B (4 bytes), C (a branch to 0x2000).
const std::vector<Row> kStraightBranch = {{0x1000, 4}, {0x1004, 4}, {0x1008, 4, Kind::Branch, false, 0x2000},
                                          {0x2000, 4}};

TEST(HistoryWalkTest, ReturnsResolvedFromTheListTakeTheirAddressFromItWhateverTheirKind) {
  Rig rig(4, kCallsAndReturns);
  rig.at(0x100);
  // Bits: jal f, ret, jal g, c.jr; the count then reaches the call through a register, the message's own branch.
  const Lines events = rig.run({history(28, 0b11111, 1, (0x400 ^ 0x100) / 2)});
  EXPECT_THAT(events, ElementsAre("Function Call 0x100 0x104->0x200 n1", "Function Return 0x200 0x204->0x108 n1",
                                  "Function Call 0x108 0x108->0x300 n0", "Function Return 0x300 0x302->0x10c n1",
                                  "Function Call 0x10c 0x10c->0xffffffffffffffff n0"));
  EXPECT_EQ(rig.program().currentAddress, 0x400u);
  // Used entries left the list; only the return address of the last call is pending.
  EXPECT_EQ(rig.program().returnStack, std::deque<std::uint64_t>({0x110}));
}

struct EmptyListCase {
  const char* name;
  unsigned tcode;
  std::vector<std::string> events;
  std::uint64_t pc;
};

class UnresolvedReturnTest : public ::testing::TestWithParam<EmptyListCase> {};

TEST_P(UnresolvedReturnTest, EmptyListGivesTheErrorOrTheRecovery) {
  Rig rig(4, kCallsAndReturns);
  rig.at(0x200);
  const Lines events = rig.run(
      {message(GetParam().tcode, {{"BTYPE", 0, 2}, {"ICNT", 0}, {"FADDR", 0x80}, {"HIST", 0b11, 64}})});
  ASSERT_EQ(events.size(), GetParam().events.size());
  for (std::size_t i = 0; i < events.size(); ++i) EXPECT_TRUE(startsWith(events[i], GetParam().events[i])) << events[i];
  EXPECT_EQ(rig.program().currentAddress, GetParam().pc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnresolvedReturnTest,
    ::testing::Values(
        EmptyListCase{"history", 28,
                      {"Error: Error while decoding Nexus branch message: unconditional indirect branch instruction "
                       "traced incorrectly"},
                      kUnknown},
        EmptyListCase{"historyWithSync", 29,
                      {"Info: Recovered after finding incorrectly traced unconditional indirect branch instruction.",
                       "Branch 0x200 0xffffffffffffffff->0x100 n1"},
                      0x100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryWalkTest, FourthCallDropsTheOldestReturnAddress) {
  // Four nested direct calls; the list keeps three.
  const std::vector<Row> rows = {{0x100, 4, Kind::Call, false, 0x200}, {0x200, 4, Kind::Call, false, 0x300},
                                 {0x300, 4, Kind::Call, false, 0x400}, {0x400, 4, Kind::Call, false, 0x500},
                                 {0x500, 4, Kind::Branch}};
  Rig rig(4, rows);
  rig.at(0x100);
  rig.run({history(28, 0b11111, 1)});
  EXPECT_EQ(rig.program().returnStack, std::deque<std::uint64_t>({0x404, 0x304, 0x204}));
}

TEST(HistoryWalkTest, HistoryBitsAreReadOldestFirstAndAnAddressMapHitDropsTheOldest) {
  // A conditional branch: bit 0 falls through, bit 1 is taken.
  const std::vector<Row> rows = {{0x100, 4, Kind::Branch, true, 0x100}, {0x104, 4, Kind::Branch, true, 0x100},
                                 {0x108, 4}};
  struct Case {
    std::uint64_t hist;
    bool rangeHit;
    std::uint64_t pc;
  };
  // 0b101: bits [0, 1] -> falls through at 0x100, taken at 0x104. With the flag: [1] -> taken at 0x100.
  for (const Case& c : {Case{0b101, false, 0x100}, Case{0b101, true, 0x100}, Case{0b110, false, 0x104},
                        Case{0b100, false, 0x108}}) {
    Rig rig(4, rows);
    rig.at(0x100);
    rig.program().lastAddress = kUnknown;  // keeps PC where the walk left it
    rig.client().addressRangeHit = c.rangeHit;
    const Lines events = rig.run({history(28, c.hist, 0)});
    EXPECT_EQ(rig.program().currentAddress, c.pc) << c.hist;
    EXPECT_FALSE(rig.client().addressRangeHit);
    EXPECT_FALSE(events.empty());
  }
}

TEST(HistoryWalkTest, CountPhaseSpendsHalfTheSizeAndConditionalsSpendNothing) {
  // 4-byte (2 units), 2-byte (1 unit), conditional (0 units when not taken in the count phase), then the message's
  // indirect branch.
  const std::vector<Row> rows = {{0x100, 4}, {0x104, 2}, {0x106, 4, Kind::Branch, true, 0x100},
                                 {0x10a, 4, Kind::Branch}};
  Rig rig(4, rows);
  rig.at(0x100);
  const Lines events = rig.run({history(28, 1, 4, (0x100 ^ 0x100))});
  EXPECT_THAT(events, ElementsAre("Branch 0x100 0x10a->0x100 n3"));
}

// The same straight code walked again: a run of plain instructions walked before passes in one step only where the
// count does not end inside it, and the walk then stops where a walk one by one would (its last instruction is the
// branch source of the closing event).
TEST(HistoryWalkTest, PlainRunWalkedBeforeGivesTheSameEvents) {
  // Plain 0x100 (2 units), 0x104 (1 unit), 0x106 (2 units), then the message's indirect branch.
  const std::vector<Row> rows = {{0x100, 4}, {0x104, 2}, {0x106, 4}, {0x10a, 4, Kind::Branch}};
  Rig rig(4, rows);
  rig.at(0x100);
  struct Walk {
    std::uint32_t icnt;
    const char* event;
  };
  // The first walk passes the run one by one; the others start at its known start. A count of 3 ends inside the run,
  // 5 right after it, 6 at the branch.
  for (const Walk& walk : {Walk{6, "Branch 0x100 0x10a->0x100 n3"}, Walk{3, "Branch 0x100 0x104->0x100 n2"},
                           Walk{5, "Branch 0x100 0x106->0x100 n3"}, Walk{6, "Branch 0x100 0x10a->0x100 n3"}}) {
    EXPECT_THAT(rig.run({history(28, 1, walk.icnt, 0)}), ElementsAre(walk.event)) << walk.icnt;
    EXPECT_EQ(rig.program().currentAddress, 0x100u);
  }
}

TEST(HistoryWalkTest, UnconditionalDirectBranchInTheCountPhase) {
  const std::vector<Row> rows = {{0x100, 4, Kind::Branch, false, 0x200}, {0x200, 4, Kind::Branch}};
  struct Case {
    unsigned tcode;  // 28 expects no direct branch at the end of its count, 33 on architecture 1 does
    std::uint32_t arch;
    std::uint32_t icnt;
    bool recovery;
  };
  for (const Case& c : {Case{28, 4, 1, true}, Case{28, 4, 3, true}, Case{33, 1, 1, false}}) {
    Rig rig(c.arch, rows);
    rig.at(0x100);
    const auto msg = c.tcode == 28 ? history(28, 1, c.icnt)
                                   : message(33, {{"EVCODE", 4}, {"CDF", 1}, {"ICNT", c.icnt}, {"CDATA1", 1}});
    const Lines events = rig.run({msg});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0] == "Info: Recovered after finding incorrectly traced unconditional direct branch instruction.",
              c.recovery)
        << c.tcode << " " << c.icnt;
  }
}

TEST(HistoryWalkTest, OutOfSyncAtTheFirstInstruction) {
  Rig rig(4, kCallsAndReturns);
  rig.at(0x50);
  rig.program().returnStack = {0x108};
  const Lines events = rig.run({history(28, 0b11, 0, 0x10)});
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(rig.program().currentAddress, kUnknown);
  EXPECT_TRUE(rig.program().returnStack.empty());
}

TEST(HistoryWalkTest, WithoutExecutableTheHistoryMessageGivesOneBranchToTheNewAddress) {
  Rig rig(4, {});
  rig.at(0x100);
  EXPECT_THAT(rig.run({history(28, 0b11, 0, 0x180)}), ElementsAre("Branch 0x100 0xffffffffffffffff->0x200 n0"));
  Rig unknown(4, {});
  unknown.at(0x100);
  EXPECT_TRUE(unknown.run({history(28, 0b11, 0, 0x80)}).empty());  // 0x100 ^ 0x100 = 0: nothing
}

TEST(HistoryWalkTest, EventNumbersRestartPerMessageAndCarryTheMessageIndex) {
  std::vector<Row> rows = kStraightBranch;
  rows.back() = {0x2000, 4, Kind::Branch, false, 0x1000};
  Rig rig(4, rows);
  rig.at(0x1000);
  // The first message recovers (event 1) before its branch (event 2); the second has one event.
  rig.run({message(3, {{"ICNT", 3}}), message(3, {{"ICNT", 0}})});
  ASSERT_EQ(rig.events.size(), 3u);
  EXPECT_EQ(rig.events[0]->getTimestamp(), (1ull << 56) | 0);
  EXPECT_EQ(rig.events[1]->getTimestamp(), (2ull << 56) | 0);
  EXPECT_EQ(rig.events[2]->getTimestamp(), (1ull << 56) | 1);
}

struct CountedCase {
  const char* name;
  std::uint32_t arch;
  std::uint32_t icnt;
  std::vector<std::string> events;
};

class CountedWalkTest : public ::testing::TestWithParam<CountedCase> {};

TEST_P(CountedWalkTest, DirectBranch) {
  const CountedCase& c = GetParam();
  Rig rig(c.arch, kStraightBranch);
  rig.at(0x1000);
  rig.program().lastAddress = 0x10;
  EXPECT_EQ(rig.run({message(3, {{"ICNT", c.icnt}})}), c.events);
  EXPECT_EQ(rig.program().currentAddress, 0x2000u);
  EXPECT_EQ(rig.program().lastAddress, 0x10u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountedWalkTest,
    ::testing::Values(
        CountedCase{"networkProcessorCountsInstructions", 1, 3, {"Branch 0x1000 0x1008->0x2000 n2"}},
        CountedCase{"riscvCountsUnits", 4, 6, {"Branch 0x1000 0x1008->0x2000 n2"}},
        CountedCase{"riscvShortCountMeetsTheBranchEarly",
                    4,
                    3,
                    {"Info: Recovered after finding incorrectly traced unconditional direct branch instruction.",
                     "Branch 0x1000 0x1008->0x2000 n2"}},
        CountedCase{"networkProcessorLongCount",
                    1,
                    5,
                    {"Info: Recovered after finding incorrectly traced unconditional direct branch instruction.",
                     "Branch 0x1000 0x1008->0x2000 n2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CountedWalkTest, CountZeroTakesTheInstructionAtPcAsTheBranch) {
  Rig rig(4, kStraightBranch);
  rig.at(0x1008);
  EXPECT_THAT(rig.run({message(3, {{"ICNT", 0}})}), ElementsAre("Branch 0x1008 0x1008->0x2000 n0"));
}

TEST(CountedWalkTest, IndirectBranchTakesTheUniqueAddressAndDirectBranchWithSyncTheDoubledFullAddress) {
  Rig rig(4, kStraightBranch);
  rig.at(0x1000);
  EXPECT_THAT(rig.run({message(4, {{"BTYPE", 0, 2}, {"ICNT", 6}, {"UADDR", (0x2000 ^ 0x1000) / 2}})}),
              ElementsAre("Branch 0x1000 0x1008->0x2000 n2"));
  EXPECT_EQ(rig.program().lastAddress, 0x2000u);
  rig.at(0x1000);
  rig.run({message(11, {{"SYNC", 0, 4}, {"ICNT", 6}, {"FADDR", 0x800}})});
  EXPECT_EQ(rig.program().currentAddress, 0x1000u);
  EXPECT_EQ(rig.program().lastAddress, 0x1000u);
}

TEST(CountedWalkTest, DirectBranchOnAnInstructionThatIsNoBranchIsAnError) {
  Rig rig(1, kStraightBranch);
  rig.at(0x1000);
  const Lines events = rig.run({message(3, {{"ICNT", 1}})});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(startsWith(events[0], "Error: Error while decoding Nexus branch message: direct branch instruction "
                                    "traced incorrectlyMessage 0"))
      << events[0];
}

}  // namespace
}  // namespace nexus_test
