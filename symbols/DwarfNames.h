/*
 * Both indexes are filled by one read of .debug_pubnames in the constructor: a vector sorted by
 * absolute DIE offset for name_at and rename, and a map ordered by string text for offset_of. The
 * delay-slot set is filled once from its own section.
 */
#pragma once
// Public names (.debug_pubnames) by DIE offset and by name, and the delay-slot address set of DSP images.
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "symbols/DwarfImage.h"

namespace ryn {
namespace internal {

class Dwarf2Names {
 public:
  explicit Dwarf2Names(DwarfImage* image);
  virtual ~Dwarf2Names() = default;

  const char* name_at(std::uint64_t die_offset) const;
  std::uint64_t offset_of(const char* name) const;
  bool rename(const char* new_name, std::uint64_t die_offset);
  std::size_t size() const { return m_Entries.size(); }

 private:
  struct Less {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
  };
  bool m_Swap;
  DwarfSection m_Section;
  std::vector<std::pair<std::uint64_t, const char*>> m_Entries;
  // Keys compare by text, not by pointer; when a name repeats, emplace keeps the first offset
  // read.
  std::map<const char*, std::uint64_t, Less> m_Names;
};

class Dwarf2DelaySlots {
 public:
  explicit Dwarf2DelaySlots(DwarfImage* image);
  virtual ~Dwarf2DelaySlots() = default;
  const std::set<std::uint64_t>& addresses() const { return m_Addresses; }

 private:
  bool m_Swap;
  std::set<std::uint64_t> m_Addresses;
};

}  // namespace internal
}  // namespace ryn
