#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stm {
namespace testing {

// Packs a text of hexadecimal nibbles (blanks ignored) into bytes, low nibble first: "1234" gives 0x21 0x43.
inline std::vector<std::uint8_t> nibbles(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  bool high = false;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (!high) bytes.push_back(static_cast<std::uint8_t>(v));
    else bytes.back() = static_cast<std::uint8_t>(bytes.back() | (v << 4));
    high = !high;
  }
  return bytes;
}

// "F" repeated `count` times.
inline std::string fs(int count) { return std::string(static_cast<std::size_t>(count), 'F'); }

}  // namespace testing
}  // namespace stm
