// The VLE tables of the two decoder builds and their lookup.
#include "disasm/power/PowerVle.h"

namespace vexaov {
namespace disasm {
namespace {

// Built from the same row file with POWER_VLE_16 defined; the word table below includes it without
// that macro.
constexpr PowerVleRow kVleHalfRows[] = {
#define POWER_VLE_16
#include "disasm/power/PowerVleTableRows.inc"
#undef POWER_VLE_16
};

constexpr PowerVleRow kVleWordRows[] = {
#include "disasm/power/PowerVleTableRows.inc"
};

// The extended rows follow the standard ones and firstMatch takes the first row in order, so where
// both match a word the standard row wins.
constexpr PowerVleRow kExtendedVleHalfRows[] = {
#define POWER_VLE_16
#include "disasm/power/PowerVleTableRows.inc"
#include "disasm/power/PowerVleExtendedRows.inc"
#undef POWER_VLE_16
};

constexpr PowerVleRow kExtendedVleWordRows[] = {
#include "disasm/power/PowerVleTableRows.inc"
#include "disasm/power/PowerVleExtendedRows.inc"
};

// A linear scan in table order; with skipSimplified set a matching simplified row is passed over
// and the scan goes on.
const PowerVleRow* firstMatch(const PowerVleTable& table, std::uint32_t word, bool skipSimplified) {
  for (const PowerVleRow* row = table.rows; row != table.rows + table.count; ++row) {
    if ((word & row->mask) == row->value && !(skipSimplified && row->simplified())) return row;
  }
  return nullptr;
}

}  // namespace

const PowerVleTableSet& standardVleTables() {
  static const PowerVleTableSet tables{{kVleHalfRows, sizeof kVleHalfRows / sizeof *kVleHalfRows},
                                       {kVleWordRows, sizeof kVleWordRows / sizeof *kVleWordRows}};
  return tables;
}

const PowerVleTableSet& extendedVleTables() {
  static const PowerVleTableSet tables{
      {kExtendedVleHalfRows, sizeof kExtendedVleHalfRows / sizeof *kExtendedVleHalfRows},
      {kExtendedVleWordRows, sizeof kExtendedVleWordRows / sizeof *kExtendedVleWordRows}};
  return tables;
}

PowerVleMatch findVleRow(const PowerVleTableSet& tables, const std::uint8_t* code, bool skipSimplified) {
  const std::uint32_t half = static_cast<std::uint32_t>(code[0]) << 8 | code[1];
  // Bit 3 of the top nibble clear and bit 0 set marks a 4-byte instruction: a first halfword of
  // 0x1C00 (nibble 1) reads four bytes, 0x4800 (nibble 4) two.
  if (((half >> 12) & 9u) == 1u) {
    const std::uint32_t word = half << 16 | static_cast<std::uint32_t>(code[2]) << 8 | code[3];
    return {4, word, firstMatch(tables.word, word, skipSimplified)};
  }
  return {2, half, firstMatch(tables.half, half, skipSimplified)};
}

}  // namespace disasm
}  // namespace vexaov
