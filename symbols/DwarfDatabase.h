#pragma once
// The symbol database of an image with DWARF 2-4 debugging information: a scope tree (units, functions, inlined
// calls, lexical blocks, namespaces) with address ranges and names, source files, and the address and line queries
// that rest on the line tables.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "symbols/DwarfImage.h"
#include "symbols/DwarfLineTable.h"
#include "symbols/DwarfNames.h"
#include "symbols/DwarfReader.h"

namespace ryn {
namespace internal {

constexpr std::uint64_t kDwarfNoId = 0xFFFFFFFFu;
constexpr std::int32_t kDwarfOk = 0;
constexpr std::int32_t kDwarfInvalidArg = static_cast<std::int32_t>(0x80070057u);

// A source path in this system's normal form: one separator style (backslash, colon or slash), doubled separators
// collapsed and ".." resolved.
struct DwarfPath {
  enum Style { kBackslash = 0, kColon = 1, kSlash = 2 };
  std::string text;
  int style = kBackslash;

  DwarfPath() = default;
  explicit DwarfPath(const std::string& t) { assign(t); }
  void assign(const std::string& t);
  char separator() const { return style == kColon ? ':' : style == kSlash ? '/' : '\\'; }
  bool is_absolute_file() const;
};

struct DwarfCUData {
  UnitHeader unit;
  std::uint32_t producer = 0;
  std::uint32_t language = 0;
  const char* comp_dir = nullptr;
  const char* name = nullptr;
  std::uint64_t stmt_list = kDwarfNoId;
  std::uint64_t primary_file = kDwarfNoId;
};

struct DwarfFuncData {
  std::uint64_t unit_scope = kDwarfNoId;
  std::uint64_t file_id = kDwarfNoId;
  std::uint64_t calling_convention = 0;
  std::uint64_t return_type = kDwarfNoId;
};

struct DwarfNamespaceData {
  std::uint64_t file_id = kDwarfNoId;
  std::uint64_t extension = kDwarfNoId;
  const char* own_name = nullptr;
};

class DwarfScope {
 public:
  enum Kind : std::uint32_t { kRoot = 0, kUnit = 1, kFunction = 2, kBlock = 3, kOther = 4, kNamespace = 5 };
  std::uint64_t namespace_owner = kDwarfNoId;
  std::uint64_t id = 0;
  const char* name = nullptr;
  std::uint32_t kind = kOther;
  std::uint8_t inlined = 0;
  std::uint64_t parent = kDwarfNoId;
  std::vector<std::uint64_t> children;
  std::vector<std::uint64_t> variables;
  std::vector<std::uint64_t> declarations;  // namespaces: DIE offsets declared inside, ascending
  std::uint64_t base = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::unique_ptr<DwarfCUData> cu;
  std::unique_ptr<DwarfFuncData> func;
  std::unique_ptr<DwarfNamespaceData> ns;

  bool contains(std::uint64_t address) const;
  std::uint64_t size() const;
};

class DwarfVariable {
 public:
  std::uint64_t id = 0;
  const char* name = nullptr;
  const char* second_name = nullptr;
  std::uint8_t parameter = 0;
  std::uint64_t location = ~0ull;
  std::uint64_t type = kDwarfNoId;
  std::uint64_t owner = kDwarfNoId;
  std::uint64_t segment = 0;
  std::uint8_t qualified = 0;
};

// Line number -> function id -> (row index, address) pairs, for one source file.
struct SymSrcMapping {
  std::map<std::int32_t, std::map<std::uint64_t, std::vector<std::pair<std::uint64_t, std::uint64_t>>>> lines;
};

class DwarfSourceFile {
 public:
  std::uint64_t id = 0;
  DwarfPath path;
  std::uint64_t unit = kDwarfNoId;
  bool line_table_loaded = false;
  std::vector<std::uint64_t> functions;
  std::unique_ptr<SymSrcMapping> mapping;
};

struct DwarfSourceLocation {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::uint64_t file_id = kDwarfNoId;
  const char* path = "";
  std::uint8_t no_line = 0;
};

class Dwarf2Database : private DwarfLineOwner {
 public:
  // `debug_unit`: bytes per debug address (1 for byte-addressed targets).
  Dwarf2Database(DwarfImage* image, std::uint32_t debug_unit = 1);
  virtual ~Dwarf2Database();
  Dwarf2Database(const Dwarf2Database&) = delete;
  Dwarf2Database& operator=(const Dwarf2Database&) = delete;

  virtual std::int32_t load();

  // --- queries
  const DwarfScope* function_scope_at(std::uint64_t address, bool skip_inlined) const;
  const DwarfScope* function_scope_near(std::uint64_t address) const;
  static const DwarfScope* function_scope_in_list(std::uint64_t address, bool skip_inlined,
                                                  const std::vector<const DwarfScope*>& list);
  std::uint64_t scope_at_address(std::uint64_t address, std::uint32_t kind) const;
  std::uint64_t scope_at_or_after_address(std::uint64_t address, std::uint32_t kind) const;
  std::uint64_t scope_id_by_name(const char* name, bool scan) const;
  const char* pubname_by_offset(std::uint64_t offset) const;
  std::int32_t source_location_at(const std::uint64_t* address, DwarfSourceLocation& out);
  std::int32_t addresses_for_line(const std::uint64_t* file_id, const std::uint64_t* line, std::uint8_t mode,
                                  std::uint64_t& line_used, std::vector<std::uint64_t>& addresses);
  std::int32_t no_line_at(const std::uint64_t* address, std::uint8_t& out);
  std::uint64_t next_function_row(const std::int64_t* row_index, const std::uint64_t* function_id,
                                  const std::uint64_t* file_id, LineEntry& out);
  // Names of the function at an address and of every function it was inlined into, innermost first.
  std::vector<const DwarfScope*> inline_chain(std::uint64_t address) const;

  // --- model
  const DwarfScope* scope_by_id(std::uint64_t id) const;
  const DwarfScope* root_scope() const { return scope_by_id(1); }
  const DwarfVariable* variable_by_id(std::uint64_t id) const;
  std::uint64_t variable_id_by_name(const char* name, const DwarfScope* scope) const;
  const DwarfSourceFile* source_file_by_id(std::uint64_t id) const;
  std::uint64_t source_file_id_by_path(const DwarfPath& path) const;
  const std::map<std::uint64_t, std::unique_ptr<DwarfSourceFile>>& source_files() const { return m_Files; }
  const std::map<std::uint64_t, std::unique_ptr<DwarfScope>>& scopes() const { return m_Scopes; }
  const std::vector<const DwarfScope*>& function_list() const { return m_Functions; }
  const std::vector<std::uint64_t>& unit_list() const { return m_Units; }
  const std::vector<std::uint64_t>& type_ids() const { return m_TypeIds; }
  std::uint64_t type_id_by_name(const char* name) const;
  std::uint64_t code_size(std::uint32_t producer, std::uint32_t language) const;
  Dwarf2DebugData* debug_data() const { return m_Debug.get(); }
  Dwarf2LineData* line_data() const { return m_Lines.get(); }
  Dwarf2Names* names() const { return m_Names.get(); }
  Dwarf2DelaySlots* delay_slots() const { return m_DelaySlots.get(); }
  DwarfImage* image() const { return m_Image; }
  std::uint32_t debug_unit() const { return m_DebugUnit; }

 protected:
  // Files a function scope made by the walk; overlay databases keep some apart.
  virtual void add_function_scope(DwarfScope* scope);
  const UnitHeader& current_unit() const { return m_Unit; }
  std::vector<const DwarfScope*> m_Functions;

 private:
  struct CStrLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
  };

  // DwarfLineOwner
  bool unit_line_info(std::uint64_t unit_id, std::uint64_t& stmt_list, int& producer,
                      const char*& comp_dir) override;
  bool path_is_absolute(const std::string& path) override;
  std::uint64_t source_file_for_path(std::uint64_t unit_id, const std::string& path) override;
  void add_function_to_file(std::uint64_t address, std::uint64_t file_id) override;

  void walk_units();
  void build_function_index();
  void walk_dies(DwarfScope* parent, std::uint64_t& offset, std::uint64_t end, int depth);
  void skip_subtree(std::uint64_t& offset, const DieEntry& die, int depth);
  DwarfScope* make_scope(std::uint64_t& offset, DieEntry& die, DwarfScope* parent, int depth);
  DwarfVariable* make_variable(DieEntry& die);
  const char* die_name(DieEntry& die, std::uint64_t id, bool use_pubnames);
  const char* linkage_name(const DieEntry& die, std::uint64_t id, bool record);
  bool read_die_at(std::uint64_t offset, DieEntry& out);
  const UnitHeader* unit_header_of(std::uint64_t offset) const;
  DwarfScope* unit_scope_of(std::uint64_t offset) const;
  std::uint64_t primary_file_of_unit(DwarfScope* unit);
  std::uint64_t unit_primary_path_id(DwarfScope* unit, bool add);
  void make_function_data(DieEntry& die, DwarfScope* scope);
  void make_namespace_data(DieEntry& die, DwarfScope* scope);
  void add_unit_asm_pieces(DieEntry& die, DwarfScope* unit);
  const DwarfScope* namespace_declaring(std::uint64_t offset) const;
  std::uint64_t add_source_file(std::uint64_t unit_id, const std::string& path, std::uint64_t id);
  DwarfScope* new_scope(std::uint64_t id);
  DwarfScope* mutable_scope(std::uint64_t id) const;
  std::uint32_t producer_kind(const char* producer) const;
  static std::uint32_t language_class(const DieAttr* language);

  DwarfImage* m_Image;
  std::uint32_t m_DebugUnit;
  bool m_ExternalNames;
  std::unique_ptr<Dwarf2DebugData> m_Debug;
  std::unique_ptr<Dwarf2LineData> m_Lines;
  std::unique_ptr<Dwarf2Names> m_Names;
  std::unique_ptr<Dwarf2DelaySlots> m_DelaySlots;
  UnitHeader m_Unit;
  std::vector<UnitHeader> m_AllUnits;  // every readable compilation-unit header, ascending
  std::vector<std::uint64_t> m_Units;
  std::vector<std::uint64_t> m_TypeUnits;
  std::map<std::uint64_t, UnitHeader> m_TypeUnitHeaders;
  std::vector<DwarfScope*> m_Namespaces;
  std::map<std::string, std::uint64_t> m_Mangled;
  bool m_QualifiedNames = false;
  std::map<std::string, std::uint64_t> m_DeclaredVariables;
  std::map<std::string, std::uint64_t> m_ExternalFunctions;

  std::map<std::uint64_t, std::unique_ptr<DwarfScope>> m_Scopes;
  std::map<std::uint64_t, std::unique_ptr<DwarfVariable>> m_Variables;
  std::map<std::uint64_t, std::unique_ptr<DwarfSourceFile>> m_Files;
  std::map<std::string, std::uint64_t> m_Paths;
  std::vector<std::uint64_t> m_TypeIds;
  std::map<std::string, std::uint64_t> m_TypeNames;
  std::uint64_t m_CodeSize[5][8] = {};
  std::uint64_t m_CurrentUnitScope = kDwarfNoId;
  // Address pieces of the function list (a scope's ranges, or its [start, end)), sorted by start, with the
  // greatest end of every prefix: a lookup scans back only over pieces that can still hold the address.
  struct FunctionPiece {
    std::uint64_t start;
    std::uint64_t end;
    std::uint32_t position;  // index in the function list
  };
  std::vector<FunctionPiece> m_Pieces;
  std::vector<std::uint64_t> m_PieceMaxEnd;
  bool m_Loaded = false;
};

}  // namespace internal
}  // namespace ryn
