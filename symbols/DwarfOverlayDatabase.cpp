/*
 * Adds overlay support on top of the base DWARF database. load reads the .debug_overlay records,
 * which give each overlay's run and image ranges and the units linked into it, before the base
 * load runs. Function scopes of those units go into per-overlay lists and are sorted before ELF
 * symbols are matched. Address lookups try the base set first, then the selected overlays in
 * ascending id order.
 */
#include "symbols/DwarfOverlayDatabase.h"

namespace ryn {
namespace internal {

Dwarf2OverlayDatabase::Dwarf2OverlayDatabase(ElfFile* elf) : Dwarf2Database(elf) {}

Dwarf2OverlayDatabase::Dwarf2OverlayDatabase(DwarfImage* image, std::uint32_t debug_unit)
    : Dwarf2Database(image, debug_unit) {}

void Dwarf2OverlayDatabase::read_overlays() {
  DwarfSection s;
  if (!image()->read_section(".debug_overlay", s) || s.size() == 0) return;
  const bool wide = image()->elf64();
  const unsigned asize = wide ? 8 : 4;
  // The fixed part holds length, two addresses, size, flags, id and list length: 4+2a+4+4+2+4
  // bytes, so 26 bytes for 4-byte addresses and 34 for 8-byte ones.
  const std::uint64_t fixed = wide ? 34 : 26;
  DwarfImage* rel = image()->has_debug_relocations() ? image() : nullptr;
  std::uint64_t at = 0;
  while (at < s.size() && s.size() - at >= fixed) {
    DwarfByteReader r(s.data() + at, s.data() + s.size(), s.file_offset + at, image()->big_endian(), rel);
    std::uint64_t length = r.u32r();
    OverlayRecord o;
    o.runAddress = r.sized(asize);
    o.imageAddress = r.sized(asize);
    o.size = r.u32r();
    o.accessFlags = r.u32r();
    o.id = r.u16();
    if (image()->machine() == 40) ++o.id;  // Arm tool chains count overlays from 0
    std::uint32_t list = r.u32r();
    m_Records.emplace(o.id, o);
    // The list length is in bytes, and each entry is a 4-byte unit offset; reading stops early if
    // the section runs out.
    for (std::uint32_t k = 0; k < list / 4 && r.left() >= 4; ++k) m_Units.emplace(r.u32r(), o.id);
    if (list / 4 > 0) m_Scopes[o.id];
    // The length counts from the record's start; a length of zero, or a record reaching the
    // section end, ends the walk.
    if (length == 0 || length >= s.size() - at) break;
    at += length;
  }
}

std::int32_t Dwarf2OverlayDatabase::load() {
  if (image() == nullptr) return kDwarfInvalidArg;
  // Unit membership must be known before the base load, because add_function_scope consults
  // m_Units as scopes arrive.
  read_overlays();
  return Dwarf2Database::load();
}

std::int32_t Dwarf2OverlayDatabase::load_symbol_functions() {
  // The DIE walk has filled the overlays' lists; sorted now, they answer for the ELF symbols that follow.
  for (auto& kv : m_Scopes) sort_function_list(kv.second);
  return Dwarf2Database::load_symbol_functions();
}

void Dwarf2OverlayDatabase::add_function_scope(SymScope* scope) {
  auto range = m_Units.equal_range(current_unit().offset);
  if (range.first == range.second) {
    Dwarf2Database::add_function_scope(scope);
    return;
  }
  // A unit linked into several overlays puts the same scope into each overlay's list.
  for (auto it = range.first; it != range.second; ++it) m_Scopes[it->second].push_back(scope);
}

const SymScope* Dwarf2OverlayDatabase::function_scope_at(std::uint64_t address, bool skip_inlined) const {
  if (const SymScope* s = Dwarf2Database::function_scope_at(address, skip_inlined)) return s;
  if (m_Scopes.empty()) return nullptr;
  for (std::uint16_t id : m_Active) {
    auto it = m_Scopes.find(id);
    if (it == m_Scopes.end()) continue;
    if (const SymScope* s = function_scope_in_list(address, skip_inlined, it->second)) return s;
  }
  return nullptr;
}

bool Dwarf2OverlayDatabase::describes_function_at(std::uint64_t address) const {
  if (Dwarf2Database::describes_function_at(address)) return true;
  for (const auto& kv : m_Scopes)
    if (function_scope_in_list(address, false, kv.second) != nullptr) return true;
  return false;
}

std::uint64_t Dwarf2OverlayDatabase::translate(std::uint64_t address, bool use_mask, std::uint32_t mask) const {
  for (std::uint16_t id : m_Active) {
    auto it = m_Records.find(id);
    if (it == m_Records.end()) continue;
    const OverlayRecord& o = it->second;
    // With a mask, an overlay whose access flags share no bit with it is passed over.
    if (use_mask && (o.accessFlags & mask) == 0) continue;
    // The check is written as a subtraction so that run address plus size cannot overflow. For
    // example, run 0x1000, size 0x200 and image 0x8000 map 0x1010 to 0x8010, while 0x1200 falls
    // outside.
    if (address >= o.runAddress && address - o.runAddress < o.size) return o.imageAddress + (address - o.runAddress);
  }
  return address;
}

std::uint64_t Dwarf2OverlayDatabase::translate_address(std::uint64_t address) const {
  return translate(address, false, 0);
}

std::uint64_t Dwarf2OverlayDatabase::translate_address_for_access(std::uint64_t address, std::uint32_t mask) const {
  return translate(address, true, mask);
}

std::vector<OverlayRecord> Dwarf2OverlayDatabase::overlay_records() const {
  std::vector<OverlayRecord> out;
  for (const auto& kv : m_Records) out.push_back(kv.second);
  return out;
}

const ElfSymEntry* Dwarf2OverlayDatabase::sym_entry_of_scope(std::uint64_t scopeId) const {
  // The unit's own header offset is used, which is right for 32-bit and 64-bit units alike.
  const DwarfCUData* cu = cu_data(unit_scope_of(scopeId));
  if (cu != nullptr) {
    auto it = m_Units.find(cu->unit.offset);
    // A unit that lies in overlays takes the entry of one of the overlay ids listing it.
    if (it != m_Units.end()) return sym_entry(it->second);
  }
  return Dwarf2Database::sym_entry_of_scope(scopeId);
}

}  // namespace internal
}  // namespace ryn
