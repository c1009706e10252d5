// The .text of Debian's 32-bit Power C library (libc6-powerpc-cross), decoded on "R977": raw mnemonics against
// `objdump -d -M raw`, simplified mnemonics against `objdump -d`, and every direct branch target. Name pairs that
// differ by design are listed with their reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "PowerObjdump.h"
#include "TestTools.h"
#include "testing/TestRequirements.h"

using namespace vexaov::disasm;

namespace {

// The test is skipped unless this file exists, via KT9_REQUIRE_FILE below.
const char kLibc[] = "/usr/powerpc-linux-gnu/lib/libc.so.6";

// One objdump instruction line: its address, the word rebuilt from the shown bytes, and what
// parsePowerLine read from it.
struct Line {
  std::uint64_t address;
  std::uint32_t word;
  PowerListed listed;
};

// The instruction lines of objdump's .text listing, with the word each line shows.
std::vector<Line> listText(const std::string& options) {
  // On a failed objdump run an empty list comes back, which the exact size assertion in each test
  // then rejects.
  bool ok = false;
  const std::string out = disasm_test::runCommand(
      "powerpc-linux-gnu-objdump -d -j .text " + options + " " + std::string(kLibc), &ok);
  std::vector<Line> lines;
  if (!ok) return lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string text = out.substr(start, end - start);
    start = end + 1;
    Line line;
    // Lines that parsePowerLine does not take as instruction lines (headers, labels, blanks) are
    // skipped.
    if (!disasm_test::parsePowerLine(text, &line.address, &line.listed)) continue;
    const std::size_t colon = text.find(":\t");
    unsigned b[4];
    // The four hex bytes after ":\t" form the word most significant byte first: "12 34 56 78"
    // gives 0x12345678.
    if (std::sscanf(text.c_str() + colon + 2, "%x %x %x %x", &b[0], &b[1], &b[2], &b[3]) != 4) continue;
    line.word = b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
    lines.push_back(line);
  }
  return lines;
}

// A name pair that counts as agreement: the decoder's mnemonic, objdump's, and the reason shown
// when the pair goes unused.
struct NamePair {
  const char* ours;
  const char* objdump;
  const char* reason;
};

// Raw forms: both sides print the plain names, so only binutils' own spellings differ.
const NamePair kRawPairs[] = {
    {"dc.l", ".long", "data words in .text"},
    {"bc", ".long", "BO with a hint objdump's raw processor rejects; its default listing decodes the word"},
    {"bcl", ".long", "BO with a hint objdump's raw processor rejects; its default listing decodes the word"},
    {"bclr+", ".long", "BO with a hint objdump's raw processor rejects; its default listing decodes the word"},
    {"dc.l", "tbegin.", "transactional-memory rows the tables lack"},
    {"dc.l", "tend.", "transactional-memory rows the tables lack"},
    {"dc.l", "tabort.", "transactional-memory rows the tables lack"},
};

// Simplified forms: the decoder's simplified names against binutils' extended mnemonics.
const NamePair kSimplifiedPairs[] = {
    {"dc.l", ".long", "data words in .text"},
    {"subi", "addi", "the decoder's name for a negative immediate"},
    {"subic", "addic", "the decoder's name for a negative immediate"},
    {"subic.", "addic.", "the decoder's name for a negative immediate"},
    {"subis", "addis", "the decoder's name for a negative immediate"},
    {"insrwi", "rlwimi", "the decoder's simplified rotate"},
    {"inslwi", "rlwimi", "the decoder's simplified rotate"},
    {"clrlslwi", "rlwinm", "the decoder's simplified rotate"},
    {"extlwi", "rlwinm", "the decoder's simplified rotate"},
    {"extrwi", "rlwinm", "the decoder's simplified rotate"},
    {"extrwi.", "rlwinm.", "the decoder's simplified rotate"},
    {"rotrwi", "rotlwi", "the decoder names rotates by more than 17 bits as right rotates"},
    {"cmp", "cmpw", "the decoder simplifies word compares only into cr0"},
    {"cmpl", "cmplw", "the decoder simplifies word compares only into cr0"},
    {"sync", "hwsync", "binutils' name"},
    {"crxor", "crclr", "binutils' name"},
    {"creqv", "crset", "binutils' name"},
    {"mtcrf", "mtcr", "binutils' name"},
    {"tw", "trap", "binutils' name"},
    {"dcbt", "dcbtct", "binutils' name for a touch with a TH field"},
    {"dcbtst", "dcbtstct", "binutils' name for a touch with a TH field"},
    {"dc.l", "tbegin.", "transactional-memory rows the tables lack"},
    {"dc.l", "tend.", "transactional-memory rows the tables lack"},
    {"dc.l", "tabort.", "transactional-memory rows the tables lack"},
};

// The primary opcode is the top six bits; words with primary 4, 56, 57, 60 or 61 are left out of
// every comparison and count.
bool skippedPrimary(std::uint32_t word) {
  const std::uint32_t p = word >> 26;
  return p == 4 || p == 56 || p == 57 || p == 60 || p == 61;
}

// Drops trailing prediction signs: "bclr+" becomes "bclr", and "bc-+" becomes "bc".
std::string strip(std::string name) {
  while (!name.empty() && (name.back() == '+' || name.back() == '-')) name.pop_back();
  return name;
}

// Decodes every listed word and sorts each name difference into exact, suffix-only, listed pair or
// unexplained. checkFlow also compares direct branch targets and kinds against what
// classifyPowerRaw reads from objdump's line.
void compare(const std::vector<Line>& lines, std::uint64_t flags, const NamePair* pairs, std::size_t pairCount,
             bool checkFlow) {
  // Each unexplained pair is printed once, at its first address, but counted every time; any entry
  // fails the test.
  std::map<std::pair<std::string, std::string>, std::size_t> unexplained;
  // Per-pair hit counts; a pair that never occurs fails the test, so the tables list only
  // differences that really occur.
  std::vector<std::size_t> used(pairCount, 0);
  std::size_t compared = 0, targets = 0, suffixOnly = 0;
  for (const Line& line : lines) {
    if (skippedPrimary(line.word)) continue;
    const std::uint32_t w = line.word;
    // The word goes back to big-endian byte order, the order objdump showed it in.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                                   static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
    InstructionInfo info{};
    char* mnemonic = nullptr;
    ASSERT_EQ(powerDisassemblerPlugin().disassemble("R977", flags, bytes, 4, line.address, &mnemonic, nullptr, nullptr,
                                                    &info),
              kResultOk);
    const std::string ours = mnemonic ? mnemonic : "";
    api_free(mnemonic);
    ++compared;
    // Power words are always four bytes, whatever the decoder names them.
    ASSERT_EQ(info.length, 4);
    if (checkFlow) {
      const PowerFlow flow = disasm_test::classifyPowerRaw(line.listed, line.word);
      if (flow.hasTarget) {
        ++targets;
        EXPECT_EQ(info.has_target, 1) << std::hex << line.address;
        // Only the low 32 bits of the target are compared, since the objdump-derived target is
        // matched against a 32-bit library's addresses.
        EXPECT_EQ(info.target & 0xFFFFFFFFu, flow.target) << std::hex << line.address << " " << ours;
        EXPECT_EQ(info.kind, flow.kind) << std::hex << line.address << " " << ours;
      }
    }
    if (ours == line.listed.mnemonic) continue;
    // The prediction suffix follows BO's y bit and the direction of the displacement; binutils reads the POWER4
    // "at" hint bits instead and often prints none.
    if (strip(ours) == strip(line.listed.mnemonic)) {
      ++suffixOnly;
      continue;
    }
    bool explained = false;
    // The first pair matching both names wins, and only it is counted as used.
    for (std::size_t i = 0; i < pairCount && !explained; ++i) {
      if (ours == pairs[i].ours && line.listed.mnemonic == pairs[i].objdump) {
        explained = true;
        ++used[i];
      }
    }
    // The post-increment is 0 only on the first sighting of the pair, so each pair prints one
    // sample line.
    if (!explained && unexplained[{ours, line.listed.mnemonic}]++ == 0) {
      std::printf("  %08llx %08x %s / %s %s\n", static_cast<unsigned long long>(line.address), line.word, ours.c_str(),
                  line.listed.mnemonic.c_str(), line.listed.operands.c_str());
    }
  }
  EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained name pairs";
  for (std::size_t i = 0; i < pairCount; ++i) {
    EXPECT_GT(used[i], 0u) << "unused pair " << pairs[i].ours << " / " << pairs[i].objdump;
  }
  // Floors that catch a listing mostly skipped or filtered away; 390000 sits just below the 396542
  // lines asserted in each test.
  EXPECT_GT(compared, 390000u);
  // Suffix-only differences are tolerated but capped, and their count is recorded as a test
  // property.
  EXPECT_LT(suffixOnly, 2000u);
  ::testing::Test::RecordProperty("prediction_suffix_only", static_cast<int>(suffixOnly));
  if (checkFlow) {
    EXPECT_GT(targets, 30000u);
  }
}

TEST(PowerCompiledCode, LibcRawNamesAndTargets) {
  KT9_REQUIRE_COMMANDS("binutils-powerpc-linux-gnu", "powerpc-linux-gnu-objdump");
  KT9_REQUIRE_FILE(kLibc, "the Debian package libc6-powerpc-cross");
  const std::vector<Line> lines = listText("-M raw");
  // Pins the listing to this exact library build; the raw and simplified listings must both have
  // this many lines.
  ASSERT_EQ(lines.size(), 396542u);
  // The raw listing is compared with bits 59 and 60 of the flags set, against 0 for the simplified
  // listing below; the flow check runs only here.
  compare(lines, (1ull << 59) | (1ull << 60), kRawPairs, sizeof kRawPairs / sizeof *kRawPairs, true);
}

TEST(PowerCompiledCode, LibcSimplifiedNames) {
  KT9_REQUIRE_COMMANDS("binutils-powerpc-linux-gnu", "powerpc-linux-gnu-objdump");
  KT9_REQUIRE_FILE(kLibc, "the Debian package libc6-powerpc-cross");
  const std::vector<Line> lines = listText("");
  ASSERT_EQ(lines.size(), 396542u);
  compare(lines, 0, kSimplifiedPairs, sizeof kSimplifiedPairs / sizeof *kSimplifiedPairs, false);
}

}  // namespace
