/*
 * Exposes an opened ELF image through a C handle interface. QmvOpenElf opens a file stream, loads
 * the ELF structure and a symbol database built by the installed builder (the DWARF database by
 * default), and wraps the shared image in a reader handle. Every other entry point turns a handle
 * back into its internal object through the handle registry, checks that the image is still
 * loaded, and either copies out one field or builds child objects (sections, sym entries,
 * functions, source files, source entries, symbols, overlays, relocations). Most child objects
 * keep the image pointer, so the file and database outlive the reader handle while any child
 * refers to them. Lists, byte blocks and strings go to the caller as registered handles or blocks
 * from api_malloc and api_strdup. Failures come back as QMV_ or ELF_ status codes instead of
 * exceptions. Stream reads and the line-table lookups run under the stream's recursive mutex.
 */
#include "symbols/ElfInterface.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "symbols/DwarfDatabase.h"
#include "symbols/ElfInterfaceObjects.h"
#include "symbols/SymbolIndex.h"

using namespace ryn::internal;

namespace ryn {
namespace internal {

// The database goes first because it was built from a raw pointer to the ElfFile, and the ElfFile
// goes before the stream it was constructed on; reversing the order would leave either one
// pointing at a destroyed object.
ElfImage::~ElfImage()
{
    database.reset();
    elf.reset();
    stream.close();
}

namespace {
// Null means no builder has been set; image_database_builder then installs the DWARF database
// once.
std::atomic<ImageDatabaseBuilder> g_builder{nullptr};
}  // namespace

// Only images loaded after the store use the new builder, because load_image reads the builder at
// load time. If this runs before the first image_database_builder call, the call_once sees a
// non-null builder and does not install the DWARF database.
void set_image_database_builder(ImageDatabaseBuilder builder)
{
    g_builder.store(builder);
}

ImageDatabaseBuilder image_database_builder()
{
    // Images are opened with their DWARF data: the DWARF database is the builder unless another one was set.
    // Installing it here, not only from a static initialiser, keeps it in programs that link the library statically.
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (g_builder.load() == nullptr) install_dwarf_database();
    });
    return g_builder.load();
}

// Checks run in a fixed order, so callers can tell the cases apart: a missing image or ElfFile
// gives E_POINTER, an ElfFile that is not loaded gives E_INVALIDARG, and a missing database gives
// E_POINTER only when needDatabase is set.
std::int32_t reader_guard(const InternalElfReader& reader, bool needDatabase)
{
    if (!reader.image || !reader.image->elf) return QMV_E_POINTER;
    if (!reader.image->elf->loaded()) return QMV_E_INVALIDARG;
    if (needDatabase && !reader.image->database) return QMV_E_POINTER;
    return QMV_S_OK;
}

// A null or empty string is handed out as a null pointer, not as an allocated "", so callers see
// null together with QMV_S_OK.
char* hand_out_text(const char* text)
{
    if (text == nullptr || *text == '\0') return nullptr;
    return api_strdup(text);
}

// Ownership of every object passes to the handle registry. A list longer than a uint32 count is
// rejected before anything is registered, and an empty list gives a count of 0 and a null array.
std::int32_t hand_out_list(std::vector<std::unique_ptr<IObject>>& objects, std::uint32_t* count, QmvHandle** array)
{
    if (objects.size() > std::numeric_limits<std::uint32_t>::max()) return QMV_E_INVALIDARG;
    if (objects.empty()) {
        *count = 0;
        *array = nullptr;
        return QMV_S_OK;
    }
    auto* block = static_cast<QmvHandle*>(api_malloc(objects.size() * sizeof(QmvHandle)));
    // If the block cannot be allocated, the caller sees an empty list and the objects are
    // destroyed along with the vector.
    if (block == nullptr) {
        *count = 0;
        *array = nullptr;
        return QMV_S_OK;
    }
    // After release each vector slot is null, so destroying the vector afterwards frees nothing
    // that the registry now owns.
    for (std::size_t i = 0; i < objects.size(); ++i) block[i] = register_handle(handle_registry(), objects[i].release());
    *count = static_cast<std::uint32_t>(objects.size());
    *array = block;
    return QMV_S_OK;
}

// Registration happens before release: when register_handle returns 0, the unique_ptr still owns
// the object and deletes it on return, and *out is left untouched.
std::int32_t hand_out_one(std::unique_ptr<IObject> object, QmvHandle* out)
{
    const QmvHandle h = register_handle(handle_registry(), object.get());
    if (h == 0) return QMV_E_UNEXPECTED;
    object.release();
    *out = h;
    return QMV_S_OK;
}

}  // namespace internal
}  // namespace ryn

namespace {

// Passed as the end of a range, this value means no upper bound.
constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();

// Resolves a handle argument in the interface's order of checks: 0 is E_INVALIDARG, a null output E_POINTER, an
// unknown handle or one of another class E_INVALIDARG.
template <class T, class Out>
std::int32_t resolve(QmvHandle handle, Out* out, T*& object)
{
    // The handle is checked before the output pointer, so a call with both zero reports
    // E_INVALIDARG.
    if (handle == 0) return QMV_E_INVALIDARG;
    if (out == nullptr) return QMV_E_POINTER;
    object = object_of<T>(handle);
    return object == nullptr ? QMV_E_INVALIDARG : QMV_S_OK;
}

// Same order of checks as resolve, but both the count and the array pointer must be non-null.
template <class T>
std::int32_t resolve_list(QmvHandle handle, std::uint32_t* count, QmvHandle** array, T*& object)
{
    if (handle == 0) return QMV_E_INVALIDARG;
    if (count == nullptr || array == nullptr) return QMV_E_POINTER;
    object = object_of<T>(handle);
    return object == nullptr ? QMV_E_INVALIDARG : QMV_S_OK;
}

// The load step of an opened image, under its stream mutex.
std::int32_t load_image(ElfImage& image)
{
    // The whole load holds the stream lock because both the ElfFile and the database read the
    // stream while they load.
    std::lock_guard<std::recursive_mutex> guard(image.stream.mutex);
    try {
        image.elf = std::make_unique<ElfFile>(&image.stream);
        std::int32_t rc = image.elf->load();
        if (rc != 0) {
            // Any failure leaves image.elf null, so reader_guard later rejects the image rather
            // than using a half-loaded one.
            image.elf.reset();
            return rc;
        }
        std::unique_ptr<SymDatabase> db;
        // A builder may return null, and then the plain SymDatabase built on the same ElfFile is
        // used instead.
        if (ImageDatabaseBuilder builder = image_database_builder()) db = builder(image.elf.get());
        if (!db) db = std::make_unique<SymDatabase>(image.elf.get());
        image.database = std::move(db);
        // A failed database load also discards the ElfFile, so an image is either fully loaded or
        // not loaded at all.
        rc = image.database->load();
        if (rc != 0) {
            image.database.reset();
            image.elf.reset();
            return rc;
        }
        return QMV_S_OK;
    } catch (...) {
        image.database.reset();
        image.elf.reset();
        // Any exception during load is reported as an unknown file type, after the same cleanup as
        // the failure paths.
        return ELF_E_UNKNOWN_FILE_TYPE;
    }
}

// rc starts as E_INVALIDARG, so every null return carries that code. A function object is made
// only for a scope of kind Function whose start address lies inside a code entry.
std::unique_ptr<InternalElfFunction> make_function(const ElfImagePtr& image, std::uint64_t scopeId, std::int32_t& rc)
{
    rc = QMV_E_INVALIDARG;
    const SymScope* scope = image->database->scope_by_id(scopeId);
    if (scope == nullptr || scope->kind != SymScope::Function) return nullptr;
    if (image->database->code_entry_at(scope->start) == nullptr) return nullptr;
    auto f = std::make_unique<InternalElfFunction>();
    f->image = image;
    f->scope = scope;
    rc = QMV_S_OK;
    return f;
}

// Shared by the code and data lookups. The entry found is copied by value into the new object,
// which also holds the image.
std::int32_t section_entry(QmvHandle reader, std::uint64_t address, QmvHandle* out, bool code)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve(reader, out, r);
    if (rc == QMV_S_OK) rc = reader_guard(*r);
    if (rc != QMV_S_OK) return rc;
    const SymDatabase& db = *r->image->database;
    const ElfSymEntry* e = code ? db.code_entry_at(address) : db.data_entry_at(address);
    if (e == nullptr) return QMV_E_INVALIDARG;
    auto obj = std::make_unique<InternalElfSymEntry>();
    obj->image = r->image;
    obj->entry = *e;
    return hand_out_one(std::move(obj), out);
}

}  // namespace

// The entry points keep the C linkage of their declarations in ElfInterface.h.

// ---------------------------------------------------------------------------------------------------------------
// Opening and the header

std::int32_t QmvOpenElf(const char* path, QmvHandle* reader)
{
    // An empty path and any open or load failure are all reported as QMV_E_FAIL, and load_image's
    // own code is not passed on.
    if (path == nullptr || reader == nullptr) return QMV_E_POINTER;
    try {
        // The image is shared because every reader and child object holds it, and it is freed when
        // the last of them goes.
        auto image = std::make_shared<ElfImage>();
        if (*path == '\0' || !image->stream.open(path)) return QMV_E_FAIL;
        if (load_image(*image) != QMV_S_OK) return QMV_E_FAIL;
        auto obj = std::make_unique<InternalElfReader>();
        obj->image = std::move(image);
        return hand_out_one(std::move(obj), reader);
    } catch (...) {
        return QMV_E_FAIL;
    }
}

std::int32_t QmvGetElfHeader(QmvHandle reader, QmvHandle* header)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve(reader, header, r);
    if (rc == QMV_S_OK) rc = reader_guard(*r, false);
    if (rc != QMV_S_OK) return rc;
    // The header fields are copied, so the header handle holds no image pointer. Bytes 4 and 5 of
    // e_ident are the ELF class and data encoding.
    const ElfHeader h = r->image->elf->header();
    auto obj = std::make_unique<InternalElfHeader>();
    obj->machine = h.e_machine;
    obj->type = h.e_type;
    obj->elfClass = h.e_ident[4];
    obj->dataEncoding = h.e_ident[5];
    return hand_out_one(std::move(obj), header);
}

std::int32_t QmvGetElfHeaderMachine(QmvHandle header, std::uint16_t* machine)
{
    InternalElfHeader* h = nullptr;
    const std::int32_t rc = resolve(header, machine, h);
    if (rc == QMV_S_OK) *machine = h->machine;
    return rc;
}

std::int32_t QmvGetElfHeaderType(QmvHandle header, std::uint16_t* type)
{
    InternalElfHeader* h = nullptr;
    const std::int32_t rc = resolve(header, type, h);
    if (rc == QMV_S_OK) *type = h->type;
    return rc;
}

std::int32_t QmvGetElfHeaderClass(QmvHandle header, std::uint8_t* elfClass)
{
    InternalElfHeader* h = nullptr;
    const std::int32_t rc = resolve(header, elfClass, h);
    if (rc == QMV_S_OK) *elfClass = h->elfClass;
    return rc;
}

std::int32_t QmvGetElfHeaderDataEncoding(QmvHandle header, std::uint8_t* encoding)
{
    InternalElfHeader* h = nullptr;
    const std::int32_t rc = resolve(header, encoding, h);
    if (rc == QMV_S_OK) *encoding = h->dataEncoding;
    return rc;
}

std::int32_t QmvGetElfBytesPerCodeAddress(QmvHandle reader, std::uint32_t* bytes)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve(reader, bytes, r);
    if (rc == QMV_S_OK) rc = reader_guard(*r);
    // The code address unit is the number of bytes per code address. QmvReadElfCode and
    // QmvGetElfRelaEntries scale addresses by it.
    if (rc == QMV_S_OK) *bytes = r->image->database->code_address_unit();
    return rc;
}

std::int32_t QmvGetElfBytesPerDataAddress(QmvHandle reader, std::int32_t* bytes)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve(reader, bytes, r);
    if (rc == QMV_S_OK) rc = reader_guard(*r);
    if (rc == QMV_S_OK) *bytes = static_cast<std::int32_t>(r->image->database->data_address_unit());
    return rc;
}

std::int32_t QmvGetElfBytesPerDataUnit(QmvHandle reader, std::int32_t* bytes)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve(reader, bytes, r);
    if (rc == QMV_S_OK) rc = reader_guard(*r);
    if (rc == QMV_S_OK) *bytes = static_cast<std::int32_t>(r->image->database->data_unit_size());
    return rc;
}

// ---------------------------------------------------------------------------------------------------------------
// Sections, address ranges and code bytes

std::int32_t QmvGetElfSections(QmvHandle reader, std::uint32_t* count, QmvHandle** sections)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve_list(reader, count, sections, r);
    if (rc != QMV_S_OK) return rc;
    // A guard failure is reported as QMV_E_FAIL. Only the ElfFile is needed here, not the
    // database.
    if (reader_guard(*r, false) != QMV_S_OK) return QMV_E_FAIL;
    const ElfFile& elf = *r->image->elf;
    std::vector<std::unique_ptr<IObject>> list;
    for (std::uint32_t i = 0; i < elf.sections().size(); ++i) {
        const ElfSectionHeader& sh = elf.sections()[i];
        // One section larger than a uint32 fails the whole list, because its dataSize must fit in
        // a uint32.
        if (sh.sh_size > std::numeric_limits<std::uint32_t>::max()) return QMV_E_FAIL;
        auto s = std::make_unique<InternalElfSection>();
        s->image = r->image;
        const char* name = elf.section_name(i);
        s->name = name != nullptr ? name : "";
        s->index = i;
        s->type = sh.sh_type;
        s->flags = sh.sh_flags;
        s->address = sh.sh_addr;
        s->size = sh.sh_size;
        s->offset = sh.sh_offset;
        // A NOBITS section occupies no bytes in the file, so its dataSize is 0 and
        // QmvGetElfSectionData hands out null with size 0.
        s->dataSize = sh.sh_type == kShtNobits ? 0 : static_cast<std::uint32_t>(sh.sh_size);
        s->link = sh.sh_link;
        s->info = sh.sh_info;
        s->addressAlign = sh.sh_addralign;
        list.push_back(std::move(s));
    }
    return hand_out_list(list, count, sections);
}

std::int32_t QmvGetElfSectionType(QmvHandle section, std::int32_t* type)
{
    InternalElfSection* s = nullptr;
    const std::int32_t rc = resolve(section, type, s);
    if (rc == QMV_S_OK) *type = static_cast<std::int32_t>(s->type);
    return rc;
}

std::int32_t QmvGetElfSectionData(QmvHandle section, std::uint8_t** data, std::uint32_t* size)
{
    if (section == 0) return QMV_E_INVALIDARG;
    if (data == nullptr || size == nullptr) return QMV_E_POINTER;
    InternalElfSection* s = object_of<InternalElfSection>(section);
    if (s == nullptr) return QMV_E_INVALIDARG;
    if (s->dataSize == 0) {
        *data = nullptr;
        *size = 0;
        return QMV_S_OK;
    }
    // Never allocate more than the file can hold at that offset, whatever the header claims.
    const std::uint64_t fileLength = s->image->stream.length();
    if (s->offset >= fileLength) return ELF_E_FILE_ACCESS_DENIED;
    // For example, a 1000-byte file with offset 900 and dataSize 300 gives wanted = min(300, 100)
    // = 100.
    const std::uint64_t wanted = std::min<std::uint64_t>(s->dataSize, fileLength - s->offset);
    auto* block = static_cast<std::uint8_t*>(api_malloc(wanted));
    if (block == nullptr) return QMV_E_OUTOFMEMORY;
    std::uint64_t got = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(s->image->stream.mutex);
        got = s->image->stream.read_at(s->offset, block, wanted);
    }
    // Only a read of zero bytes fails; a partial read is accepted with its real length.
    if (got == 0) {
        api_free(block);
        return ELF_E_FILE_ACCESS_DENIED;
    }
    // A section that runs past the end of the file hands out only the bytes that are there.
    *data = block;
    *size = static_cast<std::uint32_t>(got);
    return QMV_S_OK;
}

// Copies every sym entry of the database into its own object; a failed copy aborts the whole list
// with QMV_E_FAIL.
std::int32_t QmvGetElfSymEntries(QmvHandle reader, std::uint32_t* count, QmvHandle** entries)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve_list(reader, count, entries, r);
    if (rc != QMV_S_OK) return rc;
    if (reader_guard(*r) != QMV_S_OK) return QMV_E_FAIL;
    const SymDatabase& db = *r->image->database;
    std::vector<std::unique_ptr<IObject>> list;
    for (std::uint32_t i = 0; i < db.sym_entry_count(); ++i) {
        ElfSymEntry e;
        if (db.copy_sym_entry(i, e) != 0) return QMV_E_FAIL;
        // Entries of size 0 are left out of the list.
        if (e.size == 0) continue;
        auto obj = std::make_unique<InternalElfSymEntry>();
        obj->image = r->image;
        obj->entry = std::move(e);
        list.push_back(std::move(obj));
    }
    return hand_out_list(list, count, entries);
}

std::int32_t QmvGetElfSymEntryAddress(QmvHandle entry, std::uint64_t* address)
{
    InternalElfSymEntry* e = nullptr;
    const std::int32_t rc = resolve(entry, address, e);
    if (rc == QMV_S_OK) *address = e->entry.address;
    return rc;
}

std::int32_t QmvGetElfSymEntrySize(QmvHandle entry, std::uint64_t* size)
{
    InternalElfSymEntry* e = nullptr;
    const std::int32_t rc = resolve(entry, size, e);
    if (rc == QMV_S_OK) *size = e->entry.size;
    return rc;
}

std::int32_t QmvGetElfSymEntryFlags(QmvHandle entry, std::int32_t* flags)
{
    InternalElfSymEntry* e = nullptr;
    const std::int32_t rc = resolve(entry, flags, e);
    if (rc == QMV_S_OK) *flags = e->entry.flags;
    return rc;
}

std::int32_t QmvGetElfCodeSectionEntry(QmvHandle reader, std::uint64_t address, QmvHandle* entry)
{
    return section_entry(reader, address, entry, true);
}

std::int32_t QmvGetElfDataSectionEntry(QmvHandle reader, std::uint64_t address, QmvHandle* entry)
{
    return section_entry(reader, address, entry, false);
}

std::int32_t QmvReadElfCode(QmvHandle reader, std::uint64_t start, std::uint64_t end, std::uint8_t** data,
                            std::uint32_t* size)
{
    // Unlike resolve, the start/end check comes after the handle lookup, and reader_guard's own
    // code is passed on.
    if (reader == 0) return QMV_E_INVALIDARG;
    if (data == nullptr || size == nullptr) return QMV_E_POINTER;
    InternalElfReader* r = object_of<InternalElfReader>(reader);
    if (r == nullptr) return QMV_E_INVALIDARG;
    if (start >= end) return QMV_E_INVALIDARG;
    std::int32_t rc = reader_guard(*r);
    if (rc != QMV_S_OK) return rc;
    const SymDatabase& db = *r->image->database;
    const ElfSymEntry* e = db.code_entry_at(start);
    if (e == nullptr) return QMV_E_INVALIDARG;
    const std::uint64_t unit = db.code_address_unit();
    // Addresses are in code units, and only fileSize bytes of the entry are backed by the file.
    // For example, with unit 2, address 0x100 and fileSize 0x40, readableEnd is 0x120.
    const std::uint64_t readableEnd = e->address + e->fileSize / unit;
    if (readableEnd < start) return QMV_E_INVALIDARG;
    // Continuing the example, start 0x110 and end 0x200 give stop 0x120, units 0x10, offset
    // fileOffset + 0x20 and a length of 0x20 bytes.
    const std::uint64_t stop = std::min(end, readableEnd);
    const std::uint64_t units = stop - start;
    // This keeps units * unit within a uint32, since the byte count is handed out through a uint32
    // size.
    if (units > std::numeric_limits<std::uint32_t>::max() / unit) return ELF_E_UNKNOWN_FILE_TYPE;
    const std::uint64_t offset = e->fileOffset + (start - e->address) * unit;
    const std::uint64_t fileLength = r->image->stream.length();
    if (offset >= fileLength) return ELF_E_FILE_ACCESS_DENIED;
    // Bounded by the file as well as by the range, whatever the program header claims.
    const std::uint64_t length = std::min(units * unit, fileLength - offset);
    // This also catches start == readableEnd, where units is 0.
    if (length == 0) return QMV_E_INVALIDARG;  // start lies in the part of the range that the file does not hold
    auto* block = static_cast<std::uint8_t*>(api_malloc(length));
    if (block == nullptr) return QMV_E_OUTOFMEMORY;
    std::uint64_t got = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(r->image->stream.mutex);
        got = r->image->stream.read_at(offset, block, length);
    }
    if (got == 0) {
        api_free(block);
        return ELF_E_FILE_ACCESS_DENIED;
    }
    // A short read reports the bytes really read, so no unread byte reaches a disassembler.
    *data = block;
    *size = static_cast<std::uint32_t>(got);
    return QMV_S_OK;
}

std::int32_t QmvGetElfCodeKind(QmvHandle reader, std::uint64_t address, std::uint8_t* kind)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve(reader, kind, r);
    if (rc == QMV_S_OK) rc = reader_guard(*r);
    if (rc != QMV_S_OK) return rc;
    std::int32_t mode = 0;
    // The address is passed by pointer, but the caller's value is unchanged because this is a
    // local copy. Only the low byte of the mode reaches the caller.
    rc = r->image->database->code_kind_at(&address, mode);
    if (rc == QMV_S_OK) *kind = static_cast<std::uint8_t>(mode & 0xFF);
    return rc;
}

// ---------------------------------------------------------------------------------------------------------------
// Functions

std::int32_t QmvGetElfFunctionsInRange(QmvHandle reader, std::uint64_t start, std::uint64_t end,
                                       std::uint32_t* count, QmvHandle** functions)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve_list(reader, count, functions, r);
    if (rc != QMV_S_OK) return rc;
    if (reader_guard(*r) != QMV_S_OK) return QMV_E_FAIL;
    // The map is keyed by start address, so the two lower_bound calls select the half-open range
    // [start, end). An end of kAllOnes runs to the map's end, and so also includes a function
    // starting at kAllOnes.
    const auto& byAddress = r->image->database->functions_by_address();
    auto it = byAddress.lower_bound(start);
    const auto last = end == kAllOnes ? byAddress.end() : byAddress.lower_bound(end);
    std::vector<std::unique_ptr<IObject>> list;
    for (; it != last; ++it) {
        std::int32_t made = 0;
        auto f = make_function(r->image, it->second->id, made);
        if (f) list.push_back(std::move(f));  // functions outside every code range are left out
    }
    return hand_out_list(list, count, functions);
}

std::int32_t QmvGetElfFunctionAddress(QmvHandle function, std::uint64_t* address)
{
    InternalElfFunction* f = nullptr;
    std::int32_t rc = resolve(function, address, f);
    // A function object without a scope is reported as E_POINTER. The same check appears in every
    // function getter.
    if (rc == QMV_S_OK && f->scope == nullptr) rc = QMV_E_POINTER;
    if (rc == QMV_S_OK) *address = f->scope->start;
    return rc;
}

std::int32_t QmvGetElfFunctionSize(QmvHandle function, std::uint64_t* size)
{
    InternalElfFunction* f = nullptr;
    std::int32_t rc = resolve(function, size, f);
    if (rc == QMV_S_OK && f->scope == nullptr) rc = QMV_E_POINTER;
    // The size is the difference of the scope's end and start addresses.
    if (rc == QMV_S_OK) *size = f->scope->end - f->scope->start;
    return rc;
}

std::int32_t QmvGetElfFunctionId(QmvHandle function, std::uint64_t* id)
{
    InternalElfFunction* f = nullptr;
    std::int32_t rc = resolve(function, id, f);
    if (rc == QMV_S_OK && f->scope == nullptr) rc = QMV_E_POINTER;
    if (rc == QMV_S_OK) *id = f->scope->id;
    return rc;
}

std::int32_t QmvGetElfFunctionName(QmvHandle function, char** name)
{
    InternalElfFunction* f = nullptr;
    std::int32_t rc = resolve(function, name, f);
    if (rc == QMV_S_OK && f->scope == nullptr) rc = QMV_E_POINTER;
    if (rc == QMV_S_OK) *name = hand_out_text(f->scope->name);
    return rc;
}

// Only an inlined function reports a parent. The walk climbs through non-function scopes to the
// nearest function scope, and the guard stops it after 100000 steps on a parent chain that loops.
// If no function is found, the result is QMV_S_OK with a parent of 0.
std::int32_t QmvGetElfFunctionParent(QmvHandle function, QmvHandle* parent)
{
    InternalElfFunction* f = nullptr;
    std::int32_t rc = resolve(function, parent, f);
    if (rc == QMV_S_OK && f->scope == nullptr) rc = QMV_E_POINTER;
    if (rc != QMV_S_OK) return rc;
    *parent = 0;
    if (!f->scope->inlined) return QMV_S_OK;
    const SymDatabase& db = *f->image->database;
    const SymScope* s = db.scope_by_id(f->scope->parent);
    for (int guard = 0; s != nullptr && guard < 100000; ++guard) {
        if (s->kind == SymScope::Function) {
            auto made = make_function(f->image, s->id, rc);
            // A parent outside every code range returns make_function's E_INVALIDARG, leaving
            // *parent at 0.
            if (!made) return rc;
            return hand_out_one(std::move(made), parent);
        }
        s = db.scope_by_id(s->parent);
    }
    return QMV_S_OK;
}

std::int32_t QmvGetElfInlinedFunctions(QmvHandle function, std::uint32_t* count, QmvHandle** functions)
{
    InternalElfFunction* f = nullptr;
    std::int32_t rc = resolve_list(function, count, functions, f);
    if (rc == QMV_S_OK && f->scope == nullptr) rc = QMV_E_POINTER;
    if (rc != QMV_S_OK) return rc;
    const SymDatabase& db = *f->image->database;
    std::vector<std::unique_ptr<IObject>> list;
    for (std::uint64_t id : f->scope->children) {
        const SymScope* child = db.scope_by_id(id);
        // Children that are missing or are not functions are skipped.
        if (child == nullptr || child->kind != SymScope::Function) continue;
        std::int32_t made = 0;
        auto obj = make_function(f->image, id, made);
        // Unlike QmvGetElfFunctionsInRange, a function child outside every code range fails the
        // whole list.
        if (!obj) return QMV_E_FAIL;
        list.push_back(std::move(obj));
    }
    return hand_out_list(list, count, functions);
}

// ---------------------------------------------------------------------------------------------------------------
// Source files and lines

std::int32_t QmvGetElfFileEntries(QmvHandle reader, std::uint32_t* count, QmvHandle** files)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve_list(reader, count, files, r);
    if (rc == QMV_S_OK) rc = reader_guard(*r);
    if (rc != QMV_S_OK) return rc;
    std::vector<std::unique_ptr<IObject>> list;
    // Line tables built on other threads add source files: walk the map under the image's lock.
    std::lock_guard<std::recursive_mutex> guard(r->image->stream.mutex);
    // Each file object keeps a raw pointer to the database's entry and the image pointer.
    for (const auto& entry : r->image->database->source_files()) {
        auto obj = std::make_unique<InternalElfFileEntry>();
        obj->image = r->image;
        obj->file = entry.second.get();
        list.push_back(std::move(obj));
    }
    return hand_out_list(list, count, files);
}

std::int32_t QmvGetElfFileEntryId(QmvHandle file, std::uint64_t* id)
{
    InternalElfFileEntry* f = nullptr;
    std::int32_t rc = resolve(file, id, f);
    if (rc == QMV_S_OK && f->file == nullptr) rc = QMV_E_POINTER;
    if (rc == QMV_S_OK) *id = f->file->id;
    return rc;
}

std::int32_t QmvGetElfFileEntryName(QmvHandle file, char** name)
{
    InternalElfFileEntry* f = nullptr;
    std::int32_t rc = resolve(file, name, f);
    if (rc == QMV_S_OK && f->file == nullptr) rc = QMV_E_POINTER;
    if (rc != QMV_S_OK) return rc;
    char* copy = api_strdup(f->file->path.text().c_str());  // an empty path is handed out as ""
    // A failed copy is E_OUTOFMEMORY here, whereas hand_out_text would hand out null with
    // QMV_S_OK.
    if (copy == nullptr) return QMV_E_OUTOFMEMORY;
    *name = copy;
    return QMV_S_OK;
}

std::int32_t QmvGetElfSourceEntry(QmvHandle reader, std::uint64_t address, QmvHandle* source)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve(reader, source, r);
    if (rc == QMV_S_OK) rc = reader_guard(*r);
    if (rc != QMV_S_OK) return rc;
    // The lookup can build line tables and add source files, so it runs under the same lock that
    // QmvGetElfFileEntries holds while it walks them.
    std::lock_guard<std::recursive_mutex> guard(r->image->stream.mutex);
    SourceLocation where;
    // The address is passed by pointer to a local copy, so any change the database makes to it
    // does not reach the caller.
    rc = r->image->database->source_location_at(&address, where);
    if (rc != QMV_S_OK) return rc;
    auto obj = std::make_unique<InternalElfSourceEntry>();
    obj->image = r->image;
    obj->path = where.path;
    obj->fileId = where.fileId;
    obj->line = where.line;
    obj->column = where.column;
    obj->noLine = where.noLine;
    return hand_out_one(std::move(obj), source);
}

std::int32_t QmvGetElfSourceEntryFile(QmvHandle source, char** file)
{
    InternalElfSourceEntry* s = nullptr;
    const std::int32_t rc = resolve(source, file, s);
    // An empty path is handed out as null.
    if (rc == QMV_S_OK) *file = hand_out_text(s->path);
    return rc;
}

std::int32_t QmvGetElfSourceEntryLine(QmvHandle source, std::uint64_t* line)
{
    InternalElfSourceEntry* s = nullptr;
    const std::int32_t rc = resolve(source, line, s);
    if (rc == QMV_S_OK) *line = s->line;
    return rc;
}

std::int32_t QmvGetElfAddressesForSource(QmvHandle reader, std::uint64_t fileId, std::uint64_t line,
                                         std::uint8_t mode, std::uint64_t* lineUsed, std::uint64_t** addresses,
                                         std::uint32_t* count)
{
    // Checks come in the same order as resolve, written out by hand because there are three output
    // pointers.
    if (reader == 0) return QMV_E_INVALIDARG;
    if (lineUsed == nullptr || addresses == nullptr || count == nullptr) return QMV_E_POINTER;
    InternalElfReader* r = object_of<InternalElfReader>(reader);
    if (r == nullptr) return QMV_E_INVALIDARG;
    std::int32_t rc = reader_guard(*r);
    if (rc != QMV_S_OK) return rc;
    std::vector<std::uint64_t> found;
    {
        std::lock_guard<std::recursive_mutex> guard(r->image->stream.mutex);
        // The line actually matched is written into *lineUsed; fileId and line are local copies.
        rc = r->image->database->addresses_for_line(&fileId, &line, mode, *lineUsed, found);
    }
    if (rc != QMV_S_OK) return rc;
    if (found.size() > std::numeric_limits<std::uint32_t>::max()) return ELF_E_UNKNOWN_FILE_TYPE;
    *count = static_cast<std::uint32_t>(found.size());
    // At least one element is allocated, so even a count of 0 hands out a non-null block that the
    // caller has to free.
    auto* block = static_cast<std::uint64_t*>(api_malloc(std::max<std::size_t>(found.size(), 1) * sizeof(std::uint64_t)));
    if (block == nullptr) return QMV_E_OUTOFMEMORY;
    std::copy(found.begin(), found.end(), block);
    *addresses = block;
    return QMV_S_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// Symbols

namespace {
// The symbol's info byte is split as in an ELF symbol: the high nibble is the binding and the low
// nibble is the type. For example, 0x12 gives binding 1 and type 2.
std::unique_ptr<InternalElfSymbolEntry> symbol_entry(const ElfImagePtr& image, const SymbolRecord& s)
{
    auto obj = std::make_unique<InternalElfSymbolEntry>();
    obj->image = image;
    obj->name = s.name;
    obj->address = s.address;
    obj->size = s.size;
    obj->thumb = s.thumb;
    obj->binding = static_cast<std::uint8_t>(s.info >> 4);
    obj->type = static_cast<std::uint8_t>(s.info & 0xF);
    return obj;
}
}  // namespace

std::int32_t QmvGetElfSymbolsByAddress(QmvHandle reader, std::uint64_t address, std::uint32_t* count,
                                       QmvHandle** symbols)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve_list(reader, count, symbols, r);
    if (rc == QMV_S_OK) rc = reader_guard(*r);
    if (rc != QMV_S_OK) return rc;
    std::vector<SymbolRecord> found;
    // The address is passed by pointer to a local copy; every record found becomes one symbol
    // object.
    rc = r->image->database->symbols_at_address(&address, found);
    if (rc != QMV_S_OK) return rc;
    std::vector<std::unique_ptr<IObject>> list;
    for (const SymbolRecord& s : found) list.push_back(symbol_entry(r->image, s));
    return hand_out_list(list, count, symbols);
}

std::int32_t QmvGetElfSymbolByName(QmvHandle reader, const char* name, QmvHandle* symbol)
{
    if (reader == 0) return QMV_E_INVALIDARG;
    // A null name is reported as E_POINTER, after the handle check.
    if (name == nullptr || symbol == nullptr) return QMV_E_POINTER;
    InternalElfReader* r = object_of<InternalElfReader>(reader);
    if (r == nullptr) return QMV_E_INVALIDARG;
    std::int32_t rc = reader_guard(*r);
    if (rc != QMV_S_OK) return rc;
    SymbolRecord s;
    rc = r->image->database->symbol_by_name(name, s);
    if (rc != QMV_S_OK) return rc;
    return hand_out_one(symbol_entry(r->image, s), symbol);
}

std::int32_t QmvGetElfSymbolEntryAddress(QmvHandle symbol, std::uint64_t* address)
{
    InternalElfSymbolEntry* s = nullptr;
    const std::int32_t rc = resolve(symbol, address, s);
    if (rc == QMV_S_OK) *address = s->address;
    return rc;
}

std::int32_t QmvGetElfSymbolEntryName(QmvHandle symbol, char** name)
{
    InternalElfSymbolEntry* s = nullptr;
    const std::int32_t rc = resolve(symbol, name, s);
    if (rc == QMV_S_OK) *name = hand_out_text(s->name);
    return rc;
}

std::int32_t QmvGetElfSymbolEntryThumb(QmvHandle symbol, std::int32_t* thumb)
{
    InternalElfSymbolEntry* s = nullptr;
    const std::int32_t rc = resolve(symbol, thumb, s);
    if (rc == QMV_S_OK) *thumb = s->thumb;
    return rc;
}

std::int32_t QmvGetElfSymbolEntrySymType(QmvHandle symbol, std::uint8_t* type)
{
    InternalElfSymbolEntry* s = nullptr;
    const std::int32_t rc = resolve(symbol, type, s);
    if (rc == QMV_S_OK) *type = s->type;
    return rc;
}

// ---------------------------------------------------------------------------------------------------------------
// Overlays

std::int32_t QmvGetElfOverlayEntries(QmvHandle reader, std::uint32_t* count, QmvHandle** overlays)
{
    InternalElfReader* r = nullptr;
    std::int32_t rc = resolve_list(reader, count, overlays, r);
    if (rc == QMV_S_OK) rc = reader_guard(*r);
    if (rc != QMV_S_OK) return rc;
    std::vector<std::unique_ptr<IObject>> list;
    // Overlays exist only when the database also implements OverlaySource. Otherwise the result is
    // an empty list with QMV_S_OK.
    if (const auto* source = dynamic_cast<const OverlaySource*>(r->image->database.get())) {
        for (const OverlayRecord& o : source->overlay_records()) {
            auto obj = std::make_unique<InternalElfOvlEntry>();
            // An overlay object holds a copy of its record and no image pointer.
            obj->record = o;
            list.push_back(std::move(obj));
        }
    }
    return hand_out_list(list, count, overlays);
}

std::int32_t QmvGetElfOvlEntryLoadAddress(QmvHandle overlay, std::uint64_t* address)
{
    InternalElfOvlEntry* o = nullptr;
    const std::int32_t rc = resolve(overlay, address, o);
    // The load address reported is the record's runAddress, while QmvGetElfOvlEntryAddress reports
    // its imageAddress.
    if (rc == QMV_S_OK) *address = o->record.runAddress;
    return rc;
}

std::int32_t QmvGetElfOvlEntryAddress(QmvHandle overlay, std::uint64_t* address)
{
    InternalElfOvlEntry* o = nullptr;
    const std::int32_t rc = resolve(overlay, address, o);
    if (rc == QMV_S_OK) *address = o->record.imageAddress;
    return rc;
}

std::int32_t QmvGetElfOvlEntrySize(QmvHandle overlay, std::uint64_t* size)
{
    InternalElfOvlEntry* o = nullptr;
    const std::int32_t rc = resolve(overlay, size, o);
    if (rc == QMV_S_OK) *size = o->record.size;
    return rc;
}

std::int32_t QmvGetElfOvlEntryAccess(QmvHandle overlay, std::int32_t* access)
{
    InternalElfOvlEntry* o = nullptr;
    const std::int32_t rc = resolve(overlay, access, o);
    if (rc != QMV_S_OK) return rc;
    // Bit 0x2 selects 6 over 4, and bit 0x10 adds 1. For example, flags 0x12 give 7, flags 0x10
    // give 5, and flags 0 give 4.
    std::int32_t a = (o->record.accessFlags & 0x2) ? 6 : 4;
    if (o->record.accessFlags & 0x10) a += 1;
    *access = a;
    return QMV_S_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// Relocations of code

std::int32_t QmvGetElfRelaEntries(QmvHandle symEntry, std::uint64_t start, std::uint64_t end, std::uint32_t* count,
                                  QmvHandle** relocations)
{
    InternalElfSymEntry* e = nullptr;
    std::int32_t rc = resolve_list(symEntry, count, relocations, e);
    if (rc != QMV_S_OK) return rc;
    if (start >= end) return QMV_E_INVALIDARG;
    // The reader_guard checks are repeated inline because this handle is a sym entry, not a
    // reader. They keep the same codes and order.
    if (!e->image || !e->image->elf) return QMV_E_POINTER;
    if (!e->image->elf->loaded()) return QMV_E_INVALIDARG;
    if (!e->image->database) return QMV_E_POINTER;
    // The range must lie within the entry: end may equal address + size, but it may not go past
    // it.
    if (start < e->entry.address || e->entry.address + e->entry.size < end) return QMV_E_INVALIDARG;
    const std::uint64_t unit = e->image->database->code_address_unit();
    std::vector<const ElfRelocation*> found;
    // Addresses are in code units and are scaled to bytes for the ElfFile. For example, with unit
    // 2, the range 0x100 to 0x110 becomes 0x200 to 0x220.
    rc = e->image->elf->code_relocations(start * unit, end * unit, found);
    if (rc != QMV_S_OK) return rc;
    std::vector<std::unique_ptr<IObject>> list;
    for (const ElfRelocation* rel : found) {
        auto obj = std::make_unique<InternalElfRelaEntry>();
        obj->image = e->image;
        // The object keeps a raw pointer into the ElfFile's relocations together with the image
        // that owns them.
        obj->relocation = rel;
        list.push_back(std::move(obj));
    }
    return hand_out_list(list, count, relocations);
}

namespace {
// Resolves a relocation handle like resolve does, and also reports a null relocation pointer as
// E_POINTER.
template <class Out>
std::int32_t resolve_relocation(QmvHandle handle, Out* out, const ElfRelocation*& rel)
{
    InternalElfRelaEntry* r = nullptr;
    std::int32_t rc = resolve(handle, out, r);
    if (rc == QMV_S_OK && r->relocation == nullptr) rc = QMV_E_POINTER;
    if (rc == QMV_S_OK) rel = r->relocation;
    return rc;
}
}  // namespace

std::int32_t QmvGetElfRelaEntryOffset(QmvHandle relocation, std::uint64_t* offset)
{
    const ElfRelocation* r = nullptr;
    const std::int32_t rc = resolve_relocation(relocation, offset, r);
    if (rc == QMV_S_OK) *offset = r->address;
    return rc;
}

std::int32_t QmvGetElfRelaEntryType(QmvHandle relocation, std::int32_t* type)
{
    const ElfRelocation* r = nullptr;
    const std::int32_t rc = resolve_relocation(relocation, type, r);
    if (rc == QMV_S_OK) *type = r->type;
    return rc;
}

std::int32_t QmvGetElfRelaEntryAddend(QmvHandle relocation, std::uint64_t* addend)
{
    const ElfRelocation* r = nullptr;
    const std::int32_t rc = resolve_relocation(relocation, addend, r);
    if (rc == QMV_S_OK) *addend = r->addend;
    return rc;
}

std::int32_t QmvGetElfRelaEntrySymbolName(QmvHandle relocation, char** name)
{
    const ElfRelocation* r = nullptr;
    const std::int32_t rc = resolve_relocation(relocation, name, r);
    if (rc == QMV_S_OK) *name = hand_out_text(r->symbolName.c_str());
    return rc;
}

std::int32_t QmvGetElfRelaEntrySymbolValue(QmvHandle relocation, std::uint64_t* value)
{
    const ElfRelocation* r = nullptr;
    const std::int32_t rc = resolve_relocation(relocation, value, r);
    if (rc == QMV_S_OK) *value = r->symbolValue;
    return rc;
}

std::int32_t QmvGetElfRelaEntrySymbolUndefined(QmvHandle relocation, std::uint32_t* undefined)
{
    const ElfRelocation* r = nullptr;
    const std::int32_t rc = resolve_relocation(relocation, undefined, r);
    // The flag is normalised to exactly 0 or 1.
    if (rc == QMV_S_OK) *undefined = r->undefined ? 1 : 0;
    return rc;
}

std::int32_t QmvGetElfRelaEntrySymbolType(QmvHandle relocation, std::int32_t* type)
{
    const ElfRelocation* r = nullptr;
    const std::int32_t rc = resolve_relocation(relocation, type, r);
    // The symbol type is the low nibble of the symbol's info byte, as in symbol_entry.
    if (rc == QMV_S_OK) *type = r->symbolInfo & 0xF;
    return rc;
}

std::int32_t QmvGetElfRelaEntrySymbolThumb(QmvHandle relocation, std::int32_t* thumb)
{
    const ElfRelocation* r = nullptr;
    const std::int32_t rc = resolve_relocation(relocation, thumb, r);
    if (rc == QMV_S_OK) *thumb = r->thumb;
    return rc;
}

