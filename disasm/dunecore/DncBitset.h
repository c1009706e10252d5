#pragma once
#include <cstdint>

#include "disasm/dunecore/DncCandidateTables.h"

// Fixed-capacity bit sets over the 681 Dunecore instruction ids, held by value so that a decoding call allocates
// nothing. Misuse (a bit count above the capacity, a fill other than 0 or -1, an index outside the set) is a
// programming error and trips a debug assertion; release builds clamp instead of aborting a worker thread.
namespace DNCDisasmLib {

struct dc_bitset {
  std::int32_t bit_count = 0;
  std::int32_t word_count = 0;
  std::uint32_t words[kDncSetWordCount] = {};
};

// A set of bit_count bits, every bit set (fill -1) or clear (fill 0).
dc_bitset dc_bitset_create(std::int32_t bit_count, int fill);
// Sets (value non-zero) or clears bit index; returns its previous value.
int dc_bitset_set(dc_bitset& set, std::int32_t index, int value);
bool dc_bitset_test(const dc_bitset& set, std::int32_t index);
// target &= other, word by word; other is read only (stored table words carry no bits above id 680).
inline void dc_bitset_and(dc_bitset& target, const std::uint32_t* other) {
  for (int i = 0; i < target.word_count; ++i) target.words[i] &= other[i];
}
void dc_bitset_and(dc_bitset& target, const dc_bitset& other);
void dc_bitset_copy(dc_bitset& target, const std::uint32_t* other);
// The number of set bits (which non-zero) or of clear bits (which zero).
std::int32_t dc_bitset_count(const dc_bitset& set, int which);
void dc_bitset_fill(dc_bitset& set, int value);
void dc_bitset_not(dc_bitset& set);
// The lowest set bit at or above start, or -1.
std::int32_t dc_bitset_find_next(const dc_bitset& set, std::int32_t start);
inline bool dc_bitset_empty(const dc_bitset& set) {
  std::uint32_t any = 0;
  for (int i = 0; i < set.word_count; ++i) any |= set.words[i];
  return any == 0;
}
// Whether at most one bit is set (cheaper than counting them).
inline bool dc_bitset_at_most_one(const dc_bitset& set) {
  bool seen = false;
  for (int i = 0; i < set.word_count; ++i) {
    const std::uint32_t word = set.words[i];
    if (word == 0) continue;
    if (seen || (word & (word - 1)) != 0) return false;
    seen = true;
  }
  return true;
}

}  // namespace DNCDisasmLib
