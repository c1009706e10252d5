// The call-tree statistics fed samples by hand: synthesized calls, the inserted caller, recursion, shared call
// sites, unwinding and the frame limit.
#include <gtest/gtest.h>

#include "processors/HPStatistics.h"
#include "processors/tests/HPFakeExecutable.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace {

using namespace processortest;
using SampleKind = InstructionSampleKind;

// Ids for the three functions the fixture adds at 0x1000, 0x2000 and 0x3000, each 0x100 bytes
// long.
constexpr std::uint32_t kMain = 2, kWork = 3, kLeaf = 4;

class HPStatisticsTest : public ::testing::Test {
 protected:
  HPStatisticsTest() : maker(&executable) {
    executable.addFunction("main", 0x1000, 0x100, kMain);
    executable.addFunction("work", 0x2000, 0x100, kWork);
    executable.addFunction("leaf", 0x3000, 0x100, kLeaf);
    maker.addSource(0, "CORE_A53_0");
    statistics.setInstructionProvider(
        std::make_shared<InstructionProvider>(maker.dataSet()->getTraceConfiguration(0), 0, 1));
    // Samples then carry only a time cost.
    statistics.setMetricsTracked(false);
  }

  // Builds one sample with only time set in its cost. The callee is 0 unless a call names one, and
  // an event is passed only where the statistics must read a return address from it.
  void feed(std::uint64_t address, std::uint32_t function, SampleKind kind, std::uint64_t cost = 1, std::uint32_t callee = 0,
            TraceEvent* event = nullptr) {
    InstructionSample s;
    s.address = address;
    s.functionId = function;
    s.cost.time = cost;
    s.calleeId = callee;
    s.kind = kind;
    s.event = event;
    statistics.processInstruction(s);
  }
  // Function ids of the open frames, bottom first.
  std::vector<std::uint32_t> stackFunctions() const {
    std::vector<std::uint32_t> ids;
    for (const StackFrame& frame : statistics.stack) ids.push_back(frame.functionId);
    return ids;
  }

  ProfiledExecutable executable;
  EventMaker maker;
  HPStatistics statistics;
};

TEST_F(HPStatisticsTest, FirstSampleThenAReturnThatInsertsTheMissingCaller) {
  // Node 0 is the root. The first sample, with no frame open, becomes node 1 under it, with caller
  // 0 and a call site equal to the sample's own address.
  feed(0x2000, kWork, SampleKind::Plain, 5);
  ASSERT_EQ(statistics.nodes.size(), 2u);
  EXPECT_EQ(statistics.nodes[1].caller, 0u);
  EXPECT_EQ(statistics.nodes[1].callee, kWork);
  EXPECT_EQ(statistics.nodes[1].callSite, 0x2000u);
  ASSERT_EQ(stackFunctions(), std::vector<std::uint32_t>{kWork});
  EXPECT_EQ(statistics.stack[0].selfTime.time, 5u);

  // Returning from the only frame to 0x1008 in main: the call came from the instruction before it, 0x1004.
  const auto back =
      createAsmFunctionReturnEvent(maker.dataSet(), 0, 0, 1, -1, 0, 1, 0x2010, 0x2010, 0, 0x1008, 0, historyOf(1));
  // The return pops the only frame and finds no caller, so a node for main is inserted between the
  // root and node 1.
  feed(0x2010, kWork, SampleKind::Return, 2, 0, back.get());
  EXPECT_EQ(stackFunctions(), std::vector<std::uint32_t>{kMain});
  ASSERT_EQ(statistics.nodes.size(), 3u);
  const CallStat& inserted = statistics.nodes[2];
  EXPECT_EQ(inserted.callee, kMain);
  EXPECT_EQ(inserted.callSite, 0x1004u);
  EXPECT_EQ(inserted.parent, 0u);
  // The root's child is re-keyed to the derived site 0x1004 and now points at the inserted node 2,
  // which takes over node 1 under the same site.
  EXPECT_EQ((statistics.nodes[0].children), (std::map<std::uint64_t, std::uint32_t>{{0x1004, 2}}));
  EXPECT_EQ((inserted.children), (std::map<std::uint64_t, std::uint32_t>{{0x1004, 1}}));
  EXPECT_EQ(statistics.nodes[1].parent, 2u);
  EXPECT_EQ(statistics.nodes[1].caller, kMain);
  EXPECT_EQ(statistics.currentNode, 2u);

  statistics.unwindAll();
  EXPECT_TRUE(statistics.stack.empty());
  const PerfRecord& pair = statistics.functions.at(kMain).callPairs.at(CallPairKey(0x1004, kWork));
  EXPECT_EQ(pair.inclusive.count, 1u);
  EXPECT_EQ(pair.inclusive.total.time, 7u);  // the whole call, not only the callee's last frame
  // 7 is the 5 of the first sample plus the 2 of the return. main had no sample of its own, so all
  // of its time is inclusive.
  EXPECT_EQ(statistics.functions.at(kWork).exclusive.total.time, 7u);
  EXPECT_EQ(statistics.functions.at(kWork).callers, (std::map<std::uint64_t, std::uint32_t>{{0x1004, kMain}}));
  EXPECT_EQ(statistics.functions.at(kMain).inclusive.total.time, 7u);
  EXPECT_EQ(statistics.functions.at(kMain).exclusive.total.time, 0u);
}

TEST_F(HPStatisticsTest, RecursionChargesEachFrameOnce) {
  feed(0x1000, kMain, SampleKind::Plain);
  feed(0x1004, kMain, SampleKind::Call, 1, kLeaf);
  for (int level = 0; level < 2; ++level) {
    feed(0x3000, kLeaf, SampleKind::Plain);
    feed(0x3004, kLeaf, SampleKind::Call, 1, kLeaf);
  }
  feed(0x3000, kLeaf, SampleKind::Plain);
  // Each return costs 1 and is charged to the frame it leaves, giving self times of 1 + 1, 2 + 1
  // and 2 + 1, innermost first.
  for (int level = 0; level < 3; ++level) feed(0x3008, kLeaf, SampleKind::Return);
  EXPECT_EQ(stackFunctions(), std::vector<std::uint32_t>{kMain});
  // main plus three leaf frames.
  EXPECT_EQ(statistics.maxCallDepth, 4);
  EXPECT_EQ(statistics.maxSizeDepth, 2);  // the recursive levels do not count
  statistics.unwindAll();

  // Self times of the leaf frames, innermost first: 2, 3, 3.
  const PerfRecord& leaf = statistics.functions.at(kLeaf);
  EXPECT_EQ(leaf.exclusive.count, 3u);
  EXPECT_EQ(leaf.exclusive.total.time, 8u);
  EXPECT_EQ(leaf.inclusive.total.time, 8u);
  EXPECT_EQ(leaf.inclusive.min.time, 2u);
  // The min is the innermost frame's 2, while the total and the max both take only the outermost
  // leaf frame's 8, so nested frames are not added again.
  EXPECT_EQ(leaf.inclusive.max.time, 8u);
  const PerfRecord& recursive = leaf.callPairs.at(CallPairKey(0x3004, kLeaf));
  EXPECT_EQ(recursive.inclusive.count, 2u);
  // There are two recursive calls, yet 5 is the outer one's 3 plus the innermost one's 2, so each
  // frame is counted once.
  EXPECT_EQ(recursive.inclusive.total.time, 5u);
  const PerfRecord& main = statistics.functions.at(kMain);
  EXPECT_EQ(main.callPairs.at(CallPairKey(0x1004, kLeaf)).inclusive.total.time, 8u);
  // 10 is main's own 2 plus the 8 spent in leaf.
  EXPECT_EQ(main.inclusive.total.time, 10u);
  EXPECT_EQ(main.exclusive.total.time, 2u);
}

TEST_F(HPStatisticsTest, TwoCalleesFromOneSiteShareTheFirstNode) {
  feed(0x1000, kMain, SampleKind::Plain);
  feed(0x1004, kMain, SampleKind::Call, 1, kWork);
  feed(0x2000, kWork, SampleKind::Return);
  feed(0x1004, kMain, SampleKind::Call, 1, kLeaf);
  // The nodes are the root, main and work. The second call from 0x1004 reuses the node already
  // under that site, so that node still names work while the stack shows leaf.
  EXPECT_EQ(statistics.nodes.size(), 3u);
  EXPECT_EQ(statistics.currentNode, 2u);
  EXPECT_EQ(statistics.nodes[2].callee, kWork);
  EXPECT_EQ(stackFunctions(), (std::vector<std::uint32_t>{kMain, kLeaf}));
}

TEST_F(HPStatisticsTest, ASampleOfAFunctionLowerOnTheStackUnwindsToIt) {
  feed(0x1000, kMain, SampleKind::Plain);
  feed(0x1004, kMain, SampleKind::Call, 1, kWork);
  feed(0x2004, kWork, SampleKind::Call, 1, kLeaf);
  feed(0x3000, kLeaf, SampleKind::Plain);
  // A sample in main while leaf and work are on top pops both frames, closing each one and its
  // call pair.
  feed(0x1008, kMain, SampleKind::Plain);
  EXPECT_EQ(stackFunctions(), std::vector<std::uint32_t>{kMain});
  EXPECT_EQ(statistics.currentNode, 1u);
  EXPECT_EQ(statistics.functions.at(kLeaf).exclusive.count, 1u);
  EXPECT_EQ(statistics.functions.at(kWork).exclusive.count, 1u);
  EXPECT_EQ(statistics.functions.at(kWork).callPairs.at(CallPairKey(0x2004, kLeaf)).inclusive.count, 1u);
  // 2 is work's call instruction plus leaf's one sample.
  EXPECT_EQ(statistics.functions.at(kMain).callPairs.at(CallPairKey(0x1004, kWork)).inclusive.total.time, 2u);
}

TEST_F(HPStatisticsTest, AReturnWithNoOpenCallEmptiesTheStack) {
  LogCapture capture(traceProfilerLog(), "ERROR");
  feed(0, 0, SampleKind::Plain);  // function 0 is the root's callee: a frame without a node
  ASSERT_EQ(statistics.stack.size(), 1u);
  feed(0, 0, SampleKind::Return);
  EXPECT_TRUE(statistics.stack.empty());
  // The return logs exactly one error.
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"ERROR: Invalid current perf function!!!"});
}

TEST_F(HPStatisticsTest, PastTenThousandFramesNothingChanges) {
  feed(0x1000, kMain, SampleKind::Plain);
  while (statistics.stack.size() <= HPStatistics::kMaxFrames) feed(0x3004, kLeaf, SampleKind::Call, 1, kLeaf);
  ASSERT_EQ(statistics.stack.size(), 10001u);
  const std::size_t nodes = statistics.nodes.size();
  const std::uint32_t ring = statistics.recentIndex;
  // Past the limit, returns, samples in other functions and their costs are all ignored. No frame
  // is popped or charged, no node is made, and the ring index stays where it was.
  feed(0x3008, kLeaf, SampleKind::Return, 1);
  feed(0x3000, kLeaf, SampleKind::Plain, 100);
  feed(0x1000, kMain, SampleKind::Plain, 100);
  EXPECT_EQ(statistics.stack.size(), 10001u);
  EXPECT_EQ(statistics.stack.back().selfTime.time, 0u);
  EXPECT_EQ(statistics.nodes.size(), nodes);
  EXPECT_EQ(statistics.recentIndex, ring);
  statistics.unwindAll();
  EXPECT_TRUE(statistics.stack.empty());
  // unwindAll closes all 10000 leaf frames.
  EXPECT_EQ(statistics.functions.at(kLeaf).exclusive.count, 10000u);
  // Every leaf frame below the top left one unit (its call instruction) to the pair's inclusive total once.
  EXPECT_EQ(statistics.functions.at(kLeaf).exclusive.total.time, 9999u);
}

}  // namespace
}  // namespace vexaov
