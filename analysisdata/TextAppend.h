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

// The same forms written to a character buffer with room for them (24 characters per number); each returns the end
// of what it wrote, for descriptions assembled in a local buffer and appended to a text at once.
template <std::size_t N>
inline char* putText(char* at, const char (&literal)[N]) {
  for (std::size_t i = 0; i + 1 < N; ++i) at[i] = literal[i];
  return at + N - 1;
}

inline char* putDecimal(char* at, std::uint64_t value) { return std::to_chars(at, at + 24, value).ptr; }

inline char* putHexPadded(char* at, std::uint64_t value, std::size_t width) {
  char digits[24];
  const std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value, 16).ptr - digits);
  for (std::size_t i = length; i < width; ++i) *at++ = '0';
  for (std::size_t i = 0; i < length; ++i) *at++ = digits[i];
  return at;
}

}  // namespace text
}  // namespace vexaov
