// A64 code of a current Arm Linux system (fixtures/make_a64ext_fixture.sh: LSE atomics, pointer authentication,
// BTI, SVE2, MTE) decodes like llvm-objdump-14 with the same extension list: decodability, length, mnemonic and
// direct targets per instruction; authenticated calls, returns and branches keep their classes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "common/ApiHeap.h"
#include "disasm/arm/ArmFeatures.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "TestTools.h"
#include "testing/TestRequirements.h"

using namespace vexaov::disasm;

namespace {

// Builds the path of a file in the fixtures directory under KT9_SOURCE_DIR.
std::string fixture(const std::string& name) { return std::string(KT9_SOURCE_DIR) + "/disasm/tests/fixtures/" + name; }

struct Listed {
  std::uint64_t address;
  std::string mnemonic;
  std::string operands;
};

// Runs llvm-objdump-14 on a64ext.elf with the given extra options and keeps only the instruction
// lines. A failed run is recorded as a test failure, but whatever lines matched are still
// returned.
std::vector<Listed> objdumpListing(const std::string& options) {
  bool ok = false;
  const std::string out =
      disasm_test::runCommand("llvm-objdump-14 -d " + options + " '" + fixture("a64ext.elf") + "'", &ok);
  EXPECT_TRUE(ok);
  std::vector<Listed> lines;
  // The pattern is a hex address, a colon, then exactly four two-digit byte groups (one A64 word),
  // a mnemonic and optional operands. Section and symbol header lines do not match.
  const std::regex line(R"(^\s*([0-9a-f]+):\s+(?:[0-9a-f]{2} ){4}\s*(\S+)(?:\s+(.*))?$)");
  std::istringstream in(out);
  std::smatch m;
  for (std::string text; std::getline(in, text);) {
    if (std::regex_match(text, m, line)) lines.push_back({std::stoull(m[1], nullptr, 16), m[2], m[3]});
  }
  return lines;
}

}  // namespace

TEST(DisasmA64Extensions, CurrentCodeDecodesLikeLlvmObjdumpWithEveryExtension) {
  KT9_REQUIRE_COMMANDS("llvm-14", "llvm-objdump-14");
  std::ifstream file(fixture("a64ext.text"), std::ios::binary);
  const std::vector<std::uint8_t> code((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::vector<Listed> listing = objdumpListing(std::string("--mattr=") + kA64Features);
  ASSERT_FALSE(listing.empty());
  // Every listed instruction is four bytes, so the listing must cover the dump exactly. This is
  // also what makes l.address - base a valid index into code below.
  ASSERT_EQ(listing.size() * 4, code.size());
  const std::uint64_t base = listing.front().address;

  // Without the extensions LLVM knows none of these: they are what the fixture is about.
  std::size_t baseUnknown = 0;
  // Each bool adds 0 or 1, so this counts the lines that plain LLVM lists as "<unknown>".
  for (const Listed& l : objdumpListing("")) baseUnknown += l.mnemonic == "<unknown>";
  EXPECT_GT(baseUnknown, 30u);

  // Captures the hex destination written as the last operand, for example "0x4000a0" in "x0,
  // 0x4000a0 <f+0x8>". An immediate such as "#3, " may come before it.
  const std::regex target(R"(^(?:[^,]*, )*(?:#-?\d+, )?0x([0-9a-f]+)(?: <.*>)?$)");
  // These mnemonics encode their destination in the instruction. Register branches are left out
  // because they have no address to compare.
  const std::regex direct(R"(^(b|bl|b\.[a-z]+|bc\.[a-z]+|cbz|cbnz|tbz|tbnz)$)");
  // Pointer-authenticated calls, returns and branches go through registers, so only their
  // instruction class is checked.
  const std::map<std::string, std::int32_t> authenticated = {
      {"blraa", kInstructionCall}, {"blraaz", kInstructionCall}, {"blrab", kInstructionCall},
      {"blrabz", kInstructionCall}, {"retaa", kInstructionReturn}, {"retab", kInstructionReturn},
      {"braa", kInstructionBranch}, {"braaz", kInstructionBranch}, {"brab", kInstructionBranch},
      {"brabz", kInstructionBranch}};
  std::size_t directSeen = 0, authenticatedSeen = 0;
  const DisassemblerPlugin& plugin = armDisassemblerPlugin();
  for (const Listed& l : listing) {
    SCOPED_TRACE(l.mnemonic + " " + l.operands + " at " + std::to_string(l.address));
    InstructionInfo info{};
    char* mnemonic = nullptr;
    // The flags are the same as the a64 build's in CrossCodeTest. Operands and the third text are
    // not requested.
    ASSERT_EQ(plugin.disassemble("ARMv8", 0x2, &code[l.address - base], 4, l.address, &mnemonic, nullptr, nullptr,
                                 &info),
              kResultOk);
    const std::string ours = mnemonic ? mnemonic : "";
    api_free(mnemonic);
    // If LLVM with every extension still cannot decode a line, the test stops instead of comparing
    // against "<unknown>".
    ASSERT_NE(l.mnemonic, "<unknown>");
    EXPECT_NE(info.kind, kInstructionUndecodable);
    EXPECT_EQ(info.length, 4);
    EXPECT_EQ(ours, l.mnemonic);
    std::smatch m;
    if (std::regex_match(l.mnemonic, direct) && std::regex_match(l.operands, m, target)) {
      ++directSeen;
      EXPECT_EQ(info.has_target, 1);
      EXPECT_EQ(info.target, std::stoull(m[1], nullptr, 16));
    }
    auto expected = authenticated.find(l.mnemonic);
    if (expected != authenticated.end()) {
      ++authenticatedSeen;
      EXPECT_EQ(info.kind, expected->second);
    }
  }
  // These minimum counts keep the branch and authentication checks from passing when the fixture
  // contains no such instructions.
  EXPECT_GT(directSeen, 10u);
  EXPECT_GE(authenticatedSeen, 4u);
}
