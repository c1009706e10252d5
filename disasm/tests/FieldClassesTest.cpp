// The operand field classes and the field map: extraction, formatting and the map's build rules.
#include <gtest/gtest.h>

#include "disasm/fields/FieldMap.h"
#include "disasm/tests/DspTestTables.h"

using namespace vexaov::disasm::fields;
using dsp_test::range;

namespace {

// Builds a descriptor whose bit_count follows the length of the position list, highest value bit
// first. relocation_name is set to an empty string so it is never null.
FieldDescriptor row(std::int32_t kind, const char* name, const std::vector<std::uint32_t>& positions,
                    std::int32_t shift = 0, bool is_signed = false, const FieldEntry* entries = nullptr,
                    std::uint32_t entry_count = 0, const char* prefix = "") {
  FieldDescriptor d{};
  d.kind = kind;
  d.name = name;
  d.prefix = prefix;
  d.shift = shift;
  d.bit_count = static_cast<std::uint32_t>(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) d.bit_positions[i] = positions[i];
  d.entry_count = entry_count;
  d.entries = entries;
  d.relocation_name = "";
  d.is_signed = is_signed ? 1 : 0;
  return d;
}

// Numeric texts let a shifted tabled field print as a number: "16" shifted by 1 gives 32, printed
// "$20".
const FieldEntry kSixteen[] = {{0, "16"}, {1, "1"}};
// Key 0 appears twice so that the format test can show the later entry, "ifa", is the one used.
const FieldEntry kPredicate[] = {{0, ""}, {0, "ifa"}, {1, "if.p0"}};

// Positions at or above the word's bit length are taken from the extension value, counted from the
// bit length.
TEST(FieldClasses, ExtensionBitsStartAtTheBitLength) {
  const FieldDescriptor d = row(kFieldImmediate, "x", {35, 32, 31, 0});
  FieldMap map;
  build_field_map(&d, 1, map);
  const Field* field = find_field(map, "x");
  ASSERT_NE(field, nullptr);
  // Position 35 is extension bit 3, 32 extension bit 0; 31 and 0 are word bits.
  EXPECT_EQ(field->extract_bits(0x80000000ull, 0x8, 32), 0xAu);
  // Word bit 0 gives bit 0 and extension bit 0 (position 32) gives bit 2, so the value is 0b0101 =
  // 5.
  EXPECT_EQ(field->extract_bits(0x1ull, 0x1, 32), 0x5u);
  // For a 64-bit word the same positions are all word bits.
  EXPECT_EQ(field->extract_bits((1ull << 35) | 1, 0xFF, 64), 0x9u);
}

// Option 2 selects decimal. Otherwise numbers print as "$" followed by lowercase hex, with "-" in
// front of negative signed values.
TEST(FieldClasses, FormatsValues) {
  struct Case {
    const char* what;
    FieldDescriptor descriptor;
    std::uint64_t word;
    std::uint32_t options;
    const char* text;
  };
  // 0x1ff read as 9 signed bits is -1, and a shift of 3 makes it -8. 0x100 is -256, the most
  // negative 9-bit value. With a shift, a tabled field turns non-numeric text such as "Unknown"
  // into 0.
  const Case cases[] = {
      {"enumerated ignores the decimal switch", row(kFieldEnumerated, "D", range(5, 0), 0, false, nullptr, 0, "D"),
       12, 0, "D12"},
      {"signed 9-bit shifted by 3", row(kFieldImmediate, "s9_3", range(8, 0), 3, true), 0x1ff, 0, "-$8"},
      {"signed 9-bit decimal", row(kFieldImmediate, "s9_3", range(8, 0), 3, true), 0x1ff, 2, "-8"},
      {"signed, top bit clear", row(kFieldImmediate, "s9", range(8, 0), 0, true), 0xff, 0, "$ff"},
      {"most negative", row(kFieldImmediate, "s9", range(8, 0), 0, true), 0x100, 0, "-$100"},
      {"unsigned 5 bits", row(kFieldImmediate, "u5", range(4, 0)), 0x1f, 0, "$1f"},
      {"unsigned 5 bits decimal", row(kFieldImmediate, "u5", range(4, 0)), 0x1f, 2, "31"},
      {"zero", row(kFieldImmediate, "u5", range(4, 0)), 0, 0, "$0"},
      {"zero decimal", row(kFieldImmediate, "u5", range(4, 0)), 0, 2, "0"},
      {"signed 64-bit", row(kFieldImmediate, "s64", range(63, 0), 0, true), ~0ull, 0, "-$1"},
      {"missing key", row(kFieldTabled, "t", range(1, 0), 0, false, kSixteen, 2), 3, 0, "Unknown"},
      {"missing key, shifted", row(kFieldTabled, "t", range(1, 0), 1, false, kSixteen, 2), 3, 0, "$0"},
      {"shifted entry", row(kFieldTabled, "t", range(1, 0), 1, false, kSixteen, 2), 0, 0, "$20"},
      {"shifted entry decimal", row(kFieldTabled, "t", range(1, 0), 1, false, kSixteen, 2), 0, 2, "32"},
      {"later entry for a key wins", row(kFieldTabled, "t", range(1, 0), 0, false, kPredicate, 3), 0, 0, "ifa"},
      {"no positions", row(kFieldImmediate, "none", {}), ~0ull, 0, "$0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FieldMap map;
    build_field_map(&c.descriptor, 1, map);
    const Field* field = find_field(map, c.descriptor.name);
    ASSERT_NE(field, nullptr);
    // Each case formats with a zero extension and a 64-bit length, so all positions are word bits.
    EXPECT_EQ(field->format(c.word, 0, 64, c.options), c.text);
  }
}

TEST(FieldClasses, MapKeepsTheFirstRowOfANameAndSkipsUnknownKinds) {
  const FieldDescriptor rows[] = {
      row(kFieldImmediate, "same", range(3, 0)),
      row(kFieldEnumerated, "same", range(7, 4), 0, false, nullptr, 0, "R"),
      row(7, "odd kind", range(3, 0)),
  };
  FieldMap map;
  // The second "same" row is dropped, and kind 7 has no field class, which leaves one field.
  build_field_map(rows, 3, map);
  EXPECT_EQ(map.size(), 1u);
  const Field* field = find_field(map, "same");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(&field->descriptor(), &rows[0]);
  // 0x5A read through positions 3..0 gives 0xA, printed "$a". That shows the immediate row was
  // kept, not the enumerated row over bits 7..4.
  EXPECT_EQ(field->format(0x5A, 0, 64, 0), "$a");
  EXPECT_EQ(find_field(map, "odd kind"), nullptr);
  // Lookup matches the exact name, including case and length, and a null name finds nothing.
  EXPECT_EQ(find_field(map, "Same"), nullptr);
  EXPECT_EQ(find_field(map, "sam"), nullptr);
  EXPECT_EQ(find_field(map, nullptr), nullptr);
}

TEST(FieldClasses, CountsAboveTheArraysAreCut) {
  FieldEntry many[kMaxFieldEntries + 1];
  for (std::uint32_t i = 0; i <= kMaxFieldEntries; ++i) many[i] = {i, "x"};
  FieldDescriptor d = row(kFieldTabled, "big", range(7, 0), 0, false, many, kMaxFieldEntries + 1);
  // A bit_count far above the position array and an entry count one above the entry array are both
  // cut to the array sizes when the field is built.
  d.bit_count = 1000;
  FieldMap map;
  build_field_map(&d, 1, map);
  const Field* field = find_field(map, "big");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->bit_positions().size(), kMaxBitPositions);
  // The static cast holds because the row's kind is tabled.
  EXPECT_EQ(static_cast<const TabledField*>(field)->table().size(), kMaxFieldEntries);
}

}  // namespace
