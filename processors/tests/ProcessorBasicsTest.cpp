// The pieces every processor shares: kind tests, report and source names, the repeated-message log and the
// per-context execution unit.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "processors/ExecutionUnit.h"
#include "processors/ITraceEventProcessor.h"
#include "processors/RepeatedMessageLog.h"
#include "processors/ReportNames.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace {

// Each flag is the expected result of the predicate of the same name for kind.
struct KindCase {
  std::uint64_t kind;
  bool contextSwitch, program, changeOfFlow, linear, info, error;
};

// In every program row exactly one of linear and change of flow is set; a hardware context is no
// switch, and 0x40 alone is not a program event.
TEST(EventKindTests, SelectTheEventsEachProcessorHandles) {
  const KindCase cases[] = {
      {0xA000, true, false, false, false, false, false},      // software context
      {0x6000, false, false, false, false, false, false},     // hardware context is no switch
      {0xE0, false, true, false, true, false, false},         // linear
      {0x360, false, true, true, false, false, false},        // branch
      {0x560, false, true, true, false, false, false},        // return
      {0x960, false, true, true, false, false, false},        // call
      {0x1160, false, true, true, false, false, false},       // interrupt
      {0x208000E0, false, true, false, true, false, false},   // TQPU task execute
      {0x88000E0, false, true, false, true, false, false},    // TQPU task allocate
      {0x108000E0, false, true, false, true, false, false},   // TQPU accelerator call
      {0x2, false, false, false, false, true, false},         // info
      {0x10, false, false, false, false, false, true},        // error
      {0x70000, false, false, false, false, false, false},    // data read
      {0x30000, false, false, false, false, false, false},    // data address
      {0x1, false, false, false, false, false, false},        // custom
      {0x4, false, false, false, false, false, false},        // signal
      {0x40, false, false, false, false, false, false},       // half the program bits
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(isSoftwareContextSwitch(c.kind), c.contextSwitch);
    EXPECT_EQ(isProgramEvent(c.kind), c.program);
    EXPECT_EQ(isChangeOfFlowEvent(c.kind), c.changeOfFlow);
    EXPECT_EQ(isLinearProgramEvent(c.kind), c.linear);
    EXPECT_EQ(isInfoEvent(c.kind), c.info);
    EXPECT_EQ(isErrorEvent(c.kind), c.error);
  }
}

// Codes 1 to 4 have a text; 0, 5 and -1 give a null pointer.
TEST(EventKindTests, OsAwarenessTexts) {
  const std::pair<int, const char*> cases[] = {{0, nullptr},
                                               {1, "Uboot"},
                                               {2, "Linux User Space"},
                                               {3, "Linux Kernel Space"},
                                               {4, "Linux System"},
                                               {5, nullptr},
                                               {-1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const char* text = osAwarenessText(c.first);
    if (c.second) {
      // ASSERT_NE stops the case before a null pointer could reach EXPECT_STREQ.
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.second);
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
}

// Only a dot after the last slash starts an extension, and an extension given without a dot gets
// one.
TEST(ReportNamesTest, ExtensionIsReplacedOrAppended) {
  const struct {
    const char* output;
    const char* extension;
    const char* report;
  } cases[] = {
      {"trace.csv", ".timeline", "trace.timeline"},
      {"out/trace.csv", ".timeline", "out/trace.timeline"},
      {"trace", ".timeline", "trace.timeline"},
      {"", ".timeline", ".timeline"},
      {"a.b/trace", ".perf", "a.b/trace.perf"},          // a dot in a folder name is no extension
      {"trace.v2.csv", ".calltree", "trace.v2.calltree"},  // only the last dot counts
      {"trace.csv", "flatprofiler", "trace.flatprofiler"},  // the leading dot is added
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(reportFileName(c.output, c.extension), c.report);
  }
}

// The timeline form turns underscores into spaces and the coverage form keeps them; both lower
// every part after the first, so "_LEAD" with an empty first part becomes "_lead".
TEST(ReportNamesTest, SourceNamesLowerCaseEveryPartAfterTheFirst) {
  const struct {
    const char* source;
    const char* timeline;
    const char* coverage;
  } cases[] = {
      {"CORE_A53_0", "CORE a53 0", "CORE_a53_0"},
      {"CORE__0", "CORE  0", "CORE__0"},
      {"Cpu_GPP_CLUSTER_1", "Cpu gpp cluster 1", "Cpu_gpp_cluster_1"},
      {"NOPARTS", "NOPARTS", "NOPARTS"},
      {"_LEAD", " lead", "_lead"},
      {"TAIL_", "TAIL ", "TAIL_"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(timelineSourceName(c.source), c.timeline);
    EXPECT_EQ(coverageSourceName(c.source), c.coverage);
  }
}

TEST(ReportNamesTest, LowerCasingIgnoresTheGlobalLocale) {
  // Bytes above 0x7F stay as they are whatever locale the program runs in.
  const std::string name = "CORE_\xC4\xC5X";
  // setlocale with nullptr queries without changing anything; the result is copied because a later
  // setlocale call may overwrite the returned text.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  // If "C.UTF-8" is not installed, setlocale returns null and leaves the locale as it was, and the
  // expectation still applies.
  std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(timelineSourceName(name), "CORE \xC4\xC5x");
  // The saved locale is restored so later tests run under the locale they started with.
  std::setlocale(LC_ALL, saved.c_str());
}

// Messages are grouped by their first text; the detail is appended only to written lines. The
// first ten of a group are written, and finish adds one line with the rest, here 12 - 10 = 2, so
// 10 + 1 + 1 = 12 lines are captured.
TEST(RepeatedMessageLogTest, WritesTheFirstTenThenCountsTheRest) {
  Log log("processors.test");
  processortest::LogCapture capture(log, "WARNING");
  RepeatedMessageLog messages(log);
  for (int i = 0; i < 12; ++i) messages.write("[A] lost at : ", std::to_string(i), logERROR);
  messages.write("[B] once", logWARNING);
  messages.write("[C] too detailed", logDEBUG);  // below the channel's level: counted, never written
  EXPECT_EQ(messages.count("[A] lost at : "), 12u);
  EXPECT_EQ(messages.count("[C] too detailed"), 1u);
  messages.finish();

  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 12u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[i], "ERROR: [A] lost at : " + std::to_string(i));
  EXPECT_EQ(lines[10], "WARNING: [B] once");
  EXPECT_EQ(lines[11], "ERROR: [A] lost at :  (2 more times not shown)");
}

// A group of exactly ten leaves nothing out, so finish adds no line even with DEBUG captured.
TEST(RepeatedMessageLogTest, NothingLeftOutWritesNoSummary) {
  Log log("processors.test");
  processortest::LogCapture capture(log, "DEBUG");
  RepeatedMessageLog messages(log);
  for (int i = 0; i < 10; ++i) messages.write("[A] ten", logERROR);
  messages.finish();
  EXPECT_EQ(capture.lines().size(), 10u);
}

// ---------------------------------------------------------------------------------------------------------------

struct TestContext : SoftwareContext {
  explicit TestContext(std::int32_t id) : SoftwareContext(id) {}
};

class TestUnit : public ExecutionUnit<TestContext> {
 public:
  // Context 7 is added in the constructor and, as the first context, becomes active with all times
  // zero.
  TestUnit() : ExecutionUnit<TestContext>("CORE_0") { addContext(7); }
  std::shared_ptr<TestContext> createContext(std::uint32_t id) override {
    return std::make_shared<TestContext>(static_cast<std::int32_t>(id));
  }
  TestContext& context(std::uint32_t id) { return *m_Contexts.at(id); }
};

struct Times {
  std::uint64_t activeSince, leftAt, inactive;
};

void expectTimes(TestContext& context, Times times) {
  EXPECT_EQ(context.m_ActiveSince, times.activeSince);
  EXPECT_EQ(context.m_LeftAt, times.leftAt);
  EXPECT_EQ(context.m_InactiveTime, times.inactive);
}

TEST(ExecutionUnitTest, FirstContextHasAllTimesZeroAndIsActive) {
  TestUnit unit;
  ASSERT_TRUE(unit.activeContext());
  EXPECT_EQ(unit.activeContext()->m_Id, 7);
  expectTimes(unit.context(7), {0, 0, 0});
  EXPECT_EQ(unit.name(), "CORE_0");
}

// switchContext returns true for a new id; the new context starts and the old one is left at the
// same time, 40.
TEST(ExecutionUnitTest, SwitchToANewContextCreatesItAtTheTime) {
  TestUnit unit;
  EXPECT_TRUE(unit.switchContext(9, 40));
  EXPECT_EQ(unit.activeContext()->m_Id, 9);
  expectTimes(unit.context(9), {40, 40, 0});
  expectTimes(unit.context(7), {0, 40, 0});
}

// Returning to a known id returns false and adds now minus leftAt: 7 gains 250 - 100 = 150, then
// 400 - 300 = 100, for 250 in all.
TEST(ExecutionUnitTest, InactiveTimeSumsTheGapsBetweenLeavingAndReturning) {
  TestUnit unit;
  EXPECT_TRUE(unit.switchContext(9, 100));
  EXPECT_FALSE(unit.switchContext(7, 250));  // 7 was left at 100
  expectTimes(unit.context(7), {250, 100, 150});
  expectTimes(unit.context(9), {100, 250, 0});
  EXPECT_FALSE(unit.switchContext(9, 300));  // 9 was left at 250
  expectTimes(unit.context(9), {300, 250, 50});
  EXPECT_FALSE(unit.switchContext(7, 400));  // 7 was left at 300
  expectTimes(unit.context(7), {400, 300, 250});
}

// Switching to the active context sets both times to 260 and adds 260 - 260 = 0.
TEST(ExecutionUnitTest, SwitchToTheActiveContextGainsNoInactiveTime) {
  TestUnit unit;
  unit.switchContext(9, 100);
  unit.switchContext(7, 250);
  EXPECT_FALSE(unit.switchContext(7, 260));
  expectTimes(unit.context(7), {260, 260, 150});  // left and entered again at 260
}

// A switch at time 0 takes m_InstructionCount as its time: 7, left at 0, returns at 500 and gains
// 500 inactive units.
TEST(ExecutionUnitTest, TimeZeroUsesTheInstructionCount) {
  TestUnit unit;
  unit.switchContext(9, 0);
  expectTimes(unit.context(9), {0, 0, 0});
  unit.m_InstructionCount = 500;
  unit.switchContext(7, 0);
  expectTimes(unit.context(7), {500, 0, 500});
}

// addContext returns false for a known id and leaves the active context; a new id becomes active
// with zero times even after a switch at 10.
TEST(ExecutionUnitTest, AddContextOfAKnownIdKeepsTheActiveContext) {
  TestUnit unit;
  unit.switchContext(9, 10);
  EXPECT_FALSE(unit.addContext(7));
  EXPECT_EQ(unit.activeContext()->m_Id, 9);
  EXPECT_TRUE(unit.addContext(11));  // a new id becomes active at once
  EXPECT_EQ(unit.activeContext()->m_Id, 11);
  expectTimes(unit.context(11), {0, 0, 0});
  EXPECT_EQ(unit.contexts().size(), 3u);
}

// A time of 50 before leftAt 100 moves activeSince to 50 but adds nothing, rather than the wrapped
// 50 - 100.
TEST(ExecutionUnitTest, AnEarlierIndexAddsNoWrappedInactiveTime) {
  TestUnit unit;
  unit.switchContext(9, 100);
  unit.switchContext(7, 50);  // out of order: 7 was left at 100
  expectTimes(unit.context(7), {50, 100, 0});
}

}  // namespace
}  // namespace vexaov
