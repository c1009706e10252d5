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
    if (n > 0 && 4 * n >= 3 * entries_.size()) counts.emplace_back(n, bit);
  }
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  key_bits_.clear();
  key_mask_ = 0;
  for (std::size_t i = 0; i < counts.size() && i < kMaxKeyBits; ++i) {
    key_bits_.push_back(counts[i].second);
    key_mask_ |= std::uint64_t{1} << counts[i].second;
  }
  groups_.assign(std::size_t{1} << key_bits_.size(), {});
  unkeyed_.clear();
  for (std::uint32_t rank = 0; rank < entries_.size(); ++rank) {
    const Entry& e = entries_[rank];
    if ((e.mask & key_mask_) == key_mask_) {
      groups_[key(e.value)].push_back(rank);
    } else {
      unkeyed_.push_back(rank);
    }
  }
}

std::uint32_t MaskIndex::key(std::uint64_t value) const {
  std::uint32_t k = 0;
  for (std::size_t i = 0; i < key_bits_.size(); ++i) k |= static_cast<std::uint32_t>((value >> key_bits_[i]) & 1) << i;
  return k;
}

std::uint32_t MaskIndex::first(std::uint64_t value) const {
  if (entries_.empty()) return kNone;
  std::uint32_t best = kNone;
  for (const std::uint32_t rank : groups_[key(value)]) {
    if (matches(rank, value)) {
      best = rank;
      break;
    }
  }
  for (const std::uint32_t rank : unkeyed_) {
    if (rank >= best) break;
    if (matches(rank, value)) {
      best = rank;
      break;
    }
  }
  return best == kNone ? kNone : entries_[best].row;
}

std::uint32_t MaskIndex::last(std::uint64_t value) const {
  if (entries_.empty()) return kNone;
  std::int64_t best = -1;
  const std::vector<std::uint32_t>& group = groups_[key(value)];
  for (std::size_t k = group.size(); k-- > 0;) {
    if (matches(group[k], value)) {
      best = group[k];
      break;
    }
  }
  for (std::size_t k = unkeyed_.size(); k-- > 0;) {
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
