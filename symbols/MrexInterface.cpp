// The MREX entry points: argument checks in the interface's order, then the loader's operations.
#include "symbols/MrexInterface.h"

#include <limits>
#include <memory>
#include <vector>

#include "common/ApiHeap.h"
#include "symbols/ElfInterfaceObjects.h"
#include "symbols/MrexObjects.h"

using namespace ryn::internal;

namespace {

// Implements the extern "C" MREX entry points on top of the handle registry. Each call turns its
// handle into the object behind it, mostly checking the handle before the output pointers. It then
// either asks the InternalMrex loader or forwards to the matching ELF query on the ELF handle the
// object keeps. Objects made for the caller (ranges, symbols, source entries, functions) are
// registered as new handles through hand_out_one, hand_out_list or hand_out_handles. Translation
// between link and load addresses goes through the range a function or symbol belongs to.
template <class T>
T* object_as(QmvHandle handle)
{
    return lookup_handle_as<T>(handle);
}

// A bad handle (E_INVALIDARG) first, then a null output (E_POINTER).
template <class T, class Out>
std::int32_t resolve(QmvHandle handle, Out* out, T*& object)
{
    object = object_as<T>(handle);
    if (object == nullptr) return QMV_E_INVALIDARG;
    return out == nullptr ? QMV_E_POINTER : QMV_S_OK;
}

// Hands out handles already registered (their references belong to the caller from now on).
std::int32_t hand_out_handles(std::vector<QmvHandle>& handles, std::uint32_t* count, QmvHandle** array)
{
    // A count that does not fit the 32-bit output closes every handle, so none are left open, and
    // fails with E_INVALIDARG.
    if (handles.size() > std::numeric_limits<std::uint32_t>::max()) {
        for (QmvHandle h : handles) QmvCloseHandle(h);
        return QMV_E_INVALIDARG;
    }
    *count = 0;
    *array = nullptr;
    // An empty list succeeds with count 0 and a null array, allocating nothing.
    if (handles.empty()) return QMV_S_OK;
    auto* block = static_cast<QmvHandle*>(api_malloc(handles.size() * sizeof(QmvHandle)));
    if (block == nullptr) {
        for (QmvHandle h : handles) QmvCloseHandle(h);
        return QMV_S_OK;
    }
    for (std::size_t i = 0; i < handles.size(); ++i) block[i] = handles[i];
    *count = static_cast<std::uint32_t>(handles.size());
    *array = block;
    return QMV_S_OK;
}

// The range copy behind a function's range handle.
const InternalMrexSymEntry* function_range(const InternalMrexFunction& f)
{
    // Null when the function's range handle no longer resolves to a range copy.
    return object_as<InternalMrexSymEntry>(f.range);
}

// An MREX function over an ELF function of the same range, or null when it lies outside the range's link span.
std::unique_ptr<InternalMrexFunction> related_function(const InternalMrexFunction& f, QmvHandle elfFunction)
{
    const InternalMrexSymEntry* range = function_range(f);
    std::uint64_t address = 0;
    if (range == nullptr || QmvGetElfFunctionAddress(elfFunction, &address) != QMV_S_OK) return nullptr;
    // Comparing before subtracting keeps the offset from wrapping: for link address 0x1000 and
    // size 0x100, 0x10FF is inside, while 0x1100 and 0xFFF give null.
    if (address < range->linkAddress || address - range->linkAddress >= range->size) return nullptr;
    return make_mrex_function(f.range, *range, elfFunction);
}

}  // namespace

extern "C" {

std::int32_t QmvCreateMrex(QmvHandle* loader, const char* core, std::uint16_t machine)
{
    if (loader == nullptr || core == nullptr) return QMV_E_POINTER;
    auto mrex = std::make_unique<InternalMrex>();
    // Any failure to select a plug-in, including an unknown machine, is reported as E_FAIL.
    if (mrex->select_disassembler(core, machine) != QMV_S_OK) return QMV_E_FAIL;
    const QmvHandle handle = register_handle(handle_registry(), mrex.release());
    if (handle == 0) return QMV_E_UNEXPECTED;
    *loader = handle;
    return QMV_S_OK;
}

std::int32_t QmvSetMrexOptions(QmvHandle loader, std::uint64_t options)
{
    InternalMrex* m = object_as<InternalMrex>(loader);
    if (m == nullptr) return QMV_E_INVALIDARG;
    // Stores the option bits atomically, without the loader's lock, and recomputes no range.
    m->options.store(options);
    return QMV_S_OK;
}

std::int32_t QmvGetMrexOptions(QmvHandle loader, std::uint64_t* options)
{
    InternalMrex* m = nullptr;
    const std::int32_t rc = resolve(loader, options, m);
    if (rc == QMV_S_OK) *options = m->options.load();
    return rc;
}

std::int32_t QmvLoadMrexElf(QmvHandle loader, std::uint64_t loadAddress, QmvHandle symEntry, QmvHandle reader)
{
    // Zero range or reader handles are rejected before the loader handle is looked up.
    if (symEntry == 0 || reader == 0) return QMV_E_INVALIDARG;
    InternalMrex* m = object_as<InternalMrex>(loader);
    if (m == nullptr) return QMV_E_INVALIDARG;
    return m->load(loadAddress, symEntry, reader);
}

std::int32_t QmvUnloadMrexElf(QmvHandle loader, const char* id)
{
    InternalMrex* m = nullptr;
    const std::int32_t rc = resolve(loader, id, m);
    return rc == QMV_S_OK ? m->unload(id) : rc;
}

std::int32_t QmvGetMrexSymEntries(QmvHandle loader, std::uint32_t* count, QmvHandle** entries)
{
    InternalMrex* m = object_as<InternalMrex>(loader);
    if (m == nullptr) return QMV_E_INVALIDARG;
    if (count == nullptr || entries == nullptr) return QMV_E_POINTER;
    std::vector<QmvHandle> handles;
    // Each listed range handle carries a reference added by list_ranges, which the caller closes.
    m->list_ranges(handles);
    return hand_out_handles(handles, count, entries);
}

// Generates a getter that resolves a range handle and writes one field of it. The id getter
// returns a C-heap copy that the caller frees with api_free.
#define MREX_RANGE_FIELD(function, Type, expression)                    \
    std::int32_t function(QmvHandle entry, Type* out)                   \
    {                                                                   \
        InternalMrexSymEntry* r = nullptr;                              \
        const std::int32_t rc = resolve(entry, out, r);                 \
        if (rc == QMV_S_OK) *out = (expression);                        \
        return rc;                                                      \
    }

MREX_RANGE_FIELD(QmvGetMrexSymEntryAddress, std::uint64_t, r->loadAddress)
MREX_RANGE_FIELD(QmvGetMrexSymEntryElfAddress, std::uint64_t, r->linkAddress)
MREX_RANGE_FIELD(QmvGetMrexSymEntrySize, std::uint64_t, r->size)
MREX_RANGE_FIELD(QmvGetMrexSymEntryFlags, std::int32_t, r->flags)
MREX_RANGE_FIELD(QmvGetMrexSymEntryId, char*, api_strdup(r->id.c_str()))
#undef MREX_RANGE_FIELD

std::int32_t QmvGetMrexSymEntryElf(QmvHandle entry, QmvHandle* reader)
{
    InternalMrexSymEntry* r = nullptr;
    const std::int32_t rc = resolve(entry, reader, r);
    if (rc != QMV_S_OK) return rc;
    // A reference is added before the reader handle is handed out, so the caller's close does not
    // end the range's own reference.
    if (!addref_handle(handle_registry(), r->reader)) return QMV_E_UNEXPECTED;
    *reader = r->reader;
    return QMV_S_OK;
}

std::int32_t QmvIsMrexCodeAddress(QmvHandle loader, std::uint64_t address, std::int32_t* isCode)
{
    InternalMrex* m = nullptr;
    const std::int32_t rc = resolve(loader, isCode, m);
    return rc == QMV_S_OK ? m->is_code_address(address, *isCode) : rc;
}

std::int32_t QmvGetMrexSourceEntry(QmvHandle loader, std::uint64_t address, QmvHandle* source)
{
    InternalMrex* m = object_as<InternalMrex>(loader);
    if (m == nullptr) return QMV_E_INVALIDARG;
    std::unique_ptr<InternalMrexSourceEntry> entry;
    // The lookup runs before the output pointer is checked, so a failed lookup's code is returned
    // even when source is null.
    std::int32_t rc = m->source_entry(address, entry);
    if (rc != QMV_S_OK) return rc;
    if (source == nullptr) return QMV_E_POINTER;
    return hand_out_one(std::move(entry), source);
}

std::int32_t QmvGetMrexSourceEntryFile(QmvHandle source, char** file)
{
    InternalMrexSourceEntry* s = nullptr;
    const std::int32_t rc = resolve(source, file, s);
    return rc == QMV_S_OK ? QmvGetElfSourceEntryFile(s->source, file) : rc;
}

std::int32_t QmvGetMrexSourceEntryLine(QmvHandle source, std::uint64_t* line)
{
    InternalMrexSourceEntry* s = nullptr;
    const std::int32_t rc = resolve(source, line, s);
    return rc == QMV_S_OK ? QmvGetElfSourceEntryLine(s->source, line) : rc;
}

std::int32_t QmvGetMrexAddressesForSource(QmvHandle loader, QmvHandle reader, std::uint64_t fileId,
                                          std::uint64_t line, std::uint8_t mode, std::uint64_t* lineUsed,
                                          std::uint64_t** addresses, std::uint32_t* count)
{
    // Outputs are cleared before any check, so every failure leaves a null array and count 0.
    if (addresses) *addresses = nullptr;
    if (count) *count = 0;
    if (loader == 0 || reader == 0) return QMV_E_INVALIDARG;
    if (addresses == nullptr || count == nullptr) return QMV_E_POINTER;
    std::uint64_t used = line;
    std::uint64_t* links = nullptr;
    std::uint32_t found = 0;
    // The ELF query runs before the loader handle is resolved. When the loader turns out bad, the
    // returned link addresses are freed before E_INVALIDARG is returned.
    std::int32_t rc = QmvGetElfAddressesForSource(reader, fileId, line, mode, &used, &links, &found);
    if (rc != QMV_S_OK) return rc;
    InternalMrex* m = object_as<InternalMrex>(loader);
    if (m == nullptr) {
        api_free(links);
        return QMV_E_INVALIDARG;
    }
    // lineUsed is optional and receives the line the ELF query actually used.
    if (lineUsed) *lineUsed = used;
    if (found != 0) {
        auto* block = static_cast<std::uint64_t*>(api_malloc(found * sizeof(std::uint64_t)));
        if (block == nullptr) {
            api_free(links);
            return QMV_E_OUTOFMEMORY;
        }
        // Each link address becomes a load address through the code range of this reader that
        // holds it. A link address outside every such range is returned unchanged.
        for (std::uint32_t i = 0; i < found; ++i) block[i] = m->to_load_address(reader, links[i]);
        *addresses = block;
        *count = found;
    }
    api_free(links);
    return QMV_S_OK;
}

std::int32_t QmvGetMrexSymbolsByAddress(QmvHandle loader, std::uint64_t address, std::uint32_t* count,
                                        QmvHandle** symbols)
{
    InternalMrex* m = object_as<InternalMrex>(loader);
    if (m == nullptr) return QMV_E_INVALIDARG;
    if (count == nullptr || symbols == nullptr) return QMV_E_POINTER;
    std::vector<std::unique_ptr<IObject>> list;
    const std::int32_t rc = m->symbols_at(address, list);
    return rc == QMV_S_OK ? hand_out_list(list, count, symbols) : rc;
}

std::int32_t QmvGetMrexSymbolByName(QmvHandle loader, const char* name, QmvHandle* symbol)
{
    InternalMrex* m = object_as<InternalMrex>(loader);
    if (m == nullptr) return QMV_E_INVALIDARG;
    if (name == nullptr || symbol == nullptr) return QMV_E_POINTER;
    std::unique_ptr<InternalMrexSymbolEntry> found;
    const std::int32_t rc = m->symbol_by_name(name, found);
    return rc == QMV_S_OK ? hand_out_one(std::move(found), symbol) : rc;
}

std::int32_t QmvGetMrexSymbolEntryAddress(QmvHandle symbol, std::uint64_t* address)
{
    InternalMrexSymbolEntry* s = nullptr;
    const std::int32_t rc = resolve(symbol, address, s);
    // This is the load address stored when the entry was made; for address lookups it is the
    // queried address rather than the symbol's start.
    if (rc == QMV_S_OK) *address = s->loadAddress;
    return rc;
}

std::int32_t QmvGetMrexSymbolEntryName(QmvHandle symbol, char** name)
{
    InternalMrexSymbolEntry* s = nullptr;
    const std::int32_t rc = resolve(symbol, name, s);
    return rc == QMV_S_OK ? QmvGetElfSymbolEntryName(s->symbol, name) : rc;
}

std::int32_t QmvGetMrexSymbolEntryType(QmvHandle symbol, std::int32_t* type)
{
    InternalMrexSymbolEntry* s = nullptr;
    const std::int32_t rc = resolve(symbol, type, s);
    return rc == QMV_S_OK ? QmvGetElfSymbolEntryThumb(s->symbol, type) : rc;
}

std::int32_t QmvGetMrexSymbolEntryBind(QmvHandle symbol, std::uint8_t* bind)
{
    InternalMrexSymbolEntry* s = nullptr;
    const std::int32_t rc = resolve(symbol, bind, s);
    return rc == QMV_S_OK ? QmvGetElfSymbolEntrySymType(s->symbol, bind) : rc;
}

std::int32_t QmvGetMrexFunctions(QmvHandle loader, std::uint32_t* count, QmvHandle** functions)
{
    InternalMrex* m = object_as<InternalMrex>(loader);
    if (m == nullptr) return QMV_E_INVALIDARG;
    if (count == nullptr || functions == nullptr) return QMV_E_POINTER;
    std::vector<std::unique_ptr<IObject>> list;
    // Any failure from listing, including a null ELF function entry, is reduced to E_FAIL.
    if (m->list_functions(list) != QMV_S_OK) return QMV_E_FAIL;
    return hand_out_list(list, count, functions);
}

std::int32_t QmvGetMrexFunctionAddress(QmvHandle function, std::uint64_t* address)
{
    InternalMrexFunction* f = nullptr;
    const std::int32_t rc = resolve(function, address, f);
    // Functions carry their load address themselves; size, id and name are forwarded to the ELF
    // function.
    if (rc == QMV_S_OK) *address = f->loadAddress;
    return rc;
}

std::int32_t QmvGetMrexFunctionSize(QmvHandle function, std::uint64_t* size)
{
    InternalMrexFunction* f = nullptr;
    const std::int32_t rc = resolve(function, size, f);
    return rc == QMV_S_OK ? QmvGetElfFunctionSize(f->function, size) : rc;
}

std::int32_t QmvGetMrexFunctionId(QmvHandle function, std::uint64_t* id)
{
    InternalMrexFunction* f = nullptr;
    const std::int32_t rc = resolve(function, id, f);
    return rc == QMV_S_OK ? QmvGetElfFunctionId(f->function, id) : rc;
}

std::int32_t QmvGetMrexFunctionName(QmvHandle function, char** name)
{
    InternalMrexFunction* f = nullptr;
    const std::int32_t rc = resolve(function, name, f);
    return rc == QMV_S_OK ? QmvGetElfFunctionName(f->function, name) : rc;
}

std::int32_t QmvGetMrexFunctionElf(QmvHandle function, QmvHandle* reader)
{
    InternalMrexFunction* f = nullptr;
    const std::int32_t rc = resolve(function, reader, f);
    if (rc != QMV_S_OK) return rc;
    const InternalMrexSymEntry* range = function_range(*f);
    // The reader comes from the function's range copy. A reference is added for the caller, and
    // E_UNEXPECTED is returned when the range or that reference cannot be had.
    if (range == nullptr || !addref_handle(handle_registry(), range->reader)) return QMV_E_UNEXPECTED;
    *reader = range->reader;
    return QMV_S_OK;
}

std::int32_t QmvGetMrexFunctionParent(QmvHandle function, QmvHandle* parent)
{
    InternalMrexFunction* f = nullptr;
    std::int32_t rc = resolve(function, parent, f);
    if (rc != QMV_S_OK) return rc;
    QmvHandle elfParent = 0;
    rc = QmvGetElfFunctionParent(f->function, &elfParent);
    if (rc != QMV_S_OK) return rc;
    *parent = 0;
    if (elfParent == 0) return QMV_S_OK;
    auto made = related_function(*f, elfParent);
    // The ELF parent handle is closed here, whatever related_function returned.
    QmvCloseHandle(elfParent);
    return made ? hand_out_one(std::move(made), parent) : QMV_S_OK;
}

std::int32_t QmvGetMrexInlinedFunctions(QmvHandle function, std::uint32_t* count, QmvHandle** functions)
{
    InternalMrexFunction* f = nullptr;
    // Only count is required; a null functions pointer asks for the count alone.
    std::int32_t rc = resolve(function, count, f);
    if (rc != QMV_S_OK) return rc;
    std::uint32_t found = 0;
    QmvHandle* array = nullptr;
    if (QmvGetElfInlinedFunctions(f->function, &found, &array) != QMV_S_OK) return QMV_E_FAIL;
    std::vector<QmvHandle> handles;
    for (std::uint32_t i = 0; i < found; ++i) {
        QmvHandle made = 0;
        // Null ELF entries and inlined functions outside the range keep a 0 handle in their slot,
        // so output positions follow the ELF array.
        if (array[i] != 0) {
            if (auto g = related_function(*f, array[i])) made = register_handle(handle_registry(), g.release());
            QmvCloseHandle(array[i]);
        }
        handles.push_back(made);
    }
    api_free(array);
    // For a count-only request, the handles just made are closed again. The count includes the 0
    // slots.
    if (functions == nullptr) {
        for (QmvHandle h : handles)
            if (h != 0) QmvCloseHandle(h);
        *count = static_cast<std::uint32_t>(handles.size());
        return QMV_S_OK;
    }
    return hand_out_handles(handles, count, functions);
}

std::int32_t QmvMrexDisassemble(QmvHandle loader, std::uint64_t address, std::uint8_t** code, char** mnemonic,
                                char** operands, char** comment, InstructionInfo* info, char** symbols)
{
    InternalMrex* m = object_as<InternalMrex>(loader);
    // info is required here: decode passes it to the plug-in and reads its length when collecting
    // symbols.
    if (m == nullptr || info == nullptr) return QMV_E_INVALIDARG;
    return m->decode(address, code, mnemonic, operands, comment, info, symbols);
}

std::int32_t QmvGetMrexInstructionInfo(QmvHandle loader, std::uint64_t address, InstructionInfo* info)
{
    InternalMrex* m = object_as<InternalMrex>(loader);
    if (m == nullptr || info == nullptr) return QMV_E_INVALIDARG;
    // All text and byte outputs are null, so decode frees the fetched code and collects no
    // symbols.
    return m->decode(address, nullptr, nullptr, nullptr, nullptr, info, nullptr);
}
}
