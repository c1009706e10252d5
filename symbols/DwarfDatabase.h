#pragma once
// The symbol database of an image with DWARF 2-4 debugging information: the scope tree (units, functions, inlined
// calls, lexical blocks, namespaces) with address ranges and names, variables, source files, types built on
// request, and the address and line queries that rest on the line tables.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "symbols/DwarfImage.h"
#include "symbols/DwarfLineTable.h"
#include "symbols/DwarfNames.h"
#include "symbols/DwarfReader.h"
#include "symbols/SymBlockStore.h"
#include "symbols/SymIdSet.h"
#include "symbols/SymDatabase.h"

namespace ryn {
namespace internal {

class DwarfDieTable;

constexpr std::uint64_t kDwarfNoId = 0xFFFFFFFFu;
constexpr std::int32_t kDwarfOk = 0;
constexpr std::int32_t kDwarfInvalidArg = static_cast<std::int32_t>(0x80070057u);

struct DwarfCUData : SymScopeExtData {
  UnitHeader unit;
  std::uint32_t producer = 0;
  std::uint32_t language = 0;
  const char* comp_dir = nullptr;
  const char* name = nullptr;
  std::uint64_t stmt_list = kDwarfNoId;
  std::uint64_t primary_file = kDwarfNoId;
};

// One for every function: ids in 32 bits.
struct DwarfFuncData : SymScopeExtData {
  std::uint32_t unit_scope = kDwarfNoId;
  std::uint32_t file_id = kDwarfNoId;
  std::uint64_t calling_convention = 0;
  std::uint64_t return_type = kDwarfNoId;
};

struct DwarfNamespaceData : SymScopeExtData {
  std::uint64_t file_id = kDwarfNoId;
  std::uint64_t extension = kDwarfNoId;
  const char* own_name = nullptr;
  DynArray<std::uint64_t> reserved;
};

// Line number -> function id -> (row index, address) pairs of one source file.
class SymSrcMapping {
 public:
  virtual ~SymSrcMapping() = default;
  std::map<std::int32_t, std::map<std::uint64_t, std::vector<std::pair<std::uint64_t, std::uint64_t>>>> lines;
};

struct DwarfSourceData : SymSourceFileExtData {
  std::uint64_t unit = kDwarfNoId;
  std::uint8_t line_table_loaded = 0;
  SymIdList functions;
  // The ids of `functions` for membership tests; made when line tables first add functions to the file.
  SymIdSet function_index;
  bool indexed = false;
  std::unique_ptr<SymSrcMapping> mapping;
};

// Type extension records.
struct DwarfBaseTypeData : SymTypeExtData {
  std::uint32_t encoding = 0;
  std::uint16_t bit_size = 0;
  std::uint16_t bit_offset = 0;
};
struct SymModTypeData : SymTypeExtData {
  enum Modifier : std::uint32_t { kConst = 0, kVolatile = 1, kPointer = 2, kReference = 3, kTypedef = 4, kPacked = 5 };
  std::uint32_t modifier = 0;
  std::uint64_t target = ~1ull;  // 2^64-2: no type
  std::uint64_t address_class = 0;
};
struct SymEnumerate {
  const char* name;
  std::int64_t value;
};
struct SymEnumTypeData : SymTypeExtData {
  DynArray<SymEnumerate> values;
};
class SymMemberTypeData {
 public:
  virtual ~SymMemberTypeData() = default;
  virtual bool is_member() const { return true; }
  const char* name = nullptr;
  std::uint64_t type = kDwarfNoId;
  std::uint64_t static_ref = 0;
  std::uint64_t location = 0;
  std::int16_t bit_size = 0;
  std::int16_t bit_offset = 0;
  std::uint8_t is_static = 0;
  std::uint8_t is_virtual = 0;
  std::uint8_t is_inheritance = 0;
};
struct SymStructTypeData : SymTypeExtData {
  DynPtrArray<SymMemberTypeData> members;
};
struct SymRangeTypeData : SymTypeExtData {
  std::uint64_t index_type = kDwarfNoId;
  std::int64_t lower = 0;
  std::int64_t upper = 0;
};
struct SymArrayTypeData : SymTypeExtData {
  std::uint32_t ordering = 0;
  std::uint64_t element_type = kDwarfNoId;
  DynArray<SymRangeTypeData*> ranges;
};
struct Dwarf2SymArrayTypeData : SymArrayTypeData {
  ~Dwarf2SymArrayTypeData() override {
    for (SymRangeTypeData* r : ranges) delete r;
  }
};

class Dwarf2Database : public SymDatabase, private DwarfLineOwner {
 public:
  // The database of an ELF image; the DWARF sections are read through the ElfFile.
  explicit Dwarf2Database(ElfFile* elf);
  // A database over DWARF sections without an ELF file (debug address unit as given); no ELF symbols are added.
  Dwarf2Database(DwarfImage* image, std::uint32_t debug_unit);
  ~Dwarf2Database() override;

  std::int32_t load() override;
  // Threads that load the units: 1 walks them on the calling thread alone; more decode the next units' DIEs on
  // workers while the calling thread files each unit in order. 0 (the default): the hardware's thread count for an
  // image with at least 4 MB of .debug_info, else one. The database is the same for every count.
  void set_load_threads(unsigned threads) { m_LoadThreads = threads; }
  std::int32_t load_unit_files() override { return 0; }
  std::uint64_t add_source_file(const std::uint64_t* unitId, const char* path, std::uint64_t id,
                                SymSourceFileExtData* ext) override;
  std::uint64_t scope_id_by_name(const char* name, bool scan) const override;
  std::uint64_t scope_at_address(std::uint64_t address, std::uint32_t kind) const override;
  std::uint64_t scope_at_or_after_address(std::uint64_t address, std::uint32_t kind) const override;
  const char* pubname_by_offset(std::uint64_t offset) const override;
  std::int32_t source_location_at(const std::uint64_t* address, SourceLocation& out) override;
  std::int32_t addresses_for_line(const std::uint64_t* fileId, const std::uint64_t* line, std::uint8_t mode,
                                  std::uint64_t& lineUsed, std::vector<std::uint64_t>& out) override;
  std::int32_t no_line_at(const std::uint64_t* address, std::uint8_t& out) override;
  SymType* type_by_id(std::uint64_t id) override;

  // Overlay operations; the plain DWARF database has no overlays.
  virtual void select_overlays(const std::set<std::uint16_t>& ids) { (void)ids; }
  virtual const std::set<std::uint16_t>* selected_overlays() const { return nullptr; }
  virtual std::uint64_t translate_address_for_access(std::uint64_t address, std::uint32_t mask) const {
    (void)mask;
    return address;
  }
  virtual std::uint64_t translate_address(std::uint64_t address) const { return address; }

  std::uint8_t unit_address_size() const { return m_Unit.address_size; }
  std::uint64_t next_function_row(const std::int64_t* row_index, const std::uint64_t* function_id,
                                  const std::uint64_t* file_id, LineEntry& out);
  virtual const SymScope* function_scope_at(std::uint64_t address, bool skip_inlined) const;
  const SymScope* function_scope_near(std::uint64_t address) const;
  static const SymScope* function_scope_in_list(std::uint64_t address, bool skip_inlined,
                                                const std::vector<SymScope*>& list);
  // The function at an address and every function it was inlined into, innermost first.
  std::vector<const SymScope*> inline_chain(std::uint64_t address) const;

  const std::vector<SymScope*>& function_list() const { return m_Functions; }
  const std::vector<std::uint64_t>& unit_list() const { return m_Units; }
  Dwarf2DebugData* debug_data() const { return m_Debug.get(); }
  Dwarf2LineData* line_data() const { return m_Lines.get(); }
  Dwarf2Names* names() const { return m_Names.get(); }
  Dwarf2DelaySlots* delay_slots() const { return m_DelaySlots.get(); }
  DwarfImage* image() const { return m_Image; }

  static DwarfCUData* cu_data(const SymScope* s) { return s ? dynamic_cast<DwarfCUData*>(s->ext) : nullptr; }
  static DwarfFuncData* func_data(const SymScope* s) { return s ? dynamic_cast<DwarfFuncData*>(s->ext) : nullptr; }
  static DwarfSourceData* source_data(const SymSourceFile* f) {
    return f ? dynamic_cast<DwarfSourceData*>(f->ext.get()) : nullptr;
  }

 protected:
  // Files a function scope made by the walk; overlay databases keep the scopes of overlay units apart.
  virtual void add_function_scope(SymScope* scope);
  static void sort_function_list(std::vector<SymScope*>& list);
  // The unit being walked or the unit of the type being built.
  const UnitHeader& current_unit() const { return m_Unit; }
  SymScope* unit_scope_of(std::uint64_t offset) const;

  std::vector<SymScope*> m_Functions;

 private:
  // DwarfLineOwner
  bool unit_line_info(std::uint64_t unit_id, std::uint64_t& stmt_list, int& producer,
                      const char*& comp_dir) override;
  bool path_is_absolute(const std::string& path) override;
  std::uint64_t source_file_for_path(std::uint64_t unit_id, const std::string& path) override;
  void add_function_to_file(std::uint64_t address, std::uint64_t file_id) override;

  void walk_units();
  void shrink_unit_scopes(std::uint64_t begin, std::uint64_t end);
  void add_declared_globals();
  void link_rvct_units();
  void build_function_index();
  void walk_dies(SymScope* parent, std::uint64_t& offset, std::uint64_t end, int depth);
  void skip_subtree(std::uint64_t& offset, const DieEntry& die, int depth);
  SymScope* make_scope(std::uint64_t& offset, DieEntry& die, SymScope* parent, int depth);
  SymVariable* make_variable(DieEntry& die);
  const char* die_name(DieEntry& die, std::uint64_t id, bool use_pubnames);
  const char* linkage_name(const DieEntry& die, std::uint64_t id, bool record);
  bool read_die_at(std::uint64_t offset, DieEntry& out);
  // read_die of the next DIE of the walk: from the decoded DIEs of the unit being walked when they hold it.
  bool read_walked_die(const UnitHeader* unit, std::uint64_t& offset, DieEntry& out);
  const UnitHeader* unit_header_of(std::uint64_t offset) const;
  std::uint64_t primary_file_of_unit(SymScope* unit);
  std::uint64_t unit_primary_path_id(SymScope* unit);
  void make_function_data(DieEntry& die, SymScope* scope);
  void make_namespace_data(DieEntry& die, SymScope* scope);
  void add_unit_asm_pieces(DieEntry& die, SymScope* unit);
  void add_namespace(SymScope* ns);
  const SymScope* namespace_declaring(std::uint64_t offset) const;
  std::uint32_t producer_kind(const char* producer) const;
  static std::uint32_t language_class(const DieAttr* language);
  const char* intern(const std::string& text);

  // Types, built on request.
  SymType* make_type(DieEntry& die, std::uint64_t next, int depth);
  SymTypeExtData* make_array_data(DieEntry& die, std::uint64_t next, int depth);
  SymEnumTypeData* make_enum_data(DieEntry& die, std::uint64_t next);
  SymStructTypeData* make_struct_data(DieEntry& die, std::uint64_t next);
  SymMemberTypeData* make_member(DieEntry& child);
  SymMemberTypeData* make_static_member(DieEntry& structure, DieEntry& child);
  SymModTypeData* make_modifier_data(DieEntry& die, std::uint32_t modifier);
  SymRangeTypeData* make_subrange_data(DieEntry& die, int depth);
  SymType* type_by_id_at_depth(std::uint64_t id, int depth);
  std::uint64_t children_end(const DieEntry& die, std::uint64_t first_child) const;

  std::unique_ptr<DwarfImage> m_OwnedImage;
  DwarfImage* m_Image;
  std::unique_ptr<Dwarf2DebugData> m_Debug;
  std::unique_ptr<Dwarf2LineData> m_Lines;
  std::unique_ptr<Dwarf2Names> m_Names;
  std::unique_ptr<Dwarf2DelaySlots> m_DelaySlots;
  UnitHeader m_Unit;
  unsigned m_LoadThreads = 0;
  std::unique_ptr<DwarfDieTable> m_UnitDies;  // the unit being walked, decoded ahead; null without workers
  const UnitHeader* m_WalkedUnit = nullptr;     // in m_AllUnits, while the units are walked
  std::vector<UnitHeader> m_AllUnits;  // every compilation-unit header of a supported version, ascending
  std::vector<std::uint64_t> m_Units;
  SymScope* m_LastUnitScope = nullptr;  // the scope of m_Units.back()
  std::vector<std::uint64_t> m_TypeUnits;
  std::map<std::uint64_t, UnitHeader> m_TypeUnitHeaders;
  std::vector<SymRangeList::Range> m_RangeScratch;  // a scope's ranges as they are read
  SymBlockStore<DwarfFuncData> m_FunctionData;
  std::vector<std::unique_ptr<SymScopeExtData>> m_ScopeData;  // of units and namespaces
  std::vector<SymScope*> m_Namespaces;
  // Declaring namespace by declaration offset, sorted: the main array and a short tail.
  std::vector<std::pair<std::uint64_t, const SymScope*>> m_DeclarationOwners;
  std::vector<std::pair<std::uint64_t, const SymScope*>> m_DeclarationTail;
  bool m_UnsortedDeclarations = false;
  std::map<const char*, std::uint64_t, CStrLess> m_Mangled;  // keys lie in the image's sections
  bool m_QualifiedNames = false;
  std::map<const char*, std::uint64_t, CStrLess> m_DeclaredVariables;
  std::map<const char*, std::uint64_t, CStrLess> m_ExternalFunctions;
  std::set<std::string> m_OwnStrings;  // interned texts when there is no ElfFile
  // Address pieces of the function list (a scope's ranges, or its [start, end)), sorted by start, in groups of
  // kPieceGroup with the greatest end of the pieces up to each group's last and the greatest end of the group's own
  // pieces (and of each block of kGroupBlock groups): a lookup scans back group by group while a group or one before
  // it can still hold the address, passes over whole blocks and groups that cannot, and reads the pieces only of a
  // group that can. 16 bytes a piece: pieces of 2^32-1 addresses or more keep their end
  // beside the array.
  struct FunctionPiece {
    std::uint64_t start;
    std::uint32_t length;
    std::uint32_t position;  // index in the function list
  };
  static constexpr std::uint32_t kLongPiece = 0xFFFFFFFFu;
  std::uint64_t piece_end(const FunctionPiece& p) const {
    return p.length != kLongPiece ? p.start + p.length : long_piece_end(p);
  }
  std::uint64_t long_piece_end(const FunctionPiece& p) const;
  std::vector<FunctionPiece> m_Pieces;
  std::map<std::pair<std::uint64_t, std::uint32_t>, std::uint64_t> m_LongPieceEnds;  // by start and position
  static constexpr std::size_t kPieceGroupShift = 3, kPieceGroup = std::size_t(1) << kPieceGroupShift;
  std::vector<std::uint64_t> m_GroupMaxEnd;
  std::vector<std::uint64_t> m_GroupOwnMaxEnd;
  static constexpr std::size_t kBlockShift = kPieceGroupShift + 3, kGroupBlock = std::size_t(1) << kBlockShift;
  std::vector<std::uint64_t> m_BlockOwnMaxEnd;
};

// Makes the ELF C-style interface open images with DWARF as Dwarf2Database (and with overlays as
// Dwarf2OverlayDatabase). Called once at start-up; also done by static initialisation when this file is linked.
void install_dwarf_database();

}  // namespace internal
}  // namespace ryn
