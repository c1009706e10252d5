/*
 * Indexes (mask, value, row) entries so that a search only tests entries that could share its key.
 * build picks the key bits, packs them into runs, and places each entry either in one of 2^k
 * groups, chosen by the key of its match value, or in the unkeyed list when its mask lacks a key
 * bit. first and last search one group and the unkeyed list, each in rank order, and keep
 * whichever match is nearer the requested end. build must run after the last add and before any
 * search.
 */
#include "disasm/fields/MaskIndex.h"

#include <algorithm>

namespace vexaov {
namespace disasm {
namespace fields {

namespace {
constexpr std::size_t kMaxKeyBits = 10;
}  // namespace

void MaskIndex::add(std::uint64_t mask, std::uint64_t value, std::uint32_t row) {
  entries_.push_back(Entry{mask, value, row});
}

void MaskIndex::build() {
  // Bits tested by at least three quarters of the masks, most often tested first.
  std::vector<std::pair<std::size_t, std::uint32_t>> counts;
  for (std::uint32_t bit = 0; bit < 64; ++bit) {
    std::size_t n = 0;
    for (const Entry& e : entries_) n += (e.mask >> bit) & 1;
    // A bit qualifies when at least 75% of masks test it; with 8 entries, 6 masks must test it.
    // The n > 0 test keeps every bit out when there are no entries, where 0 >= 0 would hold.
    if (n > 0 && 4 * n >= 3 * entries_.size()) counts.emplace_back(n, bit);
  }
  // The stable sort keeps lower bits ahead on equal counts. The ten most tested bits are then
  // re-sorted into ascending order so adjacent ones can form runs.
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::uint32_t> bits;
  for (std::size_t i = 0; i < counts.size() && i < kMaxKeyBits; ++i) bits.push_back(counts[i].second);
  std::sort(bits.begin(), bits.end());
  key_mask_ = 0;
  key_runs_.clear();
  for (std::uint32_t i = 0; i < bits.size(); ++i) {
    key_mask_ |= std::uint64_t{1} << bits[i];
    // For bits {3,4,5,9} this gives the runs (shift 3, width 3, at 0) and (shift 9, width 1, at
    // 3), which make a 4-bit key.
    if (!key_runs_.empty() && key_runs_.back().shift + key_runs_.back().width == bits[i]) {
      ++key_runs_.back().width;
    } else {
      key_runs_.push_back(KeyRun{bits[i], 1, i});
    }
  }
  // With ten key bits this is 1024 groups.
  const std::size_t groups = std::size_t{1} << bits.size();
  std::vector<std::vector<std::uint32_t>> members(groups);
  unkeyed_.clear();
  for (std::uint32_t rank = 0; rank < entries_.size(); ++rank) {
    const Entry& e = entries_[rank];
    // An entry is keyed only when its mask tests every key bit. Any matching input then has the
    // same bits as the match value at those positions, so both produce the same key.
    if ((e.mask & key_mask_) == key_mask_) {
      members[key(e.value)].push_back(rank);
    } else {
      unkeyed_.push_back(rank);
    }
  }
  // group_start_ ends up with groups+1 prefix offsets into group_ranks_.
  group_start_.assign(1, 0);
  group_ranks_.clear();
  for (const std::vector<std::uint32_t>& group : members) {
    group_ranks_.insert(group_ranks_.end(), group.begin(), group.end());
    group_start_.push_back(static_cast<std::uint32_t>(group_ranks_.size()));
  }
}

std::uint32_t MaskIndex::key(std::uint64_t value) const {
  std::uint32_t k = 0;
  for (const KeyRun& run : key_runs_) {
    k |= static_cast<std::uint32_t>((value >> run.shift) & ((std::uint64_t{1} << run.width) - 1)) << run.at;
  }
  return k;
}

std::uint32_t MaskIndex::first(std::uint64_t value) const {
  if (entries_.empty()) return kNone;
  std::uint32_t best = kNone;
  const std::uint32_t k = key(value);
  // Ranks within a group ascend, so the first hit is the group's earliest match.
  for (std::uint32_t g = group_start_[k]; g < group_start_[k + 1]; ++g) {
    if (matches(group_ranks_[g], value)) {
      best = group_ranks_[g];
      break;
    }
  }
  for (const std::uint32_t rank : unkeyed_) {
    // The unkeyed ranks ascend, so once they reach best none can be earlier. This lets the lower
    // of the two ranks win.
    if (rank >= best) break;
    if (matches(rank, value)) {
      best = rank;
      break;
    }
  }
  // The result is the row number given to add, not the entry's rank.
  return best == kNone ? kNone : entries_[best].row;
}

std::uint32_t MaskIndex::last(std::uint64_t value) const {
  if (entries_.empty()) return kNone;
  std::int64_t best = -1;
  const std::uint32_t k = key(value);
  // Walks the group from its highest rank down; g-- > start stops after the start index without
  // wrapping.
  for (std::uint32_t g = group_start_[k + 1]; g-- > group_start_[k];) {
    if (matches(group_ranks_[g], value)) {
      best = group_ranks_[g];
      break;
    }
  }
  for (std::size_t k = unkeyed_.size(); k-- > 0;) {
    // Once unkeyed ranks fall to best or below, none can be later.
    if (static_cast<std::int64_t>(unkeyed_[k]) <= best) break;
    if (matches(unkeyed_[k], value)) {
      best = unkeyed_[k];
      break;
    }
  }
  return best < 0 ? kNone : entries_[static_cast<std::size_t>(best)].row;
}

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
