#pragma once
// The DWARF database of an image whose code lies partly in overlays: several pieces of code linked for the same
// run addresses. The functions of the overlays' units are kept per overlay and answer address questions only
// while their overlay is active.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "symbols/DwarfDatabase.h"
#include "symbols/ElfInterfaceObjects.h"

namespace ryn {
namespace internal {

class Dwarf2OverlayDatabase : public Dwarf2Database, public OverlaySource {
 public:
  explicit Dwarf2OverlayDatabase(ElfFile* elf);
  Dwarf2OverlayDatabase(DwarfImage* image, std::uint32_t debug_unit);

  std::int32_t load() override;
  std::int32_t load_symbol_functions() override;
  const ElfSymEntry* sym_entry_of_scope(std::uint64_t scopeId) const override;
  void select_overlays(const std::set<std::uint16_t>& ids) override { m_Active = ids; }
  const std::set<std::uint16_t>* selected_overlays() const override { return &m_Active; }
  std::vector<OverlayRecord> overlay_records() const override;
  std::uint64_t translate_address_for_access(std::uint64_t address, std::uint32_t mask) const override;
  std::uint64_t translate_address(std::uint64_t address) const override;
  const SymScope* function_scope_at(std::uint64_t address, bool skip_inlined) const override;
  // The functions of every overlay count, active or not: an ELF symbol at an overlay function's run address is
  // that function, not one more.
  bool describes_function_at(std::uint64_t address) const override;

  const std::map<std::uint16_t, std::vector<SymScope*>>& overlay_scopes() const { return m_Scopes; }

 protected:
  void add_function_scope(SymScope* scope) override;

 private:
  void read_overlays();
  std::uint64_t translate(std::uint64_t address, bool use_mask, std::uint32_t mask) const;

  std::map<std::uint16_t, std::vector<SymScope*>> m_Scopes;
  std::multimap<std::uint64_t, std::uint16_t> m_Units;
  std::map<std::uint16_t, OverlayRecord> m_Records;
  std::set<std::uint16_t> m_Active;
};

}  // namespace internal
}  // namespace ryn
