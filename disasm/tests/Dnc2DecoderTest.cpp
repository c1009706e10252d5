// The DNC2 table decoder: where a set ends, how it is cut into words, which row each word matches, the extension
// bits each instruction takes from the prefix word, and the predicate texts.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "disasm/tests/Dnc2TestTable.h"

using namespace DNCDisasmLib;
using namespace dsp_test;

namespace {

// Each decoded instruction as "row name" or "row name E-text".
std::string summary(const DecoderContext& context) {
  std::string out;
  for (std::size_t i = 0; i < dnc2_instruction_count(context); ++i) {
    if (!out.empty()) out += "; ";
    out += dnc2_instruction_record(context, i)->name;
    const std::string e = operand_text(context, i, "E");
    if (!e.empty()) out += " " + e;
  }
  return out;
}

TEST(Dnc2Decoder, FindsTheEndOfTheSet) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t length;
  };
  const Case cases[] = {
      {"last unit at offset 6", unitBytes({0x0000, 0x1111, 0x2222, 0xFF82}), 8},
      {"a single unit", unitBytes({0xFF82, 0xFF82}), 2},
      // 0xC0 at offset 1 is the second byte of a unit and is never examined.
      {"odd offsets are not examined", {0x00, 0xC0, 0x80, 0x01, 0xFF, 0x82}, 6},
      {"no end unit", unitBytes({0x0000, 0xBF82}), 0},
      {"end unit cut short", {0x00, 0x00, 0xFF}, 0},
      {"only a prefix word", unitBytes({0x0000, 0xC01F}), 0},
  };
  DecoderContext context;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dnc2_decode(dnc2_shipped_table(), context, c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()),
                          1),
              c.length);
    if (c.length == 0) {
      EXPECT_EQ(dnc2_instruction_count(context), 0u);
      EXPECT_EQ(context.set_length, 0u);
    }
  }
  EXPECT_EQ(dnc2_decode(dnc2_shipped_table(), context, nullptr, 4, 1), 0u);
}

TEST(Dnc2Decoder, NopAloneAndInsideALongerSet) {
  DecoderContext context;
  std::vector<std::uint8_t> bytes = unitBytes({0xFF82});
  ASSERT_EQ(dnc2_decode(dnc2_shipped_table(), context, bytes.data(), 2, 1), 2u);
  EXPECT_EQ(summary(context), "NOP");
  EXPECT_EQ(dnc2_instruction_record(context, 0)->kind, 1u);
  bytes = unitBytes({0xBF82, 0xFF82});
  ASSERT_EQ(dnc2_decode(dnc2_shipped_table(), context, bytes.data(), 4, 1), 4u);
  EXPECT_EQ(summary(context), "NOP; NOP");
}

// An ABS.2T upper half: Da 4, Dn 5, predicate value 1, bit 14 set so that the 64-bit word splits.
constexpr std::uint32_t kAbsUpper = (4u << 26) | (5u << 16) | (1u << 14) | (1u << 12) | 0x8A4;

TEST(Dnc2Decoder, SplitsPairsAndKeepsUnsplitWords) {
  DecoderContext context;
  // Bit 46 set: two 32-bit halves with the pair flag, upper half first.
  std::vector<std::uint8_t> bytes = unitBytes(join(wordUnits(kAbsUpper, 32), {0x0000, 0xC000}));
  ASSERT_EQ(dnc2_decode(dnc2TestTable(), context, bytes.data(), 8, 1), 8u);
  ASSERT_EQ(context.words.size(), 2u);
  EXPECT_EQ(context.words[0].value, kAbsUpper);
  EXPECT_EQ(context.words[0].pair, 1);
  EXPECT_EQ(context.words[1].value, 0xC000u);
  EXPECT_EQ(context.words[1].bit_length, 32u);
  EXPECT_EQ(summary(context), "ABS_2T_Da_Dn; NOP_DALU");

  // Bit 46 clear: one 64-bit word, which no row matches.
  bytes = unitBytes(join(wordUnits(kAbsUpper & ~(1u << 14), 32), {0x0000, 0xC000}));
  ASSERT_EQ(dnc2_decode(dnc2TestTable(), context, bytes.data(), 8, 1), 8u);
  ASSERT_EQ(context.words.size(), 1u);
  EXPECT_EQ(context.words[0].pair, 0);
  EXPECT_EQ(context.words[0].bit_length, 64u);
  EXPECT_EQ(summary(context), "INVALID");
  EXPECT_EQ(dnc2_instruction_record(context, 0)->bit_length, 64u);
  EXPECT_EQ(dnc2_instruction_record(context, 0)->id, 0xFFFFFFFFu);

  // The same 32 bits as the pair's upper half, as an unsplit word: rows for pair halves do not match.
  bytes = unitBytes({static_cast<std::uint16_t>(kAbsUpper >> 16), 0xC8A4});
  ASSERT_EQ(dnc2_decode(dnc2TestTable(), context, bytes.data(), 4, 1), 4u);
  EXPECT_EQ(summary(context), "INVALID");
  EXPECT_EQ(dnc2_instruction_record(context, 0)->bit_length, 32u);
  EXPECT_EQ(dnc2_operand_count(context, 0), 0u);
  EXPECT_STREQ(dnc2_predicate(context, 0), "");
}

TEST(Dnc2Decoder, PredicateAndOperandsOfAMatchedRow) {
  DecoderContext context;
  const std::vector<std::uint8_t> bytes = unitBytes(join(wordUnits(kAbsUpper, 32), {0x0000, 0xC000}));
  ASSERT_EQ(dnc2_decode(dnc2TestTable(), context, bytes.data(), 8, 1), 8u);
  EXPECT_STREQ(dnc2_predicate(context, 0), "if.p0");
  ASSERT_EQ(dnc2_operand_count(context, 0), 2u);
  const OperandRecord* da = dnc2_operand(context, 0, 0);
  EXPECT_STREQ(da->placeholder, "Da");
  EXPECT_STREQ(da->text, "d4");
  EXPECT_STREQ(dnc2_operand(context, 0, 1)->text, "d5");
  EXPECT_EQ(operand_text(context, 0, "Dn"), "d5");
  EXPECT_EQ(operand_text(context, 0, "dn"), "");
  // Out of range queries.
  EXPECT_EQ(dnc2_operand(context, 0, 2), nullptr);
  EXPECT_EQ(dnc2_operand(context, 5, 0), nullptr);
  EXPECT_EQ(dnc2_instruction_record(context, 2), nullptr);
  EXPECT_EQ(dnc2_predicate(context, 2), nullptr);
  EXPECT_EQ(dnc2_operand_count(context, 2), 0u);

  // Predicate value 0 maps to "ifa", which is shown as no predicate.
  const std::vector<std::uint8_t> plain =
      unitBytes(join(wordUnits(kAbsUpper & ~(1u << 12), 32), {0x0000, 0xC000}));
  ASSERT_EQ(dnc2_decode(dnc2TestTable(), context, plain.data(), 8, 1), 8u);
  EXPECT_STREQ(dnc2_predicate(context, 0), "");
}

TEST(Dnc2Decoder, RelocationColumnsTravelWithTheOperand) {
  DecoderContext context;
  // bra $120: RelAdd19_t2 carries a relocation, nb none.
  const std::vector<std::uint8_t> bytes = unitBytes({0x0090, 0xC834});
  ASSERT_EQ(dnc2_decode(dnc2_shipped_table(), context, bytes.data(), 4, 1), 4u);
  ASSERT_EQ(dnc2_operand_count(context, 0), 2u);
  const OperandRecord* target = dnc2_operand(context, 0, 0);
  EXPECT_STREQ(target->relocation_name, "R_DNC2_RelAdd19_t2_1_1");
  EXPECT_EQ(target->relocation_type, 171u);
  EXPECT_EQ(target->relocation_width, 32u);
  EXPECT_EQ(target->is_signed, 1u);
  EXPECT_STREQ(dnc2_operand(context, 0, 1)->relocation_name, "");
}

// Prefix word with slots 5, 3, 6, 2 and prefix bits 30, 28, 26, 25 and 23 set.
const std::vector<std::uint16_t> kPrefix = {0x5685, 0x9E5F};

std::vector<std::uint16_t> word32(std::uint16_t code, bool last = false) {
  return {0x0000, static_cast<std::uint16_t>((last ? 0xC000 : 0x8000) | code)};
}
std::vector<std::uint16_t> word64(std::uint16_t code, bool last = false) {
  return {0x0000, 0x0000, 0x0000, static_cast<std::uint16_t>((last ? 0xC000 : 0x8000) | code)};
}

TEST(Dnc2Decoder, ExtensionBitsComeFromThePrefixSlots) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> units;
    const char* decoded;
  };
  const Case cases[] = {
      {"data slots in order, a wide data instruction takes two, a fifth names no slot",
       join(join(join(join(kPrefix, word32(kCodeData32)), word32(kCodeData32)), word64(kCodeData64)),
            word32(kCodeData32, true)),
       "DU32 $b; DU32 $6; DU64 $64; DU32 $1"},
      {"wide data unit first",
       join(join(kPrefix, word64(kCodeWide)), word32(kCodeData32, true)), "WIDE $56; DU32 $d"},
      {"each class counts on its own; control and link share a counter",
       join(join(join(join(join(join(kPrefix, {0x8000 | kCodeFiller}), word32(kCodeAddress)), word32(kCodeAddress)),
                      word32(kCodeSecondAddress)),
                 word32(kCodeControl)),
            word32(kCodeLink, true)),
       "FILL $7; AU $b; AU $6; AU2 $b; CTL $b; LNK $7"},
      {"a later prefix word replaces an earlier one",
       join(join({0x0000, 0x801F}, kPrefix), word32(kCodeData32, true)), "DU32 $b"},
      {"no prefix word", join(word32(kCodeData32), word32(kCodeWide, true)), "DU32 $0; INVALID"},
      {"no prefix word, wide", join(word32(kCodeData32), word64(kCodeWide, true)), "DU32 $0; WIDE $0"},
  };
  DecoderContext context;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> bytes = unitBytes(c.units);
    ASSERT_EQ(dnc2_decode(dnc2TestTable(), context, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1),
              bytes.size());
    EXPECT_EQ(summary(context), c.decoded);
  }
}

TEST(Dnc2Decoder, TheLastMatchingRowWins) {
  const InstructionRecord rows[] = {
      dncRow("FIRST", "FIRST", 32, 3, 0, 1, "A", {}, "", 0x8001, 0x8000800F),
      dncRow("WIDER", "WIDER", 32, 3, 0, 2, "A", {}, "", 0x8001, 0x8000FFFF),
      dncRow("LAST", "LAST", 32, 3, 0, 3, "A", {}, "", 0x8001, 0x800080FF),
      dncRow("OTHER LENGTH", "X", 48, 3, 0, 4, "A", {}, "", 0x8001, 0x800F),
  };
  const Dnc2Table table(rows, 4, kDnc2FieldTable, kDnc2FieldRowCount);
  DecoderContext context;
  std::vector<std::uint8_t> bytes = unitBytes({0x0000, 0xC001});
  ASSERT_EQ(dnc2_decode(table, context, bytes.data(), 4, 1), 4u);
  EXPECT_EQ(summary(context), "LAST");
  bytes = unitBytes({0x0000, 0xC011});
  ASSERT_EQ(dnc2_decode(table, context, bytes.data(), 4, 1), 4u);
  EXPECT_EQ(summary(context), "FIRST");
}

TEST(Dnc2Decoder, IndexedMatchEqualsAPlainScan) {
  // Rows drawn at random from a small pool of masks and values, so that many words match several rows.
  std::mt19937_64 random(3033);
  std::vector<InstructionRecord> rows;
  const std::uint32_t lengths[] = {16, 32, 48, 64};
  for (int i = 0; i < 600; ++i) {
    const std::uint32_t bits = lengths[random() % 4];
    // Most masks test the same opcode bits, so the index groups by them; the rest are searched on the side.
    const std::uint64_t opcode = i % 10 < 8 ? 0x800000000030ull : 0;
    const std::uint64_t mask = ((random() & (random() | random())) | opcode) & 0xFFFF0000FFFFull;
    rows.push_back(dncRow("R", "R", bits, 3, random() % 2, 0, "", {}, "", random() & mask & 0xF0000000F0F0ull, mask));
  }
  const Dnc2Table table(rows.data(), rows.size(), kDnc2FieldTable, kDnc2FieldRowCount);
  std::size_t hits = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t word = random() & 0xF0000000F0F0ull;
    const std::uint32_t bits = lengths[random() % 4];
    const bool pair = random() % 2;
    const std::size_t indexed = table.match(word, bits, pair);
    ASSERT_EQ(indexed, table.match_by_scan(word, bits, pair)) << std::hex << word;
    hits += indexed != Dnc2Table::kNoRow;
  }
  EXPECT_GT(hits, 1000u);
}

TEST(Dnc2Decoder, ShippedRows) {
  ASSERT_EQ(kDnc2InstructionRowCount, 7u);
  std::set<std::uint32_t> ids;
  for (std::size_t i = 0; i < kDnc2InstructionRowCount; ++i) {
    const InstructionRecord& row = kDnc2InstructionTable[i];
    SCOPED_TRACE(row.name);
    ids.insert(row.id);
    // Every operand and predicate field names a row of the field table.
    for (std::size_t j = 0; j < vexaov::disasm::fields::operand_pair_count(row); ++j) {
      EXPECT_NE(find_field(dnc2_shipped_table().fields(), row.operands[j].field_name), nullptr)
          << row.operands[j].placeholder;
    }
    if (*row.predicate_field) {
      EXPECT_NE(find_field(dnc2_shipped_table().fields(), row.predicate_field), nullptr);
    }
    EXPECT_EQ(row.match_value & ~row.match_mask, 0u);
  }
  EXPECT_EQ(ids, (std::set<std::uint32_t>{0, 1, 3, 166, 693, 703, 2981}));
}

}  // namespace
