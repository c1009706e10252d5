// Compiled code from the cross compilers (fixtures/make_branch_fixtures.sh): every instruction's length and every
// direct branch, call and jump target must agree with GNU objdump's listing captured beside the code.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "disasm/plugin/DisassemblerPlugin.h"

using namespace vexaov::disasm;

namespace {

// length is the number of code bytes that objdump shows on the line.
struct CrossListed {
  std::uint64_t address;
  std::size_t length;
  std::string mnemonic;
  std::string operands;
};

std::string crossFixture(const std::string& name) { return std::string(KT9_SOURCE_DIR) + "/disasm/tests/fixtures/" + name; }

// Reads GNU objdump lines of the form address, tab, hex bytes, tab, mnemonic, then an optional tab
// and operands. Other lines are skipped, and a file that cannot be opened yields an empty listing.
std::vector<CrossListed> readListing(const std::string& path) {
  std::vector<CrossListed> lines;
  std::ifstream in(path);
  const std::regex line(R"(^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(\S+)(?:\t(.*))?$)");
  std::string text;
  std::smatch m;
  while (std::getline(in, text)) {
    if (!std::regex_match(text, m, line)) continue;
    std::string hex = m[2];
    // Bytes may be printed in spaced groups. Once the spaces are removed, the digit count halved
    // gives the length, so "e3a00000" gives 4 and "4770" gives 2.
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    lines.push_back({std::stoull(m[1], nullptr, 16), hex.size() / 2, m[3], m[4]});
  }
  return lines;
}

struct Build {
  const char* name;
  const char* arch;  // RISC-V ISA string, or null for the Arm plug-in
  std::uint64_t armFlags;
  // The number of bytes offered per decode call. The RISC-V builds offer 32, so the instruction
  // length comes from the decoder and not from the buffer size.
  std::uint32_t fetch;
  const char* directBranch;  // GNU objdump mnemonics of direct branches, calls and jumps
};

const Build kBuilds[] = {
    {"a32", nullptr, 0, 4, R"(^(b|bl|blx)(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?$)"},
    {"thumb", nullptr, 0x0100000000000001ull, 4,
     R"(^(b|bl|blx|cbz|cbnz)(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?(\.n|\.w)?$)"},
    {"a64", nullptr, 0x2, 4, R"(^(b|bl|b\.[a-z]+|cbz|cbnz|tbz|tbnz)$)"},
    {"rv32", "rv32imac", 0, 32, R"(^(j|jal|beq|bne|blt|bge|bltu|bgeu|beqz|bnez|blez|bgez|bltz|bgtz|bgt|ble|bgtu|bleu)$)"},
    {"rv64", "rv64gc", 0, 32, R"(^(j|jal|beq|bne|blt|bge|bltu|bgeu|beqz|bnez|blez|bgez|bltz|bgtz|bgt|ble|bgtu|bleu)$)"},
};

TEST(DisasmCrossCode, LengthsAndTargetsAgreeWithGnuObjdump) {
  // Matches a hex destination followed by "<symbol>" at the end of the operands, optionally
  // followed by a comment starting with //, @ or #. For example, "10234 <foo>" gives 0x10234.
  const std::regex target(R"(([0-9a-f]+) <[^>]*>(\s*(//|@|#).*)?$)");
  for (const Build& build : kBuilds) {
    SCOPED_TRACE(build.name);
    std::ifstream codeFile(crossFixture(std::string(build.name) + ".text"), std::ios::binary);
    const std::vector<std::uint8_t> code((std::istreambuf_iterator<char>(codeFile)), std::istreambuf_iterator<char>());
    const std::vector<CrossListed> listing = readListing(crossFixture(std::string(build.name) + ".objdump"));
    ASSERT_GT(listing.size(), 80u);
    ASSERT_FALSE(code.empty());
    const std::uint64_t base = listing.front().address;

    const DisassemblerPlugin& plugin = build.arch ? riscvDisassemblerPlugin() : armDisassemblerPlugin();
    std::uint64_t flags = build.armFlags;
    if (build.arch) {
      // The list is null-terminated. The ISA string follows the attribute section name, and
      // parse_options adds the resulting bits to the flags, which start at 0.
      const char* words[] = {"littleEndian", ".riscv.attributes", build.arch, nullptr};
      ASSERT_EQ(plugin.parse_options(words, &flags), kResultOk);
    }
    const std::regex branch(build.directBranch);
    std::size_t instructions = 0, branches = 0;
    for (const CrossListed& line : listing) {
      if (line.mnemonic[0] == '.') continue;  // literal pools and jump tables
      SCOPED_TRACE(line.mnemonic + " " + line.operands + " at " + std::to_string(line.address));
      const std::size_t offset = line.address - base;
      ASSERT_LT(offset, code.size());
      // Offers at most fetch bytes and never reads past the dump. For example, with fetch 32 and 6
      // bytes left, count is 6.
      const std::uint32_t count =
          static_cast<std::uint32_t>(std::min<std::size_t>(build.fetch, code.size() - offset));
      InstructionInfo info{};
      // The "ARMv7" core name is passed for every build, including the A64 and RISC-V ones.
      ASSERT_EQ(plugin.disassemble_info("ARMv7", flags, &code[offset], count, line.address, &info), kResultOk);
      ++instructions;
      EXPECT_EQ(static_cast<std::size_t>(info.length), line.length);

      std::smatch m;
      const bool listedTarget = std::regex_search(line.operands, m, target);
      // Whenever the decoder reports a target, whatever the mnemonic, objdump must show the same
      // destination.
      if (info.has_target) {
        EXPECT_TRUE(info.kind == kInstructionBranch || info.kind == kInstructionCall ||
                    info.kind == kInstructionReturn);
        ASSERT_TRUE(listedTarget) << "GNU objdump shows no destination";
        EXPECT_EQ(info.target, std::stoull(m[1], nullptr, 16));
      }
      // In the other direction, every direct branch that objdump lists with a destination must get
      // a target from the decoder.
      if (std::regex_match(line.mnemonic, branch) && listedTarget) {
        ++branches;
        EXPECT_EQ(info.has_target, 1) << "direct branch without a destination";
        EXPECT_EQ(info.target, std::stoull(m[1], nullptr, 16));
        EXPECT_TRUE(info.kind == kInstructionBranch || info.kind == kInstructionCall);
      }
    }
    // These minimum counts catch a fixture that is empty or that the listing regex failed to
    // parse.
    EXPECT_GT(instructions, 80u);
    EXPECT_GT(branches, 10u);
  }
}

}  // namespace
