/*
 * Builds a symbol database from an image's DWARF debug information. load creates the debug-data,
 * line, name and delay-slot readers, then walks type units and compilation units in offset order,
 * turning DIEs into unit, function, block and namespace scopes, variables and type records before
 * the base loader adds ELF symbols. While a unit is filed, the members m_Unit, m_WalkedUnit,
 * m_LastUnitScope and m_UnitDies describe it, and read_die_at, unit_scope_of and the line-table
 * callbacks read them; worker threads may prefetch later units' DIEs. After the walk, functions
 * are sorted by address and cut into indexed pieces with per-group maximum ends, which
 * function_scope_at searches backwards. Line queries take the image's stream mutex because line
 * tables are built on demand.
 */
#include "symbols/DwarfDatabase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "common/Log.h"
#include "symbols/DwarfElfImage.h"
#include "symbols/DwarfOverlayDatabase.h"
#include "symbols/DwarfUnitDies.h"
#include "symbols/ElfInterfaceObjects.h"

namespace ryn {
namespace internal {

namespace {

vexaov::Log s_Log("vexa.ov.symbols.dwarf");

// DIE nesting deeper than this is not walked (real code nests a few dozen levels at most).
constexpr int kMaxDepth = 256;

}  // namespace


// When elf is null, m_Image stays null, and load then returns kDwarfInvalidArg without reading
// anything.
Dwarf2Database::Dwarf2Database(ElfFile* elf) : SymDatabase(elf), m_Image(nullptr) {
  if (elf != nullptr) {
    m_OwnedImage.reset(new DwarfElfImage(elf));
    m_Image = m_OwnedImage.get();
  }
}

// The image is borrowed, not owned. A debug_unit of 0 is treated as 1, because make_scope divides
// addresses by it. For machines 200, 22128 and 22144, externalNames is set, which gives external
// variables a second name and records external functions by name.
Dwarf2Database::Dwarf2Database(DwarfImage* image, std::uint32_t debug_unit) : SymDatabase(nullptr), m_Image(image) {
  debugUnit = debug_unit == 0 ? 1 : debug_unit;
  if (image != nullptr) {
    std::uint16_t m = image->machine();
    externalNames = (m == 200 || m == 22128 || m == 22144) ? 1 : 0;
  }
}

Dwarf2Database::~Dwarf2Database() = default;

// With an image, strings go into its pool; otherwise into m_OwnStrings, where inserting an
// existing text returns the copy already stored.
const char* Dwarf2Database::intern(const std::string& text) {
  if (m_Image != nullptr) return m_Image->intern(text.c_str());
  return m_OwnStrings.insert(text).first->c_str();
}

std::uint64_t Dwarf2Database::add_source_file(const std::uint64_t* unitId, const char* path, std::uint64_t id,
                                              SymSourceFileExtData* ext) {
  // Takes ownership of ext and creates an empty DwarfSourceData when none is given. Only a record
  // whose unit is still unset gets the caller's unit id.
  std::unique_ptr<SymSourceFileExtData> record(ext);
  if (record == nullptr) record.reset(new DwarfSourceData());
  if (auto* d = dynamic_cast<DwarfSourceData*>(record.get()))
    if (d->unit == kDwarfNoId && unitId != nullptr) d->unit = *unitId;
  // The base keeps the record only when it creates a new file.
  return SymDatabase::add_source_file(unitId, path, id, record.release());
}

// ---------------------------------------------------------------------------------------------------------------
// Loading

std::uint32_t Dwarf2Database::producer_kind(const char* producer) const {
  // Returns 0 for an unknown or missing producer and 1 to 4 otherwise. "GNU" is tested before any
  // machine check, so a GNU producer is always 2. Kind 3 later shifts file numbers by one in
  // make_function_data, and kind 4 selects the units link_rvct_units links.
  if (producer == nullptr || *producer == 0) return 0;
  const std::uint16_t m = m_Image != nullptr ? m_Image->machine() : 0;
  auto has = [producer](const char* s) { return std::strstr(producer, s) != nullptr; };
  if (has("GNU")) return 2;
  if (m == 4 && has("Forgewright Embrel")) return 1;
  if ((m == 20 || m == 21) && has("QM EABI PPC")) return 1;
  if (m == 40 && has("Gallimere")) return 1;
  if (m == 40 && has("ADS")) return 3;
  if (m == 40 && has("ARM/Thumb C/C++ Compiler, RVCT2.2")) return 4;
  if ((m == 200 || m == 22128 || m == 22144) && has("Quillmark")) return 1;
  switch (m) {
    case 200: case 22128: case 22144: case 53: case 69: case 70: case 71: case 72: case 115: case 132:
      if (has("Gallimere")) return 1;
      break;
    case 19951:
      if (has("Forgewright") || has("Gallimere")) return 1;
      break;
    default: break;
  }
  return 0;
}

std::uint32_t Dwarf2Database::language_class(const DieAttr* language) {
  // A missing language attribute gives 6, the same class as codes 0x41 and 0x8001, which
  // add_unit_asm_pieces also treats as assembler. Every result lies in 0 to 7 and indexes
  // codeSizeStats.
  if (language == nullptr) return 6;
  switch (attr_constant(language)) {
    case 0x1: case 0x2: case 0xC: return 1;
    case 0x4: case 0x19: case 0x1A: case 0x21: case 0x2A: case 0x2B: return 2;
    case 0x7: case 0x8: return 7;
    case 0x9: return 3;
    case 0x41: case 0x8001: return 6;
    default: return 0;
  }
}

// The readers must exist before walk_units, which uses m_Debug for DIEs, m_Lines for file names
// and m_Names for pubnames. When an id beyond 4 GiB was met, the walk's results stay, but the base
// load is not run and isLoaded stays unset.
std::int32_t Dwarf2Database::load() {
  if (m_Image == nullptr) return kDwarfInvalidArg;
  m_Debug.reset(new Dwarf2DebugData(m_Image, debugUnit));
  m_Lines.reset(new Dwarf2LineData(m_Image, this, debugUnit));
  m_Names.reset(new Dwarf2Names(m_Image));
  m_DelaySlots.reset(new Dwarf2DelaySlots(m_Image));
  walk_units();
  if (tooWideId != 0) {
    if (s_Log.isEnabled(vexaov::logERROR)) {
      char offset[24];
      std::snprintf(offset, sizeof offset, "0x%llx", static_cast<unsigned long long>(tooWideId));
      s_Log.Get(std::string("debugging information entry at .debug_info offset ") + offset +
                    " lies beyond the 4 GiB that scope and variable ids can address; the image is not loaded",
                vexaov::logERROR);
    }
    return kIdsTooWide;
  }
  // ELF symbols become functions where DWARF describes none.
  std::int32_t rc = SymDatabase::load();
  if (rc != 0) return rc;
  // die_name sets namespaceOwner when it prefixes a name with its namespace. Those functions are
  // filed again in the names index under the qualified name.
  if (m_QualifiedNames) {
    for (const SymScope* s : m_Functions)
      if (s->namespaceOwner != kDwarfNoId && s->name != nullptr) m_Names->rename(s->name, s->id);
  }
  isLoaded = 1;
  return kDwarfOk;
}

// Offsets below info_size lie in .debug_info and are looked up in m_AllUnits, which is sorted by
// offset. For example, with units at 0 (size 0x40) and 0x40 (size 0x80), offset 0x50 steps back
// from the end to the unit at 0x40 and lies within it. Offsets in the gap after a unit give
// nullptr.
const UnitHeader* Dwarf2Database::unit_header_of(std::uint64_t offset) const {
  if (m_Debug == nullptr) return nullptr;
  if (offset < m_Debug->info_size()) {
    // Most references lead into the unit being walked. Units do not overlap, so it is the one the search finds.
    if (m_WalkedUnit != nullptr && offset >= m_WalkedUnit->offset && offset - m_WalkedUnit->offset < m_WalkedUnit->size)
      return m_WalkedUnit;
    auto it = std::upper_bound(m_AllUnits.begin(), m_AllUnits.end(), offset,
                               [](std::uint64_t o, const UnitHeader& h) { return o < h.offset; });
    if (it == m_AllUnits.begin()) return nullptr;
    --it;
    return offset < it->offset + it->size ? &*it : nullptr;
  }
  // Type units are found by the greatest recorded start at or below the offset, without a size
  // check. Offsets at or past combined_end give nullptr.
  if (offset >= m_Debug->combined_end() || m_TypeUnits.empty()) return nullptr;
  auto it = std::upper_bound(m_TypeUnits.begin(), m_TypeUnits.end(), offset);
  if (it == m_TypeUnits.begin()) return nullptr;
  auto h = m_TypeUnitHeaders.find(*(it - 1));
  return h == m_TypeUnitHeaders.end() ? nullptr : &h->second;
}

// m_Units holds unit scope ids in ascending order, and they are compared with DIE offsets here. An
// offset at or past the last one belongs to the unit being walked, which is answered through
// m_LastUnitScope.
SymScope* Dwarf2Database::unit_scope_of(std::uint64_t offset) const {
  if (m_Units.empty() || offset < m_Units.front()) return nullptr;
  if (offset >= m_Units.back()) return m_LastUnitScope;  // the unit being walked
  auto it = std::upper_bound(m_Units.begin(), m_Units.end(), offset);
  return scope_by_id(*(it - 1));
}

// Tries the prefetched DIE table first and decodes the section otherwise. An offset in no known
// unit is read with the header of the unit being walked.
bool Dwarf2Database::read_die_at(std::uint64_t offset, DieEntry& out) {
  // A reference into another unit is read with that unit's header.
  const UnitHeader* h = unit_header_of(offset);
  if (h == nullptr) h = &m_Unit;
  std::uint64_t at = offset;
  if (m_UnitDies != nullptr && m_UnitDies->read(h, at, out, true)) return true;
  return m_Debug->read_die(h, at, out);
}

bool Dwarf2Database::read_walked_die(const UnitHeader* unit, std::uint64_t& offset, DieEntry& out) {
  if (m_UnitDies != nullptr && m_UnitDies->read(unit, offset, out, false)) return true;
  return m_Debug->read_die(unit, offset, out);
}

// The type-unit pass fills type_signatures, m_TypeUnitHeaders and m_TypeUnits. The
// compilation-unit pass fills m_AllUnits before any DIE is filed.
void Dwarf2Database::walk_units() {
  // Type units: record their signatures; their DIEs are read only when a type is asked for.
  const std::uint64_t types_end = m_Debug->combined_end();
  std::uint64_t off = m_Debug->types_base();
  while (off < types_end) {
    std::uint64_t at = off;
    UnitHeader h;
    if (!m_Debug->read_type_unit_header(at, h)) break;
    // Only DWARF versions 2 to 4 are recorded; other units are still stepped over by their length.
    if (h.version >= 2 && h.version <= 4) {
      m_Debug->type_signatures().emplace(h.type_signature, h.type_offset);
      m_TypeUnitHeaders.emplace(off, h);
      m_TypeUnits.push_back(off);
    }
    // Stops at a zero or overrunning length, and when 23 bytes or fewer remain after a unit.
    if (h.size == 0 || h.size > types_end - off) break;
    off += h.size;
    if (types_end - off <= 23) break;
  }

  // Every compilation-unit header first, so that references across units find their unit.
  const std::uint64_t info = m_Debug->info_size();
  bool warned = false;
  // A tail shorter than 11 bytes is not read as a header.
  for (off = 0; off + 11 <= info;) {
    std::uint64_t at = off;
    UnitHeader h;
    if (!m_Debug->read_unit_header(at, h) || h.size == 0) break;
    if (h.version >= 2 && h.version <= 4) {
      m_AllUnits.push_back(h);
    } else if (!warned) {
      // Other versions have another header layout; they are stepped over by their length.
      warned = true;
      if (s_Log.isEnabled(vexaov::logWARNING))
        s_Log.Get("compilation unit of DWARF version " + std::to_string(h.version) + " skipped",
                  vexaov::logWARNING);
    }
    if (h.size > info - off) break;
    off += h.size;
  }

  // Workers decode the DIEs of the next units while this thread files each unit, in unit order. Unless told
  // otherwise, only an image with at least 4 MB of .debug_info takes them: below that, starting the threads costs
  // about what they save.
  constexpr std::uint64_t kParallelLoadMinInfo = 4u << 20;
  // An explicit m_LoadThreads always wins. Otherwise the default thread count applies only from 4
  // MiB of .debug_info, and smaller images use one thread.
  const unsigned threads = m_LoadThreads != 0          ? m_LoadThreads
                           : info >= kParallelLoadMinInfo ? dwarf_default_load_threads()
                                                          : 1;
  std::unique_ptr<DwarfUnitPrefetch> prefetch;
  // Prefetching needs more than one thread and more than one unit. It runs threads - 1 workers,
  // and the last argument, which passes twice that count, is taken as the bound on units decoded
  // ahead.
  if (threads > 1 && m_AllUnits.size() > 1)
    prefetch.reset(new DwarfUnitPrefetch(*m_Debug, m_AllUnits, threads - 1, 2 * static_cast<std::size_t>(threads - 1)));
  for (std::size_t k = 0; k < m_AllUnits.size(); ++k) {
    const UnitHeader& h = m_AllUnits[k];
    m_Unit = h;
    // m_WalkedUnit points into m_AllUnits, so that vector must not grow while units are walked.
    m_WalkedUnit = &h;
    m_UnitDies.reset();  // before the next is taken: one table less in memory
    if (prefetch != nullptr) m_UnitDies = prefetch->take(k);
    std::uint64_t at = h.offset;
    UnitHeader again;
    // The header is read again so that at ends on the unit's first DIE, whose offset is the unit
    // scope's id.
    if (!m_Debug->read_unit_header(at, again)) break;
    std::uint64_t unit_end = std::min(h.offset + h.size, info);
    const std::uint64_t unit_die = at;
    walk_dies(rootScope, at, unit_end, 0);
    // File names are resolved only when the unit DIE produced a scope, which make_scope does not
    // do for declarations or inline DIEs.
    if (scope_by_id(unit_die) != nullptr && m_Lines != nullptr) m_Lines->resolve_files(unit_die);
    shrink_unit_scopes(h.offset, h.offset + h.size);
  }
  // Clearing these stops unit_header_of and unit_line_info from using the shortcuts for the last
  // walked unit.
  m_UnitDies.reset();
  m_WalkedUnit = nullptr;
  prefetch.reset();

  scopeIndex.shrink();
  variableIndex.shrink();
  m_Functions.shrink_to_fit();
  typeIds.shrink_to_fit();
  // build_function_index uses positions in the sorted m_Functions, so it must run after the sort
  // and again after any change to the list.
  sort_function_list(m_Functions);
  build_function_index();

  // Declared variables are added only after every unit is walked, so that a definition in any unit
  // takes precedence.
  add_declared_globals();
  idPool.pack(rootScope->children);
  idPool.pack(rootScope->variables);
  if (m_Image != nullptr && m_Image->machine() == 40) link_rvct_units();
}

// A variable that is only declared becomes a global when no global of its name (first or second) exists. The
// names of the globals are hashed once: looking each declaration up among all globals grew with their product.
void Dwarf2Database::add_declared_globals() {
  // The string_views point at variable names and second names, which must stay alive as long as
  // the set.
  std::unordered_set<std::string_view> names;
  auto add_names = [&](const SymVariable* v) {
    if (v == nullptr) return;
    if (v->name != nullptr) names.insert(v->name);
    if (const char* second = variable_second_name(v)) names.insert(second);
  };
  for (std::uint64_t id : rootScope->variables) add_names(variable_by_id(id));
  for (const auto& kv : m_DeclaredVariables) {
    // Each added declaration's names join the set, so a later declaration with the same name is
    // skipped as well.
    if (names.count(kv.first) != 0) continue;
    rootScope->variables.append(kv.second);
    add_names(variable_by_id(kv.second));
  }
  m_DeclaredVariables.clear();
}

// RVCT 2.2 units without a compilation directory name the same source as a unit that has one: the two primary
// files are linked to each other.
void Dwarf2Database::link_rvct_units() {
  // Only kind-4 units that have a comp_dir are keyed here. Of two with the same name, emplace
  // keeps the first.
  std::map<std::string, std::uint64_t> by_name;
  for (std::uint64_t id : rootScope->children) {
    SymScope* u = scope_by_id(id);
    const DwarfCUData* cu = cu_data(u);
    if (cu != nullptr && cu->producer == 4 && cu->comp_dir != nullptr && cu->name != nullptr)
      by_name.emplace(cu->name, primary_file_of_unit(u));
  }
  if (by_name.empty()) return;
  for (std::uint64_t id : rootScope->children) {
    SymScope* u = scope_by_id(id);
    const DwarfCUData* cu = cu_data(u);
    if (cu == nullptr || cu->producer != 4 || cu->name == nullptr || cu->comp_dir != nullptr) continue;
    auto it = by_name.find(cu->name);
    if (it == by_name.end()) continue;
    const std::uint64_t own = primary_file_of_unit(u);
    SymSourceFile* f = source_file_by_id(own);
    SymSourceFile* mapped = source_file_by_id(it->second);
    // Links both ways: the unit without a comp_dir points to the named one through firstLink, and
    // the named one points back through secondLink.
    if (f != nullptr) f->firstLink = it->second;
    if (mapped != nullptr) mapped->secondLink = own;
  }
}

// The id lists of a unit's scopes grow by doubling while the unit is walked; once it is done they move into the id
// pool at their length, so that the next units reuse the space.
void Dwarf2Database::shrink_unit_scopes(std::uint64_t begin, std::uint64_t end) {
  scopeIndex.visit(begin, end, [&](SymScope* s) {
    // The root's lists keep growing across units, so they are packed only once, at the end of
    // walk_units.
    if (s == rootScope) return true;
    idPool.pack(s->children);
    idPool.pack(s->variables);
    idPool.pack(s->declarations);
    return true;
  });
}

void Dwarf2Database::sort_function_list(std::vector<SymScope*>& list) {
  // Orders functions by start ascending, then by end descending, then by id descending. An
  // enclosing range therefore precedes the ranges inside it: [0x100,0x200) comes before
  // [0x100,0x180), and the innermost scope is the last one holding an address.
  std::stable_sort(list.begin(), list.end(), [](const SymScope* a, const SymScope* b) {
    if (a->start != b->start) return a->start < b->start;
    if (a->end != b->end) return a->end > b->end;
    return a->id > b->id;
  });
}

void Dwarf2Database::skip_subtree(std::uint64_t& offset, const DieEntry& die, int depth) {
  if (!die.has_children) return;
  const DieAttr* sib = find_attr(&die, dw::AT_sibling);
  const std::uint64_t unit_end = m_Unit.offset + m_Unit.size;
  if (sib != nullptr) {
    // A sibling reference that points ahead of the current position and inside the unit is a jump
    // past the whole subtree.
    std::uint64_t target = attr_reference(sib, m_Unit.offset);
    // A sibling that does not lie behind the current position inside the unit is ignored.
    if (target > offset && target <= unit_end) {
      offset = target;
      return;
    }
  }
  // Beyond kMaxDepth the rest of the unit is given up.
  if (depth > kMaxDepth) {
    offset = unit_end;
    return;
  }
  DieEntry child;
  // Without a usable sibling, each following DIE is read and skipped in turn until a read fails or
  // the unit ends.
  while (offset < unit_end) {
    if (!read_walked_die(&m_Unit, offset, child)) return;
    skip_subtree(offset, child, depth + 1);
  }
}

void Dwarf2Database::walk_dies(SymScope* parent, std::uint64_t& offset, std::uint64_t end, int depth) {
  if (depth > kMaxDepth) {
    offset = end;
    return;
  }
  DieEntry die;
  DieEntry linked;
  while (offset < end) {
    // die is reused each iteration. die.link points to the local linked entry, so it is valid only
    // until the next DIE is read.
    if (!read_walked_die(&m_Unit, offset, die)) return;
    const DieAttr* ref = find_attr(&die, dw::AT_abstract_origin);
    if (ref == nullptr) ref = find_attr(&die, dw::AT_specification);
    if (ref != nullptr && read_die_at(attr_reference(ref, m_Unit.offset), linked)) die.link = &linked;
    switch (die.tag) {
      case 0x01: case 0x02: case 0x04: case 0x0F: case 0x10: case 0x12: case 0x13: case 0x15: case 0x16:
      case 0x17: case 0x1F: case 0x20: case 0x21: case 0x24: case 0x26: case 0x2F: case 0x30: case 0x35:
      case 0x37: case 0x38: case 0x3B: case 0x3E: {
        // Every type DIE's offset goes into typeIds. Named types that are not declarations also go
        // into typeNames.
        typeIds.push_back(die.offset);
        const char* name = die_name(die, kDwarfNoId, false);
        const DieAttr* decl = find_attr(&die, dw::AT_declaration);
        if (name != nullptr && !(decl != nullptr && attr_flag(decl))) typeNames.emplace(name, die.offset);
        // A null parent means this subtree belongs to a declaration; its types are recorded but
        // not descended into.
        if (parent == nullptr) {
          skip_subtree(offset, die, depth);
          break;
        }
        if (name != nullptr && parent->kind == SymScope::Namespace) parent->declarations.append(die.offset);
        // Children of tags 0x02 and 0x13 are walked with the same parent, so scopes and variables
        // inside them are filed under the enclosing scope.
        if ((die.tag == 0x02 || die.tag == 0x13) && die.has_children)
          walk_dies(parent, offset, end, depth + 1);
        else
          skip_subtree(offset, die, depth);
        break;
      }
      // These DIEs are not skipped, so any children they have are read by this loop at the current
      // level.
      case 0x03: case 0x0A: case 0x41:
        break;
      case 0x05: case 0x18: case 0x27: case 0x34: {
        SymVariable* v = make_variable(die);
        if (v != nullptr) {
          const DieAttr* ext = find_attr(&die, dw::AT_external);
          SymScope* owner = nullptr;
          // External variables always go to the root. Others go to the nearest ancestor that is
          // not a namespace, and to the root when every ancestor is one. The guard bounds the
          // climb to kMaxDepth steps.
          if (ext != nullptr && attr_flag(ext)) {
            owner = rootScope;
          } else if (parent != nullptr) {
            owner = parent;
            for (int guard = 0; owner != nullptr && owner->kind == SymScope::Namespace && guard < kMaxDepth; ++guard)
              owner = scope_by_id(owner->parent);
            if (owner != nullptr && owner->kind == SymScope::Namespace) owner = nullptr;
            // Tags 0x05 and 0x18 count as parameters only when they end up in a non-namespace
            // scope.
            if (owner != nullptr && (die.tag == 0x05 || die.tag == 0x18)) v->parameter = 1;
            if (owner == nullptr) owner = rootScope;
          }
          if (owner != nullptr) {
            owner->variables.append(v->id);
            v->ownerScope = owner->id;
          }
        } else {
          // A variable without a location is still recorded as a namespace declaration when it is
          // marked as one.
          const DieAttr* decl = find_attr(&die, dw::AT_declaration);
          if (decl != nullptr && parent != nullptr && parent->kind == SymScope::Namespace)
            parent->declarations.append(die.offset);
        }
        skip_subtree(offset, die, depth);
        break;
      }
      case 0x0B: case 0x11: case 0x1D: case 0x1E: case 0x2E: case 0x39: case 0x3C: {
        // make_scope walks the subtree itself and returns nullptr for declarations, abstract
        // inline DIEs and id collisions.
        SymScope* s = make_scope(offset, die, parent, depth);
        if (s != nullptr && parent != nullptr) {
          s->parent = parent->id;
          parent->children.append(s->id);
          if (s->kind == SymScope::Namespace) {
            // A namespace nested directly in "std" is dropped together with its entry in the
            // index, but its id stays in parent->children.
            if (parent->name != nullptr && std::strcmp(parent->name, "std") == 0) {
              remove_scope(s->id);
              s = nullptr;
            } else {
              add_namespace(s);
            }
          }
        }
        // By now make_scope has walked the unit's children, so add_unit_asm_pieces sees every
        // child function.
        if (s != nullptr && (die.tag == 0x11 || die.tag == 0x3C)) {
          // The unit DIE is read again: its attributes still point into the section.
          add_unit_asm_pieces(die, s);
        }
        break;
      }
      default:
        skip_subtree(offset, die, depth);
        break;
    }
  }
}

SymScope* Dwarf2Database::make_scope(std::uint64_t& offset, DieEntry& die, SymScope* parent, int depth) {
  const DieAttr* inl = find_attr(&die, dw::AT_inline);
  if (inl != nullptr) {
    std::uint64_t v = attr_constant(inl);
    // Inline values 1 and 3, or a DIE with neither low_pc nor entry_pc, describe an abstract
    // instance. It gets no scope, and its subtree is skipped.
    if (v == 1 || v == 3 || (!has_attr(&die, dw::AT_low_pc) && !has_attr(&die, dw::AT_entry_pc))) {
      skip_subtree(offset, die, depth);
      return nullptr;
    }
  }
  const std::uint64_t unit_end = m_Unit.offset + m_Unit.size;
  // The end of this DIE's children is its sibling target when that lies ahead inside the unit,
  // else the unit end.
  auto level_end = [&]() {
    const DieAttr* sib = find_attr(&die, dw::AT_sibling);
    if (sib != nullptr) {
      std::uint64_t t = attr_reference(sib, m_Unit.offset);
      if (t > offset && t <= unit_end) return t;
    }
    return unit_end;
  };
  const DieAttr* decl = find_attr(&die, dw::AT_declaration);
  // A declaration's children are walked with a null parent, so their types are recorded but no
  // scopes or variables are made.
  if (decl != nullptr && attr_flag(decl)) {
    if (parent != nullptr && parent->kind == SymScope::Namespace) parent->declarations.append(die.offset);
    if (die.has_children) {
      std::uint64_t e = level_end();
      walk_dies(nullptr, offset, e, depth + 1);
      // If the walk stopped before the sibling, the position jumps to it. With no sibling the unit
      // end is the bound, and there is nothing to jump to.
      if (offset < e && e != unit_end) offset = e;
    }
    return nullptr;
  }
  SymScope* s = new_scope(die.offset);
  if (s == nullptr) {
    skip_subtree(offset, die, depth);
    return nullptr;
  }
  s->name = die_name(die, s->id, false);
  const DieAttr* lo = find_attr(&die, dw::AT_low_pc);
  if (lo == nullptr) lo = find_attr(&die, dw::AT_entry_pc);
  // Addresses are counted in units of debugUnit: with debugUnit 2, low_pc 0x1000 gives start
  // 0x800.
  s->start = lo != nullptr ? attr_address(lo) / debugUnit : 0;
  s->base = s->start;
  const DieAttr* hi = find_attr(&die, dw::AT_high_pc);
  bool have_range = false;
  if (hi != nullptr) {
    // An address-form high_pc is absolute; any other form is a length added to start. For example,
    // low 0x1000 and constant 0x40 give end 0x1040 with debugUnit 1.
    if (hi->form == dw::addr || hi->form == dw::ref_addr)
      s->end = attr_address(hi) / debugUnit;
    else
      s->end = attr_constant(hi) / debugUnit + s->start;
    have_range = true;
  } else if (const DieAttr* rng = find_attr(&die, dw::AT_ranges)) {
    // A unit DIE's range list is based on its own scope; other DIEs use the scope of their unit.
    const bool unit_die = die.tag == 0x11 || die.tag == 0x3C;
    const SymScope* us = unit_die ? s : unit_scope_of(die.offset);
    if (us != nullptr) {
      std::uint64_t low = 0, high = 0;
      std::vector<SymRangeList::Range>& ranges = m_RangeScratch;
      ranges.clear();
      const bool read = m_Debug->range_list(attr_offset(rng), us->base, &m_Unit, low, high, ranges);
      s->ranges.assign(ranges);
      if (read && !s->ranges.empty()) {
        s->start = low;
        s->end = high;
        have_range = true;
      }
    }
  }
  // A scope with no range of its own that starts inside its parent is given the parent's end.
  if (!have_range && parent != nullptr && s->start >= parent->start && s->start < parent->end) s->end = parent->end;
  // A reversed range collapses to empty at start.
  if (s->end < s->start) s->end = s->start;

  // The block of vendor attribute 0x2020 is read as 32-bit ids appended to the scope's variables,
  // but only when the block lies within the section data and the attribute.
  if (const DieAttr* vendor = find_attr(&die, 0x2020)) {
    std::uint64_t len = 0, pos = 0;
    const std::uint8_t* b = attr_block(vendor, &len, &pos);
    if (b != nullptr && b >= m_Debug->section(Dwarf2DebugData::kInfo).data() && b + len <= vendor->end) {
      DwarfByteReader r(b, b + len, pos, m_Debug->swap(), m_Debug->reloc_image());
      while (r.left() >= 4) s->variables.append(r.u32r());
    }
  }

  switch (die.tag) {
    case 0x0B: s->kind = SymScope::Block; break;
    case 0x11: case 0x3C: {
      s->kind = SymScope::Unit;
      // m_ScopeData owns the record; s->ext is a non-owning pointer to it.
      std::unique_ptr<DwarfCUData> cu(new DwarfCUData());
      cu->unit = m_Unit;
      cu->producer = producer_kind(attr_string(find_attr(&die, dw::AT_producer)));
      cu->language = language_class(find_attr(&die, dw::AT_language));
      cu->comp_dir = attr_string(find_attr(&die, dw::AT_comp_dir));
      cu->name = attr_string(find_attr(&die, dw::AT_name));
      const DieAttr* stmt = find_attr(&die, dw::AT_stmt_list);
      cu->stmt_list = stmt != nullptr ? attr_offset(stmt) : kDwarfNoId;
      s->ext = cu.get();
      m_ScopeData.push_back(std::move(cu));
      // Units arrive in ascending offset order.
      m_Units.push_back(s->id);
      m_LastUnitScope = s;
      // Called now so that the primary source file is registered with this unit's id before its
      // functions need it.
      primary_file_of_unit(s);
      break;
    }
    case 0x1D:
      // An inlined call is marked, then filed like a function.
      s->inlined = 1;
      [[fallthrough]];
    case 0x2E:
      // A zero-length function keeps its default kind and is not indexed.
      if (s->start == s->end) break;
      s->kind = SymScope::Function;
      make_function_data(die, s);
      add_function_scope(s);
      // External functions are recorded by name for scope_id_by_name, and only when externalNames
      // is set.
      if (externalNames && s->name != nullptr) {
        const DieAttr* ext = find_attr(&die, dw::AT_external);
        if (ext != nullptr && attr_flag(ext)) m_ExternalFunctions.emplace(s->name, s->id);
      }
      break;
    case 0x39: {
      s->kind = SymScope::Namespace;
      make_namespace_data(die, s);
      // A nested namespace's name becomes "outer::inner", with an empty part where a name is
      // missing: an unnamed namespace inside "a" becomes "a::".
      if (parent != nullptr && parent->kind == SymScope::Namespace)
        s->name = intern(std::string(parent->name != nullptr ? parent->name : "") + "::" + (s->name ? s->name : ""));
      break;
    }
    default: break;
  }

  if (die.has_children) {
    std::uint64_t e = level_end();
    walk_dies(s, offset, e, depth + 1);
    if (offset < e && e != unit_end) offset = e;
  }
  return s;
}

SymVariable* Dwarf2Database::make_variable(DieEntry& die) {
  const DieAttr* loc = nullptr;
  // The last location attribute wins. A DIE without one gets no variable.
  for (int i = 0; i < die.attr_count; ++i)
    if (die.attrs[i].name == dw::AT_location) loc = &die.attrs[i];
  if (loc == nullptr) return nullptr;
  SymVariable* v = new_variable(die.offset);
  if (v == nullptr) return nullptr;
  const DieAttr* ext = find_attr(&die, dw::AT_external);
  // External variables may take their name from the pubnames index. With externalNames, the plain
  // name is kept as a second name when it is a different pointer.
  if (ext != nullptr && attr_flag(ext)) {
    v->name = die_name(die, kDwarfNoId, true);
    if (externalNames) {
      const char* second = die_name(die, kDwarfNoId, false);
      if (second != v->name && second != nullptr) set_variable_second_name(v, second);
    }
  } else {
    v->name = die_name(die, kDwarfNoId, false);
  }
  v->qualifiedName = die.qualified_mark;
  v->location = attr_value(loc);
  if (const DieAttr* t = find_attr(&die, dw::AT_type)) {
    v->typeId = attr_reference(t, m_Unit.offset);
  } else {
    v->typeId = 0;
    // Without its own type, the type comes from the abstract origin and then the specification; a
    // type found on the specification overwrites the origin's. References are resolved against the
    // other DIE's unit.
    for (std::uint32_t name : {dw::AT_abstract_origin, dw::AT_specification}) {
      const DieAttr* ref = find_attr(&die, name);
      DieEntry other;
      if (ref == nullptr || !read_die_at(attr_reference(ref, m_Unit.offset), other)) continue;
      const DieAttr* t2 = find_attr(&other, dw::AT_type);
      if (t2 != nullptr) v->typeId = attr_reference(t2, other.unit != nullptr ? other.unit->offset : 0);
    }
  }
  if (const DieAttr* seg = find_attr(&die, dw::AT_segment)) set_variable_segment(v, attr_constant(seg));
  // The filters below run after new_variable. Unnamed variables, artificial ones other than
  // "this", and declarations all yield nullptr.
  if (v->name == nullptr) return nullptr;
  const DieAttr* art = find_attr(&die, dw::AT_artificial);
  if (art != nullptr && attr_flag(art) && std::strcmp(v->name, "this") != 0) return nullptr;
  const DieAttr* decl = find_attr(&die, dw::AT_declaration);
  if (decl != nullptr && attr_flag(decl)) {
    // Declarations wait in m_DeclaredVariables until add_declared_globals decides whether they
    // become globals.
    m_DeclaredVariables.emplace(v->name, v->id);
    return nullptr;
  }
  return v;
}

const char* Dwarf2Database::linkage_name(const DieEntry& die, std::uint64_t id, bool record) {
  const char* ln = nullptr;
  // The last linkage-name attribute wins. A name the image cannot demangle, or that demangles to
  // itself, is returned mangled.
  for (int i = 0; i < die.attr_count; ++i)
    if (die.attrs[i].name == dw::AT_MIPS_linkage_name) ln = attr_string(&die.attrs[i]);
  if (ln == nullptr) return nullptr;
  std::string out;
  if (m_Image != nullptr && m_Image->demangle(ln, out) && !out.empty() && out != ln) {
    // With record set, the mangled spelling is mapped to the scope id so that scope_id_by_name can
    // find it without a scan.
    if (record && id != kDwarfNoId) m_Mangled.emplace(ln, id);
    return intern(out);
  }
  return ln;
}

// A namespace is filed once its subtree is walked, when its declarations are complete. A DIE lies in one
// namespace only, and declarations come in DIE order, so each list is sorted and a search of all of them by offset
// finds what a search of every namespace's list in filing order finds. New lists join a short sorted tail that is
// merged into the main array once it is long.
void Dwarf2Database::add_namespace(SymScope* ns) {
  m_Namespaces.push_back(ns);
  // One unsorted list switches namespace_declaring to the per-namespace scan for good, because the
  // flag is never cleared.
  if (!std::is_sorted(ns->declarations.begin(), ns->declarations.end())) m_UnsortedDeclarations = true;
  const std::size_t middle = m_DeclarationTail.size();
  // The new entries are sorted by offset (and by owner for equal offsets), so merging keeps the
  // tail sorted in about linear time.
  for (std::uint64_t offset : ns->declarations) m_DeclarationTail.emplace_back(offset, ns);
  std::inplace_merge(m_DeclarationTail.begin(), m_DeclarationTail.begin() + static_cast<std::ptrdiff_t>(middle),
                     m_DeclarationTail.end());
  // At 4096 entries the tail is merged into the main array and emptied. This keeps each
  // add_namespace from merging the whole main array.
  if (m_DeclarationTail.size() < 4096) return;
  const std::size_t old = m_DeclarationOwners.size();
  m_DeclarationOwners.insert(m_DeclarationOwners.end(), m_DeclarationTail.begin(), m_DeclarationTail.end());
  std::inplace_merge(m_DeclarationOwners.begin(), m_DeclarationOwners.begin() + static_cast<std::ptrdiff_t>(old),
                     m_DeclarationOwners.end());
  m_DeclarationTail.clear();
}

const SymScope* Dwarf2Database::namespace_declaring(std::uint64_t offset) const {
  if (m_UnsortedDeclarations) {
    for (const SymScope* ns : m_Namespaces)
      if (std::binary_search(ns->declarations.begin(), ns->declarations.end(), offset)) return ns;
    return nullptr;
  }
  // The main array and the tail are each bisected. An offset lies in one namespace only, so at
  // most one of them can match.
  for (const auto* list : {&m_DeclarationOwners, &m_DeclarationTail}) {
    auto at = std::lower_bound(list->begin(), list->end(), offset,
                               [](const std::pair<std::uint64_t, const SymScope*>& e, std::uint64_t o) {
                                 return e.first < o;
                               });
    if (at != list->end() && at->first == offset) return at->second;
  }
  return nullptr;
}

// Tries, in order: the linkage name; the pubnames entry (only with use_pubnames); AT_name; the
// abstract origin's linkage name, name or specification; and finally the DIE's own specification.
const char* Dwarf2Database::die_name(DieEntry& die, std::uint64_t id, bool use_pubnames) {
  if (const char* n = linkage_name(die, id, true)) return n;
  if (use_pubnames && m_Names != nullptr) {
    if (const char* p = m_Names->name_at(die.offset)) {
      std::string out;
      if (m_Image != nullptr && m_Image->demangle(p, out) && !out.empty() && out != p) return intern(out);
      return p;
    }
  }
  for (int i = 0; i < die.attr_count; ++i)
    if (die.attrs[i].name == dw::AT_name) {
      if (const char* n = attr_string(&die.attrs[i])) return n;
    }
  const DieAttr* origin = nullptr;
  for (int i = 0; i < die.attr_count; ++i)
    if (die.attrs[i].name == dw::AT_abstract_origin) origin = &die.attrs[i];
  // A name taken from a specification is prefixed with the namespace that declared that DIE. This
  // marks the scope with this DIE's offset and sets m_QualifiedNames, so that load refiles the
  // name afterwards.
  auto qualified = [&](DieEntry& spec) -> const char* {
    const char* n = linkage_name(spec, kDwarfNoId, false);
    if (n != nullptr) return n;
    n = attr_string(find_attr(&spec, dw::AT_name));
    if (n == nullptr) return nullptr;
    const SymScope* ns = namespace_declaring(spec.offset);
    if (ns != nullptr && ns->name != nullptr) {
      if (SymScope* own = scope_by_id(die.offset)) own->namespaceOwner = ns->id;
      m_QualifiedNames = true;
      die.qualified_mark = 1;
      return intern(std::string(ns->name) + "::" + n);
    }
    return n;
  };
  if (origin != nullptr) {
    DieEntry o;
    if (read_die_at(attr_reference(origin, m_Unit.offset), o)) {
      if (const char* n = linkage_name(o, kDwarfNoId, false)) return n;
      if (const char* n = attr_string(find_attr(&o, dw::AT_name))) return n;
      const DieAttr* spec = find_attr(&o, dw::AT_specification);
      DieEntry sd;
      if (spec != nullptr &&
          read_die_at(attr_reference(spec, o.unit != nullptr ? o.unit->offset : m_Unit.offset), sd))
        return qualified(sd);
    }
  }
  const DieAttr* spec = nullptr;
  for (int i = 0; i < die.attr_count; ++i)
    if (die.attrs[i].name == dw::AT_specification) spec = &die.attrs[i];
  if (spec != nullptr) {
    DieEntry sd;
    if (read_die_at(attr_reference(spec, m_Unit.offset), sd)) return qualified(sd);
  }
  return nullptr;
}

// A relative unit name is joined to comp_dir with a backslash. A path that is not yet known
// becomes a new source file whose id is the unit's id.
std::uint64_t Dwarf2Database::unit_primary_path_id(SymScope* unit) {
  const DwarfCUData* cu = cu_data(unit);
  if (cu == nullptr || cu->name == nullptr) return kDwarfNoId;
  SourcePath p(cu->name);
  if (!p.is_absolute_file() && cu->comp_dir != nullptr && *cu->comp_dir != 0)
    p.assign(std::string(cu->comp_dir) + "\\" + cu->name);
  std::uint64_t id = source_file_id_by_path(p);
  if (id == kDwarfNoId) {
    std::uint64_t unit_id = unit->id;
    id = add_source_file(&unit_id, p.text().c_str(), unit_id, nullptr);
  }
  return id;
}

std::uint64_t Dwarf2Database::primary_file_of_unit(SymScope* unit) {
  DwarfCUData* cu = cu_data(unit);
  if (cu == nullptr) return kDwarfNoId;
  // Cached in the unit record, so each unit's primary file is looked up and created only once.
  if (cu->primary_file != kDwarfNoId) return cu->primary_file;
  std::uint64_t id = unit_primary_path_id(unit);
  if (DwarfSourceData* d = source_data(source_file_by_id(id))) d->unit = unit->id;
  cu->primary_file = id;
  return id;
}

void Dwarf2Database::make_function_data(DieEntry& die, SymScope* scope) {
  std::uint64_t number = 0;
  // The declaring file number comes from the DIE itself, then from its abstract origin (or that
  // origin's specification), then from its specification.
  if (const DieAttr* f = find_attr(&die, dw::AT_decl_file)) number = attr_constant(f);
  auto decl_file_of = [this](const DieEntry& d, std::uint32_t ref_name) -> std::uint64_t {
    const DieAttr* ref = find_attr(&d, ref_name);
    DieEntry other;
    if (ref == nullptr || !read_die_at(attr_reference(ref, m_Unit.offset), other)) return 0;
    std::uint64_t n = attr_constant(find_attr(&other, dw::AT_decl_file));
    if (n == 0 && ref_name == dw::AT_abstract_origin) {
      const DieAttr* spec = find_attr(&other, dw::AT_specification);
      DieEntry sd;
      if (spec != nullptr &&
          read_die_at(attr_reference(spec, other.unit != nullptr ? other.unit->offset : m_Unit.offset), sd))
        n = attr_constant(find_attr(&sd, dw::AT_decl_file));
    }
    return n;
  };
  if (number == 0) number = decl_file_of(die, dw::AT_abstract_origin);
  if (number == 0) number = decl_file_of(die, dw::AT_specification);
  SymScope* unit = unit_scope_of(die.offset);
  DwarfCUData* cu = cu_data(unit);
  if (cu == nullptr) return;
  // Both indexes come from producer_kind (0 to 4) and language_class (0 to 7).
  if (cu->producer <= 4 && cu->language <= 7) codeSizeStats[cu->producer][cu->language] += scope->size();
  std::uint64_t file = kDwarfNoId;
  // A function without a file number in an unnamed unit is placed in file 1 of the line table.
  if (number == 0 && cu->name == nullptr) number = 1;
  if (number != 0 && cu->stmt_list != kDwarfNoId && m_Lines != nullptr)
    file = m_Lines->unit_file_id(unit->id, static_cast<std::int32_t>(number + (cu->producer == 3 ? 1 : 0)));
  if (file == kDwarfNoId || file == 0) file = primary_file_of_unit(unit);
  if (file == kDwarfNoId) return;
  DwarfSourceData* sd = source_data(source_file_by_id(file));
  if (sd == nullptr) return;
  sd->functions.append(scope->id);
  // A file whose function index has already been built must get the new id too, otherwise
  // add_function_to_file would add it a second time.
  if (sd->indexed) sd->function_index.insert(scope->id);
  // m_FunctionData allocates the record, and scope->ext keeps only a pointer to it.
  DwarfFuncData* fd = m_FunctionData.allocate();
  fd->unit_scope = unit->id;
  fd->file_id = file;
  fd->calling_convention = attr_constant(find_attr(&die, dw::AT_calling_convention));
  const DieAttr* t = find_attr(&die, dw::AT_type);
  fd->return_type = t != nullptr ? attr_reference(t, m_Unit.offset) : kDwarfNoId;
  scope->ext = fd;
}

void Dwarf2Database::make_namespace_data(DieEntry& die, SymScope* scope) {
  SymScope* unit = unit_scope_of(die.offset);
  if (unit == nullptr) return;
  std::uint64_t file = kDwarfNoId;
  if (const DieAttr* f = find_attr(&die, dw::AT_decl_file))
    if (m_Lines != nullptr) file = m_Lines->unit_file_id(unit->id, static_cast<std::int32_t>(attr_constant(f)));
  // Without a usable declaring file, the unit's primary path is used. A namespace with no file at
  // all gets no record.
  if (file == kDwarfNoId || file == 0) file = unit_primary_path_id(unit);
  if (file == kDwarfNoId) return;
  std::unique_ptr<DwarfNamespaceData> ns(new DwarfNamespaceData());
  ns->file_id = file;
  const DieAttr* ext = find_attr(&die, dw::AT_extension);
  ns->extension = ext != nullptr ? attr_value(ext) : kDwarfNoId;
  ns->own_name = attr_string(find_attr(&die, dw::AT_name));
  scope->ext = ns.get();
  m_ScopeData.push_back(std::move(ns));
}

void Dwarf2Database::add_unit_asm_pieces(DieEntry& die, SymScope* unit) {
  const DieAttr* lang = find_attr(&die, dw::AT_language);
  std::uint64_t lv = lang != nullptr ? attr_constant(lang) : 0;
  // A missing language, or codes 0x41 and 0x8001, mark an assembler unit. Other units with
  // children get no pieces.
  const bool assembler = lang == nullptr || lv == 0x41 || lv == 0x8001;
  if (unit->children.count() > 0 && !assembler) return;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  // The unit's own range or ranges give the pieces. A unit without a range falls back to the
  // address ranges listed for it.
  if (unit->start < unit->end) {
    if (!unit->ranges.empty())
      for (const auto& r : unit->ranges) pairs.emplace_back(r.first, r.second - r.first);
    else
      pairs.emplace_back(unit->start, unit->end - unit->start);
  } else {
    std::vector<AddressRange> ar;
    m_Debug->unit_aranges(unit->id, ar);
    for (const auto& r : ar) pairs.emplace_back(r.start, r.length);
  }
  if (pairs.empty()) return;
  const std::int32_t children = unit->children.count();
  for (std::int32_t k = 0; k < children; ++k) {
    const SymScope* c = scope_by_id(unit->children[k]);
    if (c == nullptr || c->start >= c->end) continue;
    const std::uint64_t s = c->start, e = c->end, l = e - s;
    const std::size_t count = pairs.size();
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t g = pairs[i].first, f = pairs[i].second;
      if (f == 0) continue;
      // Each child function is cut out of each piece. A child covering the piece start moves the
      // start to the child's end. A child inside the piece splits it: piece [0x100,0x200) with
      // child [0x140,0x160) becomes [0x100,0x140), and [0x160,0x200) is appended. Appended pieces
      // are checked only against later children.
      if (s < g && g < s + l) {
        pairs[i].second = e < g + f ? g + f - e : 0;
        if (pairs[i].second != 0) pairs[i].first = e;
      } else if (g <= s && s < g + f && s == g) {
        pairs[i].second = l < f ? f - l : 0;
        if (pairs[i].second != 0) pairs[i].first = g + l;
      } else if (g < s && s < g + f) {
        pairs[i].second = s - g;
        if (e < g + f) pairs.emplace_back(e, g + f - e);
      }
    }
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].second == 0) continue;
    // Piece ids follow the unit id in order. If new_scope gives nullptr for an id, that piece is
    // left out.
    SymScope* p = new_scope(unit->id + i + 1);
    if (p == nullptr) continue;
    p->name = "(AsmSection)";
    p->start = pairs[i].first;
    p->end = pairs[i].first + pairs[i].second;
    p->kind = SymScope::Function;
    p->parent = unit->id;
    make_function_data(die, p);
    unit->children.append(p->id);
    add_function_scope(p);
  }
}


// ---------------------------------------------------------------------------------------------------------------
// Line-table owner

bool Dwarf2Database::unit_line_info(std::uint64_t unit_id, std::uint64_t& stmt_list, int& producer,
                                    const char*& comp_dir) {
  // While the units are walked, nearly every file number asked for is one of the unit being walked.
  const bool walked = m_WalkedUnit != nullptr && m_LastUnitScope != nullptr && m_LastUnitScope->id == unit_id;
  // A unit without a unit record gives false, and the outputs are left unchanged.
  const DwarfCUData* cu = cu_data(walked ? m_LastUnitScope : scope_by_id(unit_id));
  if (cu == nullptr) return false;
  stmt_list = cu->stmt_list;
  producer = static_cast<int>(cu->producer);
  comp_dir = cu->comp_dir;
  return true;
}

bool Dwarf2Database::path_is_absolute(const std::string& path) { return SourcePath(path.c_str()).is_absolute_file(); }

std::uint64_t Dwarf2Database::source_file_for_path(std::uint64_t unit_id, const std::string& path) {
  SourcePath p(path.c_str());
  std::uint64_t id = source_file_id_by_path(p);
  // A path that is not yet known becomes a new file without a fixed id.
  if (id == kDwarfNoId) id = add_source_file(&unit_id, p.text().c_str(), kDwarfNoId, nullptr);
  return id;
}

void Dwarf2Database::add_function_to_file(std::uint64_t address, std::uint64_t file_id) {
  std::uint64_t fid = scope_at_address(address, SymScope::Function);
  if (fid == kDwarfNoId) return;
  DwarfSourceData* d = source_data(source_file_by_id(file_id));
  if (d == nullptr) return;
  // The hash index is built from the list on first use. After that, a function already filed is
  // not added again.
  if (!d->indexed) {
    d->function_index.assign(d->functions.begin(), d->functions.end());
    d->indexed = true;
  }
  if (d->function_index.insert(fid)) d->functions.append(fid);
}

// ---------------------------------------------------------------------------------------------------------------
// Queries

const SymScope* Dwarf2Database::function_scope_in_list(std::uint64_t address, bool skip_inlined,
                                                       const std::vector<SymScope*>& list) {
  // Of the scopes that hold the address, the last in list order (greatest start; for equal starts the smallest
  // range). Scopes behind the last one that starts at or below the address cannot hold it.
  auto it = std::upper_bound(list.begin(), list.end(), address,
                             [](std::uint64_t a, const SymScope* s) { return a < s->start; });
  // Walking backwards, the last inlined scope remembered is the earliest one in list order. It is
  // returned only when no scope that is not inlined holds the address.
  const SymScope* remembered = nullptr;
  for (auto i = it; i != list.begin();) {
    const SymScope* s = *--i;
    if (!s->contains(address)) continue;
    if (skip_inlined && s->inlined) {
      remembered = s;
      continue;
    }
    return s;
  }
  return remembered;
}

void Dwarf2Database::build_function_index() {
  std::size_t count = 0;
  for (const SymScope* s : m_Functions) count += s->ranges.empty() ? 1 : s->ranges.size();
  m_Pieces.clear();
  m_Pieces.reserve(count);
  m_LongPieceEnds.clear();
  // Pieces shorter than kLongPiece store their length. Longer ones store kLongPiece as a marker,
  // and their real end is kept in m_LongPieceEnds under start and position.
  auto add = [this](std::uint64_t a, std::uint64_t b, std::uint32_t pos) {
    if (b - a < kLongPiece) {
      m_Pieces.push_back({a, static_cast<std::uint32_t>(b - a), pos});
      return;
    }
    // Two long pieces of one function at one start: the longer holds every address the shorter holds.
    std::uint64_t& end = m_LongPieceEnds[{a, pos}];
    end = std::max(end, b);
    m_Pieces.push_back({a, kLongPiece, pos});
  };
  for (std::size_t i = 0; i < m_Functions.size(); ++i) {
    const SymScope* s = m_Functions[i];
    if (s->start >= s->end) continue;
    const std::uint32_t pos = static_cast<std::uint32_t>(i);
    if (s->ranges.empty()) {
      add(s->start, s->end, pos);
      continue;
    }
    for (const auto& r : s->ranges) {
      // Each range is clipped to the function's start and end, and ranges left empty are dropped.
      std::uint64_t a = std::max(r.first, s->start), b = std::min(r.second, s->end);
      if (a < b) add(a, b, pos);
    }
  }
  // Sorted by start, then by function position.
  std::sort(m_Pieces.begin(), m_Pieces.end(), [](const FunctionPiece& a, const FunctionPiece& b) {
    return a.start != b.start ? a.start < b.start : a.position < b.position;
  });
  // For each group: m_GroupMaxEnd is the greatest end of all pieces up to the group's last piece,
  // and m_GroupOwnMaxEnd is the greatest end within the group. m_BlockOwnMaxEnd does the same for
  // blocks of kGroupBlock pieces.
  const std::size_t groups = (m_Pieces.size() + kPieceGroup - 1) / kPieceGroup;
  m_GroupMaxEnd.assign(groups, 0);
  m_GroupOwnMaxEnd.assign(groups, 0);
  m_BlockOwnMaxEnd.assign((m_Pieces.size() + kGroupBlock - 1) / kGroupBlock, 0);
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < m_Pieces.size(); ++i) {
    const std::uint64_t end = piece_end(m_Pieces[i]);
    m = std::max(m, end);
    m_GroupMaxEnd[i >> kPieceGroupShift] = m;
    std::uint64_t& own = m_GroupOwnMaxEnd[i >> kPieceGroupShift];
    own = std::max(own, end);
    std::uint64_t& block = m_BlockOwnMaxEnd[i >> kBlockShift];
    block = std::max(block, end);
  }
}

std::uint64_t Dwarf2Database::long_piece_end(const FunctionPiece& p) const {
  // Every long piece was entered in the map by build_function_index, so this lookup finds an
  // entry.
  return m_LongPieceEnds.find({p.start, p.position})->second;
}

// The innermost function holding the address: of the scopes that hold it, the last in the sorted function list.
// With skip_inlined, the last one that is not an inlined call, else the first inlined call. Pieces of a group
// scanned past the last one that can hold the address end before it and are passed over.
const SymScope* Dwarf2Database::function_scope_at(std::uint64_t address, bool skip_inlined) const {
  // Starts after the last piece whose start is at or below the address and works backwards.
  auto it = std::upper_bound(m_Pieces.begin(), m_Pieces.end(), address,
                             [](std::uint64_t a, const FunctionPiece& p) { return a < p.start; });
  std::int64_t best = -1, inlined = -1;
  std::size_t i = static_cast<std::size_t>(it - m_Pieces.begin());
  while (i > 0) {
    const std::size_t group = (i - 1) >> kPieceGroupShift;
    // When no piece up to this group's end reaches past the address, no earlier piece can hold it.
    if (m_GroupMaxEnd[group] <= address) break;
    // At a block boundary, a whole block whose own ends all lie at or below the address is passed
    // over in one step.
    if ((i & (kGroupBlock - 1)) == 0 && m_BlockOwnMaxEnd[(i - 1) >> kBlockShift] <= address) {
      i -= kGroupBlock;
      continue;
    }
    const std::size_t first = group << kPieceGroupShift;
    if (m_GroupOwnMaxEnd[group] <= address) {
      i = first;
      continue;
    }
    // Among the pieces that hold the address, the greatest position is the innermost scope. With
    // skip_inlined, the smallest inlined position is kept as a fallback.
    for (; i > first; --i) {
      const FunctionPiece& p = m_Pieces[i - 1];
      if (address >= piece_end(p)) continue;
      const std::int64_t pos = p.position;
      if (skip_inlined && m_Functions[static_cast<std::size_t>(pos)]->inlined) {
        if (inlined < 0 || pos < inlined) inlined = pos;
      } else if (pos > best) {
        best = pos;
      }
    }
  }
  if (best >= 0) return m_Functions[static_cast<std::size_t>(best)];
  return inlined >= 0 ? m_Functions[static_cast<std::size_t>(inlined)] : nullptr;
}

const SymScope* Dwarf2Database::function_scope_near(std::uint64_t address) const {
  // Bisects the list sorted by start. A scope met that holds the address is returned at once.
  // Otherwise the result is the last scope visited whose end lies above the address, or nullptr
  // when the address lies beyond every end visited.
  std::int64_t lo = 0, hi = static_cast<std::int64_t>(m_Functions.size()) - 1;
  const SymScope* result = nullptr;
  while (lo <= hi) {
    std::int64_t mid = (lo + hi) / 2;
    const SymScope* s = m_Functions[static_cast<std::size_t>(mid)];
    if (s->contains(address)) return s;
    if (address < s->end) {
      hi = mid - 1;
      result = s;
    } else {
      lo = mid + 1;
    }
  }
  return result;
}

std::uint64_t Dwarf2Database::scope_at_address(std::uint64_t address, std::uint32_t kind) const {
  if (kind != SymScope::Function) return SymDatabase::scope_at_address(address, kind);
  const SymScope* s = function_scope_at(address, false);
  return s != nullptr ? s->id : kDwarfNoId;
}

std::uint64_t Dwarf2Database::scope_at_or_after_address(std::uint64_t address, std::uint32_t kind) const {
  if (kind != SymScope::Function) return SymDatabase::scope_at_or_after_address(address, kind);
  const SymScope* s = function_scope_near(address);
  return s != nullptr ? s->id : kDwarfNoId;
}

std::uint64_t Dwarf2Database::scope_id_by_name(const char* name, bool scan) const {
  // An empty or null name means the root scope.
  if (name == nullptr || *name == 0) return rootScope->id;
  if (m_Names != nullptr) {
    std::uint64_t off = m_Names->offset_of(name);
    // Offset 0 from the names index means not found. External functions are tried next.
    if (off != 0) return off;
    auto it = m_ExternalFunctions.find(name);
    if (it != m_ExternalFunctions.end()) return it->second;
  }
  if (scan) return SymDatabase::scope_id_by_name(name, scan);
  auto it = m_Mangled.find(name);
  // Without a scan, only names recorded as mangled linkage names are found, and 0 means not found.
  return it != m_Mangled.end() ? it->second : 0;
}

const char* Dwarf2Database::pubname_by_offset(std::uint64_t offset) const {
  return m_Names != nullptr ? m_Names->name_at(offset) : nullptr;
}

std::vector<const SymScope*> Dwarf2Database::inline_chain(std::uint64_t address) const {
  std::vector<const SymScope*> chain;
  const SymScope* s = function_scope_at(address, false);
  // Climbs from the innermost function and collects each function scope, passing over blocks. It
  // stops after the first function that is not an inlined call, or after kMaxDepth steps.
  for (int guard = 0; s != nullptr && guard < kMaxDepth; ++guard) {
    if (s->kind == SymScope::Function) chain.push_back(s);
    if (s->kind == SymScope::Function && !s->inlined) break;
    s = scope_by_id(s->parent);
  }
  return chain;
}

std::int32_t Dwarf2Database::source_location_at(const std::uint64_t* address, SourceLocation& out) {
  if (address == nullptr || m_Lines == nullptr || m_Image == nullptr) return kDwarfInvalidArg;
  const SymScope* fn = function_scope_at(*address, false);
  const DwarfFuncData* fd = func_data(fn);
  if (fd == nullptr) return kDwarfInvalidArg;
  // Line tables are built and reordered only under the image lock.
  std::lock_guard<std::recursive_mutex> lock(m_Image->stream_mutex());
  LineTable* t = m_Lines->line_table(fd->unit_scope, false);
  if (t == nullptr) return kDwarfInvalidArg;
  std::uint64_t index = 0;
  std::int32_t rc = t->row_at(*address, index);
  if (rc != 0) return rc;
  // For a function that is not inlined, rows are stepped forward until one whose range starts
  // inside the function. The guard bounds this to one pass over the rows.
  for (std::size_t guard = 0; guard <= t->rows().size(); ++guard) {
    std::uint64_t start = 0, last = 0;
    rc = t->row_range(index, start, last);
    if (rc != 0) return rc;
    if (fn->inlined || fn->contains(start)) break;
    ++index;
  }
  LineEntry row;
  rc = t->row(index, row);
  if (rc != 0) return rc;
  const SymSourceFile* f = source_file_by_id(row.file_id);
  if (f == nullptr) return kDwarfInvalidArg;
  out.line = row.line;
  out.column = row.column;
  out.fileId = row.file_id;
  // out.path points into the source file's stored path and stays valid only while that record
  // exists.
  out.path = f->path.text().c_str();
  out.noLine = t->is_no_line_address(*address) ? 1 : 0;
  return kDwarfOk;
}

std::int32_t Dwarf2Database::no_line_at(const std::uint64_t* address, std::uint8_t& out) {
  if (address == nullptr || m_Lines == nullptr || m_Image == nullptr) return kDwarfInvalidArg;
  const DwarfFuncData* fd = func_data(function_scope_at(*address, false));
  if (fd == nullptr) return kDwarfInvalidArg;
  std::lock_guard<std::recursive_mutex> lock(m_Image->stream_mutex());
  LineTable* t = m_Lines->line_table(fd->unit_scope, false);
  if (t == nullptr) return kDwarfInvalidArg;
  out = t->is_no_line_address(*address) ? 1 : 0;
  return kDwarfOk;
}

std::uint64_t Dwarf2Database::next_function_row(const std::int64_t* row_index, const std::uint64_t* function_id,
                                                const std::uint64_t* file_id, LineEntry& out) {
  if (row_index == nullptr || function_id == nullptr || file_id == nullptr || *function_id == kDwarfNoId)
    return ~0ull;
  const SymScope* fn = scope_by_id(*function_id);
  const DwarfFuncData* fd = func_data(fn);
  if (fd == nullptr || m_Lines == nullptr) return ~0ull;
  LineTable* t = m_Lines->line_table(fd->unit_scope, false);
  if (t == nullptr) return ~0ull;
  LineEntry row;
  // Scans forward from the row after *row_index until row fails. It returns the matching row's
  // index, or ~0 when none remains.
  for (std::uint64_t i = static_cast<std::uint64_t>(*row_index + 1); t->row(i, row) == 0; ++i) {
    // An end-of-sequence row marks the byte after a sequence; it belongs to no line.
    if (row.file_id == *file_id && fn->contains(row.address) && !(row.flags & LineEntry::kEndSequence)) {
      out = row;
      return i;
    }
  }
  return ~0ull;
}

std::int32_t Dwarf2Database::addresses_for_line(const std::uint64_t* fileId, const std::uint64_t* line,
                                                std::uint8_t mode, std::uint64_t& lineUsed,
                                                std::vector<std::uint64_t>& out) {
  if (m_Image == nullptr || fileId == nullptr || line == nullptr || *line == ~0ull) return kDwarfInvalidArg;
  DwarfSourceData* d = source_data(source_file_by_id(*fileId));
  if (d == nullptr) return kDwarfInvalidArg;
  // The mapping is built once under the image lock; the lock is also held while it is read, because building a
  // line table registers further files and functions in the maps that the mapping rests on.
  std::lock_guard<std::recursive_mutex> lock(m_Image->stream_mutex());
  // The mapping is built once per file, from each function's rows that belong to this file.
  if (d->mapping == nullptr) {
    if (!d->line_table_loaded) {
      if (scope_by_id(d->unit) != nullptr && m_Lines != nullptr) m_Lines->line_table(d->unit, false);
      d->line_table_loaded = 1;
    }
    std::unique_ptr<SymSrcMapping> m(new SymSrcMapping());
    for (std::int32_t k = 0; k < d->functions.count(); ++k) {
      std::uint64_t fid = d->functions[k];
      LineEntry row;
      std::int64_t idx = -1;
      while (true) {
        std::uint64_t r = next_function_row(&idx, &fid, fileId, row);
        if (r == ~0ull) break;
        // Builds line, then function, then a list of (row index, address) pairs. Row 12 at 0x4010
        // in function 7 adds (12, 0x4010) under line and function 7.
        m->lines[static_cast<std::int32_t>(row.line)][fid].emplace_back(r, row.address);
        idx = static_cast<std::int64_t>(r);
      }
    }
    d->mapping = std::move(m);
  }
  // Only the low 32 bits of the line are compared.
  auto lit = d->mapping->lines.find(static_cast<std::int32_t>(*line & 0xFFFFFFFFu));
  // No function line ranges are known, so there is never a replacement line (mode bit 1).
  if (lit == d->mapping->lines.end()) return kDwarfInvalidArg;
  lineUsed = static_cast<std::uint64_t>(static_cast<std::uint32_t>(lit->first));
  for (const auto& fn : lit->second) {
    for (const auto& pr : fn.second) {
      out.push_back(pr.second);
      // With mode bit 0 set, only the first address of each function is reported.
      if (mode & 1) break;
    }
  }
  return kDwarfOk;
}


void Dwarf2Database::add_function_scope(SymScope* scope) { m_Functions.push_back(scope); }

namespace {
std::unique_ptr<SymDatabase> build_database(ElfFile* elf) {
  if (elf == nullptr || !elf->has_dwarf()) return nullptr;
  // Images with overlays get the overlay database; images without DWARF get none.
  if (elf->has_overlays()) return std::unique_ptr<SymDatabase>(new Dwarf2OverlayDatabase(elf));
  return std::unique_ptr<SymDatabase>(new Dwarf2Database(elf));
}
// Registers the builder during static initialization of this file. Calling install_dwarf_database
// again sets the same builder.
const bool s_Installed = (install_dwarf_database(), true);
}  // namespace

void install_dwarf_database() { set_image_database_builder(&build_database); }

}  // namespace internal
}  // namespace ryn
