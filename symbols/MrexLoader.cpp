// The loader's map operations: loading and unloading ranges, finding the range of an address, and the listings.
#include <cstdio>
#include <set>

#include "common/ApiHeap.h"
#include "symbols/MrexObjects.h"
#include "symbols/MrexRelocation.h"

namespace ryn {
namespace internal {

namespace {
// Keeps the loader's image ranges and answers address lookups over them. load sorts each range by
// bit 0 of its flags into codeRanges or dataRanges, both keyed by load address. It also registers
// a copy of the range in rangesById, under an id built from the load address and flags. unload
// finds that copy by id to learn which map entry to drop. Address queries walk codeRanges to turn
// a load address into a range and a link address, then ask the range's ELF reader. The recursive
// mutex guards all three maps and lets guarded methods call one another, as symbols_at does with
// find_code_range.
constexpr std::uint16_t kKspuMachine = 190;
constexpr std::uint16_t kKspuMachineAlias = 16584;

// The two KSPU machine numbers count as one machine; any other pair must match exactly.
bool same_machine(std::uint16_t a, std::uint16_t b)
{
    auto kspu = [](std::uint16_t m) { return m == kKspuMachine || m == kKspuMachineAlias; };
    return a == b || (kspu(a) && kspu(b));
}

// Prints the load address in hex, a bar, then the flags in hex: load 0x8000 with flags 1 gives
// "8000|1". Two ranges with the same load address but different flags get different ids.
std::string range_id(std::uint64_t loadAddress, std::int32_t flags)
{
    char text[48];
    std::snprintf(text, sizeof text, "%llx|%x", static_cast<unsigned long long>(loadAddress),
                  static_cast<unsigned>(flags));
    return text;
}

// Closes every handle of an ELF array from `from` on and frees the array.
void drop_array(QmvHandle* array, std::uint32_t count, std::uint32_t from = 0)
{
    for (std::uint32_t i = from; i < count; ++i)
        if (array[i] != 0) QmvCloseHandle(array[i]);
    api_free(array);
}
}  // namespace

InternalMrex::InternalMrex() : relocations(std::make_unique<InternalMrexRelocation>()) {}

InternalMrex::~InternalMrex()
{
    // The plug-in's release hook runs only when select_disassembler kept it.
    if (plugin.release != nullptr) plugin.release();
    relocations.reset();
    dataRanges.clear();
    codeRanges.clear();
    // The registered copies are released by unloading, not here.
    rangesById.clear();
}

// Reads the ELF range's link address, size and flags first. Then, under the lock, it builds the
// range: header facts, machine check, address units, kept ELF handles, addresses, id and option
// word. Any failure returns before the range is stored, so the unfinished range is destroyed and
// neither map changes. A second range at the same load address in the same map is rejected with
// E_INVALIDARG.
std::int32_t InternalMrex::load(std::uint64_t loadAddress, QmvHandle symEntry, QmvHandle reader)
{
    std::uint64_t link = 0;
    std::uint64_t size = 0;
    std::int32_t flags = 0;
    std::int32_t rc = QmvGetElfSymEntryAddress(symEntry, &link);
    if (rc == QMV_S_OK) rc = QmvGetElfSymEntrySize(symEntry, &size);
    if (rc == QMV_S_OK) rc = QmvGetElfSymEntryFlags(symEntry, &flags);
    if (rc != QMV_S_OK) return rc;

    std::lock_guard<std::recursive_mutex> guard(lock);
    auto& ranges = (flags & 1) ? codeRanges : dataRanges;
    if (ranges.count(loadAddress) != 0) return QMV_E_INVALIDARG;

    auto range = std::make_unique<InternalMrexSymEntry>(this);
    QmvHandle header = 0;
    rc = QmvGetElfHeader(reader, &header);
    if (rc != QMV_S_OK) return rc;
    rc = QmvGetElfHeaderMachine(header, &range->machine);
    if (rc == QMV_S_OK) rc = QmvGetElfHeaderType(header, &range->type);
    if (rc == QMV_S_OK) rc = QmvGetElfHeaderClass(header, &range->elfClass);
    if (rc == QMV_S_OK) rc = QmvGetElfHeaderDataEncoding(header, &range->dataEncoding);
    // The header handle is closed whether or not the reads succeeded.
    QmvCloseHandle(header);
    if (rc != QMV_S_OK) return rc;
    // A range must be of the machine chosen when the loader was created.
    if (!same_machine(range->machine, machine)) return QMV_E_INVALIDARG;

    std::int32_t alignment = 1;
    rc = QmvGetElfBytesPerDataUnit(reader, &alignment);
    if (rc != QMV_S_OK) return rc;
    range->alignmentUnit = unit_or_one(static_cast<std::uint32_t>(alignment));
    // Code ranges take the bytes per code address; data ranges take the bytes per data address.
    if (flags & 1) {
        std::uint32_t unit = 1;
        rc = QmvGetElfBytesPerCodeAddress(reader, &unit);
        range->bytesPerAddress = unit_or_one(unit);
    } else {
        std::int32_t unit = 1;
        rc = QmvGetElfBytesPerDataAddress(reader, &unit);
        range->bytesPerAddress = unit_or_one(static_cast<std::uint32_t>(unit));
    }
    if (rc != QMV_S_OK) return rc;
    rc = range->keep_elf(reader, symEntry);
    if (rc != QMV_S_OK) return rc;
    range->loadAddress = loadAddress;
    range->linkAddress = link;
    range->size = size;
    range->flags = flags;
    range->id = range_id(loadAddress, flags);

    // Options are computed here, so a plug-in that rejects them stops the load.
    rc = compute_options(*range);
    if (rc != QMV_S_OK) return rc;

    std::unique_ptr<InternalMrexSymEntry> copy = range->copy();
    if (!copy) return QMV_E_INVALIDARG;
    const std::string id = copy->id;
    const QmvHandle handle = register_handle(handle_registry(), copy.release());
    if (handle == 0) return QMV_E_UNEXPECTED;
    if (!rangesById.emplace(id, handle).second) QmvCloseHandle(handle);
    ranges[loadAddress] = std::move(range);
    return QMV_S_OK;
}

// The id leads to the registered copy, whose load address and flags pick the map entry. Closing
// the handle drops the loader's reference to the copy.
std::int32_t InternalMrex::unload(const char* id)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto found = rangesById.find(id);
    if (found == rangesById.end()) return QMV_E_INVALIDARG;
    const QmvHandle handle = found->second;
    rangesById.erase(found);
    std::uint64_t loadAddress = ~std::uint64_t(0);
    std::int32_t flags = 0;
    if (auto* copy = lookup_handle_as<InternalMrexSymEntry>(handle)) {
        loadAddress = copy->loadAddress;
        flags = copy->flags;
    }
    QmvCloseHandle(handle);
    auto& ranges = (flags & 1) ? codeRanges : dataRanges;
    ranges.erase(loadAddress);
    return QMV_S_OK;
}

std::int32_t InternalMrex::find_code_range(std::uint64_t address, InternalMrexSymEntry*& range, std::uint64_t& link)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // upper_bound gives the first range starting above the address. The walk goes back from there
    // through ranges starting at or below it until one holds the address. With ranges at 0x1000
    // and 0x2000, address 0x2010 tries 0x2000 first, then 0x1000.
    auto it = codeRanges.upper_bound(address);
    while (it != codeRanges.begin()) {
        --it;
        if (it->second->holds(address)) {
            range = it->second.get();
            link = range->to_link(address);
            return QMV_S_OK;
        }
    }
    // On a miss, range is null and link is all ones.
    range = nullptr;
    link = ~std::uint64_t(0);
    return QMV_E_INVALIDARG;
}

std::uint64_t InternalMrex::to_load_address(QmvHandle reader, std::uint64_t link)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Ranges are tried from the highest load address down, and the first of this reader whose link
    // span holds the address wins. With link 0x1000, size 0x100 and load 0x8000, link 0x1010 gives
    // 0x8010.
    for (auto it = codeRanges.rbegin(); it != codeRanges.rend(); ++it) {
        const InternalMrexSymEntry& r = *it->second;
        if (r.reader == reader && r.linkAddress <= link && link - r.linkAddress < r.size)
            return link - r.linkAddress + r.loadAddress;
    }
    // A link address outside every code range of the reader is returned unchanged.
    return link;
}

std::int32_t InternalMrex::is_code_address(std::uint64_t address, std::int32_t& isCode)
{
    InternalMrexSymEntry* range = nullptr;
    std::uint64_t link = 0;
    // Always succeeds. isCode is 1 only when a code range holds the address and that range reports
    // itself as code.
    isCode = find_code_range(address, range, link) == QMV_S_OK && range->is_code() ? 1 : 0;
    return QMV_S_OK;
}

std::int32_t InternalMrex::list_ranges(std::vector<QmvHandle>& handles)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (const auto& entry : rangesById) {
        // Each handle gets a reference for the caller; a handle whose reference cannot be added is
        // left out.
        if (addref_handle(handle_registry(), entry.second)) handles.push_back(entry.second);
    }
    return QMV_S_OK;
}

std::int32_t InternalMrex::list_functions(std::vector<std::unique_ptr<IObject>>& functions)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (const auto& entry : codeRanges) {
        const InternalMrexSymEntry& range = *entry.second;
        std::uint32_t count = 0;
        QmvHandle* array = nullptr;
        // Functions are requested over the range's link span, from linkAddress up to linkAddress
        // plus size.
        std::int32_t rc = QmvGetElfFunctionsInRange(range.reader, range.linkAddress, range.linkAddress + range.size,
                                                    &count, &array);
        if (rc != QMV_S_OK) return rc;
        auto own = rangesById.find(range.id);
        // The range's own copy handle holds a reference while functions are built, and it is
        // closed after the array is dropped.
        if (own == rangesById.end() || !addref_handle(handle_registry(), own->second)) {
            drop_array(array, count);
            return QMV_E_INVALIDARG;
        }
        for (std::uint32_t i = 0; i < count && rc == QMV_S_OK; ++i) {
            // A null entry stops this range and the whole listing with E_INVALIDARG. Functions
            // already made stay in the output vector.
            if (array[i] == 0) {
                rc = QMV_E_INVALIDARG;
                break;
            }
            auto f = make_mrex_function(own->second, range, array[i]);
            if (!f) rc = QMV_E_INVALIDARG;
            else functions.push_back(std::move(f));
        }
        drop_array(array, count);
        QmvCloseHandle(own->second);
        if (rc != QMV_S_OK) return rc;
    }
    return QMV_S_OK;
}

std::int32_t InternalMrex::symbols_at(std::uint64_t address, std::vector<std::unique_ptr<IObject>>& symbols)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    InternalMrexSymEntry* range = nullptr;
    std::uint64_t link = 0;
    if (find_code_range(address, range, link) != QMV_S_OK) return QMV_E_FAIL;
    std::uint32_t count = 0;
    QmvHandle* array = nullptr;
    if (QmvGetElfSymbolsByAddress(range->reader, link, &count, &array) != QMV_S_OK) return QMV_E_FAIL;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto symbol = std::make_unique<InternalMrexSymbolEntry>();
        symbol->symbol = array[i];  // the reference received is kept
        symbol->reader = range->reader;
        // Every symbol gets the queried address as its load address, not its own start.
        symbol->loadAddress = address;
        symbols.push_back(std::move(symbol));
    }
    // Only the array is freed; its handles now belong to the symbol entries.
    api_free(array);
    return QMV_S_OK;
}

std::int32_t InternalMrex::symbol_by_name(const char* name, std::unique_ptr<InternalMrexSymbolEntry>& symbol)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::set<QmvHandle> tried;
    for (const auto& entry : rangesById) {
        auto* copy = lookup_handle_as<InternalMrexSymEntry>(entry.second);
        // Several ranges can share one reader, and the tried set keeps each reader from being
        // asked twice.
        if (copy == nullptr || copy->reader == 0 || !tried.insert(copy->reader).second) continue;
        QmvHandle found = 0;
        if (QmvGetElfSymbolByName(copy->reader, name, &found) != QMV_S_OK) continue;
        std::uint64_t link = 0;
        if (QmvGetElfSymbolEntryAddress(found, &link) != QMV_S_OK) {
            QmvCloseHandle(found);
            continue;
        }
        symbol = std::make_unique<InternalMrexSymbolEntry>();
        symbol->symbol = found;
        symbol->reader = copy->reader;
        // to_load_address takes the lock again, which the recursive mutex allows.
        symbol->loadAddress = to_load_address(copy->reader, link);
        return QMV_S_OK;
    }
    // E_INVALIDARG when no reader knows the name.
    return QMV_E_INVALIDARG;
}

std::int32_t InternalMrex::source_entry(std::uint64_t address, std::unique_ptr<InternalMrexSourceEntry>& source)
{
    InternalMrexSymEntry* range = nullptr;
    std::uint64_t link = 0;
    QmvHandle reader = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // The lock covers only the range lookup. The ELF query after it runs unlocked, using the
        // reader copied out.
        if (find_code_range(address, range, link) != QMV_S_OK) return QMV_E_INVALIDARG;
        reader = range->reader;
    }
    if (reader == 0) return QMV_E_UNEXPECTED;
    QmvHandle entry = 0;
    const std::int32_t rc = QmvGetElfSourceEntry(reader, link, &entry);
    if (rc != QMV_S_OK) return rc;
    if (entry == 0) return QMV_E_UNEXPECTED;
    source = std::make_unique<InternalMrexSourceEntry>();
    source->source = entry;
    source->reader = reader;
    return QMV_S_OK;
}

}  // namespace internal
}  // namespace ryn
