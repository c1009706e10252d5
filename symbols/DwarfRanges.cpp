// .debug_aranges index, .debug_ranges lists, .debug_pubnames and the delay-slot table.
#include <algorithm>

#include "symbols/DwarfNames.h"
#include "symbols/DwarfReader.h"

namespace ryn {
namespace internal {

// Indexes each .debug_aranges set by the offset of its unit's first DIE, so unit_aranges can find
// a set by binary search. A header that cannot be read, or a length running past the section, ends
// the walk.
void Dwarf2DebugData::load_aranges() {
  const DwarfSection& s = m_Sections[kAranges];
  const std::uint8_t* base = s.data();
  std::uint64_t size = s.size();
  std::uint64_t at = 0;
  while (at < size) {
    DwarfByteReader r(base + at, base + size, s.file_offset + at, m_Swap, reloc_image());
    std::uint64_t length = r.u32r();
    unsigned osize = 4;
    // Any length from 0xFFFFFF00 up selects the 64-bit form, in which a 64-bit length follows and
    // offsets are 8 bytes.
    if (length >= 0xFFFFFF00u) {
      length = r.u64r();
      osize = 8;
    }
    // This is the size of the length field itself, 4 or 12 bytes, since the length counts only
    // what follows it.
    std::uint64_t body = static_cast<std::uint64_t>(r.p - (base + at));
    r.skip(2);
    std::uint64_t info = r.sized(osize);
    r.skip(2);  // address size and segment size must exist
    if (!r.ok) break;
    // A DWARF 2-4 unit header is 11 bytes in 32-bit form (length, version, abbreviation offset,
    // address size) and 23 bytes in 64-bit form, so this sum is the offset of the first DIE.
    m_Aranges.push_back({info + (osize == 8 ? 23 : 11), at});
    if (length > size - at - body) break;
    at += body + length;
  }
  // The sort is stable, so sets sharing a first DIE keep section order and lower_bound finds the
  // first of them.
  std::stable_sort(m_Aranges.begin(), m_Aranges.end(),
                   [](const ARangeEntry& a, const ARangeEntry& b) { return a.first_die < b.first_die; });
}

bool Dwarf2DebugData::unit_aranges(std::uint64_t first_die, std::vector<AddressRange>& out) const {
  const DwarfSection& s = m_Sections[kAranges];
  if (!s.present || m_Image == nullptr) return false;
  auto it = std::lower_bound(m_Aranges.begin(), m_Aranges.end(), first_die,
                             [](const ARangeEntry& e, std::uint64_t k) { return e.first_die < k; });
  if (it == m_Aranges.end() || it->first_die != first_die) return false;
  std::uint64_t set = it->set_offset;
  if (set >= s.size()) return false;
  const std::uint8_t* base = s.data() + set;
  DwarfByteReader r(base, s.data() + s.size(), s.file_offset + set, m_Swap, reloc_image());
  std::uint64_t length = r.u32r();
  unsigned osize = 4;
  if (length >= 0xFFFFFF00u) {
    r.u64r();
    osize = 8;
  }
  r.skip(2);
  r.sized(osize);
  unsigned asize = r.u8();
  r.skip(1);
  // An address size of 0 is read as 4.
  if (asize == 0) asize = 4;
  std::uint64_t header = static_cast<std::uint64_t>(r.p - base);
  std::uint64_t align = 2 * asize;
  // Tuples start at the next multiple of twice the address size from the set start. With 32-bit
  // offsets and 4-byte addresses the header is 12 bytes, so 4 padding bytes are skipped and tuples
  // start at 16.
  std::uint64_t first = (header + align - 1) / align * align;
  if (!r.ok || !r.skip(first - header)) return false;
  while (true) {
    // Running out of data before the (0, 0) terminator fails, but pairs already found stay in out.
    if (r.left() < 2ull * asize) return false;
    std::uint64_t addr = r.sized(asize);
    std::uint64_t len = r.sized(asize);
    if (addr == 0 && len == 0) return true;
    // Only pairs starting at a code address are kept, with both address and length divided by
    // m_Unit.
    if (m_Image->is_code_address(addr)) out.push_back({addr / m_Unit, len / m_Unit});
  }
}

bool Dwarf2DebugData::range_list(std::uint64_t offset, std::uint64_t base, const UnitHeader* unit,
                                 std::uint64_t& low, std::uint64_t& high,
                                 std::vector<std::pair<std::uint64_t, std::uint64_t>>& out) const {
  const DwarfSection& s = m_Sections[kRanges];
  if (!s.present || offset >= s.size() || unit == nullptr) return false;
  unsigned asize = unit->address_size;
  DwarfByteReader r(s.data() + offset, s.data() + s.size(), s.file_offset + offset, m_Swap, reloc_image());
  // This is the largest address of the unit's size, for example 0xFFFFFFFF for 4 bytes; a begin
  // equal to it marks a base-address selection entry.
  std::uint64_t all = asize >= 8 ? ~0ull : ((1ull << (8 * asize)) - 1);
  low = ~0ull;
  high = 0;
  bool any = false;
  while (r.left() >= 2ull * (asize == 2 || asize == 4 || asize == 8 ? asize : 1)) {
    std::uint64_t begin = r.sized(asize);
    std::uint64_t end = r.sized(asize);
    if (asize != 2 && asize != 4 && asize != 8) r.skip(2);  // unknown sizes read 0: keep moving
    // With asize 0 the value of all is 0, so this guard keeps a (0, 0) pair from being taken as a
    // base selection.
    if (begin == all && asize != 0) {
      base = end / m_Unit;
      continue;
    }
    begin /= m_Unit;
    end /= m_Unit;
    if (begin == 0 && end == 0) break;
    std::uint64_t a = base + begin, b = base + end;
    // Empty or reversed pairs are dropped and do not widen low and high.
    if (a < b) {
      out.emplace_back(a, b);
      low = std::min(low, a);
      high = std::max(high, b);
      any = true;
    }
  }
  // With no kept pair, both low and high end at ~0. True is returned even when the list ran out
  // without a terminator.
  if (!any || high < low) high = low;
  return true;
}

// ---------------------------------------------------------------------------------------------------------------

Dwarf2Names::Dwarf2Names(DwarfImage* image) : m_Swap(image != nullptr && image->big_endian()) {
  if (image == nullptr || !image->read_section(".debug_pubnames", m_Section)) return;
  DwarfImage* rel = image->has_debug_relocations() ? image : nullptr;
  const std::uint8_t* base = m_Section.data();
  std::uint64_t size = m_Section.size();
  std::uint64_t at = 0;
  while (at < size) {
    DwarfByteReader r(base + at, base + size, m_Section.file_offset + at, m_Swap, rel);
    std::uint64_t length = r.u32r();
    unsigned osize = 4;
    if (length >= 0xFFFFFF00u) {
      length = r.u64r();
      osize = 8;
    }
    std::uint64_t body = static_cast<std::uint64_t>(r.p - (base + at));
    // Skips the version; the later skip of osize bytes passes the unit's info length.
    r.skip(2);
    std::uint64_t info = r.sized(osize);
    r.skip(osize);
    while (r.ok && r.left() > 0) {
      std::uint64_t off = r.sized(osize);
      // An offset of 0 ends the set's tuples.
      if (!r.ok || off == 0 || r.left() == 0) break;
      const char* name = r.str();
      if (name == nullptr) break;  // a name must end inside the section
      // Tuple offsets are relative to the unit, so the unit's offset is added to give the absolute
      // DIE offset.
      m_Entries.emplace_back(info + off, name);
      m_Names.emplace(name, info + off);
    }
    if (length > size - at - body) break;
    at += body + length;
  }
  std::stable_sort(m_Entries.begin(), m_Entries.end(),
                   [](const std::pair<std::uint64_t, const char*>& a,
                      const std::pair<std::uint64_t, const char*>& b) { return a.first < b.first; });
}

const char* Dwarf2Names::name_at(std::uint64_t die_offset) const {
  auto it = std::lower_bound(
      m_Entries.begin(), m_Entries.end(), die_offset,
      [](const std::pair<std::uint64_t, const char*>& e, std::uint64_t k) { return e.first < k; });
  return it != m_Entries.end() && it->first == die_offset ? it->second : nullptr;
}

std::uint64_t Dwarf2Names::offset_of(const char* name) const {
  // Null and unknown names both give 0.
  if (name == nullptr) return 0;
  auto it = m_Names.find(name);
  return it == m_Names.end() ? 0 : it->second;
}

bool Dwarf2Names::rename(const char* new_name, std::uint64_t die_offset) {
  auto it = std::lower_bound(
      m_Entries.begin(), m_Entries.end(), die_offset,
      [](const std::pair<std::uint64_t, const char*>& e, std::uint64_t k) { return e.first < k; });
  if (it == m_Entries.end() || it->first != die_offset || new_name == nullptr) return false;
  const char* old = it->second;
  // Only the pointer is stored, so new_name must stay valid as long as this object.
  it->second = new_name;
  auto m = m_Names.find(old);
  if (m == m_Names.end()) return false;
  m_Names.erase(m);
  m_Names.emplace(new_name, die_offset);
  return true;
}

// ---------------------------------------------------------------------------------------------------------------

Dwarf2DelaySlots::Dwarf2DelaySlots(DwarfImage* image) : m_Swap(image != nullptr && image->big_endian()) {
  // Only 32-bit images are read. Each record's size comes from the high nibble of its kind byte.
  if (image == nullptr || image->elf64()) return;
  DwarfSection s;
  if (!image->read_section(".dnc0.delay_slots", s)) return;
  DwarfImage* rel = image->has_debug_relocations() ? image : nullptr;
  DwarfByteReader r(s.data(), s.data() + s.size(), s.file_offset, m_Swap, rel);
  while (r.left() > 0) {
    std::uint8_t kind = r.p[0];
    unsigned nibble = kind >> 4;
    // Nibble 0 or 2 means a 9-byte record with one address after 5 bytes; nibble 1 means 13 bytes
    // with two addresses.
    unsigned size = (nibble == 0 || nibble == 2) ? 9 : nibble == 1 ? 13 : 1;
    // A truncated last record ends the walk.
    if (r.left() < size) break;
    if (size == 1) {  // unknown kind: only the kind byte is passed over
      r.skip(1);
      continue;
    }
    r.skip(5);
    m_Addresses.insert(r.u32r());
    if (size == 13) m_Addresses.insert(r.u32r());
  }
}

}  // namespace internal
}  // namespace ryn
