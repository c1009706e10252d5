#pragma once
// VLE pattern tables and their lookup. A row holds its encoding as a pattern text ("0", "1", "x" for a free bit,
// most significant bit first); mask and value are computed from it when the table is built (at compile time).
#include <cstddef>
#include <cstdint>

namespace vexaov {
namespace disasm {

// 1 for every fixed bit of a pattern.
constexpr std::uint32_t powerPatternMask(const char* pattern) {
  std::uint32_t mask = 0;
  for (const char* c = pattern; *c; ++c) mask = mask << 1 | (*c == '0' || *c == '1' ? 1u : 0u);
  return mask;
}

// 1 for every "1" of a pattern.
constexpr std::uint32_t powerPatternValue(const char* pattern) {
  std::uint32_t value = 0;
  for (const char* c = pattern; *c; ++c) value = value << 1 | (*c == '1' ? 1u : 0u);
  return value;
}

// Operand forms that hand the word on to the classic decoder, and the two forms that are undecodable.
enum PowerVlePassOnForm : std::int32_t {
  kVleUndecodableForm = 0,
  kVleUndecodableForm16 = 16,
  kVlePassOnAll = 30,         // classic decoder with every feature
  kVlePassOnAllMoves = 31,    // the same, register-move rows
  kVlePassOnSpe = 35,         // with the signal-processing features 0xEE40000
  kVlePassOnCoreSpe = 36,     // with the core's features plus 0xCE00000
  kVlePassOnFloat = 37,       // with 0xEE40000 (embedded floating point)
};

struct PowerVleRow {
  constexpr PowerVleRow(const char* patternText, const char* nameText, std::int32_t formNumber, std::int32_t flagBits)
      : pattern(patternText),
        name(nameText),
        form(formNumber),
        flags(flagBits),
        mask(powerPatternMask(patternText)),
        value(powerPatternValue(patternText)) {}
  const char* pattern;
  const char* name;
  std::int32_t form;
  std::int32_t flags;  // low 16 bits: result-word bits; sign bit: a simplified mnemonic
  std::uint32_t mask;
  std::uint32_t value;

  bool simplified() const { return flags < 0; }
  bool passesOn() const { return form == 30 || form == 31 || (form >= 35 && form <= 37); }
};

struct PowerVleTable {
  const PowerVleRow* rows;
  std::size_t count;
};

// One decoder build's VLE tables.
struct PowerVleTableSet {
  PowerVleTable half;
  PowerVleTable word;
};

const PowerVleTableSet& standardVleTables();
// The extended build's: the standard rows and the extended core's own.
const PowerVleTableSet& extendedVleTables();

// Operand forms of the extended core's own VLE rows (its F19 to F28; the standard forms keep their numbers).
constexpr std::int32_t kVleExtendedFormBase = 100;

// The instruction at `code` (at least 4 readable bytes), read big-endian whatever the byte-order option: its length
// (2 or 4, from the top four bits of the first halfword), its value and the first row that matches, or null.
// `skipSimplified` passes over the simplified rows.
struct PowerVleMatch {
  unsigned length;
  std::uint32_t word;
  const PowerVleRow* row;
};
PowerVleMatch findVleRow(const PowerVleTableSet& tables, const std::uint8_t* code, bool skipSimplified);

}  // namespace disasm
}  // namespace vexaov
