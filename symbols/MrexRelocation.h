#pragma once
// Relocations applied to code fetched from relocatable and shared images (ELF types 1 and 3) before it is decoded,
// so that branch targets and addresses come out as the program will run. One table per loader maps a relocation
// type to its handler; machines without handlers read code as stored.
#include <cstdint>
#include <map>
#include <string>

#include "symbols/MrexObjects.h"

namespace ryn {
namespace internal {

class InternalMrexRelaEntry;

// (entry, P: run-time address of the first fetched byte, link address of the first fetched byte, position of the
// field in the fetched bytes, the bytes, their count) -> status.
using RelocationHandler = std::int32_t (*)(InternalMrexRelaEntry& entry, std::uint64_t p, std::uint64_t link,
                                           std::uint32_t position, std::uint8_t* bytes, std::uint32_t count);

class InternalMrexRelocation : public IObject {
public:
    // Fills the handlers for a machine (Arm 40, AArch64 183, Power 20 and 21); others leave the table disabled.
    std::int32_t fill(std::uint16_t machine);
    RelocationHandler handler(std::uint32_t type) const;

    std::map<std::uint32_t, RelocationHandler> handlers;
    bool enabled = false;
};

// Fillers per family; they carry no data.
struct InternalMrexARMRelocation {
    static void fill(InternalMrexRelocation& table, std::uint16_t machine);
};
struct InternalMrexEPPCRelocation {
    static void fill(InternalMrexRelocation& table, std::uint16_t machine);
};

// One relocation being applied; lives inside one read_code.
class InternalMrexRelaEntry {
public:
    ~InternalMrexRelaEntry();
    std::int32_t init(InternalMrex& loader, InternalMrexSymEntry& range, QmvHandle relocation);
    std::int32_t apply(std::uint64_t p, std::uint64_t link, std::uint8_t* bytes, std::uint32_t count,
                       UnresolvedSymbols& unresolved);

    // Values used by the handlers.
    std::uint64_t s() const { return S; }
    std::int32_t addend(std::uint64_t& a) const;
    std::uint64_t b() const { return range->loadAddress; }
    // Thumb bit of the symbol; `withType` also asks the symbol type to be a function.
    std::int32_t thumb(bool withType, std::uint64_t& t);
    std::uint16_t machine() const { return range->machine; }

    // Reads and writes in the image's byte order.
    std::uint64_t read(const std::uint8_t* at, unsigned size) const;
    void write(std::uint8_t* at, unsigned size, std::uint64_t value) const;

    bool bigEndian = true;
    InternalMrex* loader = nullptr;
    InternalMrexSymEntry* range = nullptr;
    QmvHandle relocation = 0;
    std::uint64_t S = ~std::uint64_t(0);
    std::int32_t thumbWord = 0;
    std::uint8_t symbolType = 0;
    bool unresolved = false;
    std::uint32_t type = 0;  // relocation type, read by apply

private:
    std::int32_t fetch_name();
    std::string name;
    bool haveName = false;
    bool haveThumb = false;
    bool haveType = false;
};

}  // namespace internal
}  // namespace ryn
