// The profiler driven by events: held-back conditional returns, time attribution in instruction counts and in
// timestamps, context switches and skipped events.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "processors/HierarchicalProcessor.h"
#include "processors/tests/HPFakeExecutable.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace {

using namespace processortest;

// These ids are passed as the fourth argument of addFunction and come back as
// StackFrame::functionId and as keys of the statistics' functions map, so the expectations compare
// against them directly.
constexpr std::uint32_t kLowSource = 2, kMainSource = 3, kOtherSource = 4;

class HierarchicalProcessorTest : public ::testing::Test {
 protected:
  // main spans 0x1000 to 0x101f with a conditional return at its first address, low lies below it
  // and other above it. maker takes the address of executable, which is declared before it and so
  // is already constructed when maker's constructor runs.
  HierarchicalProcessorTest() : maker(&executable) {
    executable.addFunction("low", 0x800, 0x10, kLowSource);
    executable.addFunction("main", 0x1000, 0x20, kMainSource);
    executable.addFunction("other", 0x2000, 0x10, kOtherSource);
    executable.place(0x1000, FakeOp::ConditionalReturn);
    maker.addSource(0, "CORE_A53_0");
  }
  // at() throws when the source or the context was never created, so it is only called after
  // events for that source and context have reached the profiler.
  HierarchicalProcessor::CoreContext& context(HierarchicalProcessor& profiler, std::uint32_t id = 1) {
    return *profiler.sources().at(0)->contexts().at(id);
  }
  // The ids come out in the order the stack holds them; the cases expect the outermost function
  // first, as in {kMainSource, kLowSource}.
  static std::vector<std::uint32_t> stackFunctions(const HPStatistics& statistics) {
    std::vector<std::uint32_t> ids;
    for (const StackFrame& frame : statistics.stack) ids.push_back(frame.functionId);
    return ids;
  }

  // Each test gets a new fixture and so a new folder, which is why every test can write to the
  // same "trace.csv" name.
  TempFolder folder;
  ProfiledExecutable executable;
  EventMaker maker;
};

struct HeldBackCase {
  const char* name;
  std::uint64_t next;
  std::vector<std::uint32_t> stack;  // Plain leaves main open below the next function; Return leaves it
};

// The conditional return at 0x1000 is held back until the following address is known: 0x1004 is
// the next instruction, so not taken; 0x2000 lies in another function above, so main is left;
// 0x800 lies below, so low is entered with main still open.
TEST_F(HierarchicalProcessorTest, AConditionalReturnIsSettledByTheNextAddress) {
  const HeldBackCase cases[] = {
      {"next instruction: not taken", 0x1004, {kMainSource}},
      {"a higher address: taken", 0x2000, {kOtherSource}},
      {"a lower address: not taken", 0x800, {kMainSource, kLowSource}},
  };
  for (const HeldBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    HierarchicalProcessor profiler(folder.file("trace.csv"), {}, 0);
    // No branch is needed here: a linear run of two instructions from 0x1000 executes 0x1000 and
    // then 0x1004, and the second address settles the first.
    if (c.next == 0x1004) {
      profiler.processTraceEvent(maker.linear(0, 1, 1, 0x1000, 2));
    } else {
      // A branch event from 0x1000 to c.next, then one instruction at c.next, whose address
      // decides whether the return was taken.
      profiler.processTraceEvent(maker.branch(0, 1, 1, 0x1000, 0x1000, c.next, 1));
      profiler.processTraceEvent(maker.linear(0, 1, 2, c.next, 1));
    }
    EXPECT_EQ(stackFunctions(context(profiler).m_Statistics), c.stack);
  }
}

// Each held-back return must end up processed, either by a later instruction or when processing
// finishes.
TEST_F(HierarchicalProcessorTest, NoHeldBackReturnIsLost) {
  executable.place(0x1004, FakeOp::ConditionalReturn);
  {
    // Two in a row: the second settles the first; the third instruction settles the second.
    HierarchicalProcessor profiler(folder.file("trace.csv"), {}, 0);
    // The run executes 0x1000, 0x1004 and 0x1008; recentIndex reaches 3 and done is true, so no
    // return is left pending.
    profiler.processTraceEvent(maker.linear(0, 1, 1, 0x1000, 3));
    EXPECT_EQ(context(profiler).m_Statistics.recentIndex, 3u);
    EXPECT_TRUE(context(profiler).m_PendingReturn.done);
  }
  {
    // One at the end of the trace: processed as Plain when the profiler finishes.
    HierarchicalProcessor profiler(folder.file("trace.csv"), {}, 0);
    profiler.processTraceEvent(maker.linear(0, 1, 1, 0x1000, 1));
    // After a single instruction the return is still pending and nothing has been recorded yet,
    // hence the empty functions map.
    EXPECT_FALSE(context(profiler).m_PendingReturn.done);
    EXPECT_TRUE(context(profiler).m_Statistics.functions.empty());
    profiler.processingFinished();
    // Finishing records the pending instruction as a Plain one of main: one exclusive count
    // costing one unit.
    const PerfRecord& main = context(profiler).m_Statistics.functions.at(kMainSource);
    EXPECT_EQ(main.exclusive.count, 1u);
    EXPECT_EQ(main.exclusive.total.time, 1u);
  }
}

// Instruction counts: 3 + 1 (the missing source) + 2 = 6 units and 6 instructions. Timestamps: 100
// for the first, +1 for 101, +1 for 102, while 40, 50 and 51 are not later than 102 and add
// nothing, giving 102 with 5 instructions.
TEST_F(HierarchicalProcessorTest, TimeInInstructionCountsAndInTimestamps) {
  struct Case {
    const char* name;
    bool timestamps;
    std::uint64_t elapsed;
    std::uint64_t instructions;
  };
  // Events: 3 instructions of main valued 100.., a branch event whose history lacks its source 0x1010 (index 40),
  // then 2 instructions of other valued 50.. (not later than the last time: no cost).
  const Case cases[] = {
      {"instruction counts: the missing source instruction is one more instruction", false, 6, 6},
      {"timestamps: the first instruction costs its whole time, the source takes the event's index", true, 102, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument pairs source 0 with c.timestamps; the other tests pass {} and their
    // elapsed time equals their instruction count.
    HierarchicalProcessor profiler(folder.file("trace.csv"), {{0, c.timestamps}}, 0);
    profiler.processTraceEvent(maker.linear(0, 1, 1, 0x1004, 3, 100));
    // The linear run covered 0x1004, 0x1008 and 0x100c, so the branch source 0x1010 was never seen
    // in an earlier event.
    profiler.processTraceEvent(maker.branch(0, 1, 40, 0x1004, 0x1010, 0x2000, 0));
    profiler.processTraceEvent(maker.linear(0, 1, 41, 0x2000, 2, 50));
    EXPECT_EQ(context(profiler).m_Elapsed.time, c.elapsed);
    EXPECT_EQ(profiler.sources().at(0)->m_InstructionCount, c.instructions);
  }
}

// Context 7 is the only one added to the data set, so it alone gets a name from it; 1 and 8 get
// the fallback.
TEST_F(HierarchicalProcessorTest, ContextsAreNamedFromTheDataSetAndKeepTheirOwnTime) {
  maker.dataSet()->addSoftwareContext(createTraceSoftwareContext(7, "init", 0, 0));
  HierarchicalProcessor profiler(folder.file("trace.csv"), {}, 0);
  profiler.processTraceEvent(maker.contextSwitch(0, 1, 5));  // creates the source; the first context keeps its name
  profiler.processTraceEvent(maker.linear(0, 1, 6, 0x1004, 3));
  profiler.processTraceEvent(maker.contextSwitch(0, 7, 10));
  profiler.processTraceEvent(maker.linear(0, 7, 11, 0x2000, 2));
  profiler.processTraceEvent(maker.contextSwitch(0, 8, 12));
  EXPECT_EQ(context(profiler, 1).m_Name, "Unknown PID");
  EXPECT_EQ(context(profiler, 7).m_Name, "init");
  EXPECT_EQ(context(profiler, 8).m_Name, "Unknown PID");
  // Each context counts only the instructions run while it was active: 3 in context 1, 2 in
  // context 7 and none yet in 8.
  EXPECT_EQ(context(profiler, 1).m_Elapsed.time, 3u);
  EXPECT_EQ(context(profiler, 7).m_Elapsed.time, 2u);
  // The source name lowers every underscore-separated part after the first, as coverageSourceName
  // does.
  EXPECT_EQ(profiler.sources().at(0)->name(), "CORE_a53_0");
}

TEST_F(HierarchicalProcessorTest, EventsOfASourceMissingFromTheirDataSetAreSkipped) {
  LogCapture capture(hierarchicalProcessorLog(), "ERROR");
  HierarchicalProcessor profiler(folder.file("trace.csv"), {}, 0);
  // A null event is accepted and changes nothing.
  profiler.processTraceEvent(nullptr);
  // Source 9 was never added to the maker's data set; four of its events produce one log line, so
  // the message is not repeated per event.
  for (int i = 0; i < 3; ++i) profiler.processTraceEvent(maker.linear(9, 1, 1, 0x1000, 2));
  profiler.processTraceEvent(maker.contextSwitch(9, 2, 3));
  // An error event on the known source 0 does not create a source either.
  profiler.processTraceEvent(maker.error(0, 4));
  EXPECT_TRUE(profiler.sources().empty());
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{
                "ERROR: [HierarchicalProcessor] Trace source not in the event's data set, its events are skipped : 9"});
  // With no source processed, finishing writes neither the .calltree nor the .perf report.
  profiler.processingFinished();
  EXPECT_FALSE(boost::filesystem::exists(folder.file("trace.calltree")));
  EXPECT_FALSE(boost::filesystem::exists(folder.file("trace.perf")));
}

}  // namespace
}  // namespace vexaov

namespace vexaov {
namespace {

using namespace processortest;

TEST(HierarchicalContextTimeTest, ATimeBelowTheContextOffsetIsLoggedAndCostsNothing) {
  ProfiledExecutable executable;
  executable.addFunction("main", 0x1000, 0x40, 2);
  EventMaker maker(&executable);
  maker.addSource(0, "CORE_A53_0");
  TempFolder folder;
  LogCapture capture(hierarchicalProcessorLog(), "ERROR");
  HierarchicalProcessor profiler(folder.file("trace.csv"), {}, 0);
  profiler.processTraceEvent(maker.linear(0, 1, 1, 0x1000, 3));  // counts 1-3
  profiler.processTraceEvent(maker.contextSwitch(0, 2, 10));
  profiler.processTraceEvent(maker.linear(0, 2, 11, 0x1000, 2));   // counts 4-5
  profiler.processTraceEvent(maker.contextSwitch(0, 1, 20));       // context 1 was away from 10 to 20
  profiler.processTraceEvent(maker.linear(0, 1, 21, 0x1000, 12));  // counts 6-17: context times 0 (4 times), 0-7
  const auto& contexts = profiler.sources().at(0)->contexts();
  // Context 1 left at 10 and came back at 20; these 10 units are taken off later counts, so counts
  // 10 to 17 become context times 0 to 7.
  EXPECT_EQ(contexts.at(1)->m_InactiveTime, 10u);
  // Context time passes the source's last time (5) at count 16: two more units.
  EXPECT_EQ(contexts.at(1)->m_Elapsed.time, 3u + 2u);
  EXPECT_EQ(contexts.at(2)->m_Elapsed.time, 2u);
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 8u);  // 4 messages, each ending in its own line end
  // Counts 6 to 9 fall below the offset 10; each gives one message, so lines[0] is count 6 and
  // lines[6] is count 9.
  EXPECT_EQ(lines[0], "ERROR: Negative context timestamp : 6 - 10");
  EXPECT_EQ(lines[6], "ERROR: Negative context timestamp : 9 - 10");
}

}  // namespace
}  // namespace vexaov
