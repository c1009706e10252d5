#pragma once
// DWARF 2-4 line-number tables: one table per compilation unit, built lazily and kept in a small
// most-recently-used cache.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "symbols/DwarfImage.h"

namespace ryn {
namespace internal {

// What a line table needs of the database that owns it.
class DwarfLineOwner {
 public:
  virtual ~DwarfLineOwner() = default;
  // The unit's line-table offset (0xFFFFFFFF: none), producer kind and compilation directory; false: no such unit.
  virtual bool unit_line_info(std::uint64_t unit_id, std::uint64_t& stmt_list, int& producer,
                              const char*& comp_dir) = 0;
  // Whether a path text names an absolute file in this system's path rules.
  virtual bool path_is_absolute(const std::string& path) = 0;
  // The id of the source file with this (joined, not yet normalised) path, registering it for the unit if needed.
  virtual std::uint64_t source_file_for_path(std::uint64_t unit_id, const std::string& path) = 0;
  // Records the innermost function at a row address as one of the functions of a source file.
  virtual void add_function_to_file(std::uint64_t address, std::uint64_t file_id) = 0;
};

constexpr std::int32_t kLineInvalidArg = static_cast<std::int32_t>(0x80070057u);

struct LineEntry {
  enum Flags : std::uint8_t {
    kIsStmt = 1, kFlagB = 2, kBasicBlock = 4, kEndSequence = 8, kFlagA = 16, kPrologueEnd = 32,
    kEpilogueBegin = 64
  };
  // 32 bytes a row: source-file ids fit 32 bits.
  std::uint64_t address = 0;
  std::uint32_t file_id = 0xFFFFFFFFu;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::int32_t index = -1;
  std::int32_t position = -1;
  std::uint8_t flags = 0;
};

class Dwarf2LineData;

class LineTable {
 public:
  struct sLTFile {
    const char* name;
    std::int32_t directory;
    std::uint64_t id;
  };

  LineTable(Dwarf2LineData* owner, std::uint64_t offset, int producer, std::uint64_t unit_id);

  void run(const char* comp_dir, bool header_only);
  bool add_row(const LineEntry& row);
  std::uint64_t file_id(std::int32_t number);
  std::int32_t row(std::uint64_t index, LineEntry& out) const;
  std::int32_t row_range(std::uint64_t index, std::uint64_t& start, std::uint64_t& last) const;
  std::int32_t row_at(std::uint64_t address, std::uint64_t& index) const;
  bool is_no_line_address(std::uint64_t address) const {
    return std::binary_search(m_NoLine.begin(), m_NoLine.end(), address);
  }
  // Bytes the table holds (rows, their address order, files, directories, no-line addresses).
  std::size_t memory_bytes() const;

  std::uint64_t offset() const { return m_Offset; }
  int state() const { return m_State; }
  const std::vector<LineEntry>& rows() const { return m_Rows; }
  const std::vector<sLTFile>& files() const { return m_Files; }
  const std::vector<const char*>& directories() const { return m_Dirs; }
  std::uint8_t line_range() const { return m_LineRange; }

 private:
  void run_program(const std::uint8_t* p, const std::uint8_t* end, std::uint64_t file_pos);
  bool read_file_entry(struct DwarfByteReader& r);

  Dwarf2LineData* m_Owner;
  std::uint64_t m_Offset;
  int m_Producer;
  std::uint64_t m_UnitId;
  int m_State = 0;
  std::uint16_t m_Version = 0;
  std::uint8_t m_MinInstLength = 1;
  std::uint8_t m_DefaultIsStmt = 0;
  std::int8_t m_LineBase = 0;
  std::uint8_t m_LineRange = 1;
  std::uint8_t m_OpcodeBase = 1;
  std::vector<std::uint8_t> m_StdOpcodeLengths;
  std::vector<const char*> m_Dirs;
  std::vector<sLTFile> m_Files;
  std::vector<LineEntry> m_Rows;
  std::vector<std::int32_t> m_Order;  // row indexes in address order
  std::vector<std::uint64_t> m_NoLine;  // addresses of rows without a line, ascending once the table is run
  const char* m_CompDir = nullptr;
};

class Dwarf2LineData {
 public:
  static constexpr int kCacheCapacity = 100;
  // Built tables are dropped, least recently used first, once together they hold more than this; the table just
  // asked for always stays. A dropped table is built again when next asked for, with the same rows and file ids.
  static constexpr std::size_t kDefaultMemoryBound = std::size_t(256) << 20;

  Dwarf2LineData(DwarfImage* image, DwarfLineOwner* owner, std::uint32_t debug_unit);
  ~Dwarf2LineData();
  Dwarf2LineData(const Dwarf2LineData&) = delete;
  Dwarf2LineData& operator=(const Dwarf2LineData&) = delete;

  // The unit's table; null when the unit has none or its header cannot be read. Callers hold the image lock.
  LineTable* line_table(std::uint64_t unit_id, bool header_only);
  std::uint64_t unit_file_id(std::uint64_t unit_id, std::int32_t number);
  void resolve_files(std::uint64_t unit_id);

  const DwarfSection& section() const { return m_Section; }
  DwarfImage* image() const { return m_Image; }
  DwarfImage* reloc_image() const { return m_Relocating ? m_Image : nullptr; }
  DwarfLineOwner* owner() const { return m_LineOwner; }
  std::uint32_t debug_unit() const { return m_Unit; }
  std::uint16_t machine() const { return m_Machine; }
  bool swap() const { return m_Swap; }
  std::size_t cached() const { return m_Cache.size(); }
  std::size_t cached_bytes() const;
  void set_memory_bound(std::size_t bytes) { m_MemoryBound = bytes; }
  bool warned_version = false;

 private:
  DwarfImage* m_Image;
  DwarfLineOwner* m_LineOwner;
  DwarfSection m_Section;
  std::uint16_t m_Machine;
  std::uint32_t m_Unit;
  bool m_Relocating;
  // Most recently used first.
  std::vector<std::pair<std::int32_t, std::unique_ptr<LineTable>>> m_Cache;
  std::size_t m_MemoryBound = kDefaultMemoryBound;
  int m_Building = 0;  // tables being run: a table asked for while another is built drops none
  bool m_Swap;

  void run_table(LineTable* t, const char* comp_dir, bool header_only);
  void drop_least_used();
};

}  // namespace internal
}  // namespace ryn
