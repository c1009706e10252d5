// The timeline report from events over a small fake executable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processors/TimelineProcessor.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace {

using processortest::EventMaker;
using processortest::FakeExecutable;
using processortest::LogCapture;
using processortest::TempFolder;
using processortest::readWholeFile;

// Serves as the no-address value: the tests expect a branch target of all ones to be written as 0,
// and a linear event at all ones to produce no record.
constexpr std::uint64_t kAllOnes = ~std::uint64_t(0);

class TimelineTest : public ::testing::Test {
 protected:
  // main covers 4096 to 4159 and delay 4160 to 4191, with 4-byte instructions; functions that a
  // test adds later still show up in its events.
  TimelineTest() : maker(&executable) {
    executable.addFunction("main", 4096, 64);
    executable.addFunction("delay", 4160, 32);
    maker.addSource(0, "CORE_0");
  }

  // Runs the events through a timeline writing next to "<folder>/trace.csv" and returns the report.
  std::string report(const std::vector<std::shared_ptr<TraceEvent>>& events, int osKind = 0) {
    // osKind selects the TraceType header line, as the cases in
    // WithoutEventsOnlyVersionTraceTypeAndTotal show.
    TimelineProcessor timeline(folder.file("trace.csv"), osKind);
    for (const auto& event : events) timeline.processTraceEvent(event);
    timeline.processingFinished();
    // The report name is the input name with ".csv" replaced by ".timeline".
    EXPECT_EQ(timeline.outputName(), folder.file("trace.timeline"));
    return readWholeFile(folder.file("trace.timeline"));
  }

  TempFolder folder;
  FakeExecutable executable;
  EventMaker maker;
};

TEST_F(TimelineTest, GoldenExample) {
  // Data records as shown: "0 address index count" for a code block, "6 index context" for a
  // switch, "2 index source" for an error, "1 ..." for the info, and the final "3 6" counts the
  // six records. Headers show CORE_0 as "CORE 0".
  const std::string expected =
      "***Version 3\n"
      "***Sources: CORE 0\n"
      "***Contexts: 5\n"
      "*\n"
      "***Trace_Source_ID CORE 0\n"
      "\n"
      "***Context_ID 5\n"
      "\n"
      "**Functions\n"
      "\"main\",4096,64,false\n"
      "\"delay\",4160,32,false\n"
      "\n"
      "**Data\n"
      "0 4096 17 12\n"
      "6 18 5\n"
      "0 4160 19 3\n"
      "0 8192 19 0\n"
      "2 20 CORE_0\n"
      "1 \n"
      "3 6";
  // The branch writes its block at 4160 with count 3, then a target record at 8192 with count 0,
  // even though 8192 lies in no function.
  EXPECT_EQ(report({maker.linear(0, 5, 17, 4096, 12), maker.contextSwitch(0, 5, 18),
                    maker.branch(0, 5, 19, 4160, 4160, 8192, 3), maker.error(0, 20),
                    maker.info(0, 21, "Trace buffer read finished.")}),
            expected);
}

TEST_F(TimelineTest, WithoutEventsOnlyVersionTraceTypeAndTotal) {
  // Kinds 0 and 7 both print no TraceType line.
  const std::pair<int, const char*> cases[] = {
      {0, "***Version 3\n3 0"},
      {1, "***Version 3\n***TraceType: Uboot\n3 0"},
      {2, "***Version 3\n***TraceType: Linux User Space\n3 0"},
      {3, "***Version 3\n***TraceType: Linux Kernel Space\n3 0"},
      {4, "***Version 3\n***TraceType: Linux System\n3 0"},
      {7, "***Version 3\n3 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(report({}, c.first), c.second);
  }
}

TEST_F(TimelineTest, SourceWithOnlyAnErrorHasNoContext) {
  maker.addSource(3, "CORE_A53_1");
  // An error alone creates the source section but no Context_ID or Functions block; the one error
  // record makes the total "3 1".
  EXPECT_EQ(report({maker.error(3, 4)}),
            "***Version 3\n***Sources: CORE a53 1\n*\n***Trace_Source_ID CORE a53 1\n\n**Data\n2 4 CORE_A53_1\n3 1");
}

// The "**Data" lines of source CORE 0 for the events.
std::vector<std::string> dataLines(const std::string& report) {
  // Collection stops at the next "***" header, so only the first source's records are read; the
  // final "3 N" total has no trailing newline and is never collected. A report without "**Data"
  // gives an empty list.
  std::vector<std::string> lines;
  const std::size_t start = report.find("**Data\n");
  if (start == std::string::npos) return lines;
  // 7 is the length of "**Data\n".
  std::size_t at = start + 7;
  for (std::size_t end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
    if (report.compare(at, 3, "***") == 0) break;
    lines.push_back(report.substr(at, end - at));
  }
  return lines;
}

TEST_F(TimelineTest, RecordsOfProgramEvents) {
  // 0x2000 and 0x2010 appear in the records as 8192 and 8208.
  executable.addFunction("dup", 0x2000, 16);
  executable.addFunction("dup", 0x2010, 16);  // same name, another start: another function
  // Worked counts with 4-byte instructions: 4152 with 4 entries covers 4152 and 4156 of main and
  // 4160 and 4164 of delay, giving two blocks of 2; 4184 with 5 entries has only 4184 and 4188
  // inside delay, so one block of 2; 4098 lies between instructions, so nothing is recorded.
  const struct {
    const char* what;
    std::shared_ptr<TraceEvent> event;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty history counts one", maker.linear(0, 1, 7, 4100, 0), {"0 4100 7 1"}},
      {"run across two functions", maker.linear(0, 1, 7, 4152, 4), {"0 4152 7 2", "0 4160 7 2"}},
      {"same name, other start", maker.linear(0, 1, 7, 0x2000, 8), {"0 8192 7 4", "0 8208 7 4"}},
      // The branch at 4100 in main runs after the two instructions of delay.
      {"first instruction elsewhere", maker.branch(0, 1, 7, 4160, 4100, 4096, 2),
       {"0 4100 7 0", "0 4160 7 2", "0 4100 7 1", "0 4096 7 0"}},
      // A run before the branch (as Nexus events carry it): one block from the run's start, the branch counted.
      {"run ending in its branch", maker.branch(0, 1, 7, 4096, 4108, 4160, 3), {"0 4096 7 4", "0 4160 7 0"}},
      {"branch among the instructions", maker.branch(0, 1, 7, 4096, 4100, 4160, 3), {"0 4096 7 3", "0 4160 7 0"}},
      {"target all ones written as 0", maker.branch(0, 1, 7, 4100, 4100, kAllOnes, 1), {"0 4100 7 1", "0 0 7 0"}},
      {"history past the code", maker.linear(0, 1, 7, 4184, 5), {"0 4184 7 2"}},
      {"no instruction at the address", maker.linear(0, 1, 7, 4098, 3), {}},
      {"address all ones", maker.linear(0, 1, 7, kAllOnes, 3), {}},
  };
  // Every case writes a fresh report to the same file, replacing the previous one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dataLines(report({c.event})), c.lines);
  }
}

TEST_F(TimelineTest, ContextSwitchesAndFirstContext) {
  // The context made for the first program event gets no "6" line; switching back to it does.
  const std::string text = report({maker.linear(0, 5, 1, 4096, 1), maker.contextSwitch(0, 9, 2),
                                   maker.contextSwitch(0, 5, 3), maker.hardwareContext(0, 4, 4)});
  // The hardware context event writes no record; context 5, revisited after 9, gets a switch
  // record this time.
  EXPECT_EQ(dataLines(text), (std::vector<std::string>{"0 4096 1 1", "6 2 9", "6 3 5"}));
  EXPECT_NE(text.find("***Sources: CORE 0\n***Contexts: 5\n***Contexts: 9\n*\n"), std::string::npos);
  // Every context lists the functions of its own.
  EXPECT_NE(text.find("***Context_ID 9\n\n**Functions\n\"main\",4096,64,false\n\"delay\",4160,32,false\n\n"),
            std::string::npos);
}

TEST_F(TimelineTest, SourceWithoutExecutableHasAContextButNoTableOfContentsEntry) {
  // Captures only ERROR lines of the timeline log for this scope.
  LogCapture log(timelineLog(), "ERROR");
  maker.addSource(2, "CORE_2", false);
  const std::string text = report({maker.linear(2, 1, 5, 4096, 2)});
  // The source without an executable is absent from the "***Sources" line, yet its context still
  // lists the functions; its linear event makes no record, so the total is 0.
  EXPECT_EQ(text,
            "***Version 3\n***Trace_Source_ID CORE 2\n\n***Context_ID 1\n\n**Functions\n\"main\",4096,64,false\n"
            "\"delay\",4160,32,false\n\n**Data\n3 0");
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"ERROR: [TimelineSourceInfo][addEventToList] Not found executable for address : "
                                      "4096"}));
}

TEST_F(TimelineTest, SourcesInUnsignedIdOrderAndContextIdsUnsigned) {
  // Read as unsigned, -2 is 4294967294, so LAST sorts after 7; context -1 likewise prints as
  // 4294967295.
  maker.addSource(-2, "LAST");
  maker.addSource(7, "MID_X");
  const std::string text = report({maker.error(-2, 1), maker.contextSwitch(7, -1, 2), maker.error(0, 3)});
  const std::size_t first = text.find("***Trace_Source_ID CORE 0");
  const std::size_t mid = text.find("***Trace_Source_ID MID x");
  const std::size_t last = text.find("***Trace_Source_ID LAST");
  ASSERT_NE(last, std::string::npos);
  EXPECT_LT(first, mid);
  EXPECT_LT(mid, last);
  EXPECT_NE(text.find("***Contexts: 4294967295\n"), std::string::npos);
  EXPECT_NE(text.find("6 2 4294967295\n"), std::string::npos);
  // Three records: the two errors and the switch.
  EXPECT_EQ(text.substr(text.size() - 4), "\n3 3");
}

TEST_F(TimelineTest, EventsOfUnknownSourcesAndOtherKindsAreSkipped) {
  LogCapture log(timelineLog(), "ERROR");
  TimelineProcessor timeline(folder.file("x"), 0);
  timeline.processTraceEvent(nullptr);
  for (int i = 0; i < 3; ++i) {
    timeline.processTraceEvent(maker.linear(42, 1, i, 4096, 2));  // source 42 is not in the data set
    timeline.processTraceEvent(maker.contextSwitch(43, 1, i));
  }
  timeline.processTraceEvent(maker.info(0, 1, "Trace buffer read"));  // only the end marker makes a source
  timeline.processTraceEvent(maker.hardwareContext(0, 1, 2));
  timeline.processingFinished();
  // The nullptr and the events of sources 42 and 43 produce nothing, and each unknown source is
  // logged only once despite three events each.
  EXPECT_EQ(readWholeFile(folder.file("x.timeline")), "***Version 3\n3 0");
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "ERROR: Invalid trace event",
                "ERROR: [TimelineProcessor] Trace source not in the event's data set, its events are skipped : 42",
                "ERROR: [TimelineProcessor] Trace source not in the event's data set, its events are skipped : 43"}));
}

TEST_F(TimelineTest, RepeatedLookupFailuresAreWrittenTenTimesThenCounted) {
  LogCapture log(timelineLog(), "ERROR");
  maker.addSource(2, "CORE_2", false);
  std::vector<std::shared_ptr<TraceEvent>> events;
  for (int i = 0; i < 25; ++i) events.push_back(maker.linear(2, 1, i, 4096, 1));
  report(events);
  const std::vector<std::string> lines = log.lines();
  // Ten full messages plus one summary line that counts the remaining 15 of the 25 failures; the
  // summary omits the address.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines.back(),
            "ERROR: [TimelineSourceInfo][addEventToList] Not found executable for address :  (15 more times not shown)");
}

TEST_F(TimelineTest, FunctionListSkipsUnknownAndMarksInlined) {
  FakeExecutable other;
  other.addFunction("outer", 0x100, 16, 4, false);
  other.addFunction("inl", 0x110, 8, 4, true);
  other.addFunction("??", 0x200, 8, 4, false, true);
  other.addFunction("zero", 0, 8);  // a segment starting at 0 is no function
  EventMaker otherMaker(&other);
  otherMaker.addSource(1, "C_1");
  TimelineProcessor timeline(folder.file("f.csv"), 0);
  // A single context switch is enough to create the context and its function list.
  timeline.processTraceEvent(otherMaker.contextSwitch(1, 3, 1));
  timeline.processingFinished();
  EXPECT_NE(readWholeFile(folder.file("f.timeline")).find("**Functions\n\"outer\",256,16,false\n\"inl\",272,8,true\n\n"),
            std::string::npos);
}

TEST_F(TimelineTest, ManyRecordsKeepTheirOrderThroughTheTemporaryFile) {
  std::vector<std::shared_ptr<TraceEvent>> events;
  // Addresses cycle through 4096 to 4124, so every event falls in main; because the index appears
  // in each record, checking every 997th line verifies the order.
  constexpr int kEvents = 20000;  // well beyond what is kept in memory before spilling
  for (int i = 0; i < kEvents; ++i) events.push_back(maker.linear(0, 5, i, 4096 + 4 * (i % 8), 1));
  const std::vector<std::string> lines = dataLines(report(events));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kEvents));
  for (int i = 0; i < kEvents; i += 997) {
    EXPECT_EQ(lines[i], "0 " + std::to_string(4096 + 4 * (i % 8)) + " " + std::to_string(i) + " 1");
  }
}

TEST_F(TimelineTest, UnwritableReportIsLogged) {
  LogCapture log(timelineLog(), "ERROR");
  // The parent directories do not exist, so opening fails; the test expects only this log line and
  // no exception.
  TimelineProcessor timeline(folder.file("missing/dir/trace.csv"), 0);
  timeline.processingFinished();
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"ERROR: [saveTimelineInfo] Could not open file for saving timeline!"}));
}

}  // namespace
}  // namespace vexaov
