// The code coverage report written from a hand-built executable: the documented example byte for byte, the
// header variants, the line tracking of the detail sections, inline-call rows, equally named functions and the
// stall columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processors/CCSerializer.h"
#include "processors/CodeCoverageProcessor.h"
#include "processors/tests/CCTestImage.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace {

using cctest::Kind;
using cctest::TestImage;
using processortest::readWholeFile;
using processortest::TempFolder;

// The four schema lines of the report header (File, Function, Source and Assembly), each ending in
// "@" where schemas() puts the suffix, then a blank line.
const std::string kSchemas =
    "\"File\": \"File/Function\"(width 200, sort); \"Address\"(width 80, sort, bigint); \"Covered ASM %\"(width 100, "
    "sort, float); \"Not Covered ASM %\"(width 100, sort, float); \"Total ASM instructions\"(width 80, sort, int); "
    "\"Covered Source %\"(width 100, sort, float); \"Partially Covered Source %\"(width 100, sort, float); \"Not "
    "Covered Source %\"(width 100, sort, float); \"Total number of source lines\"(width 80, sort, int); \"ASM "
    "Decision Coverage %\"(width 80, sort, float); \"Time\"(width 80, sort, long); \"Size\"(width 80, sort, "
    "int)@\n"
    "\"Function\": \"File/Function\"(width 200, sort); \"Address\"(width 80, sort, bigint); \"Covered ASM %\"(width "
    "100, sort, float); \"Not Covered ASM %\"(width 100, sort, float); \"Total ASM instructions\"(width 80, sort, "
    "int); \"Covered Source %\"(width 100, sort, float); \"Partially Covered Source %\"(width 100, sort, float); "
    "\"Not Covered Source %\"(width 100, sort, float); \"Total number of source lines\"(width 80, sort, int); \"ASM "
    "Decision Coverage %\"(width 80, sort, float); \"Time\"(width 80, sort, long); \"Size\"(width 80, sort, "
    "int)@\n"
    "\"Source\"(bold, courier): \"Line\"(width 80, source_line); \"Instruction\"(width 300, source_file); "
    "\"Coverage\"(width 110, coverage); \"ASM Decision Coverage\"(width 100); \"ASM Count\"(width 80, int); "
    "\"Time\"(width 80, long)@\n"
    "\"Assembly\"(courier): \"Address\"(width 80, ident 1, bigint); \"Instruction\"(width 300, ident 3); "
    "\"Coverage\"(width 110, coverage); \"ASM Decision Coverage\"(width 100, decision_coverage); \"ASM "
    "Count\"(width 80, int); \"Time\"(width 80, long)@\n\n";
// The five stall columns that the stall test expects after the base columns of every schema line.
const std::string kStallSuffix =
    "; \"Chof Stalls\"(width 80, sort, int);\"Interlock Stalls\"(width 90, sort, int);\"Memory Stalls\"(width 90, "
    "sort, int);\"Program Stalls\"(width 90, sort, int);\"Rewind Stalls\"(width 85, sort, int)";

// The schema lines with `suffix` at each "@".
std::string schemas(const std::string& suffix) {
  // Copies kSchemas and replaces each "@" with suffix, so schemas("") is the header without stall
  // columns.
  std::string text;
  for (const char c : kSchemas) {
    if (c == '@') {
      text += suffix;
    } else {
      text += c;
    }
  }
  return text;
}

// A processor over a test image with one source, fed events, finished, and its report read.
struct ReportRig {
  // With the default entry for source 0, times come from the values the events carry, as the
  // documented example traces. Tests passing an empty set get one time unit per executed
  // instruction. folder is declared before processor, so it exists when this initializer asks it
  // for a path.
  explicit ReportRig(TraceGeneratorTimestamps timestamps = {{0, true}}, int osKind = 0)
      : processor(std::make_shared<CodeCoverageProcessor>(folder.file("trace.csv"), timestamps, osKind)) {}

  // Called after the image is filled; source 0's name becomes the report's "# " heading.
  void start(const std::string& sourceName = "cpu0") {
    maker = std::make_unique<processortest::EventMaker>(&image);
    maker->addSource(0, sourceName);
  }
  void linear(int context, std::uint64_t address, std::uint32_t count, std::uint64_t value) {
    // Each event gets the next index. count is the number of consecutive instructions run from
    // address, and context -1 gives the "Default Context" heading.
    processor->processTraceEvent(maker->linear(0, context, ++index, address, count, value));
  }
  // The report lands beside the trace path, with ".flatprofiler" in place of ".csv".
  std::string finish() {
    processor->processingFinished();
    return readWholeFile(folder.file("trace.flatprofiler"));
  }

  TempFolder folder;
  TestImage image;
  std::unique_ptr<processortest::EventMaker> maker;
  std::shared_ptr<CodeCoverageProcessor> processor;
  std::uint64_t index = 0;
};

TEST(CCReportTest, DocumentedExampleByteForByte) {
  ReportRig rig;
  TestImage& image = rig.image;
  // main has room for seven instructions (28 bytes), but only five are added, so its totals count
  // five.
  image.addProcedure(4, "main", 0x1000, 28, "main.c", 10);
  image.addProcedure(7, "loop", 0x1020, 12, "main.c", 20);
  image.addProcedure(9, "bump", 0x1100, 8, "util.c", 3);
  image.addInstruction(0x1000, "main.c", 10, "mov r0, #0");
  image.addInstruction(0x1004, "main.c", 13, "ldr r1, [r0]");
  image.addInstruction(0x1008, "main.c", 13, "str r1, [r0]");
  image.addInstruction(0x100c, "main.c", 15, "add r1, r1, #1");
  image.addInstruction(0x1010, "main.c", 0, "nop");
  image.addInstruction(0x1020, "main.c", 20, "sub r2, r2, #1");
  image.addInstruction(0x1024, "main.c", 20, "cmp r2, #0");
  // The only conditional branch. It runs once as a linear step, so only its not-taken direction is
  // seen: one of two directions, 50.00.
  image.addInstruction(0x1028, "main.c", 20, "bne 0x1020", Kind::ConditionalBranch);
  image.addInstruction(0x1100, "util.c", 3, "add r0, r0, #1");
  image.addInstruction(0x1104, "util.c", 3, "bx lr", Kind::Return);
  rig.start("cpu0");
  // Switches source 0 to context 3, which the following events use.
  rig.processor->processTraceEvent(rig.maker->contextSwitch(0, 3, ++rig.index));
  // Timestamps (history values) give the elapsed times 100 + 200 (0x1000 twice), 0, 200, then 100, 300, 300.
  for (const auto& run : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
           {0x1000, 100}, {0x1000, 300}, {0x1004, 300}, {0x1010, 500}, {0x1020, 600}, {0x1024, 900}, {0x1028, 1200}}) {
    // Per function: main gets 100 + 200 + 0 + 200 = 500 and loop gets 100 + 300 + 300 = 700;
    // main.c totals 1200.
    rig.linear(3, run.first, 1, run.second);
  }
  // Named after the events and before finishing, which gives the heading "Context 3 / init".
  rig.processor->sources().at(0)->contexts().at(3)->m_Name = "init";
  const std::string report = rig.finish();

  const std::string summary =
      "# cpu0\n"
      "\n"
      "## Context 3 / init\n"
      "**Data\n"
      "\n"
      "*0\n"
      "\"File\"(index 0): \"main.c\"(link 8,link 5); \"N/A\"; \"75.00\"; \"25.00\"; \"8\"; \"50.00\"; \"25.00\"; "
      "\"25.00\"; \"4\"; \"50.00\"; \"1200\"; \"40\"\n"
      "\"Function\"(parent 0): \"loop\"(link 8); \"0x1020\"; \"100.00\"; \"0.00\"; \"3\"; \"100.00\"; \"0.00\"; "
      "\"0.00\"; \"1\"; \"50.00\"; \"700\"; \"12\"\n"
      "\"Function\"(parent 0): \"main\"(link 5); \"0x1000\"; \"60.00\"; \"40.00\"; \"5\"; \"33.33\"; \"33.33\"; "
      "\"33.33\"; \"3\"; \"N/A\"; \"500\"; \"28\"\n"
      "\"File\"(index 1): \"util.c\"(link 10); \"N/A\"; \"0.00\"; \"100.00\"; \"2\"; \"0.00\"; \"0.00\"; \"100.00\"; "
      "\"1\"; \"N/A\"; \"0\"; \"8\"\n"
      "\"Function\"(parent 1): \"bump\"(link 10); \"0x1100\"; \"0.00\"; \"100.00\"; \"2\"; \"0.00\"; \"0.00\"; "
      "\"100.00\"; \"1\"; \"N/A\"; \"0\"; \"8\"\n"
      "\n"
      "*5\n"
      "\"Source\"(background light_blue): \"10\"; \"main.c\"; \"covered\"; \"\"; \"2\"; \"300\"\n"
      "\"Assembly\"(background light_blue): \"0x1000\"; \"mov r0, #0\"; \"covered\"; \"0\"; \"2\"; \"300\";\n"
      "\"Source\": \"11\"; \"main.c\"; \"\"; \"\"; \"\"; \"\"\n"
      "\"Source\": \"12\"; \"\"; \"\"; \"\"; \"\"; \"\"\n"
      "\"Source\": \"13\"; \"\"; \"partially covered\"; \"\"; \"1\"; \"0\"\n"
      "\"Assembly\": \"0x1004\"; \"ldr r1, [r0]\"; \"covered\"; \"0\"; \"1\"; \"0\";\n";
  // bump and util.c never ran, so every row reads not covered with zero counts and times.
  const std::string lastSection =
      "\n"
      "*10\n"
      "\"Source\": \"3\"; \"util.c\"; \"not covered\"; \"\"; \"0\"; \"0\"\n"
      "\"Assembly\": \"0x1100\"; \"add r0, r0, #1\"; \"not covered\"; \"0\"; \"0\"; \"0\";\n"
      "\"Assembly\": \"0x1104\"; \"bx lr\"; \"not covered\"; \"0\"; \"0\"; \"0\";\n";
  // Kind 0 without the big-executable flag, the same header as HeaderVariants' first case.
  const std::string header = "**2\n\n\n**Lines\n\n" + schemas("");
  ASSERT_EQ(report.substr(0, header.size()), header);
  EXPECT_EQ(report.substr(header.size(), summary.size()), summary);
  ASSERT_GE(report.size(), lastSection.size());
  EXPECT_EQ(report.substr(report.size() - lastSection.size()), lastSection);
  EXPECT_NE(report.find("\n*8\n"), std::string::npos);
}

TEST(CCReportTest, HeaderVariants) {
  struct Case {
    int kind;
    bool bigExecutable;
    std::string expected;  // before "**Lines"
  };
  // Kinds 3 and 4 write the options line with or without the flag, and for kinds 0 and 2 the flag
  // adds it. Kind 1 ends after one newline, and kind 5 writes only the count line.
  const std::vector<Case> cases = {
      {0, false, "**2\n\n\n"},
      {1, false, "**2\nUboot\n"},
      {2, false, "**2\nLinux User Space\n\n"},
      {3, false, "**2\nLinux Kernel Space\n\nOPTIONS:BIG_EXECUTABLES_OPTIMIZATION\n\n"},
      {4, false, "**2\nLinux System\n\nOPTIONS:BIG_EXECUTABLES_OPTIMIZATION\n\n"},
      {5, false, "**2\n"},
      {0, true, "**2\n\n\nOPTIONS:BIG_EXECUTABLES_OPTIMIZATION\n\n"},
      {2, true, "**2\nLinux User Space\n\nOPTIONS:BIG_EXECUTABLES_OPTIMIZATION\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Empty timestamps and no events, so the report is only the header and the schemas.
    ReportRig rig({}, c.kind);
    rig.processor->setBigExecutablesOptimization(c.bigExecutable);
    EXPECT_EQ(rig.finish(), c.expected + "**Lines\n\n" + schemas(""));
  }
}

TEST(CCReportTest, LineTrackingWritesGapRowsForwardOnly) {
  ReportRig rig{TraceGeneratorTimestamps()};
  // Lines 0, 10, 14 (gaps 11-13), 12 (backwards: no gap), 12, 13, 0.
  const std::vector<std::int32_t> lines = {0, 10, 14, 12, 12, 13, 0};
  // The quote in the file name shows where the report escapes names and where it does not.
  rig.image.addProcedure(1, "f", 0x100, 4 * static_cast<std::uint32_t>(lines.size()), "t\"q.c");
  rig.image.addCode(0x100, "t\"q.c", lines);
  rig.start();
  // One event runs all seven instructions in order from 0x100, one time unit each.
  rig.linear(-1, 0x100, static_cast<std::uint32_t>(lines.size()), 0);
  const std::string report = rig.finish();
  const std::string section =
      "\n*2\n"
      "\"Assembly\"(background light_blue): \"0x100\"; \"nop\"; \"covered\"; \"0\"; \"1\"; \"1\";\n"
      "\"Source\"(background light_blue): \"10\"; \"t\\\"q.c\"; \"covered\"; \"\"; \"1\"; \"1\"\n"
      "\"Assembly\"(background light_blue): \"0x104\"; \"nop\"; \"covered\"; \"0\"; \"1\"; \"1\";\n"
      "\"Source\": \"11\"; \"t\\\"q.c\"; \"\"; \"\"; \"\"; \"\"\n"
      "\"Source\": \"12\"; \"\"; \"\"; \"\"; \"\"; \"\"\n"
      "\"Source\": \"13\"; \"\"; \"\"; \"\"; \"\"; \"\"\n"
      "\"Source\"(background light_blue): \"14\"; \"\"; \"covered\"; \"\"; \"1\"; \"1\"\n"
      "\"Assembly\"(background light_blue): \"0x108\"; \"nop\"; \"covered\"; \"0\"; \"1\"; \"1\";\n"
      "\"Source\"(background light_blue): \"12\"; \"t\\\"q.c\"; \"covered\"; \"\"; \"2\"; \"2\"\n"
      "\"Assembly\"(background light_blue): \"0x10c\"; \"nop\"; \"covered\"; \"0\"; \"1\"; \"1\";\n"
      "\"Assembly\"(background light_blue): \"0x110\"; \"nop\"; \"covered\"; \"0\"; \"1\"; \"1\";\n"
      "\"Source\"(background light_blue): \"13\"; \"t\\\"q.c\"; \"covered\"; \"\"; \"1\"; \"1\"\n"
      "\"Assembly\"(background light_blue): \"0x114\"; \"nop\"; \"covered\"; \"0\"; \"1\"; \"1\";\n"
      "\"Source\"(background light_blue): \"0\"; \"t\\\"q.c\"; \"covered\"; \"\"; \"2\"; \"2\"\n"
      "\"Assembly\"(background light_blue): \"0x118\"; \"nop\"; \"covered\"; \"0\"; \"1\"; \"1\";\n";
  const std::size_t at = report.find("\n*2\n");
  ASSERT_NE(at, std::string::npos) << report;
  EXPECT_EQ(report.substr(at), section);
  // The summary row writes the file name unescaped, while the Source rows above escape its quote.
  EXPECT_NE(report.find("## Default Context\n\n**Data\n\n*0\n\"File\"(index 0): \"t\"q.c\"(link 2)"),
            std::string::npos);
}

// outer (id 1) at 0x200 with inner (id 2) inlined at 0x208; run or never run.
TEST(CCReportTest, InlineCallRowsInBothKindsOfSection) {
  for (const bool ran : {true, false}) {
    SCOPED_TRACE(ran);
    ReportRig rig{TraceGeneratorTimestamps()};
    rig.image.addProcedure(1, "outer", 0x200, 0x10, "o.c", 1);
    rig.image.addProcedure(2, "inner", 0x208, 4, "o.c", 40, 1);
    rig.image.addProcedure(3, "other", 0x300, 4, "x.c", 1);
    rig.image.addCode(0x200, "o.c", {1, 2, 40, 3});
    rig.image.addCode(0x300, "x.c", {1});
    rig.start();
    // Runs outer's first instruction, or only x.c's, so that o.c never runs.
    rig.linear(-1, ran ? 0x200 : 0x300, 1, 0);
    const std::string report = rig.finish();
    const std::string section = report.substr(report.find("\n*2\n"));
    if (ran) {
      // inner's link 3 comes before outer's link 2, in name order.
      EXPECT_NE(report.find("\"File\"(index 0): \"o.c\"(link 3,link 2)"), std::string::npos) << report;
      EXPECT_EQ(section.substr(0, section.find("\n*3\n")),
                "\n*2\n"
                "\"Source\"(background light_blue): \"1\"; \"o.c\"; \"covered\"; \"\"; \"1\"; \"1\"\n"
                "\"Assembly\"(background light_blue): \"0x200\"; \"nop\"; \"covered\"; \"0\"; \"1\"; \"1\";\n"
                "\"Source\": \"2\"; \"o.c\"; \"not covered\"; \"\"; \"0\"; \"0\"\n"
                "\"Assembly\": \"0x204\"; \"nop\"; \"not covered\"; \"0\"; \"0\"; \"0\";\n"
                "\"Assembly\"(background dark_blue): \"0x208\"; \"inner\"; \"\"; \"\"; \"\"; \"\";\n"
                "\"Source\": \"3\"; \"o.c\"; \"not covered\"; \"\"; \"0\"; \"0\"\n"
                "\"Assembly\": \"0x20c\"; \"nop\"; \"not covered\"; \"0\"; \"0\"; \"0\";\n");
    } else {
      // The never-run file: both functions get rows, only the one not inlined a section.
      EXPECT_NE(report.find("\"File\"(index 1): \"o.c\"(link 3,link 2)"), std::string::npos) << report;
      // Without a run of o.c there is no section *3 for inner; x.c, which ran, takes index 0.
      EXPECT_EQ(report.find("\n*3\n"), std::string::npos);
      EXPECT_EQ(section,
                "\n*2\n"
                "\"Source\": \"1\"; \"o.c\"; \"not covered\"; \"\"; \"0\"; \"0\"\n"
                "\"Assembly\": \"0x200\"; \"nop\"; \"not covered\"; \"0\"; \"0\"; \"0\";\n"
                "\"Source\": \"2\"; \"o.c\"; \"not covered\"; \"\"; \"0\"; \"0\"\n"
                "\"Assembly\": \"0x204\"; \"nop\"; \"not covered\"; \"0\"; \"0\"; \"0\";\n"
                "\"Assembly\"(background dark_blue): \"0x208\"; \"inner\"; \"\"; \"\"; \"\"; \"\";\n"
                "\"Source\": \"3\"; \"o.c\"; \"not covered\"; \"\"; \"0\"; \"0\"\n"
                "\"Assembly\": \"0x20c\"; \"nop\"; \"not covered\"; \"0\"; \"0\"; \"0\";\n");
    }
  }
}

TEST(CCReportTest, EquallyNamedFunctionsEachKeepTheirRowAndLink) {
  ReportRig rig{TraceGeneratorTimestamps()};
  rig.image.addProcedure(6, "dup", 0x100, 4, "d.c");
  rig.image.addProcedure(2, "dup", 0x104, 4, "d.c");
  rig.image.addProcedure(4, "alpha", 0x108, 4, "d.c");
  rig.image.addCode(0x100, "d.c", {1, 2, 3});
  rig.start();
  rig.linear(-1, 0x100, 1, 0);
  const std::string report = rig.finish();
  // Functions are ordered by name. The two named dup stay apart with their own links, id 2's (link
  // 3) before id 6's (link 7), and each of the three gets its own section.
  EXPECT_NE(report.find("\"File\"(index 0): \"d.c\"(link 5,link 3,link 7);"), std::string::npos) << report;
  const std::size_t alpha = report.find("\"Function\"(parent 0): \"alpha\"(link 5)");
  const std::size_t dup2 = report.find("\"Function\"(parent 0): \"dup\"(link 3)");
  const std::size_t dup6 = report.find("\"Function\"(parent 0): \"dup\"(link 7)");
  ASSERT_NE(dup6, std::string::npos);
  EXPECT_LT(alpha, dup2);
  EXPECT_LT(dup2, dup6);
  for (const char* section : {"\n*3\n", "\n*5\n", "\n*7\n"}) EXPECT_NE(report.find(section), std::string::npos);
}

TEST(CCReportTest, NeverRunFunctionsWithBranchesShowDecisionCoverageOnlyInACoveredFile) {
  ReportRig rig{TraceGeneratorTimestamps()};
  rig.image.addProcedure(1, "ran", 0x100, 4, "a.c");
  rig.image.addProcedure(2, "idle", 0x104, 8, "a.c");
  rig.image.addProcedure(3, "away", 0x200, 8, "b.c");
  rig.image.addCode(0x100, "a.c", {1, 2});
  rig.image.addInstruction(0x108, "a.c", 3, "beq x", Kind::ConditionalBranch);
  rig.image.addCode(0x200, "b.c", {1});
  rig.image.addInstruction(0x204, "b.c", 2, "beq x", Kind::ConditionalBranch);
  rig.start();
  rig.linear(-1, 0x100, 1, 0);
  const std::string report = rig.finish();
  for (const char* row :
       {"\"Function\"(parent 0): \"idle\"(link 3); \"0x104\"; \"0.00\"; \"100.00\"; \"2\"; \"0.00\"; \"0.00\"; "
        "\"100.00\"; \"2\"; \"0.00\"; \"0\"; \"8\"\n",
        "\"File\"(index 0): \"a.c\"(link 3,link 2); \"N/A\"; \"33.33\"; \"66.67\"; \"3\"; \"33.33\"; \"0.00\"; "
        "\"66.67\"; \"3\"; \"0.00\"; \"1\"; \"12\"\n",
        "\"Function\"(parent 1): \"away\"(link 4); \"0x200\"; \"0.00\"; \"100.00\"; \"2\"; \"0.00\"; \"0.00\"; "
        "\"100.00\"; \"2\"; \"N/A\"; \"0\"; \"8\"\n"}) {
    EXPECT_NE(report.find(row), std::string::npos) << row << "\n---\n" << report;
  }
}

TEST(CCReportTest, StallColumnsTakeFiveValuesOfKindF) {
  ReportRig rig{TraceGeneratorTimestamps()};
  rig.image.addProcedure(1, "f", 0x100, 8, "s.c");
  rig.image.addCode(0x100, "s.c", {1, 3});
  rig.image.addProcedure(2, "g", 0x200, 4, "n.c");
  rig.image.addCode(0x200, "n.c", {1});
  rig.start();
  // The first instruction gets metrics with seven 'f' values and an 'a'; the second gets only two
  // 'f' values.
  ExecHistory history;
  auto metrics = std::make_shared<MetricsInfo>();
  metrics->m_Metrics = {{'f', {1, 2, 3, 4, 5, 6, 7}}, {'a', {9}}};
  history.pushBack(false, 0, metrics);
  auto shortMetrics = std::make_shared<MetricsInfo>();
  shortMetrics->m_Metrics = {{'f', {10, 20}}};
  history.pushBack(false, 0, shortMetrics);
  rig.processor->processTraceEvent(createAsmLinearProgramTraceEvent(rig.maker->dataSet(), 0, 0, -1, -1, 0, 1, 0x100,
                                                                    0, history, -1));
  const std::string report = rig.finish();
  // File rows and never-run rows show five zeros, and gap rows show five empty cells.
  const std::string zeros = "; \"0\"; \"0\"; \"0\"; \"0\"; \"0\"";
  const std::string empty = "; \"\"; \"\"; \"\"; \"\"; \"\"";
  const std::vector<std::string> rows = {
      "**Lines\n\n" + schemas(kStallSuffix),
      "\"File\"(index 0): \"s.c\"(link 2); \"N/A\"; \"100.00\"; \"0.00\"; \"2\"; \"100.00\"; \"0.00\"; \"0.00\"; "
      "\"2\"; \"N/A\"; \"2\"; \"8\"" + zeros + "\n",
      // The function's metrics: the first map whole, then the stalls summed over the shorter vector.
      "\"Function\"(parent 0): \"f\"(link 2); \"0x100\"; \"100.00\"; \"0.00\"; \"2\"; \"100.00\"; \"0.00\"; "
      "\"0.00\"; \"2\"; \"N/A\"; \"2\"; \"8\"; \"11\"; \"22\"; \"3\"; \"4\"; \"5\"\n",
      "\"File\"(index 1): \"n.c\"(link 3); \"N/A\"; \"0.00\"; \"100.00\"; \"1\"; \"0.00\"; \"0.00\"; \"100.00\"; "
      "\"1\"; \"N/A\"; \"0\"; \"4\"" + zeros + "\n",
      "\"Function\"(parent 1): \"g\"(link 3); \"0x200\"; \"0.00\"; \"100.00\"; \"1\"; \"0.00\"; \"0.00\"; "
      "\"100.00\"; \"1\"; \"N/A\"; \"0\"; \"4\"" + zeros + "\n",
      "\"Assembly\"(background light_blue): \"0x100\"; \"nop\"; \"covered\"; \"0\"; \"1\"; \"1\"; \"1\"; \"2\"; "
      "\"3\"; \"4\"; \"5\";\n",
      "\"Source\": \"2\"; \"s.c\"; \"\"; \"\"; \"\"; \"\"" + empty + "\n",
      "\"Source\"(background light_blue): \"3\"; \"\"; \"covered\"; \"\"; \"1\"; \"1\"; \"10\"; \"20\"; \"0\"; "
      "\"0\"; \"0\"\n",
      "\"Source\": \"1\"; \"n.c\"; \"not covered\"; \"\"; \"0\"; \"0\"" + zeros + "\n",
      "\"Assembly\": \"0x200\"; \"nop\"; \"not covered\"; \"0\"; \"0\"; \"0\"" + zeros + ";\n",
  };
  for (const std::string& row : rows) EXPECT_NE(report.find(row), std::string::npos) << row << "\n---\n" << report;
}

TEST(CCReportTest, UnwritableReportLeavesOnlyTheMessage) {
  TempFolder folder;
  auto processor = std::make_shared<CodeCoverageProcessor>(folder.file("missing/trace.csv"),
                                                           TraceGeneratorTimestamps(), 0);
  processortest::LogCapture capture(ccSerializerLog());
  // The folder has no "missing" subfolder, so opening the report fails, and the only logged line
  // names the .flatprofiler path.
  processor->processingFinished();
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"ERROR: Unable to open file : " + folder.file("missing/trace.flatprofiler")});
}

}  // namespace
}  // namespace vexaov
