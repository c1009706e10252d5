#pragma once
// The MREX C-style interface: one loader per executable of the traced system, holding image ranges (loadable parts
// of ELF images placed at load addresses) and answering address, symbol, function and instruction queries in load
// addresses. Same conventions as the ELF interface (symbols/ElfInterface.h): HRESULT-style results, numbered handles
// that the caller closes with QmvCloseHandle, C-heap texts and arrays that the caller frees with api_free.
#include <cstdint>

#include "disasm/plugin/DisassemblerPlugin.h"
#include "symbols/ElfInterface.h"

// Option bit: report the unresolved symbols of relocations by name instead of relocating them against 0.
constexpr std::uint64_t MREX_OPT_UNDEF_SYMBOL = 1;

extern "C" {

// Loader
std::int32_t QmvCreateMrex(QmvHandle* loader, const char* core, std::uint16_t machine);
std::int32_t QmvSetMrexOptions(QmvHandle loader, std::uint64_t options);
std::int32_t QmvGetMrexOptions(QmvHandle loader, std::uint64_t* options);
std::int32_t QmvLoadMrexElf(QmvHandle loader, std::uint64_t loadAddress, QmvHandle symEntry, QmvHandle reader);
std::int32_t QmvUnloadMrexElf(QmvHandle loader, const char* id);

// Image ranges
std::int32_t QmvGetMrexSymEntries(QmvHandle loader, std::uint32_t* count, QmvHandle** entries);
std::int32_t QmvGetMrexSymEntryAddress(QmvHandle entry, std::uint64_t* address);
std::int32_t QmvGetMrexSymEntryElfAddress(QmvHandle entry, std::uint64_t* address);
std::int32_t QmvGetMrexSymEntrySize(QmvHandle entry, std::uint64_t* size);
std::int32_t QmvGetMrexSymEntryFlags(QmvHandle entry, std::int32_t* flags);
std::int32_t QmvGetMrexSymEntryId(QmvHandle entry, char** id);
std::int32_t QmvGetMrexSymEntryElf(QmvHandle entry, QmvHandle* reader);
std::int32_t QmvIsMrexCodeAddress(QmvHandle loader, std::uint64_t address, std::int32_t* isCode);

// Source positions
std::int32_t QmvGetMrexSourceEntry(QmvHandle loader, std::uint64_t address, QmvHandle* source);
std::int32_t QmvGetMrexSourceEntryFile(QmvHandle source, char** file);
std::int32_t QmvGetMrexSourceEntryLine(QmvHandle source, std::uint64_t* line);
std::int32_t QmvGetMrexAddressesForSource(QmvHandle loader, QmvHandle reader, std::uint64_t fileId,
                                          std::uint64_t line, std::uint8_t mode, std::uint64_t* lineUsed,
                                          std::uint64_t** addresses, std::uint32_t* count);

// Symbols
std::int32_t QmvGetMrexSymbolsByAddress(QmvHandle loader, std::uint64_t address, std::uint32_t* count,
                                        QmvHandle** symbols);
std::int32_t QmvGetMrexSymbolByName(QmvHandle loader, const char* name, QmvHandle* symbol);
std::int32_t QmvGetMrexSymbolEntryAddress(QmvHandle symbol, std::uint64_t* address);
std::int32_t QmvGetMrexSymbolEntryName(QmvHandle symbol, char** name);
std::int32_t QmvGetMrexSymbolEntryType(QmvHandle symbol, std::int32_t* type);
std::int32_t QmvGetMrexSymbolEntryBind(QmvHandle symbol, std::uint8_t* bind);

// Functions
std::int32_t QmvGetMrexFunctions(QmvHandle loader, std::uint32_t* count, QmvHandle** functions);
std::int32_t QmvGetMrexFunctionAddress(QmvHandle function, std::uint64_t* address);
std::int32_t QmvGetMrexFunctionSize(QmvHandle function, std::uint64_t* size);
std::int32_t QmvGetMrexFunctionId(QmvHandle function, std::uint64_t* id);
std::int32_t QmvGetMrexFunctionName(QmvHandle function, char** name);
std::int32_t QmvGetMrexFunctionElf(QmvHandle function, QmvHandle* reader);
std::int32_t QmvGetMrexFunctionParent(QmvHandle function, QmvHandle* parent);
std::int32_t QmvGetMrexInlinedFunctions(QmvHandle function, std::uint32_t* count, QmvHandle** functions);

// Instructions. `symbols` (may be null) receives the names of the unresolved symbols that the instruction's
// relocations refer to, joined by ", ", or null when there are none.
std::int32_t QmvMrexDisassemble(QmvHandle loader, std::uint64_t address, std::uint8_t** code, char** mnemonic,
                                char** operands, char** comment, InstructionInfo* info, char** symbols);
std::int32_t QmvGetMrexInstructionInfo(QmvHandle loader, std::uint64_t address, InstructionInfo* info);
}
