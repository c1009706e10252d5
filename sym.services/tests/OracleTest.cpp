// The executable against independent tools on clang-built images: procedures against llvm-dwarfdump's subprograms
// and inlined subroutines, the innermost procedure at every statement row against addr2line's inline chain, and
// every instruction's length and direct target against llvm-objdump.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "sym.services/SymbolServices.h"
#include "symbols/tests/ToolSupport.h"

using namespace ov_sym_service;

namespace {

// A clang target triple paired with the core name passed to get_executable_for_images.
struct Target {
  const char* triple;
  const char* core;
};

// thumbv7m and armv7a share the ARMv7 core, while riscv32 and riscv64 share the RV core.
const Target kTargets[] = {
    {"thumbv7m-none-eabi", "ARMv7"}, {"armv7a-none-eabi", "ARMv7"}, {"aarch64-none-elf", "ARMv8"},
    {"riscv32-none-elf", "RV"},      {"riscv64-none-elf", "RV"},
};

// A procedure's name without the decorations given to clashing names.
std::string plain(std::string name) {
  // Strips a trailing " - inline" and then a trailing _0x followed only by lowercase hex digits,
  // so f_0x400a0 - inline becomes f. A name that is only the mark is kept whole.
  const std::string inlineMark = " - inline";
  if (name.size() > inlineMark.size() && name.compare(name.size() - inlineMark.size(), inlineMark.size(), inlineMark) == 0)
    name.resize(name.size() - inlineMark.size());
  const std::size_t at = name.rfind("_0x");
  // An empty digit run also counts, so f_0x becomes f, while f_0xZ stays as it is.
  if (at != std::string::npos && name.find_first_not_of("0123456789abcdef", at + 3) == std::string::npos)
    name.resize(at);
  return name;
}

struct DwarfScope {
  std::string name;
  // The DW_AT_low_pc and DW_AT_high_pc values as llvm-dwarfdump prints them.
  std::uint64_t low = 0, high = 0;
  int parent = -1;  // index into the list, -1 for none
};

// Subprograms and inlined subroutines with low/high pc from llvm-dwarfdump --debug-info.
std::vector<DwarfScope> dwarf_scopes(const std::string& image) {
  std::vector<DwarfScope> scopes;
  std::istringstream in(symtest::run("llvm-dwarfdump-14 --debug-info '" + image + "'"));
  std::string line;
  std::vector<std::pair<std::size_t, int>> stack;  // indentation, scope index (-1 for other DIEs)
  int current = -1;
  // The whitespace between the DIE offset and the tag gives the DIE's depth.
  const std::regex tag(R"(^0x[0-9a-f]+:(\s+)(DW_TAG_\w+))");
  const std::regex name(R"(DW_AT_(?:name|abstract_origin)\s+\((?:0x[0-9a-f]+ )?"([^"]+)\")");
  const std::regex low(R"(DW_AT_low_pc\s+\((0x[0-9a-f]+)\))");
  const std::regex high(R"(DW_AT_high_pc\s+\((0x[0-9a-f]+)\))");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, tag)) {
      const std::size_t indent = m[1].length();
      while (!stack.empty() && stack.back().first >= indent) stack.pop_back();
      int parent = -1;
      // The parent is the nearest ancestor that is itself a scope, which skips lexical blocks and
      // other DIEs.
      for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->second >= 0) {
          parent = it->second;
          break;
        }
      // Any other tag resets current, so its attributes are not credited to the previous scope.
      current = -1;
      if (m[2] == "DW_TAG_subprogram" || m[2] == "DW_TAG_inlined_subroutine") {
        scopes.push_back({"", 0, 0, parent});
        current = static_cast<int>(scopes.size()) - 1;
      }
      stack.emplace_back(indent, current);
    } else if (current >= 0) {
      // Only the first name or abstract_origin is kept; for an inlined subroutine, the quoted
      // origin name is the callee's.
      if (std::regex_search(line, m, name) && scopes[current].name.empty()) scopes[current].name = m[1];
      else if (std::regex_search(line, m, low)) scopes[current].low = std::stoull(m[1], nullptr, 16);
      else if (std::regex_search(line, m, high)) scopes[current].high = std::stoull(m[1], nullptr, 16);
    }
  }
  return scopes;
}

// Addresses of the statement rows of the line table.
std::vector<std::uint64_t> statement_rows(const std::string& image) {
  std::vector<std::uint64_t> rows;
  std::istringstream in(symtest::run("llvm-dwarfdump-14 --debug-line '" + image + "'"));
  std::string line;
  // After the address come the five numeric columns line, column, file, ISA and discriminator,
  // then the flags.
  const std::regex row(R"(^(0x[0-9a-f]{16})\s+\d+\s+\d+\s+\d+\s+\d+\s+\d+\s+(.*)$)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (!std::regex_search(line, m, row)) continue;
    const std::string flags = m[2];
    // Rows that lack is_stmt and end_sequence rows are left out.
    if (flags.find("is_stmt") == std::string::npos || flags.find("end_sequence") != std::string::npos) continue;
    rows.push_back(std::stoull(m[1], nullptr, 16));
  }
  return rows;
}

// Each parameter builds its own image and executable in SetUp, inside a TempDir that lives as long
// as the test.
class OracleTest : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    m_Image = symtest::build_image(m_Dir, GetParam().triple, symtest::fixture("sym.services", "flow.c"));
    ASSERT_FALSE(m_Image.empty()) << "clang-14 and ld.lld are needed";
    m_Executable = get_executable_for_images({m_Image}, GetParam().core);
    ASSERT_TRUE(m_Executable);
  }
  Executable_Impl& executable() { return *m_Executable->get_impl(); }

  symtest::TempDir m_Dir;
  std::string m_Image;
  std::shared_ptr<Executable> m_Executable;
};

TEST_P(OracleTest, ProceduresAreTheDebugInformationsScopes) {
  const std::vector<DwarfScope> scopes = dwarf_scopes(m_Image);
  std::multimap<std::uint64_t, Procedure_Impl*> byStart;
  for (const auto& entry : executable().procedures())
    if (!entry.second->is_unknown()) byStart.emplace(entry.second->get_address(), entry.second);
  int checked = 0;
  for (const DwarfScope& scope : scopes) {
    // Scopes without a positive pc range are skipped and not counted.
    if (scope.high <= scope.low) continue;
    ++checked;
    bool found = false;
    for (auto range = byStart.equal_range(scope.low); range.first != range.second; ++range.first) {
      Procedure_Impl* p = range.first->second;
      // A candidate must match both the plain name and the size high minus low.
      if (plain(p->get_name()) != scope.name || p->get_size() != scope.high - scope.low) continue;
      if (scope.parent < 0) {
        // A top-level scope must map to a procedure whose parent id is -1.
        found = p->get_parent_id() == -1;
      } else {
        const DwarfScope& parent = scopes[scope.parent];
        // A nested scope's procedure must have a parent whose plain name is the enclosing scope's
        // name.
        Procedure parentProcedure = executable().get_procedure_by_id(p->get_parent_id());
        found = parentProcedure && plain(parentProcedure->get_name()) == parent.name;
      }
      if (found) break;
    }
    EXPECT_TRUE(found) << scope.name << " at 0x" << std::hex << scope.low << " size 0x" << scope.high - scope.low;
  }
  // More than three scopes must actually have been compared.
  EXPECT_GT(checked, 3);
}

TEST_P(OracleTest, InnermostProcedureAtEveryStatementRowIsAddr2linesFirstFrame) {
  const std::vector<std::uint64_t> rows = statement_rows(m_Image);
  ASSERT_FALSE(rows.empty());
  std::ostringstream addresses;
  for (std::uint64_t a : rows) addresses << " 0x" << std::hex << a;
  // -a prints each address, -f adds function names and -i the inline chain, innermost first, and
  // each name is followed by its file:line.
  std::istringstream answer(symtest::run("addr2line -f -i -a -e '" + m_Image + "'" + addresses.str()));
  std::string line;
  std::vector<std::string> firstFrames;
  bool expectName = false;
  while (std::getline(answer, line)) {
    // An address line starts a new answer; the name right after it is taken as the innermost
    // frame, and later names in the chain are passed over.
    if (line.rfind("0x", 0) == 0) {
      expectName = true;
      continue;
    }
    if (expectName) {
      firstFrames.push_back(line);
      expectName = false;
    }
    std::getline(answer, line);  // the file:line after every name
  }
  ASSERT_EQ(firstFrames.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Instruction instruction = executable().populate_instruction(rows[i], false);
    ASSERT_TRUE(instruction);
    EXPECT_EQ(plain(instruction->get_procedure()->get_name()), firstFrames[i]) << "at 0x" << std::hex << rows[i];
    // Both the instruction's procedure and the innermost-procedure query must give addr2line's
    // first frame.
    EXPECT_EQ(plain(executable().get_innermost_procedure_at_address(rows[i])->get_name()), firstFrames[i]);
  }
}

TEST_P(OracleTest, InstructionLengthsAndDirectTargetsMatchObjdump) {
  std::istringstream in(symtest::run("llvm-objdump-14 -d --no-show-raw-insn '" + m_Image + "'"));
  std::istringstream raw(symtest::run("llvm-objdump-14 -d '" + m_Image + "'"));
  const std::regex instructionLine(R"(^\s+([0-9a-f]+):\s((?:[0-9a-f]{2} )+)\s*\t(\S+)\s*(.*)$)");
  const std::regex target(R"((?:0x)?([0-9a-f]+) <)");
  std::string line;
  std::smatch m;
  int checked = 0;
  while (std::getline(raw, line)) {
    if (!std::regex_search(line, m, instructionLine)) continue;
    const std::uint64_t address = std::stoull(m[1], nullptr, 16);
    // objdump prints each byte as two hex digits and a space, so three characters per byte give
    // the instruction length.
    const std::uint32_t length = static_cast<std::uint32_t>(m[2].length() / 3);
    const std::string operands = m[4];
    Instruction instruction = executable().populate_instruction(address, false);
    ASSERT_TRUE(instruction);
    EXPECT_EQ(instruction->get_size(), length) << line;
    ++checked;
    std::smatch t;
    Instruction_Impl& impl = *instruction.get_impl();
    // Only branches and calls are checked for a target.
    const bool flow = impl.is_branch() || impl.is_call();
    if (!flow) continue;
    Instruction resolved = impl.as_call() ? impl.as_call()->get_target() : impl.as_branch()->get_target();
    // A target printed as hex before <symbol> marks a direct branch, while operands without one
    // are not checked.
    if (std::regex_search(operands, t, target)) {
      ASSERT_TRUE(resolved) << line;
      EXPECT_EQ(resolved->get_address(), std::stoull(t[1], nullptr, 16)) << line;
    }
  }
  // More than twenty instructions must have been compared.
  EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Targets, OracleTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           std::string name = info.param.triple;
                           // Test names use the triple's first component, so thumbv7m-none-eabi
                           // becomes thumbv7m.
                           return name.substr(0, name.find('-'));
                         });

}  // namespace
