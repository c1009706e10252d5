// Calls and returns of real rv32i code (no compressed instructions: 4-byte `ret`, `j` inside functions, a tail
// call through `jr t1`) run under qemu-user: the run re-encoded as Nexus messages goes through kt9.decoder with the
// hierarchical profiler. The Function Call and Function Return rows and the calls per function of the .perf report
// must agree with what qemu executed, read with addr2line, nm and objdump alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "nexus.decoder/tests/NTraceReencoder.h"
#include "nexus.decoder/tests/ReferenceInputFolder.h"
#include "testing/TestRequirements.h"

namespace nexus_test {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Jump {
  std::string mnemonic, rd, rs1;
};

// The jumps of `objdump -d -M no-aliases` text by address: "jal rd,target" and "jalr rd,offset(rs1)".
std::map<std::uint64_t, Jump> jumpsOf(const std::string& objdumpText) {
  std::map<std::uint64_t, Jump> jumps;
  const std::regex jal(R"(^\s*([0-9a-f]+):\s+[0-9a-f]+\s+jal\s+(\w+),)");
  const std::regex jalr(R"(^\s*([0-9a-f]+):\s+[0-9a-f]+\s+jalr\s+(\w+),-?\d+\((\w+)\))");
  std::istringstream in(objdumpText);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, jal)) jumps[std::stoull(m[1], nullptr, 16)] = {"jal", m[2], ""};
    else if (std::regex_search(line, m, jalr)) jumps[std::stoull(m[1], nullptr, 16)] = {"jalr", m[2], m[3]};
  }
  return jumps;
}

bool isLink(const std::string& reg) { return reg == "ra" || reg == "t0"; }

using Row = std::pair<std::string, std::string>;  // type, description

// Function Call and Function Return rows of the csv output, counted by type and description.
std::map<Row, int> callAndReturnRows(const std::string& csv) {
  std::map<Row, int> rows;
  const std::regex row(R"re(^\d+,[^,]*,(Function Call|Function Return),[^,]*,[^,]*,"([^"]*)")re");
  std::istringstream in(csv);
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, row)) ++rows[Row(m[1], m[2])];
  return rows;
}

// Calls per function of the .perf report's "Function" rows.
std::map<std::string, int> perfCalls(const std::string& perf) {
  std::map<std::string, int> calls;
  const std::regex function(R"re(^"Function": "([^"]*)"\(link \d+\); "(\d+)")re");
  std::istringstream in(perf);
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, function)) calls[m[1]] = std::stoi(m[2]);
  return calls;
}

TEST(RiscvCallsQemuTest, RowsAndProfileFollowTheLinkRegisters) {
  KT9_REQUIRE_COMMANDS("gcc-riscv64-linux-gnu", "riscv64-linux-gnu-gcc");
  KT9_REQUIRE_COMMANDS("binutils-riscv64-linux-gnu", "riscv64-linux-gnu-objdump", "riscv64-linux-gnu-nm",
                       "riscv64-linux-gnu-addr2line");
  KT9_REQUIRE_COMMANDS("qemu-user", "qemu-riscv32");
  TestFolder folder;
  const std::string run = std::string(KT9_SOURCE_DIR) + "/nexus.decoder/tests/data/run_calls_rv32i.sh '" +
                          folder.path().string() + "' 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  const std::string elf = (folder.path() / "prog.elf").string();
  const std::vector<std::uint64_t> pcs = readPcs((folder.path() / "pcs.txt").string());
  const std::vector<std::string> functions = linesOf(readText((folder.path() / "functions.txt").string()));
  const std::vector<std::uint64_t> starts = readPcs((folder.path() / "starts.txt").string());
  const std::map<std::uint64_t, Jump> jumps = jumpsOf(readText((folder.path() / "objdump.txt").string()));
  ASSERT_GT(pcs.size(), 100u);
  ASSERT_EQ(functions.size(), pcs.size());

  // What qemu executed: a jump writing ra or t0 is a call, a jalr writing neither and reading ra or t0 a return;
  // a function is called each time a jump lands on its first instruction.
  std::map<Row, int> expectedRows;
  std::map<std::string, int> expectedCalls = {{functions.front(), 1}};
  for (std::size_t i = 0; i + 1 < pcs.size(); ++i) {
    const std::string description = "Branch from " + functions[i] + " to " + functions[i + 1];
    const auto jump = jumps.find(pcs[i]);
    if (jump != jumps.end()) {
      if (isLink(jump->second.rd))
        ++expectedRows[Row("Function Call", description)];
      else if (jump->second.mnemonic == "jalr" && isLink(jump->second.rs1))
        ++expectedRows[Row("Function Return", description)];
    }
    if (pcs[i + 1] != pcs[i] + 4 && std::find(starts.begin(), starts.end(), pcs[i + 1]) != starts.end())
      ++expectedCalls[functions[i + 1]];
  }
  // The program's own counts: leaf from looper (3), from target and through the pointer; sum for 4 down to 0.
  EXPECT_EQ(expectedCalls["leaf"], 5);
  EXPECT_EQ(expectedCalls["sum"], 5);
  EXPECT_EQ(expectedCalls["target"], 1);
  EXPECT_EQ((expectedRows[Row("Function Return", "Branch from target to _start")]), 1);

  const Encoded encoded = writeBranchForm(pcs, disassemble(elf));
  const InputFolder files = writeInputFolder(folder, encoded.bytes, elf);
  const std::string rows = (folder.path() / "rows.csv").string();
  const std::string command = std::string(KT9_BINARY_DIR) + "/bin/kt9.decoder -H -t '" + files.config + "' '" +
                              files.input + "' '" + rows + "' > '" + (folder.path() / "out.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << readText((folder.path() / "out.txt").string());
  const std::string csv = readText(rows);
  EXPECT_EQ(callAndReturnRows(csv), expectedRows) << csv;
  EXPECT_EQ(perfCalls(readText((folder.path() / "rows.perf").string())), expectedCalls);
}

}  // namespace
}  // namespace nexus_test
