// Rows of change-of-flow events over a real image (the RISC-V reference ELF): the description names the functions
// of source and target, and the executed instructions follow, the source instruction's line carrying the
// "   --> 0x" marker with the target; addresses and names as riscv64-linux-gnu-objdump lists them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "analysisdata/TraceConfiguration.h"
#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "pipeline/PrintVisitors.h"
#include "sym.services/SymbolServices.h"
#include "testing/TestRequirements.h"

namespace zelkor {
namespace {

const char* const kImage = "nexus-riscv-t1/test.elf";

// Instruction addresses of each function, in order, from `objdump -d`.
std::map<std::string, std::vector<std::uint64_t>> objdumpFunctions(const std::string& elf) {
  std::map<std::string, std::vector<std::uint64_t>> functions;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen(("riscv64-linux-gnu-objdump -d '" + elf + "' 2>/dev/null").c_str(), "r"), pclose);
  const std::regex header(R"(^([0-9a-f]+) <(\w+)>:)");
  const std::regex instruction(R"(^\s*([0-9a-f]+):\t)");
  std::string function;
  char buffer[512];
  std::cmatch m;
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) {
    if (std::regex_search(buffer, m, header)) function = m[2];
    else if (!function.empty() && std::regex_search(buffer, m, instruction))
      functions[function].push_back(std::stoull(m[1].str(), nullptr, 16));
  }
  return functions;
}

struct InstructionLine {
  std::uint64_t address = 0;
  bool marked = false;
  std::uint64_t target = 0;
};

struct BranchRow {
  std::string head;  // the row up to the Description cell's end
  std::string cells;  // Address, Destination and Timestamp cells
  std::vector<InstructionLine> lines;
};

// Splits the text of one branch row; the quote of the further lines is `quote`.
BranchRow readRow(const std::string& text, const std::string& sep, const std::string& quote) {
  BranchRow row;
  const std::regex line("^" + sep + sep + sep + sep + sep + quote + "0x([0-9a-f]+) [^ ].*?(   --> 0x([0-9a-f]+))?" +
                        quote + "$");
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    const std::string current = text.substr(start, end - start);
    if (start == 0) {
      const std::size_t description = current.rfind('"');
      row.head = current.substr(0, description + 1);
      row.cells = current.substr(description + 1);
      continue;
    }
    std::smatch m;
    if (!std::regex_match(current, m, line)) {
      ADD_FAILURE() << "not an instruction line: " << current;
      continue;
    }
    row.lines.push_back({std::stoull(m[1], nullptr, 16), m[2].matched,
                         m[2].matched ? std::stoull(m[3], nullptr, 16) : 0});
  }
  return row;
}

TEST(BranchRowsTest, InstructionsFollowWithTheMarkerOnTheSource) {
  KT9_REQUIRE_TEST_DATA(kImage);
  KT9_REQUIRE_COMMANDS("binutils-riscv64-linux-gnu", "riscv64-linux-gnu-objdump");
  const std::string elf = kt9test::testData(kImage);
  const auto functions = objdumpFunctions(elf);
  ASSERT_GE(functions.count("main"), 1u);
  ASSERT_GE(functions.count("xrle_compress"), 1u);
  const std::vector<std::uint64_t>& main = functions.at("main");
  ASSERT_GE(main.size(), 5u);
  const std::uint64_t target = functions.at("xrle_compress").front();

  auto dataSet = vexaov::createTraceDataSet(0);
  dataSet->addTraceConfiguration(
      vexaov::createTraceConfigurationWithExecs(0, vexaov::ExecutableMap(), 0, vexaov::AddressMap()));
  dataSet->addTraceSource(vexaov::createTraceSource(7, "core0", 0));
  dataSet->getTraceConfiguration(0)->addExec(vexaov::ExecKey(7, vexaov::kAnyContext),
                                             ov_sym_service::get_executable_for_images({elf}, "RISCV"));
  vexaov::ExecHistory history;
  for (std::uint64_t i = 0; i < 4; ++i) history.pushBack(false, i, nullptr);

  struct Case {
    const char* label;
    std::uint64_t source;  // the last executed instruction, or the one after it
    std::size_t lines;
  };
  // From the fifth instruction on the source is not among the executed ones: it gets a line of its own.
  for (const Case& c : {Case{"source executed last", main[3], 4}, Case{"source after the executed", main[4], 5}}) {
    for (const char* sep : {",", "\t"}) {
      SCOPED_TRACE(std::string(c.label) + (sep[0] == ',' ? " csv" : " txt"));
      const auto event = vexaov::createAsmFunctionCallEvent(dataSet, 0, 7, -1, -1, 0, 42, main[0], c.source, 0,
                                                            target, 0, history);
      std::uint64_t next = 0;
      const std::string text = formatEventRow(RowStyle::Basic, event, sep, 3, &next);
      const BranchRow row = readRow(text, sep, sep[0] == ',' ? "\"" : "");
      const std::string s = sep;
      EXPECT_EQ(row.head, "3" + s + "core0" + s + "Function Call" + s + s + s + "\"Branch from main to xrle_compress\"");
      char cells[96];
      std::snprintf(cells, sizeof cells, "%s0x%llx%s0x%llx%s42%s", sep, static_cast<unsigned long long>(c.source),
                    sep, static_cast<unsigned long long>(target), sep, sep);
      EXPECT_EQ(row.cells, cells);
      ASSERT_EQ(row.lines.size(), c.lines) << text;
      for (std::size_t i = 0; i < row.lines.size(); ++i) {
        EXPECT_EQ(row.lines[i].address, main[i]) << text;
        EXPECT_EQ(row.lines[i].marked, i + 1 == row.lines.size()) << text;
        if (row.lines[i].marked) EXPECT_EQ(row.lines[i].target, target);
      }
    }
  }
}

}  // namespace
}  // namespace zelkor
