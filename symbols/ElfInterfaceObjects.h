#pragma once
// The objects behind the handles of the ELF C-style interface, and the helpers that every entry point uses
// (typed lookup, the reader guard, handing out texts and handle lists). Further entry points over the same
// objects (for example DWARF queries) go in files of their own and use these helpers.
//
// Every object keeps the opened image alive through a shared ElfImage, so closing the reader before its entries
// never leaves an entry pointing at freed data.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "symbols/ElfFile.h"
#include "symbols/ElfInterface.h"
#include "symbols/SymDatabase.h"

namespace ryn {
namespace internal {

// One opened image: its stream, reader and database. Destruction deletes the database and reader, then closes the
// stream (the database reads sections where the stream holds them).
struct ElfImage {
    ElfStream stream;
    std::unique_ptr<ElfFile> elf;
    std::unique_ptr<SymDatabase> database;
    ~ElfImage();
};
using ElfImagePtr = std::shared_ptr<ElfImage>;

// Builds the database of a freshly loaded image. The default makes a plain SymDatabase; a builder that knows
// debug information can be installed in its place (it may return null for "use the plain one").
using ImageDatabaseBuilder = std::unique_ptr<SymDatabase> (*)(ElfFile* elf);
void set_image_database_builder(ImageDatabaseBuilder builder);
ImageDatabaseBuilder image_database_builder();

// One overlay of an image, as an overlay-aware database reports it.
struct OverlayRecord {
    std::uint64_t runAddress = 0;
    std::uint64_t imageAddress = 0;
    std::uint32_t size = 0;
    std::uint32_t accessFlags = 0;
    std::uint16_t id = 0;
};
// Implemented by databases that know overlays; QmvGetElfOverlayEntries asks the image's database for it.
class OverlaySource {
public:
    virtual ~OverlaySource() = default;
    // The overlay records ascending by overlay id.
    virtual std::vector<OverlayRecord> overlay_records() const = 0;
};

class InternalElfReader : public IObject {
public:
    ElfImagePtr image;
};

class InternalElfHeader : public IObject {
public:
    std::uint16_t machine = 0;
    std::uint16_t type = 0;
    std::uint8_t elfClass = 0;
    std::uint8_t dataEncoding = 0;
};

class InternalElfSection : public IObject {
public:
    ElfImagePtr image;
    std::string name;
    std::uint32_t index = 0;
    std::uint32_t type = 0;
    std::uint64_t flags = 0;
    std::uint64_t address = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t link = 0;
    std::uint32_t info = 0;
    std::uint64_t addressAlign = 0;
};

class InternalElfSymEntry : public IObject {
public:
    ElfImagePtr image;
    ElfSymEntry entry;  // address and size in address units
};

class InternalElfFileEntry : public IObject {
public:
    ElfImagePtr image;
    const SymSourceFile* file = nullptr;
};

class InternalElfFunction : public IObject {
public:
    ElfImagePtr image;
    const SymScope* scope = nullptr;
};

class InternalElfSourceEntry : public IObject {
public:
    ElfImagePtr image;
    const char* path = nullptr;
    std::uint64_t fileId = kNoId;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::uint8_t noLine = 0;
};

class InternalElfSymbolEntry : public IObject {
public:
    ElfImagePtr image;
    const char* name = nullptr;
    std::uint64_t address = 0;
    std::uint64_t size = 0;
    std::int32_t thumb = 0;
    std::uint8_t binding = 0;
    std::uint8_t type = 0;
};

class InternalElfOvlEntry : public IObject {
public:
    OverlayRecord record;
};

class InternalElfRelaEntry : public IObject {
public:
    ElfImagePtr image;
    const ElfRelocation* relocation = nullptr;
};

// --- helpers shared by the entry points

// The object behind a handle when it is of class T; null for 0, unknown handles and other classes.
template <class T>
T* object_of(QmvHandle handle)
{
    return lookup_handle_as<T>(handle);
}

// The reader guard: E_POINTER without reader or database, E_INVALIDARG when the reader is not loaded.
std::int32_t reader_guard(const InternalElfReader& reader, bool needDatabase = true);

// A heap copy of a text for the caller; null for null or empty text.
char* hand_out_text(const char* text);

// Registers objects and hands out their handles as one heap array (count 0 and null array for none; a failed
// allocation gives count 0, a null array and still S_OK). The objects are owned by the registry afterwards.
std::int32_t hand_out_list(std::vector<std::unique_ptr<IObject>>& objects, std::uint32_t* count,
                           QmvHandle** array);

// Registers one object and writes its handle. E_UNEXPECTED when the registry refuses it.
std::int32_t hand_out_one(std::unique_ptr<IObject> object, QmvHandle* out);

}  // namespace internal
}  // namespace ryn
