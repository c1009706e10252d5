/*
 * Operations on a fixed-capacity bit set held by value, used as a set of instruction ids. Every
 * whole-word operation ends with clear_tail, so the bits above bit_count in the last used word and
 * all words after word_count stay zero; counting, the complement count, emptiness checks and
 * find_next rely on that. Out-of-range arguments trip assertions in debug builds; release builds
 * clamp the size, and set, test and find_next return neutral results.
 */
#include "disasm/dunecore/DncBitset.h"

#include <cassert>

namespace DNCDisasmLib {
namespace {

// Masks off the unused high bits of the last word; e.g. 681 bits in 22 words leave 23 spare bits,
// and 0xFFFFFFFF >> 23 keeps the low 9; spare 0 is skipped because a shift by 32 is undefined.
void clear_tail(dc_bitset& set) {
  const int spare = set.word_count * 32 - set.bit_count;
  if (set.word_count > 0 && spare > 0) set.words[set.word_count - 1] &= 0xFFFFFFFFu >> spare;
  for (int i = set.word_count; i < kDncSetWordCount; ++i) set.words[i] = 0;
}

}  // namespace

dc_bitset dc_bitset_create(std::int32_t bit_count, int fill) {
  assert(bit_count >= 0 && bit_count <= kDncSetWordCount * 32);
  assert(fill == 0 || fill == -1);
  dc_bitset set;
  // Clamps the size to 0 through the capacity, so a bad count in release builds still yields a
  // usable set.
  set.bit_count = bit_count < 0 ? 0 : (bit_count > kDncSetWordCount * 32 ? kDncSetWordCount * 32 : bit_count);
  set.word_count = (set.bit_count + 31) / 32;
  dc_bitset_fill(set, fill);
  return set;
}

int dc_bitset_set(dc_bitset& set, std::int32_t index, int value) {
  assert(index >= 0 && index < set.bit_count);
  // Out of range in release builds returns 0, reading as a bit that was clear, and changes
  // nothing.
  if (index < 0 || index >= set.bit_count) return 0;
  std::uint32_t& word = set.words[index / 32];
  const std::uint32_t bit = 1u << (index % 32);
  const int previous = (word & bit) != 0;
  if (value) word |= bit; else word &= ~bit;
  return previous;
}

bool dc_bitset_test(const dc_bitset& set, std::int32_t index) {
  return index >= 0 && index < set.bit_count && (set.words[index / 32] >> (index % 32) & 1u) != 0;
}

void dc_bitset_and(dc_bitset& target, const dc_bitset& other) {
  // Words that other lacks count as zero, so a shorter other clears the high words of target.
  for (int i = 0; i < target.word_count; ++i) target.words[i] &= i < other.word_count ? other.words[i] : 0u;
  clear_tail(target);
}

void dc_bitset_copy(dc_bitset& target, const std::uint32_t* other) {
  // other must have at least target.word_count words; extra bits beyond bit_count are cleared
  // after the copy.
  for (int i = 0; i < target.word_count; ++i) target.words[i] = other[i];
  clear_tail(target);
}

std::int32_t dc_bitset_count(const dc_bitset& set, int which) {
  // Four bits at a time through a table of their counts.
  static const std::uint8_t nibble_bits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  std::int32_t count = 0;
  for (int i = 0; i < set.word_count; ++i)
    for (std::uint32_t word = set.words[i]; word != 0; word >>= 4) count += nibble_bits[word & 0xFu];
  // The clear-bit count is bit_count minus the set bits, which is exact only because the tail bits
  // are kept at zero.
  return which ? count : set.bit_count - count;
}

void dc_bitset_fill(dc_bitset& set, int value) {
  assert(value == 0 || value == -1);
  const std::uint32_t word = value == 0 ? 0u : 0xFFFFFFFFu;
  for (int i = 0; i < set.word_count; ++i) set.words[i] = word;
  clear_tail(set);
}

void dc_bitset_not(dc_bitset& set) {
  for (int i = 0; i < set.word_count; ++i) set.words[i] = ~set.words[i];
  clear_tail(set);
}

std::int32_t dc_bitset_find_next(const dc_bitset& set, std::int32_t start) {
  if (start < 0) start = 0;
  if (start >= set.bit_count) return -1;
  int word_index = start / 32;
  // The mask drops bits below start inside its word, e.g. start 40 reads word 1 with its low 8
  // bits removed.
  std::uint32_t word = set.words[word_index] & (0xFFFFFFFFu << (start % 32));
  while (true) {
    // __builtin_ctz is only reached for a non-zero word, where it gives the lowest set bit's
    // position.
    if (word != 0) return word_index * 32 + __builtin_ctz(word);
    if (++word_index >= set.word_count) return -1;
    word = set.words[word_index];
  }
}

}  // namespace DNCDisasmLib
