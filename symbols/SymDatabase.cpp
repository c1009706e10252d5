/*
 * Holds the scope tree, variables, types, source files and symbol entries of one ELF file, and
 * answers lookups by id, name and address. The constructor picks the address units for the machine
 * and makes the root scope. load() then runs load_symbol_functions, load_unit_files and
 * load_sym_entries in that order. Addresses stored here are divided by codeUnit or dataUnit, so
 * address lookups take values in those units. The index behind the symbol and code-kind queries is
 * built on first use, under the stream's mutex.
 */
#include "symbols/SymDatabase.h"

#include <mutex>

#include "symbols/SymbolIndex.h"

namespace ryn {
namespace internal {

// Inside [start, end) and, when ranges is not empty, inside one of those half-open ranges as well.
bool SymScope::contains(std::uint64_t address) const
{
    if (address < start || address >= end) return false;
    if (ranges.empty()) return true;
    for (const auto& r : ranges) {
        if (r.first <= address && address < r.second) return true;
    }
    return false;
}

// Sums the ranges when there are any, using start and end only for the empty check. For start
// 0x100 and end 0x200 with ranges 0x100-0x140 and 0x180-0x200, the size is 0x40 + 0x80 = 0xC0.
std::uint64_t SymScope::size() const
{
    if (start >= end) return 0;
    if (ranges.empty()) return end - start;
    std::uint64_t total = 0;
    for (const auto& r : ranges) total += r.second - r.first;
    return total;
}

// On the two KSPU machines, code and debug addresses use units of 4, and data uses 2 when the low
// byte of e_flags is nonzero, else 4. Machines 200, 22128 and 22144 use 2 for all three and also
// set externalNames.
SymDatabase::SymDatabase(ElfFile* elfFile) : elf(elfFile)
{
    if (elf != nullptr) {
        const std::uint16_t machine = elf->machine();
        if (machine == EM_KSPU || machine == EM_KSPU2) {
            codeUnit = 4;
            dataUnit = (elf->header().e_flags & 0xFF) != 0 ? 2 : 4;
            debugUnit = 4;
            dataUnitSize = 2;
        } else if (machine == 200 || machine == 22128 || machine == 22144) {
            codeUnit = dataUnit = debugUnit = 2;
            externalNames = 1;
        }
    }
    SymScope* root = scopeIndex.insert(kRootScopeId);
    root->name = "*ROOT*";
    root->kind = SymScope::Root;
    root->parent = kNoId;
    // Start ~0 above end 0 makes the root's own contains() false and its size() 0.
    root->start = ~0ull;
    root->end = 0;
    rootScope = root;
}

SymDatabase::~SymDatabase() = default;

// Adds a Function scope under the root for each function symbol not already covered. The symbols
// come from the static table if it has entries, else from the dynamic table, else from the code
// sym entries, which are named "(AsmSection)". It then rebuilds functionsByAddress.
std::int32_t SymDatabase::load_symbol_functions()
{
    if (rootScope == nullptr) return 0;
    if (elf != nullptr) {
        const bool dwarf = elf->has_dwarf();
        elf->load_symtab();
        elf->load_relocations();
        // Ids start at 0x80000001 because the counter is incremented before use. When new_scope
        // refuses an id, tooWideId records it and that function is skipped.
        std::uint64_t nextId = 0x80000000u;
        const bool noLoadAddr =
            elf->machine() == EM_DUNECORE || elf->machine() == EM_KSPU || elf->machine() == EM_KSPU2;

        auto makeFunction = [&](const char* name, std::uint64_t start, std::uint64_t extent) {
            SymScope* scope = new_scope(++nextId);
            if (scope == nullptr) return;
            scope->name = name;
            scope->kind = SymScope::Function;
            scope->parent = rootScope->id;
            scope->start = start;
            scope->end = start + extent;
            rootScope->children.append(scope->id);
        };
        // Uses the demangled form only when demangling succeeds and changes the text. It is
        // interned in the ELF file because shown is local to the lambda.
        auto displayName = [&](const char* raw) -> const char* {
            std::string shown;
            if (DemangleSymbolName(raw, shown) == 0 && !shown.empty() && shown != raw) {
                if (const char* kept = elf->intern(shown.c_str())) return kept;
            }
            return raw;
        };
        auto fromTable = [&](bool dynamic) {
            const std::uint64_t count = dynamic ? elf->dynamic_symbol_count() : elf->static_symbol_count();
            for (std::uint64_t i = 0; i < count; ++i) {
                ElfSymbol sym;
                if ((dynamic ? elf->dynamic_symbol(i, sym) : elf->static_symbol(i, sym)) != 0) continue;
                if (sym.type() != 2 || sym.size == 0) continue;
                if (!dynamic && !elf->section_accepts(sym.sectionIndex, 1)) continue;
                // Byte values become units: with codeUnit 4, a symbol at 0x1000 of size 0x40
                // becomes start 0x400 and extent 0x10.
                const std::uint64_t start = sym.value / codeUnit;
                const std::uint64_t extent = sym.size / codeUnit;
                // When the file has DWARF, a start already inside a Function scope of the tree is
                // skipped; that includes the functions made earlier in this loop.
                if (dwarf && describes_function_at(start)) continue;
                const char* name = dynamic ? elf->dynamic_symbol_name(i) : elf->static_symbol_name(i);
                if (name == nullptr) continue;
                if (!dynamic && noLoadAddr && std::strncmp(name, "LoadAddr_", 9) == 0) continue;
                makeFunction(displayName(name), start, extent);
            }
        };
        if (elf->static_symbol_count() > 0) {
            fromTable(false);
        } else if (elf->dynamic_symbol_count() > 0) {
            fromTable(true);
        } else {
            for (const ElfSymEntry& e : elf->sym_entries()) {
                if (!(e.flags & ElfSymEntry::Code) || e.fileSize == 0) continue;
                const std::uint64_t start = e.address / codeUnit;
                if (dwarf && describes_function_at(start)) continue;
                makeFunction("(AsmSection)", start, e.fileSize / codeUnit);
            }
        }
    }
    // Runs even without an ELF file, so functionsByAddress matches the tree as it stands at this
    // point.
    collect_functions(rootScope->id, functionsByAddress);
    return 0;
}

bool SymDatabase::describes_function_at(std::uint64_t address) const
{
    return scope_at_address(address, SymScope::Function) != kNoId;
}

// Registers a source file for each Unit scope directly under the root, reusing the unit's id and
// name. An id that is already registered is left as it is.
std::int32_t SymDatabase::load_unit_files()
{
    if (rootScope == nullptr) return 0;
    for (std::uint64_t id : rootScope->children) {
        SymScope* s = scope_by_id(id);
        if (s == nullptr || s->kind != SymScope::Unit) continue;
        const std::uint64_t unitId = s->id;
        add_source_file(&unitId, s->name, unitId, nullptr);
    }
    return 0;
}

std::int32_t SymDatabase::load_sym_entries()
{
    if (elf == nullptr || !elf->loaded()) return 0;
    for (std::uint32_t i = 0; i < elf->sym_entry_count(); ++i) {
        ElfSymEntry e;
        if (elf->sym_entry(i, e) != 0) continue;
        // Code entries are scaled by codeUnit and all others by dataUnit, so code_entry_at and
        // data_entry_at compare in units.
        const std::uint32_t unit = (e.flags & ElfSymEntry::Code) ? codeUnit : dataUnit;
        e.address /= unit;
        e.size /= unit;
        symEntries.push_back(std::move(e));
    }
    return 0;
}

// Walks the subtree depth-first, adding each Function scope whose start is below its end, then
// sorts the result.
void SymDatabase::collect_functions(std::uint64_t scopeId, FunctionMap& out)
{
    collect_functions_below(scopeId, out);
    out.sort();
}

void SymDatabase::collect_functions_below(std::uint64_t scopeId, FunctionMap& out)
{
    SymScope* s = scope_by_id(scopeId);
    if (s == nullptr) return;
    if (s->kind == SymScope::Function && s->start < s->end) out.add(s);
    for (std::uint64_t child : s->children) collect_functions_below(child, out);
}

// A too-wide id seen before this call fails the load. Otherwise each loader runs only if the one
// before it returned 0, and isLoaded is set only when all three succeed.
std::int32_t SymDatabase::load()
{
    if (tooWideId != 0) return kIdsTooWide;
    std::int32_t rc = load_symbol_functions();
    if (rc == 0) rc = load_unit_files();
    if (rc == 0) rc = load_sym_entries();
    if (rc == 0) isLoaded = 1;
    return rc;
}

SymType* SymDatabase::new_type(std::uint64_t id)
{
    auto t = std::make_unique<SymType>();
    t->id = id;
    auto r = typeMap.emplace(id, std::move(t));
    // Returns nullptr when the id is already taken; the existing type is kept.
    return r.second ? r.first->second.get() : nullptr;
}

SymVariable* SymDatabase::new_variable(std::uint64_t id)
{
    // Ids at kNoId or above cannot be stored, and only the first such id is kept for load() to
    // report.
    if (id >= kNoId) {
        if (tooWideId == 0) tooWideId = id;
        return nullptr;
    }
    return variableIndex.insert(id);
}

SymScope* SymDatabase::new_scope(std::uint64_t id)
{
    if (id >= kNoId) {
        if (tooWideId == 0) tooWideId = id;
        return nullptr;
    }
    return scopeIndex.insert(id);
}

void SymDatabase::remove_scope(std::uint64_t id)
{
    if (id == kRootScopeId) return;  // the root stays for the database's life
    scopeIndex.erase(id);
}

SymSourceFile* SymDatabase::new_source_file(const char* path, std::uint64_t id)
{
    auto f = std::make_unique<SymSourceFile>();
    f->id = id;
    f->path.assign(path != nullptr ? path : "");
    const char* key = f->path.text().c_str();
    // A path or id that is already known refuses the file, returns nullptr and frees f.
    if (sourcePaths.count(key) != 0 || sourceFileMap.count(id) != 0) return nullptr;
    SymSourceFile* raw = f.get();
    sourceFileMap.emplace(id, std::move(f));
    // The key points into the file's own path string, which lives as long as the map entry.
    sourcePaths.emplace(raw->path.text().c_str(), id);
    return raw;
}

SymVariable* SymDatabase::variable_by_id(std::uint64_t id) const
{
    return variableIndex.find(id);
}

std::uint64_t SymDatabase::variable_id_by_name(const char* name, const SymScope* scope) const
{
    if (name == nullptr) return kNoId;
    auto matches = [this, name](const SymVariable* v) {
        const char* second = variable_second_name(v);
        return (v->name != nullptr && std::strcmp(v->name, name) == 0) ||
               (second != nullptr && std::strcmp(second, name) == 0);
    };
    // With a scope, only that scope's own variables are searched, by name or second name. Without
    // one, the whole index is visited and the first match stops the visit.
    if (scope != nullptr) {
        for (std::uint64_t id : scope->variables) {
            const SymVariable* v = variable_by_id(id);
            if (v != nullptr && matches(v)) return v->id;
        }
        return kNoId;
    }
    std::uint64_t found = kNoId;
    variableIndex.visit([&](const SymVariable* v) {
        if (!matches(v)) return true;
        found = v->id;
        return false;
    });
    return found;
}

SymScope* SymDatabase::root_scope() const
{
    return rootScope;
}

SymScope* SymDatabase::scope_by_id(std::uint64_t id) const
{
    return scopeIndex.find(id);
}

std::uint64_t SymDatabase::scope_id_by_name(const char* name, bool) const
{
    if (name == nullptr || *name == '\0') return rootScope ? rootScope->id : 0;
    const std::size_t n = std::strlen(name);
    std::uint64_t found = 0;
    scopeIndex.visit([&](const SymScope* scope) {
        const char* s = scope->name;
        if (s == nullptr) return true;
        // Besides an exact match, a scope name with a parameter list matches its bare name: "f"
        // matches "f(int)" because the '(' sits at index 1 = strlen("f"). The first match in visit
        // order wins, and 0 means none was found.
        const char* paren = std::strchr(s, '(');
        if (std::strcmp(s, name) == 0 ||
            (paren != nullptr && static_cast<std::size_t>(paren - s) == n && std::strncmp(s, name, n) == 0)) {
            found = scope->id;
            return false;
        }
        return true;
    });
    return found;
}

// Descends from the root through the first child that contains the address at each level, and
// returns the outermost scope of the kind on that path; Other takes the first containing child.
// The result is kNoId when the chain ends before such a scope.
std::uint64_t SymDatabase::scope_at_address(std::uint64_t address, std::uint32_t kind) const
{
    const SymScope* current = rootScope;
    while (current != nullptr) {
        const SymScope* hit = nullptr;
        for (std::uint64_t id : current->children) {
            const SymScope* child = scope_by_id(id);
            if (child != nullptr && child->contains(address)) {
                hit = child;
                break;
            }
        }
        if (hit == nullptr) return kNoId;
        if (kind == SymScope::Other || hit->kind == kind) return hit->id;
        current = hit;
    }
    return kNoId;
}

// Descends in the same way. Among each level's children scanned before the containing one, it also
// keeps the child of the kind with the lowest start at or above the address. That child is
// returned when no containing scope of the kind is found.
std::uint64_t SymDatabase::scope_at_or_after_address(std::uint64_t address, std::uint32_t kind) const
{
    const SymScope* current = rootScope;
    const SymScope* candidate = nullptr;
    while (current != nullptr) {
        const SymScope* hit = nullptr;
        for (std::uint64_t id : current->children) {
            const SymScope* child = scope_by_id(id);
            if (child == nullptr) continue;
            const bool kindMatches = kind == SymScope::Other || child->kind == kind;
            if (child->contains(address)) {
                hit = child;
                break;
            }
            if (child->start >= address && kindMatches && (candidate == nullptr || child->start < candidate->start))
                candidate = child;
        }
        if (hit == nullptr) break;
        if (kind == SymScope::Other || hit->kind == kind) return hit->id;
        current = hit;
    }
    return candidate != nullptr ? candidate->id : kNoId;
}

std::uint64_t SymDatabase::type_count() const
{
    return typeIds.size();
}

std::uint64_t SymDatabase::type_id_at(std::uint64_t index) const
{
    return index < typeIds.size() ? typeIds[index] : kNoId;
}

SymType* SymDatabase::type_by_id(std::uint64_t id)
{
    auto it = typeMap.find(id);
    return it == typeMap.end() ? nullptr : it->second.get();
}

std::uint64_t SymDatabase::type_id_by_name(const char* name) const
{
    if (name == nullptr) return kNoId;
    auto it = typeNames.find(name);
    return it == typeNames.end() ? kNoId : it->second;
}

std::uint64_t SymDatabase::source_file_count() const
{
    return sourceFileMap.size();
}

const std::map<std::uint64_t, std::unique_ptr<SymSourceFile>>& SymDatabase::source_files() const
{
    return sourceFileMap;
}

SymSourceFile* SymDatabase::source_file_by_id(std::uint64_t id) const
{
    auto it = sourceFileMap.find(id);
    return it == sourceFileMap.end() ? nullptr : it->second.get();
}

std::uint64_t SymDatabase::add_source_file(const std::uint64_t*, const char* path, std::uint64_t id,
                                           SymSourceFileExtData* ext)
{
    // Taking ownership first means ext is freed on every early return, including when the id
    // already exists.
    std::unique_ptr<SymSourceFileExtData> owned(ext);
    // A missing id is made from the file count: with 3 files the new id is 0x40000003.
    if (id == kNoId) id = sourceFileMap.size() | 0x40000000u;
    if (sourceFileMap.count(id) != 0) return id;
    SymSourceFile* f = new_source_file(path, id);
    if (f == nullptr) return kNoId;
    f->ext = std::move(owned);
    return id;
}

std::uint64_t SymDatabase::source_file_id_by_path(const SourcePath& path) const
{
    auto it = sourcePaths.find(path.text().c_str());
    return it == sourcePaths.end() ? kNoId : it->second;
}

const char* SymDatabase::pubname_by_offset(std::uint64_t) const
{
    return nullptr;
}

const ElfSymEntry* SymDatabase::sym_entry_of_scope(std::uint64_t scopeId) const
{
    const SymScope* s = scope_by_id(scopeId);
    return s == nullptr ? nullptr : code_entry_at(s->start);
}

std::int32_t SymDatabase::code_size_by_producer(std::uint32_t producer, std::uint32_t language,
                                                std::uint64_t& out) const
{
    // Producer 0 to 4 and language 0 to 7 index codeSizeStats; out is set to 0 for any other pair.
    if (producer > 4 || language > 7) {
        out = 0;
        return QMV_E_INVALIDARG;
    }
    out = codeSizeStats[producer][language];
    return 0;
}

// After the first build, an acquire load serves calls without locking. The first caller builds the
// index under the stream mutex and checks again inside the lock, so the index is made once; the
// release store then publishes it.
Dwarf2SymbolData* SymDatabase::symbol_index()
{
    if (elf == nullptr || elf->stream() == nullptr) return nullptr;
    if (Dwarf2SymbolData* ready = symbolIndexReady.load(std::memory_order_acquire)) return ready;
    std::lock_guard<std::recursive_mutex> guard(elf->stream()->mutex);
    if (!symbolIndex) {
        symbolIndex = std::make_unique<Dwarf2SymbolData>(this, elf);
        symbolIndexReady.store(symbolIndex.get(), std::memory_order_release);
    }
    return symbolIndex.get();
}

std::int32_t SymDatabase::source_location_at(const std::uint64_t*, SourceLocation&)
{
    return QMV_E_INVALIDARG;
}

std::int32_t SymDatabase::symbol_at_address(const std::uint64_t* address, SymbolRecord& out)
{
    Dwarf2SymbolData* index = symbol_index();
    if (index == nullptr || address == nullptr) return QMV_E_INVALIDARG;
    return index->symbol_at(*address, out);
}

std::int32_t SymDatabase::symbols_at_address(const std::uint64_t* address, std::vector<SymbolRecord>& out)
{
    Dwarf2SymbolData* index = symbol_index();
    if (index == nullptr || address == nullptr) return QMV_E_INVALIDARG;
    return index->symbols_at(*address, out);
}

std::int32_t SymDatabase::symbol_by_name(const char* name, SymbolRecord& out)
{
    Dwarf2SymbolData* index = symbol_index();
    if (index == nullptr || name == nullptr) return QMV_E_INVALIDARG;
    return index->symbol_by_name(name, out);
}

std::int32_t SymDatabase::code_kind_at(const std::uint64_t* address, std::int32_t& out)
{
    Dwarf2SymbolData* index = symbol_index();
    if (index == nullptr || address == nullptr) return QMV_E_INVALIDARG;
    out = static_cast<std::int32_t>(index->mode_at(*address));
    return 0;
}

std::int32_t SymDatabase::addresses_for_line(const std::uint64_t*, const std::uint64_t*, std::uint8_t,
                                             std::uint64_t&, std::vector<std::uint64_t>&)
{
    return QMV_E_INVALIDARG;
}

const SymDatabase::FunctionMap& SymDatabase::functions_by_address() const
{
    return functionsByAddress;
}

std::int32_t SymDatabase::no_line_at(const std::uint64_t*, std::uint8_t&)
{
    return QMV_E_INVALIDARG;
}

const SymDatabase::VariableIndex& SymDatabase::variables() const
{
    return variableIndex;
}

const char* SymDatabase::variable_second_name(const SymVariable* v) const
{
    // The extras flag gates the map lookup, so a variable never given a second name needs no
    // search.
    if (!(v->extras & SymVariable::HasSecondName)) return nullptr;
    auto it = variableSecondNames.find(v->id);
    return it == variableSecondNames.end() ? nullptr : it->second;
}

std::uint64_t SymDatabase::variable_segment(const SymVariable* v) const
{
    if (!(v->extras & SymVariable::HasSegment)) return 0;
    auto it = variableSegments.find(v->id);
    return it == variableSegments.end() ? 0 : it->second;
}

void SymDatabase::set_variable_second_name(SymVariable* v, const char* name)
{
    variableSecondNames[v->id] = name;
    v->extras |= SymVariable::HasSecondName;
}

void SymDatabase::set_variable_segment(SymVariable* v, std::uint64_t segment)
{
    variableSegments[v->id] = segment;
    v->extras |= SymVariable::HasSegment;
}

const ElfSymEntry* SymDatabase::code_entry_at(std::uint64_t address) const
{
    for (const ElfSymEntry& e : symEntries) {
        // A linear scan that returns the first code entry covering the address. Testing address -
        // e.address < e.size avoids computing e.address + e.size, which could overflow.
        if ((e.flags & ElfSymEntry::Code) && address >= e.address && address - e.address < e.size) return &e;
    }
    return nullptr;
}

const ElfSymEntry* SymDatabase::data_entry_at(std::uint64_t address) const
{
    for (const ElfSymEntry& e : symEntries) {
        if ((e.flags & ElfSymEntry::Data) && address >= e.address && address - e.address < e.size) return &e;
    }
    return nullptr;
}

std::int32_t SymDatabase::copy_sym_entry(std::uint32_t index, ElfSymEntry& out) const
{
    if (index >= symEntries.size()) return QMV_E_INVALIDARG;
    out = symEntries[index];
    return 0;
}

const ElfSymEntry* SymDatabase::sym_entry(std::uint32_t index) const
{
    return index < symEntries.size() ? &symEntries[index] : nullptr;
}

}  // namespace internal
}  // namespace ryn
