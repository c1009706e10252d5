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

DncNarrowResult DncNarrower::narrow(const std::uint8_t* bytes, std::size_t available, int mode_bit) const {
  DncNarrowResult result;
  dc_bitset candidates = start_[mode_bit ? 1 : 0];
  dc_bitset alternative;  // the ids that end before the first byte of a node with a default set
  bool have_alternative = false;
  std::size_t taken = 0;
  int node = 0;
  while (true) {
    if (taken >= available) return result;
    const DncDecodeNode& decode_node = kDncDecodeNodes[node];
    const int branch = decode_node.value_map[bytes[taken]];
    const bool has_default = decode_node.default_set >= 0;
    if (branch < 0) {
      // The byte continues no instruction: keep those that end before it, and leave the byte to the next one.
      if (!has_default) return result;
      dc_bitset_and(candidates, kDunecoreCandidateSets.sets[decode_node.default_set]);
      if (dc_bitset_empty(candidates)) return result;
      break;
    }
    if (branch >= decode_node.branch_count) return result;
    if (!has_default) {
      dc_bitset_and(candidates, kDunecoreCandidateSets.sets[decode_node.branch_sets[branch]]);
    } else {
      const std::uint32_t* ended = kDunecoreCandidateSets.sets[decode_node.default_set];
      if (!have_alternative) {
        alternative = candidates;
        dc_bitset_and(alternative, ended);
        have_alternative = !dc_bitset_empty(alternative);
      }
      const dc_bitset before = candidates;
      dc_bitset_and(candidates, kDunecoreCandidateSets.sets[decode_node.branch_sets[branch]]);
      if (dc_bitset_empty(candidates)) {
        candidates = before;
        dc_bitset_and(candidates, ended);
        if (dc_bitset_empty(candidates)) return result;
        break;
      }
    }
    taken += decode_node.width / 8;
    node = next_node(node);
    if (dc_bitset_at_most_one(candidates) || node < 0) break;
  }
  if (!dc_bitset_at_most_one(candidates) || dc_bitset_empty(candidates)) return result;
  const std::int32_t id = dc_bitset_find_next(candidates, 0);
  if (confirm(id, bytes, available, taken, node, &result)) return result;
  const std::int32_t fallback = have_alternative ? dc_bitset_find_next(alternative, 0) : -1;
  if (fallback >= 0 && confirm(fallback, bytes, available, taken, node, &result)) return result;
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
