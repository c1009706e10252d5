#pragma once
// Numbers appended to a text without streams or locale: the forms that descriptions and rows are built from.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace vexaov {
namespace text {

namespace detail {
// "00" to "99": two digits per table read, half the divisions of one digit at a time.
inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Number of decimal digits of `value` (1 for 0): estimated from the highest set bit, corrected by one compare.
inline unsigned decimalLength(std::uint64_t value) {
  static constexpr std::uint64_t kPowers[20] = {1ull,
                                                10ull,
                                                100ull,
                                                1000ull,
                                                10000ull,
                                                100000ull,
                                                1000000ull,
                                                10000000ull,
                                                100000000ull,
                                                1000000000ull,
                                                10000000000ull,
                                                100000000000ull,
                                                1000000000000ull,
                                                10000000000000ull,
                                                100000000000000ull,
                                                1000000000000000ull,
                                                10000000000000000ull,
                                                100000000000000000ull,
                                                1000000000000000000ull,
                                                10000000000000000000ull};
  // bits * log10(2), rounded down: the length is this or one more.
  const unsigned bits = 64u - static_cast<unsigned>(__builtin_clzll(value | 1));
  const unsigned estimate = (bits * 1233u) >> 12;
  return estimate + ((value | 1) >= kPowers[estimate] ? 1u : 0u);  // `| 1`: zero has one digit
}

// Writes the four digits of `value` (below 10000), leading zeros included.
inline void putFourDigits(char* at, std::uint32_t value) {
  std::memcpy(at, kDigitPairs + 2 * (value / 100), 2);
  std::memcpy(at + 2, kDigitPairs + 2 * (value % 100), 2);
}

// Writes the digits of `value` ending just before `end`, two at a time; 32-bit arithmetic once the value fits.
inline void putDigitsBackwards(char* end, std::uint64_t value) {
  while (value > 0xFFFFFFFFull) {
    const auto pair = static_cast<unsigned>(value % 100);
    value /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * pair, 2);
  }
  auto small = static_cast<std::uint32_t>(value);
  if (small >= 1000000) {
    // The last four digits from a remainder of their own: their divisions need not wait for those of the digits
    // before them, which go on from the quotient at the same time.
    const std::uint32_t low = small % 10000;
    small /= 10000;
    end -= 4;
    putFourDigits(end, low);
  }
  while (small >= 100) {
    const std::uint32_t pair = small % 100;
    small /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * pair, 2);
  }
  if (small >= 10) {
    std::memcpy(end - 2, kDigitPairs + 2 * small, 2);
  } else {
    end[-1] = static_cast<char>('0' + small);
  }
}
}  // namespace detail

// Decimal without leading zeros to a buffer with room for 20 characters; returns the end of what it wrote.
inline char* putDecimal(char* at, std::uint64_t value) {
  char* end = at + detail::decimalLength(value);
  detail::putDigitsBackwards(end, value);
  return end;
}

// The append* forms hand the string a pointer and a length: given a pair of pointers it would build a temporary
// string of them first.

// Decimal, no leading zeros.
inline void appendDecimal(std::string& out, std::uint64_t value) {
  char digits[24];
  out.append(digits, static_cast<std::size_t>(putDecimal(digits, value) - digits));
}

// Lower-case hexadecimal without prefix and leading zeros.
inline void appendHex(std::string& out, std::uint64_t value) {
  char digits[24];
  out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value, 16).ptr - digits));
}


// The same forms written to a character buffer with room for them (24 characters per number); each returns the end
// of what it wrote, for descriptions assembled in a local buffer and appended to a text at once.
template <std::size_t N>
inline char* putText(char* at, const char (&literal)[N]) {
  std::memcpy(at, literal, N - 1);  // a constant length: a few moves, no call
  return at + N - 1;
}

// Digits written from the last one, two per byte of the value, the count known beforehand from the highest set bit.
inline char* putHexPadded(char* at, std::uint64_t value, std::size_t width) {
  static constexpr auto kHexPairs = [] {
    std::array<char, 512> pairs{};
    for (unsigned byte = 0; byte < 256; ++byte) {
      pairs[2 * byte] = "0123456789abcdef"[byte >> 4];
      pairs[2 * byte + 1] = "0123456789abcdef"[byte & 15];
    }
    return pairs;
  }();
  const std::size_t digits = (64 - static_cast<std::size_t>(__builtin_clzll(value | 1)) + 3) / 4;
  const std::size_t length = digits > width ? digits : width;
  std::size_t i = length;
  for (; i >= 2; i -= 2, value >>= 8) std::memcpy(at + i - 2, kHexPairs.data() + 2 * (value & 0xFF), 2);
  if (i == 1) at[0] = "0123456789abcdef"[value & 15];
  return at + length;
}

// Lower-case hexadecimal, padded with zeros to at least `width` digits.
inline void appendHexPadded(std::string& out, std::uint64_t value, std::size_t width) {
  char digits[64];
  if (width > sizeof digits) {
    out.append(width - sizeof digits, '0');
    width = sizeof digits;
  }
  out.append(digits, static_cast<std::size_t>(putHexPadded(digits, value, width) - digits));
}

}  // namespace text
}  // namespace vexaov
