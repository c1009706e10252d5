// The KSPU decoder: best matches, full-width rows with slots, and the order in which a format word's break marks,
// scalars and control slot come out.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "disasm/tests/KspuTestTable.h"

using namespace KSPUDisasmLib;
using namespace dsp_test;

namespace {

// Decodes one word and joins the names of the records in the context, in decode order, with ", ".
// The decode must consume all 8 bytes, so a rejected word fails the calling test here too. The
// context is local, so records from an earlier word cannot appear.
std::string decodedNames(std::uint64_t word, std::uint32_t mode, const KspuTables& tables = kspuTestTables()) {
  KSPUDisasmLib::DecoderContext context;
  const std::vector<std::uint8_t> bytes = wordBytes(word);
  EXPECT_EQ(kspu_decode(tables, context, bytes.data(), 8, 1, mode, 16), 8u);
  std::string out;
  for (std::size_t i = 0; i < kspu_instruction_count(context); ++i) {
    if (!out.empty()) out += ", ";
    out += kspu_instruction_record(context, i)->name;
  }
  return out;
}

TEST(KspuDecoder, OrderOfTheInstructionsOfAWord) {
  const std::uint64_t add = kScalarAdd | 5;
  const std::uint64_t jmp = kScalarJump | 0x10;
  struct Case {
    const char* what;
    std::uint32_t mode;
    std::uint64_t word;
    const char* names;
  };
  // In kspuPair1 the high scalar's record comes before the low one's. X value 2 puts a break mark
  // before the high scalar and 1 puts one before the low scalar. Z value 1 adds rts right after
  // the high scalar, and 2 adds loop_begin. A high scalar of kScalarNull1 yields no record, but
  // its mark stays and the control slot moves to the end.
  const Case cases[] = {
      {"both marks", 1, kspuPair1(3, add, jmp, 0), "swbreak, add, swbreak, jmp"},
      {"upper mark", 1, kspuPair1(2, add, jmp, 0), "swbreak, add, jmp"},
      {"lower mark", 1, kspuPair1(1, add, jmp, 0), "add, swbreak, jmp"},
      {"control slot after the high scalar", 1, kspuPair1(0, add, jmp, 1), "add, rts, jmp"},
      {"empty high scalar: control slot last", 1, kspuPair1(0, kScalarNull1, jmp, 1), "jmp, rts"},
      {"empty high scalar: the marks still come twice", 1, kspuPair1(3, kScalarNull1, jmp, 2),
       "swbreak, swbreak, jmp, loop_begin"},
      {"unmatched slot values", 1, kspuPair1(0, 0x1, 0, 0), "INVALID, INVALID"},
      {"full-width row, then its X slot", 1, (0x4ull << 48) | (3ull << 54), "fullx, swbreak"},
      {"full-width row without slots", 1, 0x2ull << 48, "set_nco"},
      {"format row decodes its non-zero slots in operand order", 1, (0x7ull << 48) | (3ull << 54) | 1,
       "swbreak, INVALID, INVALID, rts"},
      {"equal weights: the earlier row", 1, 0x6ull << 48, "tie_first"},
      {"no row", 1, 0, "INVALID"},
      {"mode 2 upper mark: first of the equal rows", 2, kspuPair2(1, 0, 0x10000000, 0x11000000, 0), "swbreak, sa, sb"},
      {"mode 2 lower mark", 2, kspuPair2(0, 1, 0x10000000, 0x11000000, 0), "sa, swbreak, sb"},
      {"mode 2 empty high scalar", 2, kspuPair2(0, 0, 0, 0x11000000, 3), "sb, loop_break"},
      {"shipped tables, mode 2", 2, kspuPair2(1, 1, 0, 0, 1), "swbreak, swbreak, null, rts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases whose description starts with "shipped" run against the shipped tables; rfind at
    // position 0 is a starts-with test.
    const bool shipped = std::string(c.what).rfind("shipped", 0) == 0;
    EXPECT_EQ(decodedNames(c.word, c.mode, shipped ? kspu_shipped_tables() : kspuTestTables()), c.names);
  }
}

// The high scalar is add with TA 0 and the low slot holds 0, which no row matches. So record 1 is
// INVALID, with the 25 bits of a mode-1 scalar slot and no operands. Indexes past the end give
// null rather than failing.
TEST(KspuDecoder, InvalidTakesTheWidthOfItsSlot) {
  KSPUDisasmLib::DecoderContext context;
  std::vector<std::uint8_t> bytes = wordBytes(kspuPair1(0, kScalarAdd, 0, 0));
  ASSERT_EQ(kspu_decode(kspuTestTables(), context, bytes.data(), 8, 1, 1, 16), 8u);
  ASSERT_EQ(kspu_instruction_count(context), 2u);
  EXPECT_STREQ(kspu_instruction_record(context, 1)->name, "INVALID");
  EXPECT_EQ(kspu_instruction_record(context, 1)->bit_length, 25u);
  EXPECT_EQ(kspu_operand_count(context, 1), 0u);
  EXPECT_EQ(kspu_operand(context, 1, 0), nullptr);
  EXPECT_EQ(kspu_instruction_record(context, 2), nullptr);
  // The scalar's operand is formatted from the slot value.
  ASSERT_EQ(kspu_operand_count(context, 0), 1u);
  EXPECT_STREQ(kspu_operand(context, 0, 0)->text, "$0");
}

TEST(KspuDecoder, ModesAndByteCounts) {
  KSPUDisasmLib::DecoderContext context;
  const std::vector<std::uint8_t> bytes = wordBytes(0x6ull << 48);
  // Mode 3 has no tables: nothing is decoded and no records are left. Seven bytes are too few for
  // a word.
  EXPECT_EQ(kspu_decode(kspuTestTables(), context, bytes.data(), 8, 1, 3, 16), 0u);
  EXPECT_EQ(kspu_instruction_count(context), 0u);
  EXPECT_EQ(kspu_decode(kspuTestTables(), context, bytes.data(), 7, 1, 1, 16), 0u);
  // Switching generations and back.
  ASSERT_EQ(kspu_decode(kspuTestTables(), context, bytes.data(), 8, 1, 2, 16), 8u);
  EXPECT_EQ(context.mode, 2u);
  EXPECT_STREQ(kspu_instruction_record(context, 0)->name, "INVALID");
  ASSERT_EQ(kspu_decode(kspuTestTables(), context, bytes.data(), 8, 1, 1, 16), 8u);
  EXPECT_STREQ(kspu_instruction_record(context, 0)->name, "tie_first");
  // A generation without tables leaves the current one in place and decodes nothing.
  const KspuTables onlyFirst{kspuTestTables().mode1, nullptr};
  EXPECT_EQ(kspu_decode(onlyFirst, context, bytes.data(), 8, 1, 2, 16), 0u);
  EXPECT_EQ(context.mode, 1u);
}

TEST(KspuDecoder, SlotCodes) {
  // _HI and _LO variants share the code of their base name. The case-differing opz and the empty
  // name both give 22.
  const std::pair<const char*, std::uint32_t> codes[] = {
      {"opA", 1},    {"opB", 2},    {"opS", 5},     {"opS_HI", 5},  {"opS_LO", 5},  {"opVs0", 6},
      {"opVs1", 7},  {"opVs2", 8},  {"opVau", 9},   {"opVrot", 10}, {"opVr", 11},   {"opVd", 12},
      {"opVror", 13}, {"opVrol", 14}, {"opVld", 15}, {"opVwr", 16},  {"opVsau", 17}, {"opX", 18},
      {"opX_HI", 18}, {"opX_LO", 18}, {"opZ", 19},   {"opz", 22},    {"", 22},
  };
  for (const auto& code : codes) EXPECT_EQ(kspu_slot_code(code.first), code.second) << code.first;
}

TEST(KspuDecoder, IndexedMatchEqualsAPlainScan) {
  // The fixed seed makes every run repeat the same rows and values. Requiring over 1000 hits keeps
  // the comparison from passing only on kNoRow against kNoRow.
  std::mt19937_64 random(1527);
  std::vector<KSPUDisasmLib::InstructionRecord> rows;
  const std::uint32_t widths[] = {64, 25, 2};
  for (int i = 0; i < 800; ++i) {
    const std::uint32_t width = widths[random() % 3];
    const std::uint64_t limit = width == 64 ? ~0ull : (1ull << width) - 1;
    const std::uint64_t opcode = i % 10 < 8 ? 0x3ull : 0;
    // Each random bit survives r & (r | r) with probability 1/2 × 3/4 = 3/8, so masks are sparse
    // and many values match. Eight rows in ten (i % 10 < 8) also get the low two bits. The mask is
    // then cut to the row width and to the same bit pattern the lookup values are drawn from.
    const std::uint64_t mask = ((random() & (random() | random())) | opcode) & limit & 0xF00F00000F0000FFull;
    // The match value is drawn inside the mask, so match_value & ~match_mask stays zero, as
    // ShippedRows requires of the shipped rows.
    rows.push_back(kspuRow("R", "R", width, 1 + random() % 4, random() % 2, {}, random() & mask, mask));
  }
  const KSPUTableSet set(rows.data(), rows.size(), kKspuMode1FieldTable, kKspuMode1FieldRowCount);
  std::size_t hits = 0;
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t value = random() & 0xF00F00000F0000FFull;
    // The scan with kind 0 and width 64 is what a whole-word lookup is compared with.
    const std::size_t word = set.best_word(value);
    ASSERT_EQ(word, set.best_by_scan(0, 64, value));
    const std::uint32_t kind = 1 + random() % 4;
    const std::uint32_t width = widths[random() % 3];
    const std::size_t slot = set.best_slot(kind, width, value);
    ASSERT_EQ(slot, set.best_by_scan(kind, width, value));
    hits += (word != KSPUTableSet::kNoRow) + (slot != KSPUTableSet::kNoRow);
  }
  EXPECT_GT(hits, 1000u);
}

TEST(KspuDecoder, ShippedRows) {
  struct Expect {
    const KSPUDisasmLib::InstructionRecord* rows;
    std::size_t count;
    std::size_t formats, marks, controls;
  };
  // Mode 1 has 3 format, 4 break-mark and 3 control rows plus one null row, 11 in all. Mode 2 has
  // one more control row, 12 in all. The count check at the end leaves no room for rows of any
  // other kind.
  const Expect expected[] = {{kKspuMode1InstructionTable, kKspuMode1InstructionRowCount, 3, 4, 3},
                             {kKspuMode2InstructionTable, kKspuMode2InstructionRowCount, 3, 4, 4}};
  for (const Expect& e : expected) {
    std::size_t formats = 0, marks = 0, controls = 0, nulls = 0;
    for (std::size_t i = 0; i < e.count; ++i) {
      const KSPUDisasmLib::InstructionRecord& row = e.rows[i];
      formats += row.kind == kKspuFormat;
      marks += row.kind == kKspuBreakMark;
      controls += row.kind == kKspuControl;
      nulls += std::string(row.name) == "null";
      EXPECT_EQ(row.id, 0u);
      EXPECT_EQ(row.match_value & ~row.match_mask, 0u) << row.name;
    }
    EXPECT_EQ(formats, e.formats);
    EXPECT_EQ(marks, e.marks);
    EXPECT_EQ(controls, e.controls);
    EXPECT_EQ(nulls, 1u);
    EXPECT_EQ(e.count, e.formats + e.marks + e.controls + 1);
  }
  // Every operand of the format rows names a field of its generation.
  for (const std::uint32_t mode : {1u, 2u}) {
    // for_mode gives the generation's table set, whose row_fields pair each operand of a row with
    // its field; a null field would leave that operand unformatted.
    const KSPUTableSet& set = *kspu_shipped_tables().for_mode(mode);
    for (std::size_t i = 0; i < set.row_count(); ++i) {
      for (std::size_t j = 0; j < set.row_fields(i).operand_count; ++j) {
        EXPECT_NE(set.row_fields(i).operands[j].field, nullptr) << set.row(i).name << " " << j;
      }
    }
  }
}

}  // namespace
