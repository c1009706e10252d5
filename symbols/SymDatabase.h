#pragma once
// In-memory model of one image's program structure: a tree of scopes (units, functions, inlined calls, blocks,
// namespaces), variables, types, source files and a copy of the image's address ranges. The plain database made
// here takes its functions from the ELF symbol table and answers no source-line questions; the virtual interface
// lets a DWARF-backed database answer those.
//
// Addresses and sizes held here are in the target's address units (see the unit table in the constructor).
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "symbols/DynArray.h"
#include "symbols/ElfFile.h"
#include "symbols/ResultCodes.h"
#include "symbols/SymFunctionMap.h"
#include "symbols/SymIdIndex.h"
#include "symbols/SymIdList.h"
#include "symbols/SymRangeList.h"

namespace ryn {
namespace internal {

constexpr std::uint64_t kNoId = 0xFFFFFFFFu;
// The load result of an image with a scope or variable id that does not fit the records' 32 bits (a debugging
// information entry 4 GiB or more into .debug_info): such an image is refused whole rather than loaded in part.
constexpr std::int32_t kIdsTooWide = QMV_E_NOTIMPL;
constexpr std::uint64_t kRootScopeId = 1;

class Dwarf2SymbolData;
struct SymbolRecord;

struct SymScopeExtData {
    virtual ~SymScopeExtData() = default;
};
struct SymTypeExtData {
    virtual ~SymTypeExtData() = default;
};
struct SymSourceFileExtData {
    virtual ~SymSourceFileExtData() = default;
};

// No virtual table and 32-bit ids: an image holds a scope for every function, inlined call and block.
class SymScope {
public:
    enum Kind : std::uint16_t { Root = 0, Unit = 1, Function = 2, Block = 3, Other = 4, Namespace = 5 };
    bool contains(std::uint64_t address) const;
    std::uint64_t size() const;

    std::uint32_t id = 0;
    std::uint32_t parent = kNoId;
    std::uint32_t namespaceOwner = kNoId;
    std::uint16_t kind = Other;
    std::uint8_t inlined = 0;
    const char* name = nullptr;
    SymIdList children;
    SymIdList variables;
    SymIdList declarations;
    std::uint64_t base = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    SymRangeList ranges;
    SymScopeExtData* ext = nullptr;  // owned by the database that made the scope
};

// A plain record (no virtual table, 32-bit ids, the flags side by side): images hold millions of variables. The
// few that have a second name or a segment find them through their database (variable_second_name,
// variable_segment).
class SymVariable {
public:
    enum Extra : std::uint8_t { HasSecondName = 1, HasSegment = 2 };
    std::uint32_t id = 0;
    std::uint32_t ownerScope = kNoId;
    const char* name = nullptr;
    std::uint64_t location = ~0ull;
    std::uint64_t typeId = kNoId;
    std::uint8_t parameter = 0;
    std::uint8_t qualifiedName = 0;
    std::uint8_t extras = 0;
};

class SymType {
public:
    virtual ~SymType() = default;
    std::uint64_t id = 0;
    std::uint32_t kind = 0;
    const char* name = nullptr;
    std::uint64_t byteSize = 0;
    std::unique_ptr<SymTypeExtData> ext;
    std::uint8_t qualifiedName = 0;
};

class SymSourceFile {
public:
    virtual ~SymSourceFile() = default;
    std::uint64_t id = 0;
    std::uint64_t firstLink = kNoId;
    std::uint64_t secondLink = kNoId;
    SourcePath path;
    std::unique_ptr<SymSourceFileExtData> ext;
};

// Where an address lies in the sources (answered by debug-information databases).
struct SourceLocation {
    const char* path = nullptr;
    std::uint64_t fileId = kNoId;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::uint8_t noLine = 0;
};

// One symbol as the symbol index hands it out (address and size in address units).
struct SymbolRecord {
    std::uint64_t address = 0;
    std::uint64_t size = 0;
    const char* name = nullptr;
    std::int32_t thumb = 0;
    std::uint8_t info = 0;
};

class SymDatabase {
public:
    struct CStrLess {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    using ScopeIndex = SymIdIndex<SymScope>;
    using VariableIndex = SymIdIndex<SymVariable>;
    using FunctionMap = SymFunctionMap;

    explicit SymDatabase(ElfFile* elf);
    virtual ~SymDatabase();
    SymDatabase(const SymDatabase&) = delete;
    SymDatabase& operator=(const SymDatabase&) = delete;

    virtual std::int32_t load_symbol_functions();
    // Whether the debug information describes a function at the address, so that no ELF symbol makes another.
    virtual bool describes_function_at(std::uint64_t address) const;
    virtual std::int32_t load_unit_files();
    virtual std::int32_t load_sym_entries();
    // Adds the functions of the scope and of the scopes below it to the map, which is then in address order.
    virtual void collect_functions(std::uint64_t scopeId, FunctionMap& out);
    virtual std::int32_t load();
    virtual SymType* new_type(std::uint64_t id);
    virtual SymVariable* new_variable(std::uint64_t id);
    virtual SymScope* new_scope(std::uint64_t id);
    virtual void remove_scope(std::uint64_t id);
    virtual SymSourceFile* new_source_file(const char* path, std::uint64_t id);
    virtual SymVariable* variable_by_id(std::uint64_t id) const;
    virtual std::uint64_t variable_id_by_name(const char* name, const SymScope* scope) const;
    virtual SymScope* root_scope() const;
    virtual SymScope* scope_by_id(std::uint64_t id) const;
    virtual std::uint64_t scope_id_by_name(const char* name, bool scan) const;
    virtual std::uint64_t scope_at_address(std::uint64_t address, std::uint32_t kind) const;
    virtual std::uint64_t scope_at_or_after_address(std::uint64_t address, std::uint32_t kind) const;
    virtual std::uint64_t type_count() const;
    virtual std::uint64_t type_id_at(std::uint64_t index) const;
    virtual SymType* type_by_id(std::uint64_t id);
    virtual std::uint64_t type_id_by_name(const char* name) const;
    virtual std::uint64_t source_file_count() const;
    virtual const std::map<std::uint64_t, std::unique_ptr<SymSourceFile>>& source_files() const;
    virtual SymSourceFile* source_file_by_id(std::uint64_t id) const;
    virtual std::uint64_t add_source_file(const std::uint64_t* unitId, const char* path, std::uint64_t id,
                                          SymSourceFileExtData* ext);
    virtual std::uint64_t source_file_id_by_path(const SourcePath& path) const;
    virtual const char* pubname_by_offset(std::uint64_t offset) const;
    virtual const ElfSymEntry* sym_entry_of_scope(std::uint64_t scopeId) const;
    virtual std::int32_t code_size_by_producer(std::uint32_t producer, std::uint32_t language,
                                               std::uint64_t& out) const;
    virtual Dwarf2SymbolData* symbol_index();
    virtual std::int32_t source_location_at(const std::uint64_t* address, SourceLocation& out);
    virtual std::int32_t symbol_at_address(const std::uint64_t* address, SymbolRecord& out);
    virtual std::int32_t symbols_at_address(const std::uint64_t* address, std::vector<SymbolRecord>& out);
    virtual std::int32_t symbol_by_name(const char* name, SymbolRecord& out);
    virtual std::int32_t code_kind_at(const std::uint64_t* address, std::int32_t& out);
    virtual std::int32_t addresses_for_line(const std::uint64_t* fileId, const std::uint64_t* line,
                                            std::uint8_t mode, std::uint64_t& lineUsed,
                                            std::vector<std::uint64_t>& out);
    virtual const FunctionMap& functions_by_address() const;
    virtual std::int32_t no_line_at(const std::uint64_t* address, std::uint8_t& out);
    // Every variable, in ascending id order.
    virtual const VariableIndex& variables() const;
    const char* variable_second_name(const SymVariable* v) const;
    std::uint64_t variable_segment(const SymVariable* v) const;
    void set_variable_second_name(SymVariable* v, const char* name);
    void set_variable_segment(SymVariable* v, std::uint64_t segment);

    const ElfSymEntry* code_entry_at(std::uint64_t address) const;
    const ElfSymEntry* data_entry_at(std::uint64_t address) const;
    std::int32_t copy_sym_entry(std::uint32_t index, ElfSymEntry& out) const;
    const ElfSymEntry* sym_entry(std::uint32_t index) const;
    std::size_t sym_entry_count() const { return symEntries.size(); }

    ElfFile* elf_file() const { return elf; }
    bool loaded() const { return isLoaded != 0; }
    // The first scope or variable id that was refused for not fitting 32 bits; 0 when none was.
    std::uint64_t refused_wide_id() const { return tooWideId; }
    std::uint32_t code_address_unit() const { return codeUnit; }
    std::uint32_t data_address_unit() const { return dataUnit; }
    std::uint32_t debug_address_unit() const { return debugUnit; }
    std::uint32_t data_unit_size() const { return dataUnitSize; }
    bool external_names() const { return externalNames != 0; }

protected:
    void collect_functions_below(std::uint64_t scopeId, FunctionMap& out);

    ElfFile* elf;
    std::uint8_t isLoaded = 0;
    std::uint64_t tooWideId = 0;
    SymIdPool idPool;  // the id lists of finished scopes
    VariableIndex variableIndex;
    std::unordered_map<std::uint32_t, const char*> variableSecondNames;
    std::unordered_map<std::uint32_t, std::uint64_t> variableSegments;
    ScopeIndex scopeIndex;
    std::map<std::uint64_t, std::unique_ptr<SymType>> typeMap;
    std::map<const char*, std::uint64_t, CStrLess> typeNames;
    SymIdArray typeIds;
    std::map<std::uint64_t, std::unique_ptr<SymSourceFile>> sourceFileMap;
    std::map<const char*, std::uint64_t, CStrLess> sourcePaths;
    std::vector<ElfSymEntry> symEntries;
    SymScope* rootScope = nullptr;
    FunctionMap functionsByAddress;
    std::uint64_t codeSizeStats[5][8] = {};
    std::unique_ptr<Dwarf2SymbolData> symbolIndex;
    std::atomic<Dwarf2SymbolData*> symbolIndexReady{nullptr};  // published once built, read without the lock
    std::uint32_t codeUnit = 1;
    std::uint32_t dataUnit = 1;
    std::uint32_t debugUnit = 1;
    std::uint32_t dataUnitSize = 1;
    std::uint8_t externalNames = 0;
};

}  // namespace internal
}  // namespace ryn
