// Text of DNC2 execution sets: templates with operands substituted, predicates, fillers, separators, "+-", the
// special formatters and the length limit.
#include <gtest/gtest.h>

#include <string>

#include "disasm/tests/Dnc2TestTable.h"

using namespace DNCDisasmLib;
using namespace dsp_test;

namespace {

// Decodes the units as one execution set with the given options, checks that the decoder consumed
// every byte and that assembling text from the same context reports the same length, then returns
// that text.
std::string textOf(const Dnc2Table& table, const std::vector<std::uint16_t>& units, std::uint32_t options) {
  DecoderContext context;
  const std::vector<std::uint8_t> bytes = unitBytes(units);
  const std::uint32_t length =
      dnc2_decode(table, context, bytes.data(), static_cast<std::uint32_t>(bytes.size()), options);
  EXPECT_EQ(length, bytes.size());
  const char* text = nullptr;
  EXPECT_EQ(dnc2_assemble_text(context, &text), length);
  return text;
}

// The units of a word built field by field; the last word of a set also sets bit 14 of its last unit.
std::vector<std::uint16_t> units(Encoded word, bool last) {
  return wordUnits(word.word | (last ? 0x4000 : 0), word.bit_length);
}

// Fills the EXTRACT and INSERT fields (4 in bits 30-26 and 7 in bits 20-16 list as d4 and d7) and
// puts the code in bits 4-0. Bits 31 and 15 stay clear, as those rows' value requires under mask
// 0x8000801F, so codes 0x11, 0x12 and 0x13 pick extract unsigned, extract and insert.
Encoded bitField(std::uint16_t code) {
  Encoded e{32};
  return e.put(range(30, 26), 4).put(range(20, 16), 7).put(range(25, 22), 5).put(cat({21}, range(9, 8)), 6)
      .put(range(7, 5), 3).put({14}, 1).put(range(4, 0), code);
}

// Bit 15 set with bits 6-0 clear meets MOVE_4X's value 0x8000 under mask 0x8000807F; the expected
// texts show the register numbers from base wrapping past 63 back to D0.
Encoded fourMove(std::uint64_t base, std::uint64_t m, std::uint64_t n, std::uint64_t o, std::uint64_t p) {
  Encoded e{32};
  return e.put(range(30, 25), base).put(range(24, 23), m).put({22, 11}, n).put(range(10, 9), o).put(range(8, 7), p)
      .put({15}, 1);
}

// Matches NOP_DALU exactly (value 0xC000, mask 0xFFFFFFFF), and its last unit carries bit 14, so
// it closes the set.
const std::vector<std::uint16_t> kLowerNop = {0x0000, 0xC000};
constexpr std::uint32_t kAbsUpperWord = (4u << 26) | (5u << 16) | (1u << 14) | (1u << 12) | 0x8A4;

TEST(Dnc2Text, WorkedExamples) {
  Encoded load48{48};
  // The offset field reads 0xFFF8 as -8, so the template's "+" before "-$8" gives "+-$8", which
  // option 4 keeps and option 1 alone collapses to "-". LD_SP's template spells "+-" itself, so
  // its 0x10 lists as "sp-$10".
  load48.put(cat({25}, range(46, 32)), 0xFFF8).put(range(20, 16), 2).put(range(15, 0), 0x8123);
  Encoded loadSp{32};
  loadSp.put(cat(range(29, 22), {30}), 0x10).put(range(21, 16), 3).put(range(15, 0), 0x8025);
  Encoded fft{64};
  fft.put(range(62, 58), 0).put(range(57, 53), 2).put(range(52, 48), 3).put(range(30, 26), 4).put(range(25, 21), 6)
      .put(range(20, 16), 7).put(range(45, 40), 8).put(range(39, 34), 9).put(range(15, 0), 0x8B01);
  struct Case {
    const char* what;
    std::vector<std::uint16_t> units;
    std::uint32_t options;
    const char* text;
  };
  // The option bits as these cases use them: 0 drops fillers, 1 keeps them, 3 also prints decimal
  // ($120 becomes 288), 5 keeps "+-", 9 puts one instruction on each line. The two branch cases
  // differ only in bit 11 of the last unit (0xC034 against 0xC834), which adds ".nobtb".
  const Case cases[] = {
      {"predicated data pair, filler dropped", join(wordUnits(kAbsUpperWord, 32), kLowerNop), 0, "if.p0 abs.2t d4,d5"},
      {"fillers kept", join(wordUnits(kAbsUpperWord, 32), kLowerNop), 1, "if.p0 abs.2t d4,d5 nop.dalu"},
      {"one instruction a line", join(wordUnits(kAbsUpperWord, 32), kLowerNop), 9, "if.p0 abs.2t d4,d5\nnop.dalu"},
      {"branch without suffix", {0x0090, 0xC034}, 1, "bra $120"},
      {"branch with suffix", {0x0090, 0xC834}, 1, "bra.nobtb $120"},
      {"decimal numbers", {0x0090, 0xC834}, 3, "bra.nobtb 288"},
      {"negative offset", units(load48, true), 1, "ld.w (r2-$8)"},
      {"\"+-\" kept", units(load48, true), 5, "ld.w (r2+-$8)"},
      {"template spelling \"+-\"", units(loadSp, true), 1, "ld (sp-$10),d3"},
      {"extract unsigned", join(units(bitField(0x11), false), kLowerNop), 0, "extract.u.x #12,#11,d4,d7"},
      {"extract", join(units(bitField(0x12), false), kLowerNop), 0, "extract.x #12,#11,d4,d7"},
      {"insert", join(units(bitField(0x13), false), kLowerNop), 0, "insert.x #12,#11,d4,d7"},
      {"four-register move", units(fourMove(12, 0, 1, 2, 3), true), 1, "move.4x D12:D13:D14:D15,d0:d1:d2:d3"},
      {"four-register move wraps at 64", units(fourMove(62, 3, 0, 1, 2), true), 1,
       "move.4x D1:D62:D63:D0,d0:d1:d2:d3"},
      {"special row without a formatter", {0x0000, 0xC009}, 1, "special_instr_not_found"},
      {"only fillers", {0xBF82, 0xFF82}, 0, "nop"},
      {"unmatched word", {0x0000, 0xC0F0}, 1, "invalid"},
      {"wide data unit", units(fft, true), 1, "fft.r3.ip2.8t d0:d1,d2,d3,d4:d5,d6,d7,d8:d17,d9:d18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(textOf(dnc2TestTable(), c.units, c.options), c.text);
  }
}

// Reads a "$" hexadecimal or plain decimal number with an optional leading minus, and gives 0 for
// text that starts with neither, for empty text and for null.
TEST(Dnc2Text, SpecialFormatterReadsOperandValues) {
  EXPECT_EQ(operand_value("-$8"), -8);
  EXPECT_EQ(operand_value("$1f"), 31);
  EXPECT_EQ(operand_value("12"), 12);
  EXPECT_EQ(operand_value("d4"), 0);
  EXPECT_EQ(operand_value(""), 0);
  EXPECT_EQ(operand_value(nullptr), 0);
}

// Each unit matches LONG, since mask 0xBFFF ignores the bit 14 that only the last unit sets. Eight
// 600-character instructions with separators make 8 × 601 = 4808 characters, so the text stops at
// 4095; the first 601 are the lower-cased template and a space.
TEST(Dnc2Text, OutputIsCutAt4095Characters) {
  const std::string long_syntax(600, 'X');
  const InstructionRecord row = dncRow("LONG", long_syntax.c_str(), 16, 1, 0, 1, "L", {}, "", 0x8001, 0xBFFF);
  const Dnc2Table table(&row, 1, kDnc2FieldTable, kDnc2FieldRowCount);
  const std::string text = textOf(table, {0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0xC001}, 1);
  EXPECT_EQ(text.size(), 4095u);
  EXPECT_EQ(text.substr(0, 601), std::string(600, 'x') + " ");
}

TEST(Dnc2Text, PlaceholderInsideItsOwnTextEnds) {
  // A row whose operand text contains its own placeholder ("d" formats as "d3"): substituting again from the
  // start would never end.
  const std::vector<std::pair<const char*, std::string>> ops = {{"d", dncField("Da", range(21, 16))}};
  const InstructionRecord row = dncRow("SELF", "MOV d,d", 32, 3, 0, 1, "M", ops, "", 0x8001, 0x800080FF);
  const Dnc2Table table(&row, 1, kDnc2FieldTable, kDnc2FieldRowCount);
  Encoded e{32};
  // Mask 0x800080FF leaves bits 21-16 free for Da, so 3 there formats as d3 in both places.
  e.put(range(21, 16), 3).put(range(15, 0), 0x8001);
  EXPECT_EQ(textOf(table, units(e, true), 1), "mov d3,d3");
}

}  // namespace
