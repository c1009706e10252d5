/*
 * Declares the C entry points for querying an opened ELF image, with the reader handle from
 * QmvOpenElf as the root of every query. Each getter takes either that reader or a handle produced
 * by one of the reader's list or lookup calls. The list calls hand out a count and an array of
 * handles, and each handle is then read field by field through its matching getter group. A
 * typical path is reader, then a list of entries, then the getters for each entry. Results come
 * back only through out parameters; the return value carries just the status.
 */
#pragma once
// The ELF C-style interface: flat functions with HRESULT-style results (0 success, negative failure; codes in
// symbols/ResultCodes.h) over numbered handles. Every handle handed out holds one reference that the caller gives
// back with QmvCloseHandle (symbols/HandleRegistry.h). Texts, handle arrays and byte blocks handed out are C-heap
// blocks that the caller releases with free; an empty text is handed out as a null pointer. Addresses are in the
// image's address units (QmvGetElfBytesPerCodeAddress), file offsets and sizes in bytes.
#include <cstdint>

#include "symbols/HandleRegistry.h"

using QmvHandle = std::uint64_t;

extern "C" {

// Opening and the header
std::int32_t QmvOpenElf(const char* path, QmvHandle* reader);
// The header object holds its own copies of machine, type, class and data encoding, so its getters
// read no image data.
std::int32_t QmvGetElfHeader(QmvHandle reader, QmvHandle* header);
std::int32_t QmvGetElfHeaderMachine(QmvHandle header, std::uint16_t* machine);
std::int32_t QmvGetElfHeaderType(QmvHandle header, std::uint16_t* type);
std::int32_t QmvGetElfHeaderClass(QmvHandle header, std::uint8_t* elfClass);
std::int32_t QmvGetElfHeaderDataEncoding(QmvHandle header, std::uint8_t* encoding);
std::int32_t QmvGetElfBytesPerCodeAddress(QmvHandle reader, std::uint32_t* bytes);
std::int32_t QmvGetElfBytesPerDataAddress(QmvHandle reader, std::int32_t* bytes);
std::int32_t QmvGetElfBytesPerDataUnit(QmvHandle reader, std::int32_t* bytes);

// Sections, address ranges and code bytes
std::int32_t QmvGetElfSections(QmvHandle reader, std::uint32_t* count, QmvHandle** sections);
// The section object stores its type as unsigned 32-bit; it is reported through a signed 32-bit
// out parameter.
std::int32_t QmvGetElfSectionType(QmvHandle section, std::int32_t* type);
// The size is a 32-bit byte count kept in the section object apart from its 64-bit section size.
std::int32_t QmvGetElfSectionData(QmvHandle section, std::uint8_t** data, std::uint32_t* size);
std::int32_t QmvGetElfSymEntries(QmvHandle reader, std::uint32_t* count, QmvHandle** entries);
std::int32_t QmvGetElfSymEntryAddress(QmvHandle entry, std::uint64_t* address);
std::int32_t QmvGetElfSymEntrySize(QmvHandle entry, std::uint64_t* size);
std::int32_t QmvGetElfSymEntryFlags(QmvHandle entry, std::int32_t* flags);
std::int32_t QmvGetElfCodeSectionEntry(QmvHandle reader, std::uint64_t address, QmvHandle* entry);
std::int32_t QmvGetElfDataSectionEntry(QmvHandle reader, std::uint64_t address, QmvHandle* entry);
std::int32_t QmvReadElfCode(QmvHandle reader, std::uint64_t start, std::uint64_t end, std::uint8_t** data,
                            std::uint32_t* size);
std::int32_t QmvGetElfCodeKind(QmvHandle reader, std::uint64_t address, std::uint8_t* kind);

// Functions
std::int32_t QmvGetElfFunctionsInRange(QmvHandle reader, std::uint64_t start, std::uint64_t end,
                                       std::uint32_t* count, QmvHandle** functions);
std::int32_t QmvGetElfFunctionAddress(QmvHandle function, std::uint64_t* address);
std::int32_t QmvGetElfFunctionSize(QmvHandle function, std::uint64_t* size);
std::int32_t QmvGetElfFunctionId(QmvHandle function, std::uint64_t* id);
std::int32_t QmvGetElfFunctionName(QmvHandle function, char** name);
std::int32_t QmvGetElfFunctionParent(QmvHandle function, QmvHandle* parent);
std::int32_t QmvGetElfInlinedFunctions(QmvHandle function, std::uint32_t* count, QmvHandle** functions);

// Source files and lines
std::int32_t QmvGetElfFileEntries(QmvHandle reader, std::uint32_t* count, QmvHandle** files);
std::int32_t QmvGetElfFileEntryId(QmvHandle file, std::uint64_t* id);
std::int32_t QmvGetElfFileEntryName(QmvHandle file, char** name);
// A source entry object carries a path, a file id, a line, a column and a no-line flag; the file
// id defaults to kNoId.
std::int32_t QmvGetElfSourceEntry(QmvHandle reader, std::uint64_t address, QmvHandle* source);
std::int32_t QmvGetElfSourceEntryFile(QmvHandle source, char** file);
std::int32_t QmvGetElfSourceEntryLine(QmvHandle source, std::uint64_t* line);
// Unlike the list calls, this one hands out plain addresses rather than handles, with the count as
// the last parameter; lineUsed receives a line alongside them.
std::int32_t QmvGetElfAddressesForSource(QmvHandle reader, std::uint64_t fileId, std::uint64_t line,
                                         std::uint8_t mode, std::uint64_t* lineUsed, std::uint64_t** addresses,
                                         std::uint32_t* count);

// Symbols
std::int32_t QmvGetElfSymbolsByAddress(QmvHandle reader, std::uint64_t address, std::uint32_t* count,
                                       QmvHandle** symbols);
std::int32_t QmvGetElfSymbolByName(QmvHandle reader, const char* name, QmvHandle* symbol);
std::int32_t QmvGetElfSymbolEntryAddress(QmvHandle symbol, std::uint64_t* address);
std::int32_t QmvGetElfSymbolEntryName(QmvHandle symbol, char** name);
std::int32_t QmvGetElfSymbolEntryThumb(QmvHandle symbol, std::int32_t* thumb);
std::int32_t QmvGetElfSymbolEntrySymType(QmvHandle symbol, std::uint8_t* type);

// Overlays
std::int32_t QmvGetElfOverlayEntries(QmvHandle reader, std::uint32_t* count, QmvHandle** overlays);
std::int32_t QmvGetElfOvlEntryLoadAddress(QmvHandle overlay, std::uint64_t* address);
std::int32_t QmvGetElfOvlEntryAddress(QmvHandle overlay, std::uint64_t* address);
std::int32_t QmvGetElfOvlEntrySize(QmvHandle overlay, std::uint64_t* size);
std::int32_t QmvGetElfOvlEntryAccess(QmvHandle overlay, std::int32_t* access);

// Relocations of code
std::int32_t QmvGetElfRelaEntries(QmvHandle symEntry, std::uint64_t start, std::uint64_t end, std::uint32_t* count,
                                  QmvHandle** relocations);
// Relocation objects point at ElfRelocation records; when ElfFile builds those, a symbol with
// section index 0 is marked undefined and its value is set to all ones.
std::int32_t QmvGetElfRelaEntryOffset(QmvHandle relocation, std::uint64_t* offset);
std::int32_t QmvGetElfRelaEntryType(QmvHandle relocation, std::int32_t* type);
std::int32_t QmvGetElfRelaEntryAddend(QmvHandle relocation, std::uint64_t* addend);
std::int32_t QmvGetElfRelaEntrySymbolName(QmvHandle relocation, char** name);
std::int32_t QmvGetElfRelaEntrySymbolValue(QmvHandle relocation, std::uint64_t* value);
std::int32_t QmvGetElfRelaEntrySymbolUndefined(QmvHandle relocation, std::uint32_t* undefined);
std::int32_t QmvGetElfRelaEntrySymbolType(QmvHandle relocation, std::int32_t* type);
std::int32_t QmvGetElfRelaEntrySymbolThumb(QmvHandle relocation, std::int32_t* thumb);
}
