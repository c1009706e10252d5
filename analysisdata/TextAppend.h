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


// The same forms written to a character buffer with room for them (24 characters per number); each returns the end
// of what it wrote, for descriptions assembled in a local buffer and appended to a text at once.
template <std::size_t N>
inline char* putText(char* at, const char (&literal)[N]) {
  for (std::size_t i = 0; i + 1 < N; ++i) at[i] = literal[i];
  return at + N - 1;
}

inline char* putDecimal(char* at, std::uint64_t value) { return std::to_chars(at, at + 24, value).ptr; }

// Digits written from the last one, the count known beforehand from the highest set bit.
inline char* putHexPadded(char* at, std::uint64_t value, std::size_t width) {
  const std::size_t digits = (64 - static_cast<std::size_t>(__builtin_clzll(value | 1)) + 3) / 4;
  const std::size_t length = digits > width ? digits : width;
  for (std::size_t i = length; i > 0; --i, value >>= 4) at[i - 1] = "0123456789abcdef"[value & 15];
  return at + length;
}

// Lower-case hexadecimal, padded with zeros to at least `width` digits.
inline void appendHexPadded(std::string& out, std::uint64_t value, std::size_t width) {
  char digits[64];
  if (width > sizeof digits) {
    out.append(width - sizeof digits, '0');
    width = sizeof digits;
  }
  out.append(digits, putHexPadded(digits, value, width));
}

}  // namespace text
}  // namespace vexaov
