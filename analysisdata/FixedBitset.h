#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace vexaov {

// An unsigned bit field of any width. Bits 0 to 63 live in one machine word; bits from 64 on live in 32-bit
// overflow words (bit 64 + k in bit k % 32 of word k / 32), allocated only while the width exceeds 64.
// Every bit at or above the width is 0.
class FixedBitset {
 public:
  FixedBitset() = default;
  // The value cut to `width` bits.
  FixedBitset(unsigned width, std::uint64_t value);
  FixedBitset(const FixedBitset& other);
  FixedBitset& operator=(const FixedBitset& other);
  FixedBitset(FixedBitset&&) noexcept = default;
  FixedBitset& operator=(FixedBitset&&) noexcept = default;
  ~FixedBitset() = default;

  // Total number of bits.
  unsigned size() const;
  // Sets the width to n: bits at or above n are dropped, new bits take the fill value.
  void resize(unsigned n, bool fill = false);
  // Appends the 32 bits of `value` above the current width.
  void append32(std::uint32_t value);
  // Bit-by-bit AND with a mask at least as wide; the result has this width.
  FixedBitset operator&(const FixedBitset& mask) const;
  // Logical shift right within the same width; zeros enter at the top.
  FixedBitset& operator>>=(unsigned n);
  // Logical shift left within the same width: bits moved past the width are lost, zeros enter at the bottom.
  FixedBitset operator<<(unsigned n) const;
  // The low 32 bits; throws std::overflow_error when a bit between 32 and 63 is set.
  std::uint32_t to_ulong() const;

  // ceil(size / 64) words of 64 bits, least significant first; none for an empty set.
  std::vector<std::uint64_t> toWords() const;

  // Bit i; false at or above the width.
  bool test(unsigned i) const;
  bool operator[](unsigned i) const { return test(i); }

  // Bits 0 to 63 and the overflow words (bits from 64 on), for printing.
  std::uint64_t lowWord() const { return m_Low; }
  unsigned lowWidth() const { return m_LowWidth; }
  const std::vector<std::uint32_t>& overflowWords() const;

 private:
  struct Overflow {
    std::vector<std::uint32_t> words;
    std::uint64_t count = 0;  // bits held in the words
  };
  void resizeLow(unsigned n, bool fill);

  std::uint64_t m_Low = 0;
  unsigned m_LowWidth = 0;  // 0 to 64; 64 whenever overflow words exist
  std::unique_ptr<Overflow> m_Overflow;
};

}  // namespace vexaov
