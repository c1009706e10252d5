// Text of decoded KSPU words: groups and lines, list-end clean-up, and the rows written by their own rules.
#include <gtest/gtest.h>

#include <string>

#include "disasm/tests/KspuTestTable.h"

using namespace KSPUDisasmLib;
using namespace dsp_test;

namespace {

// Decodes one word with the test tables, then builds its text; both steps must report 8 bytes. The
// returned std::string holds a copy of the text.
std::string textOf(std::uint64_t word, std::uint32_t mode, std::uint32_t options = 1, std::uint8_t units = 16) {
  KSPUDisasmLib::DecoderContext context;
  const std::vector<std::uint8_t> bytes = wordBytes(word);
  EXPECT_EQ(kspu_decode(kspuTestTables(), context, bytes.data(), 8, options, mode, units), 8u);
  const char* text = nullptr;
  EXPECT_EQ(kspu_assemble_text(context, &text), 8u);
  return text;
}

// Selector 2 at bits 53-48 picks set_nco. The 30-bit frequency is split over bits 42-30 and 19-3,
// and its sign sits in bit 2.
std::uint64_t nco(std::uint64_t mode, std::uint64_t k, std::uint64_t frequency, std::uint64_t negative) {
  Encoded e{64};
  return e.put(range(53, 48), 2).put(range(44, 43), mode).put(range(29, 20), k)
      .put(cat(range(42, 30), range(19, 3)), frequency).put({2}, negative).word;
}

// Selector 3 picks set_xtrm. Bits 41 and 40 set and 43 clear give "unsigned, min, cmp_all". Bit 42
// decides how the size in 23-20 is shown: for size 3, a 0 prints $8 (2 to the power 3) and a 1
// prints $200.
std::uint64_t xtrm1(std::uint64_t line, std::uint64_t size) {
  Encoded e{64};
  return e.put(range(53, 48), 3).put({41}, 1).put({40}, 1).put({43}, 0).put(range(23, 20), size).put({42}, line).word;
}

std::uint64_t xtrm2(std::uint64_t line, std::uint64_t size) {
  Encoded e{64};
  // Generation-2 set_xtrm has 0x42 in bits 63-56. Size 63 prints $8000000000000000, which is 1 <<
  // 63.
  return e.put(range(63, 56), 0x42).put({10}, 1).put({9}, 0).put({8}, 1).put({6}, 1).put({7}, line)
      .put(range(5, 0), size).word;
}

std::uint64_t range1(std::uint64_t im22, std::uint64_t selector = 1) {
  Encoded e{64};
  // IM22 goes to bits 44-23; selector 5 picks set_range2_rNoComma instead.
  return e.put(range(53, 48), selector).put(range(44, 23), im22).word;
}

// The 16-bit offset is signed: 0xFFF0 prints as [sp-$10] and 0 as [sp]. A 32-bit register mask
// with bits 12, 15 and 1 set prints a0, a3, g1.
std::uint64_t stm(std::uint64_t offset, std::uint64_t mask) {
  Encoded e{64};
  return e.put(range(63, 56), 0x40).put(range(49, 34), offset).put(range(33, 2), mask).word;
}

// Both counts print one above their encoded value: iterations 0xf give $10 and instructions 1 give
// $2.
std::uint64_t loop2(std::uint64_t selector, std::uint64_t iterations, std::uint64_t instructions) {
  Encoded e{64};
  return e.put(range(63, 56), selector).put(range(39, 24), iterations).put(range(49, 40), instructions).word;
}

TEST(KspuText, Examples) {
  const std::uint64_t add = kScalarAdd | 5;
  const std::uint64_t jmp = kScalarJump | 0x10;
  const std::uint64_t a0a3g1 = (1u << 12) | (1u << 15) | (1u << 1);
  struct Case {
    const char* what;
    std::uint32_t mode;
    std::uint64_t word;
    std::uint32_t options;
    std::uint8_t units;
    const char* text;
  };
  // Options 1 is the usual form. Options 9 moves rts to a line of its own, 0 drops the rts and the
  // final semicolon, and 3 prints the loop count in decimal.
  const Case cases[] = {
      {"one scalar and rts", 1, kspuPair1(0, kScalarNull1, add, 1), 1, 16, "add g1, $5; rts;"},
      {"two scalars: lower half first", 1, kspuPair1(0, jmp, add, 1), 1, 16, "add g1, $5;\n\tjmp $10; rts;"},
      {"two scalars with marks", 1, kspuPair1(3, jmp, add, 0), 1, 16, "swbreak; add g1, $5;\n\tswbreak; jmp $10;"},
      {"one instruction a line", 1, kspuPair1(0, jmp, add, 1), 9, 16, "add g1, $5;\n\tjmp $10;\nrts;"},
      {"fillers dropped", 1, kspuPair1(0, kScalarNull1, add, 1), 0, 16, "add g1, $5"},
      {"list ends cleaned", 1, kspuPair1(0, kScalarNull1, kScalarList | 5, 0), 1, 16, "lst $5,$5;"},
      {"loop count", 1, kspuPair1(0, kScalarNull1, kScalarLoop | 0xf, 0), 1, 16, "set.loop $10;"},
      {"loop count in decimal", 1, kspuPair1(0, kScalarNull1, kScalarLoop | 0xf, 0), 3, 16, "set.loop 16;"},
      {"oscillator with negative frequency", 1, nco(2, 3, 0x10, 1), 1, 16, "set.nco radix2, $3, -$10;"},
      {"oscillator with positive frequency", 1, nco(0, 3, 0x10, 0), 1, 16, "set.nco normal, $3, $10;"},
      {"extreme value over lines", 1, xtrm1(1, 3), 1, 16, "set.xtrm unsigned, min, cmp_all, $200;"},
      {"extreme value over a power of two", 1, xtrm1(0, 3), 1, 16, "set.xtrm unsigned, min, cmp_all, $8;"},
      {"extreme value, second generation, S 63", 2, xtrm2(0, 63), 1, 16,
       "set.xtrm signed, max, even, value, $8000000000000000;"},
      {"range on a 16-unit core", 1, range1((5 << 13) | (7 << 3)), 1, 16, "set.VRArange1 rS0, $5, $7;"},
      {"range on a 64-unit core", 1, range1((5 << 13) | (7 << 3)), 1, 64, "set.VRArange1 rS0, $14, $38;"},
      {"range row without a comma keeps its template", 1, range1(0xA038, 5), 1, 64, "set.VRArange2 $a038;"},
      {"multiple store at offset 0", 2, stm(0, a0a3g1), 1, 16, "stm [sp], a0, a3, g1;"},
      {"multiple store at a positive offset", 2, stm(0x10, a0a3g1), 1, 16, "stm [sp+$10], a0, a3, g1;"},
      {"multiple store at a negative offset", 2, stm(0xFFF0, a0a3g1), 1, 16, "stm [sp-$10], a0, a3, g1;"},
      {"loop with two counts", 2, loop2(0x41, 0xf, 1), 1, 16, "set.loop $10, $2;"},
      {"setC loop", 2, loop2(0x43, 0xf, 0), 1, 16, "setC.loop $10;"},
      {"an unmatched word", 1, 0, 1, 16, "INVALID;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(textOf(c.word, c.mode, c.options, c.units), c.text);
  }
}

TEST(KspuText, Numbers) {
  // A second argument of 2 switches to decimal. INT64_MIN prints in full instead of wrapping round
  // on negation.
  EXPECT_EQ(kspu_number_text(-16, 0), "-$10");
  EXPECT_EQ(kspu_number_text(-16, 2), "-16");
  EXPECT_EQ(kspu_number_text(0, 0), "$0");
  EXPECT_EQ(kspu_number_text(INT64_MIN, 0), "-$8000000000000000");
  // A leading $ reads hex and a leading - negates. A bare $, a letter, an empty string, trailing
  // junk or a suffix such as .eq all read as 0.
  const std::pair<const char*, std::int64_t> values[] = {
      {"$f", 15}, {"-$10", -16}, {"15", 15}, {"-3", -3}, {"$", 0}, {"x", 0}, {"", 0}, {"12a", 0}, {".eq", 0},
  };
  for (const auto& v : values) EXPECT_EQ(kspu_text_to_number(v.first), v.second) << v.first;
}

}  // namespace
