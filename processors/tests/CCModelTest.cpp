// The code coverage model over a hand-built executable: line states and the counters they drive, the metrics
// merge rule, branch directions, the walks that pass over inlined bodies, the not-covered walk and the end of the
// trace with and without the big-executable flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processors/CCContext.h"
#include "processors/CCFiles.h"
#include "processors/CCFunctions.h"
#include "processors/CCInstructions.h"
#include "processors/CCMetrics.h"
#include "processors/CCSerializer.h"
#include "processors/CCSourceLine.h"
#include "processors/tests/CCTestImage.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace {

using cctest::Kind;
using cctest::TestImage;

// A context bound to an image, and events to hand it (only their kind matters to the model).
struct ModelRig {
  // Each test fills it with procedures and code before calling bind().
  TestImage image;
  processortest::EventMaker maker{static_cast<ov_sym_service::Executable_Impl*>(nullptr)};
  std::shared_ptr<TraceEvent> linear = maker.linear(0, 0, 1, 0, 0);
  std::shared_ptr<TraceEvent> branch = maker.branch(0, 0, 1, 0, 0, 0, 0);
  // A fresh context per rig, so no counter carries over from an earlier case.
  std::shared_ptr<CCContext> context = std::make_shared<CCContext>(5);
  // run() increments this before each call, so the first instruction is at time 1 and each later
  // one is one unit after the last. That is why the line-state test can expect m_Time to equal the
  // number of steps.
  std::uint64_t time = 0;

  void bind() { context->bindExecutable(image.handle()); }
  // changeOfFlow picks the branch event over the linear one. For a conditional branch, that choice
  // decides whether the execution counts as taken or not taken.
  void run(std::uint64_t address, bool changeOfFlow = false) {
    context->processInstruction(address, ++time, PerfMetrics(), changeOfFlow ? *branch : *linear);
  }
  // Both at() calls throw std::out_of_range when the file or the function id was never entered.
  // The cast gives null when the function is not a covered one.
  std::shared_ptr<CCCoveredFunction> covered(const std::string& file, std::uint32_t id) {
    return std::dynamic_pointer_cast<CCCoveredFunction>(context->m_Files.at(file)->m_Functions.at(id));
  }
};

TEST(CCModelTest, LineStatesMoveUpAndDriveTheFunctionAndFileCounters) {
  struct Step {
    std::uint64_t address;
    CCSourceLine::State state;  // of the address's line after the step
    std::uint32_t executed, partial, covered;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Lines of f: 0x100-0x108 line 10, 0x10c line 11, 0x110 line 0, 0x114 line 12.
  const std::vector<Case> cases = {
      {"three instructions of a line",
       {{0x100, CCSourceLine::PartiallyCovered, 1, 1, 0},
        {0x104, CCSourceLine::PartiallyCovered, 2, 1, 0},
        {0x100, CCSourceLine::PartiallyCovered, 2, 1, 0},
        {0x108, CCSourceLine::Covered, 3, 0, 1}}},
      {"a line of one instruction", {{0x10c, CCSourceLine::Covered, 1, 0, 1}}},
      {"ten executions change the state once",
       {{0x10c, CCSourceLine::Covered, 1, 0, 1}, {0x10c, CCSourceLine::Covered, 1, 0, 1},
        {0x10c, CCSourceLine::Covered, 1, 0, 1}, {0x10c, CCSourceLine::Covered, 1, 0, 1},
        {0x10c, CCSourceLine::Covered, 1, 0, 1}, {0x10c, CCSourceLine::Covered, 1, 0, 1},
        {0x10c, CCSourceLine::Covered, 1, 0, 1}, {0x10c, CCSourceLine::Covered, 1, 0, 1},
        {0x10c, CCSourceLine::Covered, 1, 0, 1}, {0x10c, CCSourceLine::Covered, 1, 0, 1}}},
      {"line 0 counts instructions, not lines", {{0x110, CCSourceLine::Covered, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelRig rig;
    // 0x18 bytes at 4 bytes per instruction is six instructions, one per line number given next,
    // starting at 0x100.
    rig.image.addProcedure(1, "f", 0x100, 0x18, "a.c");
    rig.image.addCode(0x100, "a.c", {10, 10, 10, 11, 0, 12});
    rig.bind();
    for (const Step& step : c.steps) {
      rig.run(step.address);
      const auto function = rig.covered("a.c", 1);
      const auto& file = *rig.context->m_Files.at("a.c");
      const auto record = rig.context->m_Instructions->getInstruction(step.address);
      EXPECT_EQ(record->m_SourceLine->getState(), step.state);
      EXPECT_EQ(function->m_ExecutedInstructions, step.executed);
      EXPECT_EQ(function->m_PartiallyCoveredLines, step.partial);
      EXPECT_EQ(function->m_CoveredLines, step.covered);
      // f is the only function of a.c, so the file's counters must match the function's after
      // every step.
      EXPECT_EQ(file.m_ExecutedInstructions, step.executed);
      EXPECT_EQ(file.m_PartiallyCoveredLines, step.partial);
      EXPECT_EQ(file.m_CoveredLines, step.covered);
    }
    const auto function = rig.covered("a.c", 1);
    EXPECT_EQ(function->m_InstructionCount, 6u);
    EXPECT_EQ(function->getLinesCount(), 3u);  // line 0 left out
    EXPECT_EQ(rig.context->m_Files.at("a.c")->m_LineCount, 3u);
    std::uint64_t executions = 0;
    for (const auto& line : function->m_Lines) executions += line.second->m_Executions;
    // Each run adds one execution to its line, repeats included, so the sum equals the step count.
    EXPECT_EQ(executions, c.steps.size());
    EXPECT_EQ(function->m_Time, c.steps.size());  // one time unit per instruction
  }
}

TEST(CCModelTest, ElapsedTimeIsCountedPerContextAndNeverNegative) {
  ModelRig rig;
  rig.image.addProcedure(1, "f", 0x100, 8, "a.c");
  rig.image.addCode(0x100, "a.c", {1, 2});
  rig.bind();
  // Subtracted from each event time before the elapsed time is taken, so 50, 150, 90 and 180
  // become the context times listed below.
  rig.context->m_InactiveTime = 50;
  processortest::LogCapture capture(ccContextLog());
  // Context times 0 (no message), 100, 40 (backwards: 0 and a message; still the latest positive time), 130.
  for (const std::uint64_t time : {50u, 150u, 90u, 180u}) {
    rig.context->processInstruction(0x100, time, PerfMetrics(), *rig.linear);
  }
  const auto record = rig.context->m_Instructions->getInstruction(0x100);
  // The sum is 0 + 100 + 0 + 90, with the leading zero omitted. The step back from 100 to 40 adds
  // nothing, yet 40 becomes the reference, so the last step adds 130 - 40 = 90.
  EXPECT_EQ(record->m_Time, 100u + 0u + 90u);
  EXPECT_EQ(rig.context->m_LastTime, 130);
  const std::vector<std::string> lines = capture.lines();
  // Only the step from 100 to 40 goes backwards, so there is exactly one message.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ERROR: Negative timestamp"), 1);
}

TEST(CCModelTest, MetricsMergeTakesTheFirstMapWholeThenSumsOnlyStalls) {
  struct Case {
    PerfMetrics target, source, expected;
  };
  // An empty target takes the source whole. Otherwise only kind 'f' is merged: its values are
  // summed position by position over the shorter vector, and the target keeps its length (case 4:
  // {1} + {1, 2, 3} gives {2}). 'f' is inserted when the target lacks it (case 2). Any other kind
  // in the source is dropped (case 3's 'b'), and one already in the target is not summed (case 5).
  const std::vector<Case> cases = {
      {{}, {{'a', {1}}, {'f', {1, 2, 3, 4, 5}}}, {{'a', {1}}, {'f', {1, 2, 3, 4, 5}}}},
      {{{'a', {1}}}, {{'f', {1, 2}}, {'a', {9}}}, {{'a', {1}}, {'f', {1, 2}}}},
      {{{'f', {1, 2, 3}}}, {{'f', {10, 20}}, {'b', {7}}}, {{'f', {11, 22, 3}}}},
      {{{'f', {1}}}, {{'f', {1, 2, 3}}}, {{'f', {2}}}},
      {{{'a', {4}}}, {{'a', {5}}}, {{'a', {4}}}},
      {{{'f', {1}}}, {}, {{'f', {1}}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    PerfMetrics target = cases[i].target;
    mergeCoverageMetrics(target, cases[i].source);
    EXPECT_EQ(target, cases[i].expected) << "case " << i;
  }
}

TEST(CCModelTest, BranchDirectionsAddAtMostTwoCoveredBranches) {
  struct Case {
    Kind kind;
    std::vector<bool> changeOfFlow;  // per execution
    bool taken, notTaken;
    std::uint32_t coveredBranches, branchCount;
  };
  // Only ConditionalBranch records directions: a change of flow marks taken, a linear step marks
  // not taken. Each direction seen adds one covered branch, so three executions of two kinds give
  // 2. Branch and Return still get a branch record, but add neither a direction nor a branch to
  // the count.
  const std::vector<Case> cases = {
      {Kind::ConditionalBranch, {true, true, false}, true, true, 2, 1},
      {Kind::ConditionalBranch, {true, true}, true, false, 1, 1},
      {Kind::ConditionalBranch, {false}, false, true, 1, 1},
      {Kind::Branch, {true, false}, false, false, 0, 0},
      {Kind::Return, {true}, false, false, 0, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    ModelRig rig;
    rig.image.addProcedure(1, "f", 0x100, 8, "a.c");
    rig.image.addInstruction(0x100, "a.c", 3);
    // f holds two instructions in its 8 bytes; only the second, at 0x104, carries the kind under
    // test.
    rig.image.addInstruction(0x104, "a.c", 4, "bne x", cases[i].kind);
    rig.bind();
    // Only the branch instruction runs, and each execution's flag picks the event kind.
    for (const bool flow : cases[i].changeOfFlow) rig.run(0x104, flow);
    const auto record = std::dynamic_pointer_cast<CCBranchInstruction>(rig.context->m_Instructions->getInstruction(0x104));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->m_Taken, cases[i].taken);
    EXPECT_EQ(record->m_NotTaken, cases[i].notTaken);
    EXPECT_EQ(rig.covered("a.c", 1)->m_CoveredBranches, cases[i].coveredBranches);
    EXPECT_EQ(rig.context->m_Files.at("a.c")->m_CoveredBranches, cases[i].coveredBranches);
    EXPECT_EQ(rig.context->m_Files.at("a.c")->m_BranchCount, cases[i].branchCount);
  }
}

TEST(CCModelTest, EscapeQuotes) {
  // Each double quote gains a backslash. In the second case the first \r\n loses its \r while the
  // one at the end stays.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\r\nb\r\n", "a\nb\r\n"},
      {"plain text", "plain text"},
      {"\"\"", "\\\"\\\""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeQuotes(c.first), c.second) << c.first;
}

TEST(CCModelTest, CompareFunctionsByNameIsFalseWithAnEmptySide) {
  TestImage image;
  auto a = std::make_shared<CCNotCoveredFunction>(ov_sym_service::Procedure(image.addProcedure(1, "a", 0, 4, "")));
  auto b = std::make_shared<CCNotCoveredFunction>(ov_sym_service::Procedure(image.addProcedure(2, "b", 4, 4, "")));
  // Ordered by name, so "a" comes before "b"; a null on either side makes the comparison false
  // both ways.
  EXPECT_TRUE(compareFunctionsByName(a, b));
  EXPECT_FALSE(compareFunctionsByName(b, a));
  EXPECT_FALSE(compareFunctionsByName(a, nullptr));
  EXPECT_FALSE(compareFunctionsByName(nullptr, b));
}

// outer 0x200-0x220 (8 instructions) with inner (2 instructions at 0x208) inlined into its middle.
void addInlinedPair(TestImage& image) {
  // 0x20 bytes is eight instructions, 0x200 to 0x21c; inner's 8 bytes at 0x208 cover two of them.
  image.addProcedure(1, "outer", 0x200, 0x20, "o.c", 1);
  image.addProcedure(2, "inner", 0x208, 8, "o.c", 40, 1);
  image.addCode(0x200, "o.c", {1, 2, 40, 41, 3, 4, 5, 6});
}

TEST(CCModelTest, WalksPassOverTheBodiesOfInlinedProcedures) {
  TestImage image;
  addInlinedPair(image);
  std::vector<std::uint64_t> walked;
  for (CCInstructionIterator it(ov_sym_service::Procedure(image.get_procedure_by_id(1))), end; it != end; ++it) {
    walked.push_back((*it)->get_address());
  }
  // 0x20c is missing: the walk keeps inner's first address 0x208, then jumps past the rest of its
  // 8 bytes to 0x210. That gives seven addresses for eight instructions.
  EXPECT_EQ(walked, (std::vector<std::uint64_t>{0x200, 0x204, 0x208, 0x210, 0x214, 0x218, 0x21c}));

  // Covered: running an instruction of outer enters outer and, through its inlined ids, inner.
  ModelRig rig;
  addInlinedPair(rig.image);
  rig.bind();
  // One instruction of outer is enough to enter both functions with their full counts.
  rig.run(0x200);
  const auto outer = rig.covered("o.c", 1);
  const auto inner = rig.covered("o.c", 2);
  // Eight instructions minus inner's two; the file's eight below is the sum of the two functions.
  EXPECT_EQ(outer->m_InstructionCount, 6u);
  EXPECT_EQ(inner->m_InstructionCount, 2u);
  EXPECT_EQ(outer->getLinesCount(), 6u);
  EXPECT_EQ(inner->getLinesCount(), 2u);
  EXPECT_EQ(rig.context->m_Files.at("o.c")->m_InstructionCount, 8u);
  EXPECT_EQ(rig.context->m_Files.at("o.c")->m_Size, 0x20u);  // the inlined size is not added
  // The address inside the inlined body belongs to inner's line, not to outer's.
  EXPECT_EQ(rig.context->m_Instructions->getInstruction(0x208)->m_SourceLine->m_Function, inner);

  // Not covered: the same counts from the address walk.
  CCNotCoveredFile file("o.c");
  // Adding outer alone also enters inner, as the lookup of id 2 below shows.
  file.addFunction(image.get_procedure_by_id(1), false);
  EXPECT_EQ(file.m_Functions.at(1)->m_InstructionCount, 6u);
  EXPECT_EQ(file.m_Functions.at(1)->m_Lines, (std::set<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(file.m_Functions.at(2)->m_InstructionCount, 2u);
  EXPECT_EQ(file.m_InstructionCount, 8u);
  EXPECT_EQ(file.m_Size, 0x20u);
}

TEST(CCModelTest, NotCoveredWalkStartsAtTheEntryAddress) {
  TestImage image;
  image.addProcedure(1, "late", 0x300, 0x10, "l.c", 1, -1, 0x304);
  image.addProcedure(2, "next", 0x310, 0x10, "l.c", 1);
  image.addCode(0x300, "l.c", {5, 6, 7, 8, 9, 9, 9, 9});
  CCNotCoveredFile file("l.c");
  file.addFunction(image.get_procedure_by_id(1), false);
  EXPECT_EQ(file.m_Functions.at(1)->m_InstructionCount, 4u);
  EXPECT_EQ(file.m_Functions.at(1)->m_Lines, (std::set<std::uint32_t>{6, 7, 8, 9}));
}

TEST(CCModelTest, EndOfTraceAddsCodeThatNeverRanUnlessTheExecutableIsBig) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big);
    ModelRig rig;
    rig.image.addProcedure(1, "ran", 0x100, 8, "a.c");
    rig.image.addProcedure(2, "idle", 0x108, 8, "a.c");
    rig.image.addProcedure(3, "other", 0x110, 8, "b.c");
    rig.image.addProcedure(4, "nodebug", 0x118, 4, "")->m_Unknown = true;
    rig.image.addCode(0x100, "a.c", {1, 2});
    rig.image.addInstruction(0x108, "a.c", 3);
    rig.image.addInstruction(0x10c, "a.c", 4, "beq x", Kind::ConditionalBranch);
    rig.image.addCode(0x110, "b.c", {1, 2});
    rig.image.addInstruction(0x118, "", 0);
    rig.bind();
    rig.run(0x100);
    // Only 0x100 ran. Without the flag, finishing adds idle to the covered file a.c as a never-run
    // function and puts b.c among the not-covered files; with the flag, nothing is added.
    rig.context->processingFinished(big);
    const auto& file = *rig.context->m_Files.at("a.c");
    if (big) {
      EXPECT_EQ(file.m_Functions.size(), 1u);
      EXPECT_TRUE(rig.context->m_NotCoveredFiles.empty());
      continue;
    }
    ASSERT_EQ(file.m_Functions.size(), 2u);
    const auto idle = std::dynamic_pointer_cast<CCNotCoveredFunctionWithBranches>(file.m_Functions.at(2));
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->getBranchesCount(), 1u);
    EXPECT_EQ(file.m_BranchCount, 1u);
    // ran's two instructions plus idle's two.
    EXPECT_EQ(file.m_InstructionCount, 4u);
    ASSERT_EQ(rig.context->m_NotCoveredFiles.size(), 1u);  // the unknown procedure is never listed
    EXPECT_EQ(rig.context->m_NotCoveredFiles.at("b.c")->m_Functions.count(3), 1u);
    // ran was entered by running and idle at the end of the trace; other and nodebug are not in
    // the set.
    EXPECT_EQ(rig.context->m_AddedFunctionIds, (std::set<std::uint32_t>{1, 2}));
  }
}

TEST(CCModelTest, InstructionsWithoutFileOrProcedureIdAreCountedInTheRecordOnly) {
  ModelRig rig;
  rig.image.addProcedure(0, "anonymous", 0x100, 8, "");
  rig.image.addCode(0x100, "", {0, 0});
  rig.bind();
  processortest::LogCapture capture(ccContextLog(), "WARNING");
  rig.run(0x100);
  rig.run(0x100);
  // With no file name and procedure id 0, the instruction lands in the kNoSourceInfo file, yet no
  // function is entered there and no time is added to it.
  const auto& file = *rig.context->m_Files.at(kNoSourceInfo);
  EXPECT_TRUE(file.m_Functions.empty());
  EXPECT_EQ(file.m_Time, 0u);
  const auto record = rig.context->m_Instructions->getInstruction(0x100);
  EXPECT_EQ(record->m_ExecutionCount, 2u);
  EXPECT_FALSE(record->m_SourceLine);
  // One warning for two executions.
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"WARNING: Empty filename"});
}

TEST(CCModelTest, AddressWithoutInstructionIsLoggedAndSkipped) {
  ModelRig rig;
  rig.image.addProcedure(1, "f", 0x100, 4, "a.c");
  rig.image.addCode(0x100, "a.c", {1});
  rig.bind();
  processortest::LogCapture capture(ccContextLog());
  // The image has no code at 0x900.
  rig.run(0x900);
  rig.run(0x900);  // the empty record is cached: no second attempt to enter it
  rig.run(0x100);
  EXPECT_EQ(rig.covered("a.c", 1)->m_ExecutedInstructions, 1u);
  // The first run fails both when entering the record and when processing it. The second fails
  // only when processing, since the empty record is found in the cache.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"ERROR: [addInstruction] Invalid instruction",
                                                       "ERROR: [processInstruction] Invalid instruction",
                                                       "ERROR: [processInstruction] Invalid instruction"}));
}

}  // namespace
}  // namespace vexaov
