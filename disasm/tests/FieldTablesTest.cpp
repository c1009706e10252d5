// The shipped DNC2 and KSPU field tables: sizes by kind, names that spell their positions, tabled entries per rule,
// relocations, and a round trip of a value through every row's positions.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>

#include "disasm/dunecore/Dnc2Tables.h"
#include "disasm/kspu/KspuTables.h"
#include "disasm/tests/DspTestTables.h"

using namespace vexaov::disasm::fields;
using dsp_test::cat;
using dsp_test::range;

namespace {

// Pairs a shipped descriptor array with its row count and a label used in traces.
struct Table {
  const char* name;
  const FieldDescriptor* rows;
  std::size_t count;
};
// Later tests take DNC2 from index 0, KSPU mode 1 from index 1 and mode 2 from index 2, so this
// order matters.
const Table kTables[] = {
    {"DNC2", DNCDisasmLib::kDnc2FieldTable, DNCDisasmLib::kDnc2FieldRowCount},
    {"KSPU mode 1", KSPUDisasmLib::kKspuMode1FieldTable, KSPUDisasmLib::kKspuMode1FieldRowCount},
    {"KSPU mode 2", KSPUDisasmLib::kKspuMode2FieldTable, KSPUDisasmLib::kKspuMode2FieldRowCount},
};

// The final check proves that every row is one of the three kinds; for DNC2 that is 21 + 10 + 56 +
// 75 = 162 rows.
TEST(FieldTables, RowsByKind) {
  struct Expect {
    std::size_t enumeratedD, enumeratedR, immediate, tabled;
  };
  // Neither KSPU table has enumerated rows.
  const Expect expected[] = {{21, 10, 56, 75}, {0, 0, 69, 84}, {0, 0, 82, 142}};
  for (std::size_t t = 0; t < 3; ++t) {
    SCOPED_TRACE(kTables[t].name);
    Expect got{0, 0, 0, 0};
    for (std::size_t i = 0; i < kTables[t].count; ++i) {
      const FieldDescriptor& row = kTables[t].rows[i];
      // Enumerated rows are split by prefix: "D" forms one group and any other prefix the other.
      // The prefix must not be null here.
      if (row.kind == kFieldEnumerated) (std::string(row.prefix) == "D" ? got.enumeratedD : got.enumeratedR)++;
      if (row.kind == kFieldImmediate) got.immediate++;
      if (row.kind == kFieldTabled) got.tabled++;
    }
    EXPECT_EQ(got.enumeratedD, expected[t].enumeratedD);
    EXPECT_EQ(got.enumeratedR, expected[t].enumeratedR);
    EXPECT_EQ(got.immediate, expected[t].immediate);
    EXPECT_EQ(got.tabled, expected[t].tabled);
    EXPECT_EQ(kTables[t].count, got.enumeratedD + got.enumeratedR + got.immediate + got.tabled);
  }
}

// The positions spelled by a name: "_imp_bits__" then ranges "high_low_" joined by "x_"; empty for a bare name.
std::vector<std::uint32_t> positionsInName(const std::string& name) {
  const std::size_t at = name.find("_imp_bits__");
  std::vector<std::uint32_t> out;
  if (at == std::string::npos) return out;
  // Skips the 11 characters of "_imp_bits__" to reach the first range.
  const char* p = name.c_str() + at + 11;
  while (*p) {
    unsigned high = 0, low = 0;
    int used = 0;
    // %n stores how many characters the pattern consumed, so p can step past the range. Any piece
    // that fails to parse makes the whole name count as bare.
    if (std::sscanf(p, "%u_%u_%n", &high, &low, &used) != 2) return {};
    // Counts down from high to low inclusive; the test comes before the decrement, so a low of 0
    // ends the loop without wrapping. For example, "41_41_x_44_42_" gives 41, 44, 43, 42.
    for (unsigned q = high + 1; q-- > low;) out.push_back(q);
    p += used;
    // Ranges are joined by "x_", and the last range runs to the end of the string.
    if (p[0] == 'x' && p[1] == '_') p += 2;
  }
  return out;
}

TEST(FieldTables, NamesAreUniqueAndSpellTheirPositions) {
  for (const Table& table : kTables) {
    SCOPED_TRACE(table.name);
    std::set<std::string> names;
    std::size_t bare = 0;
    for (std::size_t i = 0; i < table.count; ++i) {
      const FieldDescriptor& row = table.rows[i];
      SCOPED_TRACE(row.name);
      // insert reports false for a name already seen in this table.
      EXPECT_TRUE(names.insert(row.name).second);
      // Every shipped row must have between 1 and 32 positions.
      ASSERT_GE(row.bit_count, 1u);
      ASSERT_LE(row.bit_count, 32u);
      const std::vector<std::uint32_t> spelled = positionsInName(row.name);
      if (spelled.empty()) {
        ++bare;
        continue;
      }
      // Spelled positions must equal the row's positions in the same order, highest first within
      // each range.
      EXPECT_EQ(spelled, std::vector<std::uint32_t>(row.bit_positions, row.bit_positions + row.bit_count));
    }
    // Only the second KSPU generation has rows named by their base name alone.
    if (table.rows == KSPUDisasmLib::kKspuMode2FieldTable) {
      EXPECT_GT(bare, 0u);
    } else {
      EXPECT_EQ(bare, 0u);
    }
  }
  // Given positions as well as a base name, findRow selects one of several rows that share the
  // base. Here the row is "Ra" over 25, 21, then 24..22.
  EXPECT_NE(dsp_test::findRow(DNCDisasmLib::kDnc2FieldTable, DNCDisasmLib::kDnc2FieldRowCount, "Ra",
                              cat({25, 21}, range(24, 22))),
            nullptr);
  // A lookup by base name yields the full name, which spells the positions. For the mode 2
  // "C_ITER_CNT", the full name is just the base.
  EXPECT_STREQ(dsp_test::findRow(KSPUDisasmLib::kKspuMode1FieldTable, KSPUDisasmLib::kKspuMode1FieldRowCount,
                                 "CGU_MODE_OVSF_CONJ")
                   ->name,
               "CGU_MODE_OVSF_CONJ_imp_bits__41_41_x_40_40_x_44_42_");
  EXPECT_STREQ(dsp_test::findRow(KSPUDisasmLib::kKspuMode2FieldTable, KSPUDisasmLib::kKspuMode2FieldRowCount,
                                 "C_ITER_CNT")
                   ->name,
               "C_ITER_CNT");
}

// Writes a value into a row's positions with the test's own encoder and formats it through the field map.
std::string formatThrough(const FieldMap& map, const FieldDescriptor& row, std::uint64_t value,
                          std::uint32_t bit_length, std::uint32_t options) {
  dsp_test::Encoded encoded{bit_length};
  encoded.put(std::vector<std::uint32_t>(row.bit_positions, row.bit_positions + row.bit_count), value);
  const Field* field = find_field(map, row.name);
  if (!field) return "<no field>";
  // This also checks that extraction returns exactly the written value. A missing field returns
  // "<no field>", which then fails the text comparison instead of dereferencing null.
  EXPECT_EQ(field->extract_bits(encoded.word, encoded.extension, bit_length), value) << row.name;
  return field->format(encoded.word, encoded.extension, bit_length, options);
}

// An independent model of the formatting rules, used as the expected side of the round trip.
std::string expectedText(const FieldDescriptor& row, std::uint64_t value, std::uint32_t options) {
  const bool decimal = options & 2;
  // Prints decimal, or "$" followed by lowercase hex, matching the field classes.
  const auto number = [decimal](std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, decimal ? "%llu" : "$%llx", static_cast<unsigned long long>(v));
    return std::string(text);
  };
  switch (row.kind) {
    case kFieldEnumerated:
      // Enumerated text is the prefix followed by the decimal value, whatever the options.
      return row.prefix + std::to_string(value);
    case kFieldImmediate: {
      // The field's sign bit: for 9 bits, 1 << 8 = 0x100.
      const std::uint64_t top = std::uint64_t{1} << (row.bit_count - 1);
      // The magnitude is 2^bit_count minus the value, shifted afterwards: for 9 bits, 0x1ff gives
      // 0x200 - 0x1ff = 1, before any shift.
      if (row.is_signed && (value & top)) return "-" + number(((top << 1) - value) << row.shift);
      return number(value << row.shift);
    }
    default: {
      std::string text = "Unknown";
      for (std::uint32_t e = 0; e < row.entry_count; ++e) {
        // Each matching entry overwrites the text, so the last entry for a key wins, and "Unknown"
        // stays when no entry matches.
        if (row.entries[e].key == value) text = row.entries[e].text;
      }
      if (row.shift == 0) return text;
      // With a shift, only all-digit text counts as a number; "Unknown", an empty text or "-1"
      // becomes 0 before shifting.
      const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
      return number((digits ? std::stoull(text) : 0) << row.shift);
    }
  }
}

TEST(FieldTables, EveryRowReadsBackWhatWasWrittenIntoItsPositions) {
  // The fixed seed produces the same random values on every run.
  std::mt19937_64 random(30);
  for (const Table& table : kTables) {
    SCOPED_TRACE(table.name);
    FieldMap map;
    build_field_map(table.rows, table.count, map);
    // Equal sizes mean every row was kept, so all names are distinct and every kind is known.
    ASSERT_EQ(map.size(), table.count);
    for (std::size_t i = 0; i < table.count; ++i) {
      const FieldDescriptor& row = table.rows[i];
      SCOPED_TRACE(row.name);
      // Mask of the row's width; the 64 case is guarded because shifting 1 by 64 bits is
      // undefined.
      const std::uint64_t all = row.bit_count == 64 ? ~0ull : (std::uint64_t{1} << row.bit_count) - 1;
      // Values tried: zero, one, all ones, all ones but the top bit, alternating bits, then every
      // entry key and four random values.
      std::vector<std::uint64_t> values{0, 1, all, all >> 1, 0x5555555555555555ull & all};
      for (std::uint32_t e = 0; e < row.entry_count; ++e) values.push_back(row.entries[e].key);
      for (int r = 0; r < 4; ++r) values.push_back(random() & all);
      for (const std::uint64_t value : values) {
        // 32- and 48-bit words put high positions into the extension; 64-bit words hold every
        // position themselves.
        for (const std::uint32_t bits : {32u, 48u, 64u}) {
          for (const std::uint32_t options : {0u, 2u}) {
            EXPECT_EQ(formatThrough(map, row, value, bits, options), expectedText(row, value, options))
                << "value " << value << ", " << bits << " bits";
          }
        }
      }
    }
  }
}

// A rule picks a row by table, base name and optional positions, and gives what its entries must
// produce.
struct KeyRule {
  const Table* table;
  const char* base;
  std::vector<std::uint32_t> positions;  // empty: the first row of that base name
  // The number of distinct keys the row's entries use; 0 means the row must not exist.
  std::size_t keys;
  // Pairs of a value written into the row's positions and the exact text it must format to.
  std::vector<std::pair<std::uint64_t, const char*>> samples;
};

TEST(FieldTables, TabledEntriesFollowTheirRules) {
  const Table* dnc = &kTables[0];
  const Table* k1 = &kTables[1];
  const Table* k2 = &kTables[2];
  // "Unknown" samples are keys that have no entry. Entry texts need not repeat the key: "Deo" maps
  // key 31 to D62:D63.
  const KeyRule rules[] = {
      {dnc, "Dab", range(21, 16), 63, {{0, "D0:D1"}, {62, "D62:D63"}}},
      {dnc, "Dmnop", {}, 61, {{60, "D60:D61:D62:D63"}}},
      {dnc, "Dac", {}, 62, {{61, "D61:D63"}}},
      {dnc, "Dacbd", {}, 61, {{0, "D0:D2:D1:D3"}}},
      {dnc, "Dacdb", {}, 61, {{0, "D0:D2:D3:D1"}}},
      {dnc, "Daceg", {}, 58, {{57, "D57:D59:D61:D63"}}},
      {dnc, "Daceghjln", {}, 49, {{0, "D0:D2:D4:D6:D9:D11:D13:D15"}}},
      {dnc, "Deo", {}, 32, {{31, "D62:D63"}}},
      {dnc, "Duv", range(45, 40), 55, {{54, "D54:D63"}}},
      {dnc, "Dxy", {}, 64, {{0, "D0:D11"}, {5, "D5:D8"}, {61, "D61:D0"}}},
      {dnc, "Dxyzw", {}, 16, {{15, "D60:D61:D62:D63"}}},
      {dnc, "Da__DhR3", {}, 57, {{0, "D2:D0:D1:D3:D4:D5:D6:D7"}}},
      {dnc, "Da__DhR5", {}, 57, {{0, "D0:D2:D4:D5:D3:D1:D6:D7"}}},
      {dnc, "Da__DhMod8", {}, 64, {{13, "D13:D14:D15:D8:D9:D10:D11:D12"}}},
      {dnc, "Da__DhMod8p", {}, 64, {{9, "D9:D18:D27:D36:D45:D54:D63:D0"}}},
      {dnc, "Da__DpMod16", {}, 64, {{63, "D63:D48:D49:D50:D51:D52:D53:D54:D55:D56:D57:D58:D59:D60:D61:D62"}}},
      {dnc, "Da__Dh", {}, 57, {{0, "d0::d7"}}},
      {dnc, "Da__Dp", {}, 49, {{48, "d48::d63"}}},
      {dnc, "Dacegbdfh", {}, 57, {{0, "d0:d2:d4:d6:d1:d3:d5:d7"}}},
      {dnc, "Rab", {}, 31, {{30, "R30:R31"}}},
      {dnc, "Rabcd", {}, 29, {{28, "R28:R29:R30:R31"}}},
      {dnc, "Reo", {}, 16, {{15, "R30:R31"}}},
      {dnc, "Rxyzw", {}, 8, {{7, "R28:R29:R30:R31"}}},
      {dnc, "Rk", {}, 16, {{7, "r7"}, {8, "r16"}, {15, "r23"}}},
      {dnc, "PR", range(13, 12), 0, {}},
      {dnc, "PR", cat({32}, range(13, 12)), 7, {{0, "ifa"}, {1, "if.p0"}, {6, "if.p5"}, {7, "Unknown"}}},
      {dnc, "Pn", {}, 6, {{5, "p5"}}},
      {dnc, "Pmn", {}, 5, {{0, "P0:P1"}}},
      {dnc, "Pabc", {}, 41, {{3, "P0,P1,P1"}, {7, "P0,P1,P2"}, {56, "P3,P4,P5"}, {32, "P5,P5,P5"}, {15, "Unknown"}}},
      {dnc, "C4", {}, 7, {{34, "mocr"}}},
      {dnc, "Ca", {}, 7, {{6, "btr0"}}},
      {dnc, "C7", {}, 28, {{16, "lr0.pc"}, {27, "lr2.eidr"}, {40, "tmdat"}, {0, "Unknown"}}},
      {dnc, "C8", {}, 30, {{0, "pc"}, {44, "corerev"}, {46, "thrdn"}, {40, "Unknown"}}},
      {dnc, "Cxyzw", {}, 5, {{1, "gcr:mctl:btr0:btr1"}, {2, "procid:tid:tmtag"}}},
      {dnc, "BTRN", {}, 2, {{1, "btr1"}}},
      {dnc, "IFEC", range(20, 20), 2, {{0, ""}, {1, ".ec"}}},
      {dnc, "nb", {}, 2, {{1, ".NOBTB"}}},
      {dnc, "PM", {}, 2, {{1, "-"}}},
      {dnc, "n3", {}, 8, {{7, "7"}}},
      {dnc, "ue5", {}, 32, {{0, "32"}, {31, "31"}}},
      {dnc, "ux5", {}, 32, {{30, "30"}, {31, "-1"}}},
      {dnc, "URRelAdd4_t3", {}, 16, {{0, "$20"}, {15, "$1e"}}},
      {dnc, "ffffc", {}, 8, {{7, "SASAI"}}},
      {dnc, "ggggc", {}, 2, {{1, "SSAAI"}}},
      {dnc, "pppp", {}, 16, {{1, "LLLH"}, {12, "HHLL"}}},
      {k1, "G3", {}, 2, {{0, ""}, {1, "g3"}}},
      {k1, "AS15", range(15, 15), 2, {{1, "as15"}}},
      {k1, "COND", range(15, 12), 16, {{0, ".al"}, {15, ".nv"}}},
      {k1, "GP", range(23, 20), 16, {{11, "g11"}, {12, "reserved"}}},
      {k1, "ROT_MODE", {}, 64, {{0, "_ROT_MODE_0_"}, {8, "R0r1"}, {37, "_ROT_MODE_37_"}, {63, "R2R3rND2"}}},
      {k1, "S1_MODE", {}, 16, {{15, "S1reverse"}}},
      {k1, "LLR_MODE", {}, 8, {{0, ""}, {2, "reserved"}, {5, ".llr4half"}}},
      {k1, "AA_2to3", {}, 4, {{1, "reserved"}, {3, "a3"}}},
      {k1, "EV1b", {}, 2, {{1, "_INVALID_CMP_MODE_"}}},
      {k2, "A0", {}, 2, {{1, "a0"}}},
      {k2, "A19", {}, 2, {{1, "a19"}}},
      {k2, "D_mask_g11", {}, 2, {{1, "g11"}}},
      {k2, "GX", range(37, 34), 16, {{12, "reserved"}}},
      {k2, "GX_SP", range(41, 38), 16, {{14, "sp"}, {13, "reserved"}}},
      {k2, "GXYZT", {}, 16, {{4, "g4:g5:g6:g7"}, {9, "reserved"}}},
      {k2, "GXY", {}, 16, {{10, "g10:g11"}, {11, "reserved"}}},
      {k2, "AXG", range(4, 0), 32, {{11, "g11"}, {12, "a0"}, {31, "a19"}}},
      {k2, "AZ", {}, 32, {{11, "reserved"}, {12, "a0"}}},
      {k2, "C_cc", {}, 32, {{15, ".nv"}, {16, "reserved"}, {24, ".au_ap"}, {27, ".au_nan"}, {31, "reserved"}}},
      {k2, "S1_MODE", {}, 32, {{15, "reserved"}, {16, "S1cgu_normal"}, {28, "S1cgu_r2c_im0"}, {31, "reserved"}}},
      {k2, "Bs_lt_mode", {}, 32, {{3, "_ROT_MODE_3_"}, {4, "R4l1"}, {31, "R6R7l8"}}},
      {k2, "UCC_FIELD_S", {}, 2, {{0, ".s"}, {1, ".ucc.s"}}},
      {k2, "LINE1b", {}, 2, {{1, ".laddr"}}},
      {k2, "Bs_AUprec", {}, 4, {{0, "padd"}}},
  };
  for (const KeyRule& rule : rules) {
    SCOPED_TRACE(std::string(rule.table->name) + " " + rule.base);
    const FieldDescriptor* row = dsp_test::findRow(rule.table->rows, rule.table->count, rule.base, rule.positions);
    // "PR" over bits 13..12 alone has no row, while "PR" with bit 32 added does.
    if (rule.keys == 0) {
      EXPECT_EQ(row, nullptr);
      continue;
    }
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->kind, kFieldTabled);
    std::set<std::uint64_t> keys;
    // Keys are collected into a set, so a key that appears in several entries counts once.
    for (std::uint32_t e = 0; e < row->entry_count; ++e) keys.insert(row->entries[e].key);
    EXPECT_EQ(keys.size(), rule.keys);
    FieldMap map;
    build_field_map(row, 1, map);
    for (const auto& sample : rule.samples) {
      // Samples are formatted in a 64-bit word with hex output.
      EXPECT_EQ(formatThrough(map, *row, sample.first, 64, 0), sample.second) << "value " << sample.first;
    }
  }
}

TEST(FieldTables, Relocations) {
  // Maps row name to relocation name, type and width, for DNC2 rows whose type is nonzero.
  std::map<std::string, std::tuple<std::string, std::uint32_t, std::uint32_t>> dnc;
  for (std::size_t i = 0; i < DNCDisasmLib::kDnc2FieldRowCount; ++i) {
    const FieldDescriptor& row = DNCDisasmLib::kDnc2FieldTable[i];
    if (row.relocation_type) dnc[row.name] = {row.relocation_name, row.relocation_type, row.relocation_width};
  }
  EXPECT_EQ(dnc.size(), 4u);
  // Finds the DNC2 row for a base name, without positions.
  const auto dncRow = [](const char* base) {
    return dsp_test::findRow(DNCDisasmLib::kDnc2FieldTable, DNCDisasmLib::kDnc2FieldRowCount, base);
  };
  EXPECT_STREQ(dncRow("AbsAdd31_t2")->relocation_name, "R_DNC2_AbsAdd31_t2_1_1");
  EXPECT_EQ(dncRow("AbsAdd31_t2")->relocation_width, 48u);
  EXPECT_EQ(dncRow("RelAdd19_t2")->relocation_type, 171u);
  EXPECT_EQ(dncRow("byte_sel4")->relocation_type, 88u);
  EXPECT_STREQ(dncRow("s32")->relocation_name, "R_DNC2_s32V2_0_0");
  EXPECT_EQ(dncRow("s32")->relocation_width, 64u);

  struct Expect {
    const Table* table;
    // The expected relocations of one KSPU table, keyed by relocation name.
    std::map<std::string, std::uint32_t> types;  // relocation name -> type
  };
  const Expect expected[] = {
      {&kTables[1], {{"R_KSPU_HW_LO_17", 4}, {"R_KSPU_HW_HI_17", 5}, {"R_KSPU_PMEM_17", 8}, {"R_KSPU_DMEM_17", 9},
                     {"R_KSPU_PMEM_10", 10}, {"R_KSPU_LAB_32", 11}, {"R_KSPU_LAB_17", 13}, {"R_KSPU_SP_LO_17", 14},
                     {"R_KSPU_SP_HI_17", 15}, {"R_OCRAM_LAB_32", 18}}},
      {&kTables[2], {{"R_KSPU_HW_LO_19", 4}, {"R_KSPU_HW_HI_19", 5}, {"R_KSPU_PMEM_25", 8}, {"R_KSPU_DMEM_19", 9},
                     {"R_KSPU_LAB_32", 11}, {"R_KSPU_LAB_19", 13}, {"R_KSPU_SP_LO_19", 14}, {"R_KSPU_SP_HI_19", 15}}},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.table->name);
    std::map<std::string, std::uint32_t> seen;
    for (std::size_t i = 0; i < e.table->count; ++i) {
      const FieldDescriptor& row = e.table->rows[i];
      // A type of 0 marks a row without a relocation.
      if (!row.relocation_type) continue;
      SCOPED_TRACE(row.name);
      // Keyed by relocation name, so several rows that share one relocation leave a single entry;
      // the result must equal the expected map exactly.
      seen[row.relocation_name] = row.relocation_type;
      // The type is the "R<n>" at the end of the base name; the width is the field's.
      const std::string name = row.name;
      // For a bare name, find returns npos and the whole name is used as the base.
      const std::string base = name.substr(0, name.find("_imp_bits__"));
      // For example, the base "IM17R13" yields "13", which must equal the row's type.
      EXPECT_EQ(base.substr(base.rfind('R') + 1), std::to_string(row.relocation_type));
      // The relocation width is the field's own bit count, so "IM17R13" must be 17 wide.
      EXPECT_EQ(row.relocation_width, row.bit_count);
    }
    EXPECT_EQ(seen, e.types);
  }
  const FieldDescriptor* lab17 =
      dsp_test::findRow(KSPUDisasmLib::kKspuMode1FieldTable, KSPUDisasmLib::kKspuMode1FieldRowCount, "IM17R13");
  // IM17R13 must exist in mode 1 and carry R_KSPU_LAB_17, whose type 13 is listed in the expected
  // map above.
  ASSERT_NE(lab17, nullptr);
  EXPECT_STREQ(lab17->relocation_name, "R_KSPU_LAB_17");
  EXPECT_EQ(lab17->relocation_width, 17u);
}

}  // namespace
