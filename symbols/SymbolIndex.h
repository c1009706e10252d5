#pragma once
// Index of an image's ELF symbols by name and by address, and the instruction-set mode of every code address
// (Arm/Thumb from the Arm mapping symbols, Book E/VLE from the Power address ranges).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "symbols/SymDatabase.h"

namespace ryn {
namespace internal {

struct CodeModeEntry {
    std::uint64_t address = 0;  // bytes
    std::uint64_t mode = 0;     // 0 data, 1 Arm or Book E, 2 Thumb or VLE
};

struct SymbolRef {
    std::uint64_t index = 0;
    std::uint8_t dynamic = 0;
};

class Dwarf2SymbolData {
public:
    // Builds the indexes; the caller holds the image's stream lock.
    Dwarf2SymbolData(SymDatabase* database, ElfFile* elf);
    virtual ~Dwarf2SymbolData() = default;

    std::uint64_t mode_at(std::uint64_t address) const;
    std::int32_t symbol_by_name(const char* name, SymbolRecord& out) const;
    // Address in code address units.
    std::int32_t symbol_at(std::uint64_t address, SymbolRecord& out) const;
    std::int32_t symbols_at(std::uint64_t address, std::vector<SymbolRecord>& out) const;

    const std::vector<CodeModeEntry>& code_modes() const { return modes; }

private:
    struct AddressSlot {
        SymbolRef primary;
        std::vector<SymbolRef> more;  // the one added last first
    };
    struct NameLess {
        bool operator()(const char* a, const char* b) const;
    };
    std::int32_t decode(const SymbolRef& ref, ElfSymbol& out) const;
    const char* name_of(const SymbolRef& ref) const;
    // Whether a symbol of that section may stand for code at an address: absolute, unreadable or executable.
    bool code_like_section(std::uint16_t sectionIndex) const;

    SymDatabase* db;
    ElfFile* elf;
    std::map<const char*, SymbolRef, NameLess> names;
    std::vector<CodeModeEntry> modes;
    std::map<std::uint64_t, AddressSlot> addresses;
};

// The display text of a stored symbol name: demangled when the demangler understands it, else the name itself
// (cut to 4095 characters). 0, or E_INVALIDARG for an empty name.
std::int32_t DemangleSymbolName(const char* name, std::string& out);

}  // namespace internal
}  // namespace ryn
