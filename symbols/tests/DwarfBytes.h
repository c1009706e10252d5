/*
 * Bytes grows a byte vector with fixed-width values in little- or big-endian order, LEB128 numbers
 * and terminated strings. Unit uses it to write a 32-bit unit header whose length is patched in
 * when end() is called after the unit's contents.
 */
#pragma once
// Small helpers that assemble DWARF section bytes for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace dwarf_test {

struct Bytes {
  std::vector<std::uint8_t> b;
  bool big = false;

  Bytes& u8(std::uint64_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Bytes& un(std::uint64_t v, int n) {
    // With big set, the highest byte comes first: u16(0x1234) gives 12 34, otherwise 34 12.
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * (big ? n - 1 - i : i))));
    return *this;
  }
  Bytes& u16(std::uint64_t v) { return un(v, 2); }
  Bytes& u32(std::uint64_t v) { return un(v, 4); }
  Bytes& u64(std::uint64_t v) { return un(v, 8); }
  Bytes& uleb(std::uint64_t v) {
    do {
      std::uint8_t c = v & 0x7F;
      v >>= 7;
      b.push_back(static_cast<std::uint8_t>(c | (v ? 0x80 : 0)));
    } while (v);
    return *this;
  }
  // Stops once the remaining bits are pure sign and bit 6 agrees with them: -1 gives 7F, while 64
  // needs C0 00 so that its sign bit reads as positive.
  Bytes& sleb(std::int64_t v) {
    bool more = true;
    while (more) {
      std::uint8_t c = v & 0x7F;
      v >>= 7;
      more = !((v == 0 && !(c & 0x40)) || (v == -1 && (c & 0x40)));
      b.push_back(static_cast<std::uint8_t>(c | (more ? 0x80 : 0)));
    }
    return *this;
  }
  Bytes& str(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return *this;
  }
  Bytes& raw(std::initializer_list<std::uint8_t> v) {
    b.insert(b.end(), v);
    return *this;
  }
  std::size_t size() const { return b.size(); }
  // Patches a 4-byte value written earlier at `at`.
  void patch32(std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (big ? 3 - i : i)));
  }
};

// A 32-bit compilation unit: header written by begin(), length patched by end().
struct Unit {
  Bytes& out;
  std::size_t start;
  Unit(Bytes& o, int version, std::uint64_t abbrev_offset, int address_size) : out(o), start(o.size()) {
    out.u32(0).u16(version).u32(abbrev_offset).u8(address_size);
  }
  // The length excludes its own four bytes.
  void end() { out.patch32(start, out.size() - start - 4); }
};

}  // namespace dwarf_test
