#pragma once
// Helpers for the DNC2 and KSPU tests: field names by base name and positions, a small bit encoder, and unit
// sequences as bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "disasm/fields/FieldDescriptor.h"

namespace dsp_test {

using vexaov::disasm::fields::FieldDescriptor;
using vexaov::disasm::fields::FieldEntry;

// The row of `table` whose name starts with `base` followed by "_imp_bits__" (or is `base` alone) and whose
// positions are `positions` (any positions when empty); null when there is none.
inline const FieldDescriptor* findRow(const FieldDescriptor* table, std::size_t count, const std::string& base,
                                      const std::vector<std::uint32_t>& positions = {}) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = table[i].name;
    if (name != base && name.rfind(base + "_imp_bits__", 0) != 0) continue;
    if (!positions.empty() &&
        std::vector<std::uint32_t>(table[i].bit_positions, table[i].bit_positions + table[i].bit_count) !=
            positions) {
      continue;
    }
    return &table[i];
  }
  return nullptr;
}

// Positions a down to b.
inline std::vector<std::uint32_t> range(std::uint32_t a, std::uint32_t b) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t p = a + 1; p-- > b;) out.push_back(p);
  return out;
}

inline std::vector<std::uint32_t> cat(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An instruction word and extension word being assembled for one bit length.
struct Encoded {
  std::uint32_t bit_length;
  std::uint64_t word = 0;
  std::uint32_t extension = 0;

  // Writes `value` into `positions`, most significant first, the way the fields read it.
  Encoded& put(const std::vector<std::uint32_t>& positions, std::uint64_t value) {
    const std::size_t n = positions.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t bit = (value >> (n - 1 - i)) & 1;
      const std::uint32_t p = positions[i];
      if (p < bit_length) {
        word = (word & ~(std::uint64_t{1} << (p % 64))) | (bit << (p % 64));
      } else {
        const std::uint32_t q = (p - bit_length) % 32;
        extension = (extension & ~(1u << q)) | (static_cast<std::uint32_t>(bit) << q);
      }
    }
    return *this;
  }
};

// 16-bit units written big-endian.
inline std::vector<std::uint8_t> unitBytes(const std::vector<std::uint16_t>& units) {
  std::vector<std::uint8_t> out;
  for (const std::uint16_t u : units) {
    out.push_back(static_cast<std::uint8_t>(u >> 8));
    out.push_back(static_cast<std::uint8_t>(u));
  }
  return out;
}

// The units of a word of `bits` bits, first unit most significant.
inline std::vector<std::uint16_t> wordUnits(std::uint64_t word, std::uint32_t bits) {
  std::vector<std::uint16_t> out;
  for (std::uint32_t shift = bits; shift >= 16; shift -= 16) {
    out.push_back(static_cast<std::uint16_t>(word >> (shift - 16)));
  }
  return out;
}

inline std::vector<std::uint16_t> join(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace dsp_test
