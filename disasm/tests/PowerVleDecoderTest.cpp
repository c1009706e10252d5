// VLE texts and records of the Power plug-in: 16- and 32-bit rows, operand forms, scaled immediates, simplified
// rotates and subtractions, branch flow and targets, words handed on to the classic decoder, byte order. Encodings
// were checked with powerpc-linux-gnu-as -mvle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/power/PowerDecoder.h"
#include "disasm/tests/PluginTestTools.h"

using namespace vexaov::disasm;

namespace {

// Plain VLE mode, which prints simplified names: the word 0x4400 reads as se_nop here but as se_or
// r0,r0 under kRawV.
constexpr std::uint64_t kV = kPowerVle;
// Adding kPowerNoSimplify keeps the raw row names and operands, for example e_addi r3,r4,-1 where
// kV prints e_subi r3,r4,1.
constexpr std::uint64_t kRawV = kPowerVle | kPowerNoSimplify;
// The cases with this flag expect the same texts as kV, both for 16-bit rows and for words handed
// on to the classic decoder, so VLE words are read big-endian whatever this flag says.
constexpr std::uint64_t kLEV = kPowerVle | kPowerLittleEndian;

// One disassembly call: the input (bytes, core name, flags, address) and every text and record
// field the call must produce.
struct VleCase {
  // Always four bytes, because the test passes 4 as the size and its label prints bytes 0 to 3. A
  // 2-byte row leaves its last two bytes unused; se_mr with trailing 0xFF,0xFF still expects
  // length 2.
  std::vector<std::uint8_t> bytes;
  const char* core;
  std::uint64_t flags;
  std::uint64_t address;
  const char* mnemonic;
  const char* operands;
  const char* comment;
  std::int32_t length;
  // Flow class as the table uses it: 1 for ordinary instructions, 2 for jumps and branches, 3 for
  // returns, 4 for calls through a link, and 7 for undecodable words.
  std::int32_t kind;
  // 1 only for branches that test a condition or the count register, such as se_beq, e_beql and
  // e_bdnz; 0 for unconditional ones such as se_b or e_bl.
  std::int32_t conditional;
  // When false, target is not checked, so its 0 in those cases carries no meaning.
  bool hasTarget;
  std::uint64_t target;
};

using dsp_test::take;

// Relative branches print "$" plus the offset, and the comment and record give the absolute
// target. For example, se_bl at 0x2000 printing $-4 yields 0x1FFC, and e_bl at 0x100 printing $-2
// yields 0xFE. The invalid-opcode comment shows each byte of the instruction's length as its
// character, with '.' for unprintable ones. So 0x14 0x41 0x42 0x43 gives '.ABC', while the 2-byte
// 0x000E shows only its two bytes.
const VleCase kVleCases[] = {
    // 16-bit rows: simplified and raw, register fields, scaled displacements.
    {{0x44, 0x00, 0x00, 0x00}, "R310a", kV, 0, "se_nop", "", "", 2, 1, 0, false, 0},
    {{0x44, 0x00, 0x00, 0x00}, "R310a", kRawV, 0, "se_or", "r0,r0", "", 2, 1, 0, false, 0},
    {{0x44, 0x00, 0x00, 0x00}, "R310a", kLEV, 0, "se_nop", "", "", 2, 1, 0, false, 0},  // still big-endian
    {{0x01, 0x88, 0xFF, 0xFF}, "R310a", kV, 0, "se_mr", "r24,r24", "", 2, 1, 0, false, 0},
    {{0x01, 0x31, 0x00, 0x00}, "R310a", kV, 0, "se_mr", "rsp,r3", "", 2, 1, 0, false, 0},
    {{0x01, 0x31, 0x00, 0x00}, "R310a", kV | kPowerNoRegNames, 0, "se_mr", "r1,r3", "", 2, 1, 0, false, 0},
    {{0x03, 0x13, 0x00, 0x00}, "R310a", kV, 0, "se_mfar", "r3,r9", "", 2, 1, 0, false, 0},
    {{0x02, 0x37, 0x00, 0x00}, "R310a", kV, 0, "se_mtar", "r15,r3", "", 2, 1, 0, false, 0},
    {{0xC2, 0x34, 0x00, 0x00}, "R310a", kV, 0, "se_lwz", "r3,8(r4)", "", 2, 1, 0, false, 0},
    {{0xA2, 0x34, 0x00, 0x00}, "R310a", kV, 0, "se_lhz", "r3,4(r4)", "", 2, 1, 0, false, 0},
    {{0x90, 0xF7, 0x00, 0x00}, "R310a", kV, 0, "se_stb", "r31,0(r7)", "", 2, 1, 0, false, 0},
    {{0x20, 0x43, 0x00, 0x00}, "R310a", kV, 0, "se_addi", "r3,0x0005", "", 2, 1, 0, false, 0},
    {{0x4E, 0xF3, 0x00, 0x00}, "R310a", kV, 0, "se_li", "r3,111", "", 2, 1, 0, false, 0},
    {{0x2C, 0x53, 0x00, 0x00}, "R310a", kV, 0, "se_bmaski", "r3,5", "", 2, 1, 0, false, 0},
    {{0x00, 0x0F, 0x00, 0x00}, "R310a", kV, 0, "se_dnh", "", "", 2, 1, 0, false, 0},
    {{0x00, 0x0E, 0x41, 0x42}, "R310a", kV, 0, "dc.w", "0x000e", "; Invalid opcode '..'", 2, 7, 0, false, 0},
    // 16-bit flow: returns, calls through the link and count registers, relative branches with a target comment.
    {{0x00, 0x04, 0x00, 0x00}, "R310a", kV, 0x100, "se_blr", "", "", 2, 3, 0, false, 0},
    {{0x00, 0x05, 0x00, 0x00}, "R310a", kV, 0x100, "se_blrl", "", "", 2, 4, 0, false, 0},
    {{0x00, 0x06, 0x00, 0x00}, "R310a", kV, 0x100, "se_bctr", "", "", 2, 2, 0, false, 0},
    {{0x00, 0x07, 0x00, 0x00}, "R310a", kV, 0x100, "se_bctrl", "", "", 2, 4, 0, false, 0},
    {{0x00, 0x0B, 0x00, 0x00}, "R310a", kV, 0x100, "se_rfmci", "", "", 2, 3, 0, false, 0},
    {{0xE9, 0xFE, 0x00, 0x00}, "R310a", kV, 0x2000, "se_bl", "$-4", "; 0x00001FFC", 2, 4, 0, true, 0x1FFC},
    {{0xE8, 0x10, 0x00, 0x00}, "R310a", kV, 0x2000, "se_b", "$+32", "; 0x00002020", 2, 2, 0, true, 0x2020},
    {{0xE6, 0x08, 0x00, 0x00}, "R310a", kV, 0x2000, "se_beq", "$+16", "; 0x00002010", 2, 2, 1, true, 0x2010},
    {{0xE6, 0x08, 0x00, 0x00}, "R310a", kRawV, 0x2000, "se_bc", "0x0001,0x0002,$+16", "; 0x00002010", 2, 2, 1, true,
     0x2010},
    // 32-bit rows: scaled immediates, the subtraction forms, split immediates, compare fields.
    {{0x18, 0x64, 0x84, 0xFF}, "R310a", kV, 0, "e_subi", "r3,r4,1", "", 4, 1, 0, false, 0},
    {{0x18, 0x64, 0x84, 0xFF}, "R310a", kRawV, 0, "e_addi", "r3,r4,-1", "", 4, 1, 0, false, 0},
    {{0x18, 0x64, 0x8C, 0xFF}, "R310a", kV, 0, "e_addi.", "r3,r4,-1", "", 4, 1, 0, false, 0},
    {{0x18, 0x64, 0x9E, 0xFE}, "R310a", kV, 0, "e_subic.", "r3,r4,65537", "", 4, 1, 0, false, 0},
    {{0x18, 0x64, 0xA6, 0xFE}, "R310a", kV, 0, "e_mulli", "r3,r4,-65537", "", 4, 1, 0, false, 0},
    {{0x18, 0x83, 0xD3, 0x12}, "R310a", kV, 0, "e_ori", "r3,r4,0x12000000", "", 4, 1, 0, false, 0},
    {{0x18, 0x00, 0xD0, 0x00}, "R310a", kV, 0, "e_nop", "", "", 4, 1, 0, false, 0},
    {{0x18, 0x00, 0xD0, 0x00}, "R310a", kRawV, 0, "e_ori", "r0,r0,0x0000", "", 4, 1, 0, false, 0},
    {{0x18, 0x24, 0xA8, 0x05}, "R310a", kV, 0, "e_cmpi", "cr1,r4,5", "", 4, 1, 0, false, 0},
    {{0x18, 0x04, 0xA8, 0x05}, "R310a", kV, 0, "e_cmpi", "r4,5", "", 4, 1, 0, false, 0},
    {{0x70, 0x7F, 0x7F, 0xFF}, "R310a", kV, 0, "e_li", "r3,-1", "", 4, 1, 0, false, 0},
    {{0x70, 0x7F, 0xE7, 0x00}, "R310a", kV, 0, "e_lis", "r3,0xff00", "", 4, 1, 0, false, 0},
    {{0x73, 0xE3, 0x9F, 0xFF}, "R310a", kV, 0, "e_cmp16i", "r3,-1", "", 4, 1, 0, false, 0},
    {{0x1C, 0x64, 0xFF, 0xFE}, "R310a", kV, 0, "e_add16i", "r3,r4,-2", "", 4, 1, 0, false, 0},
    {{0x18, 0x64, 0x02, 0xFC}, "R310a", kV, 0, "e_lwzu", "r3,-4(r4)", "", 4, 1, 0, false, 0},
    {{0x18, 0x01, 0x10, 0x24}, "R310a", kV, 0, "e_lmvgprw", "36(rsp)", "", 4, 1, 0, false, 0},
    {{0x54, 0x64, 0x00, 0x10}, "R310a", kV, 0, "e_stw", "r3,16(r4)", "", 4, 1, 0, false, 0},
    {{0x7C, 0x64, 0x28, 0x70}, "R310a", kV, 0, "e_slwi", "r4,r3,0x0005", "", 4, 1, 0, false, 0},
    {{0x7C, 0x22, 0x1A, 0x02}, "R310a", kV, 0, "e_crand", "0x0001,0x0002,0x0003", "", 4, 1, 0, false, 0},
    {{0x7C, 0x88, 0x00, 0x20}, "R310a", kV, 0, "e_mcrf", "0x0001,0x0002", "", 4, 1, 0, false, 0},
    {{0x7C, 0x83, 0x20, 0x1C}, "R310a", kV, 0, "e_cmph", "cr1,r3,r4", "", 4, 1, 0, false, 0},
    {{0x7C, 0x00, 0x81, 0x46}, "R310a", kV, 0, "wrteei", "1", "", 4, 1, 0, false, 0},
    {{0x7C, 0xEF, 0x78, 0xC2}, "R310a", kV, 0, "e_dnh", "7,495", "", 4, 1, 0, false, 0},
    // Rotates: simplified names, and the raw form where a simplified one would print an invalid field.
    {{0x74, 0x83, 0x44, 0x3F}, "R310a", kV, 0, "e_rlwinm", "r3,r4,8,16,31", "", 4, 1, 0, false, 0},
    {{0x74, 0x83, 0xC4, 0x3F}, "R310a", kV, 0, "e_extrwi", "r3,r4,16,8", "", 4, 1, 0, false, 0},
    {{0x74, 0x83, 0xA0, 0x3F}, "R310a", kV, 0, "e_rotrwi", "r3,r4,12", "", 4, 1, 0, false, 0},
    {{0x74, 0x83, 0x80, 0x3F}, "R310a", kV, 0, "e_rotlwi", "r3,r4,16", "", 4, 1, 0, false, 0},
    {{0x74, 0x83, 0x00, 0x37}, "R310a", kV, 0, "e_clrrwi", "r3,r4,4", "", 4, 1, 0, false, 0},
    {{0x74, 0x83, 0x28, 0x35}, "R310a", kV, 0, "e_slwi", "r3,r4,5", "", 4, 1, 0, false, 0},
    {{0x74, 0x83, 0x82, 0x1E}, "R310a", kV, 0, "e_insrwi", "r3,r4,8,8", "", 4, 1, 0, false, 0},
    {{0x74, 0x83, 0xAD, 0x14}, "R310a", kV, 0, "e_rlwimi", "r3,r4,21,20,10", "", 4, 1, 0, false, 0},
    {{0x74, 0x83, 0xC4, 0x3F}, "R310a", kRawV, 0, "e_rlwinm", "r3,r4,24,16,31", "", 4, 1, 0, false, 0},
    // 32-bit flow.
    {{0x78, 0x00, 0x01, 0x00}, "R310a", kV, 0x100, "e_b", "$+256", "; 0x00000200", 4, 2, 0, true, 0x200},
    {{0x79, 0xFF, 0xFF, 0xFF}, "R310a", kV, 0x100, "e_bl", "$-2", "; 0x000000FE", 4, 4, 0, true, 0xFE},
    {{0x7A, 0x12, 0x00, 0x10}, "R310a", kV, 0x1000, "e_beq", "cr0,$+16", "; 0x00001010", 4, 2, 1, true, 0x1010},
    {{0x7A, 0x12, 0x00, 0x10}, "R310a", kRawV, 0x1000, "e_bc", "0x0001,0x0002,$+16", "", 4, 2, 1, true, 0x1010},
    {{0x7A, 0x1E, 0xFF, 0xF1}, "R310a", kV, 0x1000, "e_beql", "cr3,$-16", "; 0x00000FF0", 4, 4, 1, true, 0xFF0},
    {{0x7A, 0x20, 0x00, 0x08}, "R310a", kV, 0x1000, "e_bdnz", "$+8", "; 0x00001008", 4, 2, 1, true, 0x1008},
    // Classic words handed on: the classic decoder's texts, from the big-endian word even with "littleEndian".
    {{0x7C, 0x64, 0x2A, 0x14}, "R310a", kV, 0, "add", "r3,r4,r5", "", 4, 1, 0, false, 0},
    {{0x7C, 0x64, 0x2A, 0x14}, "R310a", kLEV, 0, "add", "r3,r4,r5", "", 4, 1, 0, false, 0},
    {{0x7C, 0x64, 0x2E, 0x15}, "R310a", kV, 0, "addo.", "r3,r4,r5", "", 4, 1, 0, false, 0},
    {{0x7C, 0x08, 0x02, 0xA6}, "R310a", kV, 0, "mflr", "r0", "", 4, 1, 0, false, 0},
    // Primary 4: the multiply and vector-status rows go to the vector family, the signal-processing rows to the
    // signal-processing family; a row the classic table lacks prints what the classic decoder prints.
    {{0x10, 0x60, 0x06, 0x04}, "R310a", kV, 0, "mfvscr", "vr3", "", 4, 1, 0, false, 0},
    {{0x10, 0x64, 0x2A, 0x00}, "R310a", kV, 0, "evaddw", "r3,r4,r5", "", 4, 1, 0, false, 0},
    {{0x10, 0x64, 0x2A, 0x00}, "R960", kV, 0, "evaddw", "r3,r4,r5", "", 4, 1, 0, false, 0},
    {{0x10, 0x64, 0x2A, 0x7B}, "R310a", kV, 0, "evsel", "r3,r4,r5,cr3", "", 4, 1, 0, false, 0},
    {{0x10, 0x64, 0x02, 0xCF}, "R310a", kV, 0, "dc.l", "0x106402cf", "; Invalid opcode '.d..'", 4, 7, 0, false, 0},
    // No row: the 32-bit undecodable form with the bytes in memory order.
    {{0x14, 0x41, 0x42, 0x43}, "R310a", kV, 0, "dc.l", "0x14414243", "; Invalid opcode '.ABC'", 4, 7, 0, false, 0},
};

// Runs every case through the plugin entry point and compares all three texts and the flow record.
TEST(PowerVleDecoder, TextsAndRecords) {
  const DisassemblerPlugin& plugin = powerDisassemblerPlugin();
  for (const VleCase& c : kVleCases) {
    // 96 bytes holds four hex bytes, a short core name and a 64-bit flag word in hex; snprintf
    // truncates rather than overruns if a core name is longer.
    char label[96];
    std::snprintf(label, sizeof label, "bytes %02x%02x%02x%02x on %s, flags 0x%llx", c.bytes[0], c.bytes[1],
                  c.bytes[2], c.bytes[3], c.core, static_cast<unsigned long long>(c.flags));
    // SCOPED_TRACE attaches the label to each failure inside this iteration, so a mismatch names
    // its case.
    SCOPED_TRACE(label);
    InstructionInfo info{};
    char* mnemonic = nullptr;
    char* operands = nullptr;
    char* comment = nullptr;
    // ASSERT stops the test at the first call that does not return kResultOk, since its
    // out-pointers may then hold nothing to compare.
    ASSERT_EQ(plugin.disassemble(c.core, c.flags, c.bytes.data(), 4, c.address, &mnemonic, &operands, &comment, &info),
              kResultOk);
    EXPECT_EQ(take(mnemonic), c.mnemonic);
    EXPECT_EQ(take(operands), c.operands);
    EXPECT_EQ(take(comment), c.comment);
    EXPECT_EQ(info.length, c.length);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.conditional, c.conditional);
    EXPECT_EQ(info.has_target, c.hasTarget ? 1 : 0);
    // Only branches with a computed destination report a target; the others leave it to has_target
    // being 0.
    if (c.hasTarget) EXPECT_EQ(info.target, c.target);
  }
}

// A classic word in VLE code prints what the classic decoder prints for it, on the big-endian word.
TEST(PowerVleDecoder, PassedOnWordsPrintAsClassicWords) {
  // For each word, three calls on the same core must agree: classic mode, VLE mode and VLE with
  // the little-endian flag. The word set covers adds, moves from special registers, negation and
  // loads, each in simplified and raw form.
  const DisassemblerPlugin& plugin = powerDisassemblerPlugin();
  const std::uint32_t words[] = {0x7C642A14, 0x7C64281E, 0x7C0802A6, 0x7C6000A6, 0x7C6F4120,
                                 0x7C8300D0, 0x7C6A0286, 0x7C6422EE, 0x7C832839};
  for (const std::uint32_t word : words) {
    // Bytes are laid out most significant first, so all three modes see the word in big-endian
    // memory order. The little-endian VLE call then checks that handing on does not swap the
    // bytes.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                                   static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
    // Both the default simplified names and kPowerNoSimplify's raw names must match, because
    // handing on must carry the naming option through to the classic decoder.
    for (const std::uint64_t option : {std::uint64_t{0}, std::uint64_t{kPowerNoSimplify}}) {
      SCOPED_TRACE(word);
      // Comment pointers are passed as nullptr below, so only mnemonics, operands and records are
      // compared.
      char *classicMnemonic, *classicOperands, *vleMnemonic, *vleOperands, *leMnemonic, *leOperands;
      InstructionInfo classic{}, vle{}, le{};
      ASSERT_EQ(plugin.disassemble("R977", option, bytes, 4, 0, &classicMnemonic, &classicOperands, nullptr,
                                   &classic),
                kResultOk);
      ASSERT_EQ(plugin.disassemble("R977", option | kV, bytes, 4, 0, &vleMnemonic, &vleOperands, nullptr, &vle),
                kResultOk);
      ASSERT_EQ(plugin.disassemble("R977", option | kLEV, bytes, 4, 0, &leMnemonic, &leOperands, nullptr, &le),
                kResultOk);
      const std::string mnemonic = take(classicMnemonic);
      const std::string operands = take(classicOperands);
      // If the classic decoder itself rejected the word, VLE printing dc.l too would match
      // trivially; this keeps every word a real instruction.
      EXPECT_NE(mnemonic, "dc.l");
      EXPECT_EQ(take(vleMnemonic), mnemonic);
      EXPECT_EQ(take(vleOperands), operands);
      EXPECT_EQ(take(leMnemonic), mnemonic);
      EXPECT_EQ(take(leOperands), operands);
      EXPECT_EQ(vle.conditional, classic.conditional);
      // Only the VLE record's length and conditional flag are checked; the little-endian record is
      // collected but not compared.
      EXPECT_EQ(vle.length, 4);
    }
  }
}

// The decoder's result words for VLE: the row's flow bits, and too few bytes for the length the first halfword gives.
TEST(PowerVleDecoder, ResultWordsAndShortInput) {
  // Checks the low-level decoder rather than the plugin: the 16-bit result word it returns and the
  // length it writes.
  struct Word {
    std::vector<std::uint8_t> bytes;
    std::uint16_t result;
    std::int32_t length;
  };
  // Each result is compared whole. The short inputs cover a 32-bit first halfword with only two
  // bytes, and a single byte that is too few even for a 16-bit row. Both expect the same result
  // and length 0.
  const Word words[] = {
      {{0x00, 0x04}, 0x0409, 2},              // se_blr
      {{0xE4, 0x02}, 0x0109, 2},              // se_blt
      {{0x7A, 0x10, 0x00, 0x09}, 0x0309, 4},  // e_bltl
      {{0x00, 0x0E}, 0x0011, 2},
      {{0x7A, 0x10}, 0x0040, 0},              // 32-bit instruction, two bytes
      {{0x1C}, 0x0040, 0},
      {{0x7C, 0x64, 0x28, 0x1E}, 0x2001, 4},  // isel through the classic decoder
  };
  for (const Word& w : words) {
    SCOPED_TRACE(w.bytes[0]);
    char mnemonic[kPowerTextSize], operands[kPowerTextSize], comment[kPowerTextSize];
    // Starting at -1 makes a call that never writes the length fail both the 2/4 cases and the 0
    // expected for short input.
    std::int32_t length = -1;
    // Unlike the plugin test, the size passed is the real byte count, so the decoder must notice
    // when the first halfword asks for more bytes than it was given. Every call decodes at address
    // 0x2000 and passes nullptr for the last two arguments.
    const std::uint16_t result =
        power_decode_instruction(w.bytes.data(), 0x2000, static_cast<std::uint32_t>(w.bytes.size()),
                                 0x08E00000 | kPowerVle | kPowerHexPrefix, mnemonic, operands, comment, &length,
                                 nullptr, nullptr);
    // Streaming the mnemonic into the failure message shows what the decoder printed when the
    // result word differs.
    EXPECT_EQ(result, w.result) << mnemonic;
    EXPECT_EQ(length, w.length);
  }
}

}  // namespace
