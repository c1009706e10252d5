// The field reader against the packet writer of the tests.
#include <gtest/gtest.h>

#include <random>

#include "noc.decoder/FieldCursor.h"
#include "noc.decoder/tests/NoCTestSupport.h"

namespace NOC {
namespace testing {
namespace {

std::uint64_t masked(std::uint64_t value, unsigned width) {
  return width >= 64 ? value : value & ((std::uint64_t(1) << width) - 1);
}

TEST(FieldCursorTest, RandomWidthsFromEveryStartBit) {
  std::mt19937_64 random(24);
  std::uniform_int_distribution<unsigned> widths(0, 64);
  // A lead-in field of each length 0 to 64 puts the first field under test at every start bit of a cell: 62 down
  // to 0, just after a field that ended at bit 0, and one bit into the second cell.
  for (unsigned lead = 0; lead <= 64; ++lead) {
    for (int round = 0; round < 20; ++round) {
      CellWriter writer;
      writer.put(0, lead);
      std::vector<std::pair<std::uint64_t, unsigned>> fields;
      for (int i = 0; i < 12; ++i) {
        const unsigned width = round == 0 && i < 2 ? 64 : widths(random);
        fields.emplace_back(masked(random(), width), width);
        writer.put(fields.back().first, width);
      }
      const auto cells = writer.cells();
      FieldCursor cursor(cells);
      EXPECT_EQ(getFieldValue(cursor, lead), 0u);
      for (const auto& field : fields)
        ASSERT_EQ(getFieldValue(cursor, field.second), field.first) << "lead " << lead << " width " << field.second;
      EXPECT_EQ(cursor.overrun, FieldCursor::None);
    }
  }
}

TEST(FieldCursorTest, KnownLayouts) {
  // Widths 2, 4, 1 over data bits 00 1010 1: type 0, probe 10, lock 1.
  {
    const std::vector<std::uint64_t> cells = {(std::uint64_t(1) << 63) | (std::uint64_t(0x15) << 56)};
    FieldCursor cursor(cells);
    EXPECT_EQ(getFieldValue(cursor, 2), 0u);
    EXPECT_EQ(getFieldValue(cursor, 4), 10u);
    EXPECT_EQ(getFieldValue(cursor, 1), 1u);
  }
  // A 10-bit field starting 5 bits before the end of a cell: bits 4-0 of that cell, then bits 62-58 of the next.
  {
    const std::vector<std::uint64_t> cells = {0x15, (std::uint64_t(1) << 63) | (std::uint64_t(0x0B) << 58)};
    FieldCursor cursor(cells);
    EXPECT_EQ(getFieldValue(cursor, 58), 0u);
    EXPECT_EQ(getFieldValue(cursor, 10), (0x15u << 5) | 0x0Bu);
  }
  // A field that ended at bit 0: a zero-width field stays, the next one starts at bit 62 of the next cell.
  {
    const std::vector<std::uint64_t> cells = {0x7FFFFFFFFFFFFFFFull, (std::uint64_t(1) << 63) | (std::uint64_t(5) << 60)};
    FieldCursor cursor(cells);
    EXPECT_EQ(getFieldValue(cursor, 63), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(getFieldValue(cursor, 0), 0u);
    EXPECT_EQ(getFieldValue(cursor, 3), 5u);
    EXPECT_EQ(cursor.overrun, FieldCursor::None);
  }
}

TEST(FieldCursorTest, FieldsPastTheLastCellReadZero) {
  const struct {
    std::vector<unsigned> widths;
    std::vector<std::uint64_t> values;
    FieldCursor::Overrun overrun;
  } table[] = {
      // The second field would continue into a cell that is not there; all later fields read 0.
      {{60, 10, 4}, {0x0FFFFFFFFFFFFFFFull, 0, 0}, FieldCursor::SplitPastEnd},
      // The cell is used up exactly; the next field starts past the end.
      {{63, 1, 0}, {0x7FFFFFFFFFFFFFFFull, 0, 0}, FieldCursor::PastEnd},
      {{63, 0}, {0x7FFFFFFFFFFFFFFFull, 0}, FieldCursor::None},
  };
  for (const auto& row : table) {
    const std::vector<std::uint64_t> cells = {~std::uint64_t(0)};
    FieldCursor cursor(cells);
    for (std::size_t i = 0; i < row.widths.size(); ++i) EXPECT_EQ(getFieldValue(cursor, row.widths[i]), row.values[i]);
    EXPECT_EQ(cursor.overrun, row.overrun);
  }
}

}  // namespace
}  // namespace testing
}  // namespace NOC
