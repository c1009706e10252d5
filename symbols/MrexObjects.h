#pragma once
// The objects behind the handles of the MREX interface (symbols/MrexInterface.h): the loader, its image ranges and
// the small wrappers handed out for source positions, symbols and functions. Each wrapper keeps references to the
// ELF interface's objects it reads through and gives them back in its destructor.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "disasm/plugin/DisassemblerPlugin.h"
#include "symbols/HandleRegistry.h"
#include "symbols/MrexInterface.h"

namespace ryn {
namespace internal {

class InternalMrex;
class InternalMrexRelocation;

// Option word of a range (without the per-address "compact" bits) and the loader's fetch size.
struct MrexOptionRecord {
    std::uint64_t word = 0;
    std::int32_t fetchSize = 0;
};

// One image range: an ELF symbol-file entry placed at a load address.
class InternalMrexSymEntry : public IObject {
public:
    explicit InternalMrexSymEntry(InternalMrex* owner) : owner(owner) {}
    ~InternalMrexSymEntry() override;

    // Takes one reference of the reader and of the entry; E_INVALIDARG when either is not registered.
    std::int32_t keep_elf(QmvHandle readerHandle, QmvHandle entryHandle);
    // A copy with its own references and its own option record (null on a failed reference).
    std::unique_ptr<InternalMrexSymEntry> copy() const;
    bool is_code() const { return (flags & 1) != 0; }
    bool holds(std::uint64_t address) const { return loadAddress <= address && address - loadAddress < size; }
    std::uint64_t to_link(std::uint64_t address) const { return address - loadAddress + linkAddress; }

    InternalMrex* owner = nullptr;
    QmvHandle reader = 0;
    QmvHandle symEntry = 0;
    std::uint64_t loadAddress = ~std::uint64_t(0);
    std::uint64_t linkAddress = ~std::uint64_t(0);
    std::uint64_t size = 0;
    std::int32_t flags = 0;
    std::uint32_t bytesPerAddress = 1;
    std::uint32_t alignmentUnit = 1;
    std::unique_ptr<MrexOptionRecord> options;
    std::string id;
    std::uint16_t machine = 0;
    std::uint16_t type = 0;
    std::uint8_t elfClass = 0;
    std::uint8_t dataEncoding = 0;
    // The range's bytes as the image stores them, read on first decode (under the loader's lock) so that each
    // decode copies from memory instead of reading the file.
    std::vector<std::uint8_t> code;
    bool codeRead = false;
    std::int32_t codeStatus = 0;
};

class InternalMrexSourceEntry : public IObject {
public:
    ~InternalMrexSourceEntry() override;
    QmvHandle source = 0;  // counted
    QmvHandle reader = 0;  // not counted
};

class InternalMrexSymbolEntry : public IObject {
public:
    ~InternalMrexSymbolEntry() override;
    QmvHandle symbol = 0;  // counted
    QmvHandle reader = 0;  // not counted
    std::uint64_t loadAddress = ~std::uint64_t(0);
};

class InternalMrexFunction : public IObject {
public:
    ~InternalMrexFunction() override;
    QmvHandle range = 0;     // the range's registered copy, counted
    QmvHandle function = 0;  // ELF function, counted
    std::uint64_t loadAddress = ~std::uint64_t(0);
};

// A name met while relocating: the relocated field's position in the fetched bytes and the symbol's name.
using UnresolvedSymbols = std::vector<std::pair<std::uint32_t, std::string>>;

// Code bytes fetched for one decode.
struct MrexCode {
    std::uint64_t options = 0;
    std::uint8_t* block = nullptr;  // api_malloc'ed
    std::uint32_t length = 0;
    UnresolvedSymbols unresolved;
};

// One loader.
class InternalMrex : public IObject {
public:
    InternalMrex();
    ~InternalMrex() override;

    // Picks the plug-in and fetch size for the machine and fills the relocation table.
    std::int32_t select_disassembler(const char* core, std::uint16_t machine);
    std::int32_t load(std::uint64_t loadAddress, QmvHandle symEntry, QmvHandle reader);
    std::int32_t unload(const char* id);

    // The code range holding a run-time address and the address's link address.
    std::int32_t find_code_range(std::uint64_t address, InternalMrexSymEntry*& range, std::uint64_t& link);
    std::uint64_t to_load_address(QmvHandle reader, std::uint64_t link);
    // Option word of a range at a link address, with the per-address "compact" option, and the fetch size.
    std::int32_t option_word(InternalMrexSymEntry& range, std::uint64_t link, std::uint64_t& word,
                             std::int32_t& fetchSize);
    // The bytes to decode at a run-time address, relocated when the image is relocatable or shared.
    std::int32_t read_code(std::uint64_t address, MrexCode& code);
    // Decodes the instruction at a run-time address (texts, bytes and symbols only when asked for).
    std::int32_t decode(std::uint64_t address, std::uint8_t** bytes, char** mnemonic, char** operands, char** comment,
                        InstructionInfo* info, char** symbols);

    std::int32_t list_ranges(std::vector<QmvHandle>& handles);
    std::int32_t list_functions(std::vector<std::unique_ptr<IObject>>& functions);
    std::int32_t symbols_at(std::uint64_t address, std::vector<std::unique_ptr<IObject>>& symbols);
    std::int32_t symbol_by_name(const char* name, std::unique_ptr<InternalMrexSymbolEntry>& symbol);
    std::int32_t source_entry(std::uint64_t address, std::unique_ptr<InternalMrexSourceEntry>& source);
    std::int32_t is_code_address(std::uint64_t address, std::int32_t& isCode);

    std::string core;
    std::uint16_t machine = 0;
    std::uint32_t fetchSize = 1;
    std::atomic<std::uint64_t> options{MREX_OPT_UNDEF_SYMBOL};
    std::map<std::string, QmvHandle> rangesById;
    std::map<std::uint64_t, std::unique_ptr<InternalMrexSymEntry>> codeRanges;
    std::map<std::uint64_t, std::unique_ptr<InternalMrexSymEntry>> dataRanges;
    std::unique_ptr<InternalMrexRelocation> relocations;
    std::recursive_mutex lock;
    DisassemblerPlugin plugin{};

private:
    std::int32_t compute_options(InternalMrexSymEntry& range);
    std::int32_t offer_option(const char* const* words, std::uint64_t& word);
    std::int32_t fill_code(InternalMrexSymEntry& range);
};

// Builds an MREX function over an ELF function of a range (copy handle); the references are taken here.
std::unique_ptr<InternalMrexFunction> make_mrex_function(QmvHandle rangeCopy, const InternalMrexSymEntry& range,
                                                         QmvHandle elfFunction);

// Treats address units and alignment of 0 (or a failed query's all ones) as 1.
inline std::uint32_t unit_or_one(std::uint32_t unit)
{
    return unit == 0 || unit == 0xFFFFFFFFu ? 1 : unit;
}

}  // namespace internal
}  // namespace ryn
