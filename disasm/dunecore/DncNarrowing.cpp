#include "disasm/dunecore/DncNarrowing.h"

#include <cassert>

namespace DNCDisasmLib {
namespace {

int next_node(int node) { return node < kDncDecodeNodeCount - 1 ? node + 1 : -1; }

}  // namespace

const DncNarrower& DncNarrower::for_version(int version) {
  static const DncNarrower narrowers[kDncVersionCount] = {DncNarrower(0), DncNarrower(1), DncNarrower(2),
                                                          DncNarrower(3), DncNarrower(4), DncNarrower(5)};
  return narrowers[version >= 0 && version < kDncVersionCount ? version : 0];
}

DncNarrower::DncNarrower(int version) {
  assert(version >= 0 && version < kDncVersionCount);
  if (version < 0 || version >= kDncVersionCount) version = 0;
  const dc_bitset all = dc_bitset_create(kDncInstructionCount, -1);
  dc_bitset complement = all;
  dc_bitset_copy(complement, kDunecoreCandidateSets.mode_set);
  dc_bitset_not(complement);
  for (int mode_bit = 0; mode_bit < 2; ++mode_bit) {
    start_[mode_bit] = all;
    dc_bitset_and(start_[mode_bit], kDunecoreCandidateSets.version_base_sets[version]);
    // The alternate map exists from version 3 on; earlier versions hold none of its ids.
    if (version >= 3) {
      if (mode_bit)
        dc_bitset_and(start_[mode_bit], kDunecoreCandidateSets.mode_set);
      else
        dc_bitset_and(start_[mode_bit], complement);
    }
  }
}

namespace {

// The candidates of one walk: the words of a 681-bit set and a mask of the words that are not zero, so that each
// intersection touches only the words still holding candidates.
struct LiveSet {
  static_assert(kDncSetWordCount <= 32, "one mask bit per word");
  std::uint32_t words[kDncSetWordCount];
  std::uint32_t live = 0;

  void intersect(const std::uint32_t* other) {
    for (std::uint32_t m = live; m != 0; m &= m - 1) {
      const int i = __builtin_ctz(m);
      words[i] &= other[i];
      if (words[i] == 0) live &= ~(1u << i);
    }
  }
  // words := a & b over all words, in one pass.
  void assign_intersection(const std::uint32_t* a, const std::uint32_t* b) {
    std::uint32_t mask = 0;
    for (int i = 0; i < kDncSetWordCount; ++i) {
      words[i] = a[i] & b[i];
      mask |= static_cast<std::uint32_t>(words[i] != 0) << i;
    }
    live = mask;
  }
  bool empty() const { return live == 0; }
  bool at_most_one() const {
    if ((live & (live - 1)) != 0) return false;
    return live == 0 || (words[__builtin_ctz(live)] & (words[__builtin_ctz(live)] - 1)) == 0;
  }
  std::int32_t lowest() const {
    if (live == 0) return -1;
    const int i = __builtin_ctz(live);
    return i * 32 + __builtin_ctz(words[i]);
  }
};

}  // namespace

DncNarrowResult DncNarrower::narrow(const std::uint8_t* bytes, std::size_t available, int mode_bit) const {
  DncNarrowResult result;
  const std::uint32_t* start = start_[mode_bit ? 1 : 0].words;
  LiveSet candidates;
  bool fresh = true;  // the candidates are still the starting set, which the first intersection reads directly
  std::int32_t alternative = -1;  // the lowest id that ends before the first byte of a node with a default set
  std::size_t taken = 0;
  int node = 0;
  while (true) {
    if (taken >= available) return result;
    const DncDecodeNode& decode_node = kDncDecodeNodes[node];
    const int branch = decode_node.value_map[bytes[taken]];
    const bool has_default = decode_node.default_set >= 0;
    if (branch >= decode_node.branch_count) return result;
    if (fresh && branch >= 0 && !has_default) {
      candidates.assign_intersection(start, kDunecoreCandidateSets.sets[decode_node.branch_sets[branch]]);
      fresh = false;
    } else {
      if (fresh) {
        candidates.assign_intersection(start, start);
        fresh = false;
      }
      if (branch < 0) {
        // The byte continues no instruction: keep those that end before it, and leave the byte to the next one.
        if (!has_default) return result;
        candidates.intersect(kDunecoreCandidateSets.sets[decode_node.default_set]);
        if (candidates.empty()) return result;
        break;
      }
      const std::uint32_t* chosen = kDunecoreCandidateSets.sets[decode_node.branch_sets[branch]];
      if (!has_default) {
        candidates.intersect(chosen);
      } else {
        const std::uint32_t* ended = kDunecoreCandidateSets.sets[decode_node.default_set];
        LiveSet before = candidates;
        if (alternative < 0) {
          LiveSet ending = candidates;
          ending.intersect(ended);
          alternative = ending.lowest();
        }
        candidates.intersect(chosen);
        if (candidates.empty()) {
          before.intersect(ended);
          if (before.empty()) return result;
          candidates = before;
          break;
        }
      }
    }
    taken += decode_node.width / 8;
    node = next_node(node);
    if (candidates.at_most_one() || node < 0) break;
  }
  if (!candidates.at_most_one() || candidates.empty()) return result;
  if (confirm(candidates.lowest(), bytes, available, taken, node, &result)) return result;
  if (alternative >= 0 && confirm(alternative, bytes, available, taken, node, &result)) return result;
  return DncNarrowResult{};
}

// Every byte of the id beyond those walked must still pass its node with a set that keeps the id.
bool DncNarrower::confirm(std::int32_t id, const std::uint8_t* bytes, std::size_t available, std::size_t taken,
                          int node, DncNarrowResult* out) const {
  if (taken > available) return false;
  const std::size_t length = static_cast<std::size_t>(kDncInstructionDescriptors[id].length);
  const std::size_t walked = taken;
  while (taken < length) {
    if (node < 0 || taken >= available) return false;
    const DncDecodeNode& decode_node = kDncDecodeNodes[node];
    const int branch = decode_node.value_map[bytes[taken]];
    if (branch < 0 || branch >= decode_node.branch_count) return false;
    const std::uint32_t* set = kDunecoreCandidateSets.sets[decode_node.branch_sets[branch]];
    if ((set[id / 32] >> (id % 32) & 1u) == 0) return false;
    taken += decode_node.width / 8;
    node = next_node(node);
  }
  out->id = id;
  out->length = static_cast<std::int32_t>(length);
  out->walked = static_cast<std::int32_t>(walked);
  return true;
}

}  // namespace DNCDisasmLib
