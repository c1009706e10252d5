#pragma once
#include <cstdint>
#include <vector>

// Finds the first or last entry, in insertion order, whose (value & mask) == its match value, without scanning
// every entry: entries are grouped by the value of up to ten key bits that most masks test; entries whose mask
// lacks a key bit stay in one list that every search also scans.
namespace vexaov {
namespace disasm {
namespace fields {

class MaskIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  void add(std::uint64_t mask, std::uint64_t value, std::uint32_t row);
  // Chooses the key bits and builds the groups; call once after the last add.
  void build();

  // The row of the earliest (first) or latest (last) matching entry; kNone when none matches.
  std::uint32_t first(std::uint64_t value) const;
  std::uint32_t last(std::uint64_t value) const;

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint64_t mask;
    std::uint64_t value;
    std::uint32_t row;
  };
  std::uint32_t key(std::uint64_t value) const;
  bool matches(std::uint32_t rank, std::uint64_t value) const {
    return (value & entries_[rank].mask) == entries_[rank].value;
  }

  // A run of adjacent key bits: (value >> shift) & ((1 << width) - 1) lands at bit `at` of the key.
  struct KeyRun {
    std::uint32_t shift;
    std::uint32_t width;
    std::uint32_t at;
  };

  std::vector<Entry> entries_;
  std::vector<KeyRun> key_runs_;
  std::uint64_t key_mask_ = 0;
  // The ranks of group k are group_ranks_[group_start_[k] .. group_start_[k + 1]), ascending.
  std::vector<std::uint32_t> group_start_;
  std::vector<std::uint32_t> group_ranks_;
  std::vector<std::uint32_t> unkeyed_;  // entry ranks, ascending
};

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
