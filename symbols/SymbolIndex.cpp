/*
 * Builds three indexes over an ELF image's symbol table once, in the constructor, and answers
 * lookups from them. Names map to a SymbolRef, byte addresses map to a slot holding a primary
 * symbol and any others at that address, and a sorted list of code-mode entries comes from Arm
 * mapping symbols and Power address ranges. A SymbolRef records only a table index and which table
 * it came from, so each lookup decodes the symbol again through decode and name_of. Name lookups
 * divide raw values by the database's code or data address unit, while address lookups take code
 * units and multiply them back to bytes.
 */
#include "symbols/SymbolIndex.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "symbols/Demangle.h"

namespace ryn {
namespace internal {

bool Dwarf2SymbolData::NameLess::operator()(const char* a, const char* b) const
{
    return std::strcmp(a, b) < 0;
}

Dwarf2SymbolData::Dwarf2SymbolData(SymDatabase* database, ElfFile* elfFile) : db(database), elf(elfFile)
{
    if (elf == nullptr) return;
    elf->load_symtab();
    elf->load_relocations();
    const bool dynamic = elf->static_symbol_count() == 0;
    const std::uint64_t count = dynamic ? elf->dynamic_symbol_count() : elf->static_symbol_count();
    const std::uint16_t machine = elf->machine();
    const bool arm = machine == EM_ARM_MACHINE;
    // On these machines, global or weak symbols beginning with LoadAddr_ are indexed by name but
    // kept out of the address index.
    const bool noLoadAddr = machine == EM_DUNECORE || machine == EM_KSPU || machine == EM_KSPU2;

    for (std::uint64_t i = 0; i < count; ++i) {
        const SymbolRef ref{i, static_cast<std::uint8_t>(dynamic ? 1 : 0)};
        ElfSymbol sym;
        if (decode(ref, sym) != 0) continue;
        const char* name = name_of(ref);
        if (name == nullptr || *name == '\0') continue;
        const std::uint8_t type = sym.type();
        if (type == 3 || type == 4) continue;
        if (sym.sectionIndex != kShnAbs && !elf->section_accepts(sym.sectionIndex, 3)) continue;
        if (arm && name[0] == '$' && (name[1] == 'a' || name[1] == 't' || name[1] == 'd')) {
            modes.push_back(CodeModeEntry{sym.value, name[1] == 'a' ? 1u : name[1] == 't' ? 2u : 0u});
            continue;
        }
        const std::uint8_t bind = sym.binding();
        // A type 1 or 2 symbol overwrites any earlier entry with the same name, while other types
        // are added only if the name is new; the map keeps the name pointer, not a copy of the
        // text.
        if (bind == 1 || bind == 2) {
            if (type == 1 || type == 2) names[name] = ref;
            else names.emplace(name, ref);
            if (noLoadAddr && std::strncmp(name, "LoadAddr_", 9) == 0) continue;
        }
        // The first symbol at an address becomes primary; a later type 1 or 2 symbol takes over
        // and pushes the old primary to the front of more, and any other symbol goes to the front
        // of more. Example: A (type 0), B (type 2), C (type 0) at one address leave primary B and
        // more [C, A].
        auto slot = addresses.find(sym.value);
        if (slot == addresses.end()) {
            addresses.emplace(sym.value, AddressSlot{ref, {}});
        } else if (type == 1 || type == 2) {
            slot->second.more.insert(slot->second.more.begin(), slot->second.primary);
            slot->second.primary = ref;
        } else {
            slot->second.more.insert(slot->second.more.begin(), ref);
        }
    }
    if (machine == EM_POWER32 || machine == EM_POWER64) {
        for (const ElfSymEntry& e : elf->sym_entries())
            modes.push_back(CodeModeEntry{e.address, (e.flags & ElfSymEntry::Vle) ? 2u : 1u});
    }
    // A stable sort keeps entries with equal addresses in the order they were pushed, and mode_at
    // takes the last of them.
    std::stable_sort(modes.begin(), modes.end(),
                     [](const CodeModeEntry& a, const CodeModeEntry& b) { return a.address < b.address; });
}

std::int32_t Dwarf2SymbolData::decode(const SymbolRef& ref, ElfSymbol& out) const
{
    return ref.dynamic ? elf->dynamic_symbol(ref.index, out) : elf->static_symbol(ref.index, out);
}

const char* Dwarf2SymbolData::name_of(const SymbolRef& ref) const
{
    return ref.dynamic ? elf->dynamic_symbol_name(ref.index) : elf->static_symbol_name(ref.index);
}

bool Dwarf2SymbolData::code_like_section(std::uint16_t sectionIndex) const
{
    if (sectionIndex == kShnAbs) return true;
    ElfSectionHeader sh;
    if (elf->section_header(sectionIndex, sh) != 0) return true;
    return (sh.sh_flags & kShfExecinstr) != 0;
}

std::uint64_t Dwarf2SymbolData::mode_at(std::uint64_t address) const
{
    // upper_bound finds the first entry past the address, and the entry before it gives the mode
    // in force. Example: entries 0x100→2 and 0x200→0 give 2 for 0x150, 0 for 0x200 and the default
    // 1 for 0x50.
    auto it = std::upper_bound(modes.begin(), modes.end(), address,
                               [](std::uint64_t a, const CodeModeEntry& e) { return a < e.address; });
    if (it == modes.begin()) return 1;
    return std::prev(it)->mode;
}

std::int32_t Dwarf2SymbolData::symbol_by_name(const char* name, SymbolRecord& out) const
{
    if (name == nullptr) return QMV_E_INVALIDARG;
    auto it = names.find(name);
    if (it == names.end()) return QMV_E_INVALIDARG;
    ElfSymbol sym;
    const std::int32_t rc = decode(it->second, sym);
    if (rc != 0) return rc;
    // Absolute symbols and sections whose header cannot be read keep unit 1; otherwise the
    // section's executable flag picks the code or data unit, so a value of 0x40 with unit 2
    // reports address 0x20.
    std::uint32_t unit = 1;
    ElfSectionHeader sh;
    if (sym.sectionIndex != kShnAbs && elf->section_header(sym.sectionIndex, sh) == 0)
        unit = (sh.sh_flags & kShfExecinstr) ? db->code_address_unit() : db->data_address_unit();
    out.address = sym.value / unit;
    out.size = sym.size / unit;
    out.name = it->first;
    out.thumb = sym.thumb;
    out.info = sym.info;
    return 0;
}

std::int32_t Dwarf2SymbolData::symbol_at(std::uint64_t address, SymbolRecord& out) const
{
    const std::uint32_t unit = db->code_address_unit();
    auto slot = addresses.find(address * unit);
    if (slot == addresses.end()) return QMV_E_INVALIDARG;
    ElfSymbol sym;
    // Only the primary symbol is decoded; if its section is not code-like, the lookup fails
    // without trying the others.
    const std::int32_t rc = decode(slot->second.primary, sym);
    if (rc != 0) return rc;
    if (!code_like_section(sym.sectionIndex)) return QMV_E_INVALIDARG;
    out.address = address;
    out.size = sym.size / unit;
    out.name = name_of(slot->second.primary);
    out.thumb = sym.thumb;
    out.info = sym.info;
    return 0;
}

std::int32_t Dwarf2SymbolData::symbols_at(std::uint64_t address, std::vector<SymbolRecord>& out) const
{
    const std::uint32_t unit = db->code_address_unit();
    auto slot = addresses.find(address * unit);
    if (slot == addresses.end()) return QMV_E_INVALIDARG;
    std::vector<SymbolRef> refs{slot->second.primary};
    refs.insert(refs.end(), slot->second.more.begin(), slot->second.more.end());
    // Records are appended to what out already holds; a decode failure returns at once and leaves
    // the records already appended in place.
    const std::size_t before = out.size();
    for (const SymbolRef& ref : refs) {
        ElfSymbol sym;
        const std::int32_t rc = decode(ref, sym);
        if (rc != 0) return rc;
        if (!code_like_section(sym.sectionIndex)) continue;
        out.push_back(SymbolRecord{address, sym.size / unit, name_of(ref), sym.thumb, sym.info});
    }
    return out.size() == before ? QMV_E_INVALIDARG : 0;
}

std::int32_t DemangleSymbolName(const char* name, std::string& out)
{
    if (name == nullptr || *name == '\0') return QMV_E_INVALIDARG;
    // Zero-filled so the text ends even if the demangler writes nothing; an empty result falls
    // back to the raw name, cut to 4095 characters.
    std::vector<char> buffer(4096, '\0');
    Demangle(name, buffer.data(), buffer.size());
    out = buffer.data();
    if (out.empty()) out.assign(name, std::min<std::size_t>(std::strlen(name), 4095));
    return 0;
}

}  // namespace internal
}  // namespace ryn
