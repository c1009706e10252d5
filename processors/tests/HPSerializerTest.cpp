// The .calltree and .perf reports of a small run, written out by hand: main calls a function named "Unknown" from
// three sites, one instruction each time unit.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <sstream>

#include "processors/HPSerializer.h"
#include "processors/tests/HPFakeExecutable.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace {

using namespace processortest;

// Compared byte for byte with the written file. Every column name, width and type must match the
// serializer's output exactly, including the doubled percent signs, which the raw strings keep
// literally.
const char* const kCallTreeHeader =
    "**2\nU-Boot\n\n**Lines\n\n"
    R"("Call Pair": "Caller ID"(width 70, sort, int); "Caller Function ID"(width 70, sort, int); )"
    R"("Caller Name"(width 200, sort, string); "Call Site"(width 70, sort, bigint); "Callee ID"(width 70, sort, int); )"
    R"("Callee Function ID"(width 70, sort, int); "Callee Name"(width 200, sort, string); )"
    R"("Number of calls"(width 80, sort, int); "Source File Path"(width 2056, sort, string); )"
    R"("Line Number"(width 60, sort, int); "%% Total calls of parent"(width 60, sort, float); )"
    R"("%% Total times it was called"(width 60, sort, float); "Max Call Stack"(width 10, sort, string); )"
    R"("Max Size Stack"(width 10, sort, string); "Inclusive Time"(width 70, sort, float); )"
    R"("Grayed Out"(width 10, sort, string))"
    "\n\n\n";

const char* const kCallTreeData =
    "# CORE_a53_0\n\n## Context 1\n\n**Data\n\n*0\n"
    R"("Call Pair": "0"; "0"; "<START>"; "0"; "2"; "2"; "main"; "1"; "src/main.c"; "20"; "100.00"; "100.00"; )"
    R"("true"; "true"; "11"; "false"; )"
    "\n"
    R"("Call Pair": "2"; "2"; "main"; "4100"; "3"; "3"; "<no debug info>"; "1"; "src/Unknown.c"; "30"; "33.33"; )"
    R"("33.33"; "true"; "true"; "6"; "false"; )"
    "\n"
    R"("Call Pair": "2"; "2"; "main"; "4104"; "4"; "3"; "<no debug info>"; "1"; "src/Unknown.c"; "30"; "33.33"; )"
    R"("33.33"; "false"; "false"; "6"; "false"; )"
    "\n"
    R"("Call Pair": "2"; "2"; "main"; "4108"; "5"; "3"; "<no debug info>"; "1"; "src/Unknown.c"; "30"; "33.33"; )"
    R"("33.33"; "false"; "false"; "6"; "false"; )"
    "\n\n";

// Matched exactly, like the call-tree header. The columns ending in 0 form one metric group: 11
// function columns and 6 pair columns, the group counted by columnsPerGroup in the next test.
const char* const kPerfHeader =
    "**2\nUboot\n\n**Lines\n\n"
    R"("Function": "Function Name"(width 200, sort, string); "Num Calls"(width 80, sort, int); )"
    R"("Inclusive"(width 60, sort, float); "Min Inclusive"(width 60, sort, float); )"
    R"("Max Inclusive"(width 70, sort, float); "Avg Inclusive"(width 70, sort, float); )"
    R"("Percent Inclusive"(width 60, sort, float); "Exclusive"(width 60, sort, float); )"
    R"("Min Exclusive"(width 60, sort, float); "Max Exclusive"(width 70, sort, float); )"
    R"("Avg Exclusive"(width 70, sort, float); "Percent Exclusive"(width 60, sort, float); )"
    R"("Percent Total Calls"(width 70, sort, float); "Code Size"(width 70, sort, int); )"
    R"("Variable0"(width 60, sort, float); "Inclusive0"(width 60, sort, float); )"
    R"("Min Inclusive0"(width 60, sort, float); "Max Inclusive0"(width 70, sort, float); )"
    R"("Avg Inclusive0"(width 70, sort, float); "Percent Inclusive0"(width 60, sort, float); )"
    R"("Exclusive0"(width 60, sort, float); "Min Exclusive0"(width 60, sort, float); )"
    R"("Max Exclusive0"(width 70, sort, float); "Avg Exclusive0"(width 70, sort, float); )"
    R"("Percent Exclusive0"(width 60, sort, float); )"
    "\n"
    R"("Call Pair": "Caller"(width 200, sort, string); "Callee"(width 200, sort, string); )"
    R"("Num Calls Callee"(width 80, sort, int); "Inclusive Callee"(width 60, sort, float); )"
    R"("Min Inclusive Callee"(width 60, sort, float); "Max Inclusive Callee"(width 70, sort, float); )"
    R"("Avg Inclusive Callee"(width 70, sort, float); "Percent Callee"(width 60, sort, float); )"
    R"("Percent Caller"(width 60, sort, float); "Inclusive Callee0"(width 60, sort, float); )"
    R"("Min Inclusive Callee0"(width 60, sort, float); "Max Inclusive Callee0"(width 70, sort, float); )"
    R"("Avg Inclusive Callee0"(width 70, sort, float); "Percent Callee0"(width 60, sort, float); )"
    R"("Percent Caller0"(width 60, sort, float); "Call Site"(width 60, sort, bigint);)"
    "\n\n";

// Each pair's total is set to the callee's inclusive total when the bottom frame is left; its average is clamped to
// its maximum.
#define PAIR_ROW(site)                                                                                          \
  R"("Call Pair": "main"; "<no debug info>"; "1"; "6"; "2"; "2"; "2"; "100.00"; "33.33"; "6"; "2"; "2"; "2"; )" \
  R"("100.00"; "33.33"; "0x)" site "\"\n"

// main has 1 call, inclusive 11 and exclusive 5 (0x1000, 0x1004, 0x1008, 0x100c, 0x1010), so 5/11
// = 45.45 percent, with code size 32 = 0x20. The callee has 3 calls of 2 units each, 6 in total,
// so 6/11 = 54.55 percent, with code size 8. The shares of all calls are 1/4 = 25.00 and 3/4 =
// 75.00. Sections *3 and *4 are the ones named by link 3 and link 4, and each lists the same three
// pairs by call site in hex.
const char* const kPerfData =
    "# CORE_a53_0\n\n## Context 1\n\n**Data\n\n*0\n"
    R"("Function": "main"(link 3); "1"; "11"; "11"; "11"; "11"; "100.00"; "5"; "5"; "5"; "5"; "45.45"; "25.00"; )"
    R"("32"; "11"; "11"; "11"; "11"; "11"; "100.00"; "5"; "5"; "5"; "5"; "45.45"; )"
    "\n"
    R"("Function": "<no debug info>"(link 4); "3"; "6"; "2"; "2"; "2"; "54.55"; "6"; "2"; "2"; "2"; "54.55"; )"
    R"("75.00"; "8"; "6"; "6"; "2"; "2"; "2"; "54.55"; "6"; "2"; "2"; "2"; "54.55"; )"
    "\n\n"
    "*3\n" PAIR_ROW("1004") PAIR_ROW("1008") PAIR_ROW("100c") "\n"
    "*4\n" PAIR_ROW("1004") PAIR_ROW("1008") PAIR_ROW("100c") "\n";

TEST(HPSerializerTest, SmallRunGivesTheHandWrittenReports) {
  ProfiledExecutable executable;
  // main spans 0x1000 to 0x101f in eight 4-byte instructions, and the callee spans 0x2000 to
  // 0x2007 in two.
  executable.addFunction("main", 0x1000, 0x20, 2);
  executable.addFunction("Unknown", 0x2000, 0x8, 3);
  // All three sites call the same entry, so one callee function gets three call pairs.
  for (std::uint64_t site : {0x1004, 0x1008, 0x100c}) executable.place(site, FakeOp::Call, 0x2000);
  executable.place(0x2004, FakeOp::Return);
  EventMaker maker(&executable);
  maker.addSource(0, "CORE_A53_0");
  TempFolder folder;
  // The reports are written beside run.csv as run.calltree and run.perf. Going by the expected
  // headers here and in the other tests, the third argument picks the platform line: 1 gives
  // U-Boot (Uboot in .perf), 2 gives Linux User Space, and 5 gives none.
  HierarchicalProcessor profiler(folder.file("run.csv"), {}, 1);
  std::uint64_t index = 0;
  // Eleven one-unit samples. Each call site is followed by the callee's two instructions, and then
  // by the next main instruction, which the return at 0x2004 leads back to.
  for (std::uint64_t pc : {0x1000, 0x1004, 0x2000, 0x2004, 0x1008, 0x2000, 0x2004, 0x100c, 0x2000, 0x2004, 0x1010}) {
    profiler.processTraceEvent(maker.linear(0, 1, ++index, pc, 1));
  }
  // Writes both reports, so the files are read only after this.
  profiler.processingFinished();
  EXPECT_EQ(readWholeFile(folder.file("run.calltree")), std::string(kCallTreeHeader) + kCallTreeData);
  EXPECT_EQ(readWholeFile(folder.file("run.perf")), std::string(kPerfHeader) + kPerfData);
}

}  // namespace
}  // namespace vexaov

namespace vexaov {
namespace {

using namespace processortest;

// Cells of a row or columns of a schema line: every one but a call-site cell ends in "; ".
std::size_t cellCount(const std::string& line) {
  std::size_t count = 0;
  for (std::size_t at = line.find("; "); at != std::string::npos; at = line.find("; ", at + 2)) ++count;
  // A pair row's last cell, the call site, ends in a quote, and the pair schema line ends in ");"
  // with no space, so both need one added. In function lines every cell ends in "; ".
  return line.find("\"Call Pair\": ") == 0 ? count + 1 : count;
}

// One setting of per-instruction metrics, together with the expected width of each metric column
// group.
struct MetricsCase {
  const char* name;
  PerfMetrics first;  // metrics of the first instruction; later ones add 1 to every value
  // Each group adds 11 function columns and 6 pair columns on top of 14 and 10. With no metrics
  // the counts are 25 and 16, the widths of kPerfHeader; all five kinds give 14 + 11 * 15 = 179
  // and 10 + 6 * 15 = 100.
  std::size_t columnsPerGroup;
};

TEST(HPSerializerTest, MetricColumnsOfHeaderAndRowsAgree) {
  const MetricsCase cases[] = {
      {"no metrics", {}, 1},
      {"all five kinds: 15 columns, no cap", makePerfMetrics(), 15},
      {"a short p: fresh lengths win", {{'p', {5, 5}}}, 4},
      {"a long p", {{'p', {5, 5, 5, 5, 5}}}, 6},
      {"e alone is never written", {{'e', {1, 2, 3, 4, 5}}}, 1},
      {"an unknown kind counts but is not written", {{'x', {1, 2}}}, 3},
  };
  for (const MetricsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProfiledExecutable executable;
    executable.addFunction("main", 0x1000, 0x20, 2);
    executable.addFunction("work", 0x2000, 0x8, 3);
    executable.place(0x1004, FakeOp::Call, 0x2000);
    executable.place(0x2004, FakeOp::Return);
    EventMaker maker(&executable);
    maker.addSource(0, "CORE_A53_0");
    TempFolder folder;
    // Parameter 5 writes no platform line, which the prefix check below relies on.
    HierarchicalProcessor profiler(folder.file("run"), {}, 5);
    std::uint64_t index = 0;
    PerfMetrics metrics = c.first;
    for (std::uint64_t pc : {0x1000, 0x1004, 0x2000, 0x2004, 0x1008}) {
      ExecHistory history;
      // The history is built before the increment, so the first instruction carries c.first and
      // each later one carries 1 more per value: a short p of {5, 5} is followed by {6, 6} and
      // then {7, 7}. The no-metrics case sends no MetricsInfo at all.
      history.pushBack(false, 0, c.first.empty() ? nullptr : std::make_shared<MetricsInfo>(MetricsInfo{metrics}));
      for (auto& kind : metrics) {
        for (auto& value : kind.second) ++value;
      }
      profiler.processTraceEvent(
          createAsmLinearProgramTraceEvent(maker.dataSet(), 0, 0, -1, -1, 0, ++index, pc, 0, history, -1));
    }
    profiler.processingFinished();
    const std::string perf = readWholeFile(folder.file("run.perf"));
    ASSERT_EQ(perf.rfind("**2\n**Lines\n\n", 0), 0u) << perf;
    EXPECT_NE(perf.find("\n## Default Context\n"), std::string::npos);
    std::istringstream lines(perf);
    std::size_t functionColumns = 0, pairColumns = 0, functionRows = 0, pairRows = 0;
    // Header lines come before rows, so each row is compared with a column count that has already
    // been read. A schema line is told apart by its leading Function Name cell or by containing
    // "(width". Those checks must come before the generic row checks, which would also match
    // schema lines.
    for (std::string line; std::getline(lines, line);) {
      const bool pairLine = line.rfind("\"Call Pair\": ", 0) == 0;
      if (line.rfind("\"Function\": \"Function Name\"", 0) == 0) {
        functionColumns = cellCount(line);
      } else if (pairLine && line.find("(width") != std::string::npos) {
        pairColumns = cellCount(line);
      } else if (line.rfind("\"Function\": ", 0) == 0) {
        ++functionRows;
        EXPECT_EQ(cellCount(line), functionColumns) << line;
      } else if (pairLine) {
        ++pairRows;
        EXPECT_EQ(cellCount(line), pairColumns) << line;
      }
    }
    EXPECT_EQ(functionColumns, 14 + 11 * c.columnsPerGroup);
    EXPECT_EQ(pairColumns, 10 + 6 * c.columnsPerGroup);
    EXPECT_EQ(functionRows, 2u);
    EXPECT_EQ(pairRows, 2u);  // main -> work, outgoing and incoming
  }
}

}  // namespace
}  // namespace vexaov
