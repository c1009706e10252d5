#pragma once
// Numbers appended to a text without streams or locale: the forms that descriptions and rows are built from.
#include <charconv>
#include <cstdint>
#include <string>

namespace vexaov {
namespace text {

// Decimal, no leading zeros.
inline void appendDecimal(std::string& out, std::uint64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Lower-case hexadecimal without prefix and leading zeros.
inline void appendHex(std::string& out, std::uint64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value, 16).ptr);
}

// Lower-case hexadecimal, padded with zeros to at least `width` digits.
inline void appendHexPadded(std::string& out, std::uint64_t value, std::size_t width) {
  char digits[24];
  const std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value, 16).ptr - digits);
  if (width > length) out.append(width - length, '0');
  out.append(digits, length);
}

}  // namespace text
}  // namespace vexaov
