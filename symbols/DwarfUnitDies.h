#pragma once
// Decoding the DIEs of compilation units ahead of the walk that files them into the database. Decoding a unit reads
// only the debug sections and the abbreviation tables, so worker threads decode the next units while one thread
// walks the current unit, in unit order, exactly as a serial load does: a decoded DIE is the one read_die gives at
// that offset, and a DIE the table lacks is read from the section as before.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "symbols/DwarfReader.h"

namespace ryn {
namespace internal {

// Storage of the decoded tables. Large blocks are mapped pages of their own: they are decoded on worker threads
// and freed on the loading thread, and the heap would keep a freed block in the worker's arena, where the loading
// thread's later allocations cannot reuse it; unmapped pages leave the process at once.
void* dwarf_table_allocate(std::size_t bytes);
void dwarf_table_free(void* p, std::size_t bytes);

template <class T>
struct DwarfTableAllocator {
  using value_type = T;
  DwarfTableAllocator() = default;
  template <class U>
  DwarfTableAllocator(const DwarfTableAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(dwarf_table_allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { dwarf_table_free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const DwarfTableAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const DwarfTableAllocator<U>&) const { return false; }
};
// The DIEs of one unit as read_die decodes them, in offset order: for each DIE its abbreviation, its size and
// where each kept attribute value starts.
class DwarfDieTable {
 public:
  // Decodes every DIE of the unit from its first DIE to its end; stops early at bytes no DIE can be read from.
  DwarfDieTable(Dwarf2DebugData& data, const UnitHeader& unit);

  // read_die of the unit's DIE at `offset` when the table holds it (for the same unit header): fills `out` and
  // moves `offset` behind the DIE as read_die does. False, with nothing changed, when the table lacks it.
  // `referenced`: a DIE named by a reference, not the next one of the walk.
  bool read(const UnitHeader* unit, std::uint64_t& offset, DieEntry& out, bool referenced) const;

  std::size_t die_count() const { return m_Dies.size(); }

 private:
  struct Die {
    std::uint32_t unit_offset;  // from the unit's start
    std::uint32_t first_attr;   // in m_Attrs; the next DIE's first_attr ends the list
    std::uint32_t abbreviation;
    std::uint16_t size;
  };
  // Where an attribute value starts (from the DIE's start) and its form after DW_FORM_indirect.
  struct Attr {
    std::uint16_t value;
    std::uint16_t form;
  };

  // The DIE at a unit offset: the one after `near` (where the last search ended) or one found from the block
  // index; die_count() when there is none.
  std::size_t find(std::uint32_t unit_offset, std::size_t near) const;

  static constexpr unsigned kBlockShift = 4;

  Dwarf2DebugData& m_Data;
  UnitHeader m_Unit;
  // The unit's first byte, the end of its section and the file position of its first byte.
  const std::uint8_t* m_Start = nullptr;
  const std::uint8_t* m_SectionEnd = nullptr;
  std::uint64_t m_StartPos = 0;
  std::vector<Die, DwarfTableAllocator<Die>> m_Dies;
  std::vector<Attr, DwarfTableAllocator<Attr>> m_Attrs;
  // Per 16 bytes of the unit: the first DIE that starts in them or after them.
  std::vector<std::uint32_t, DwarfTableAllocator<std::uint32_t>> m_Blocks;
  // Where the last searches ended: the DIE after the last one the walk read, and the last referenced DIE.
  mutable std::size_t m_Next = 0;
  mutable std::size_t m_LastReferenced = 0;
};

// Worker threads that decode the units ahead of the walk, at most `window` units and kBytesAhead bytes of units
// beyond the one last taken, so that the tables in flight stay few: a table takes a few bytes per byte of its unit.
class DwarfUnitPrefetch {
 public:
  DwarfUnitPrefetch(Dwarf2DebugData& data, const std::vector<UnitHeader>& units, unsigned workers,
                    std::size_t window);
  ~DwarfUnitPrefetch();
  DwarfUnitPrefetch(const DwarfUnitPrefetch&) = delete;
  DwarfUnitPrefetch& operator=(const DwarfUnitPrefetch&) = delete;

  // The table of units[index], waiting until it is decoded; null when decoding it failed. Units are taken in
  // ascending order, each once.
  std::unique_ptr<DwarfDieTable> take(std::size_t index);

 private:
  static constexpr std::uint64_t kBytesAhead = 1u << 20;

  void work();
  bool may_decode_next() const;

  Dwarf2DebugData& m_Data;
  const std::vector<UnitHeader>& m_Units;
  const std::size_t m_Window;
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::vector<std::unique_ptr<DwarfDieTable>> m_Tables;
  std::vector<std::uint8_t> m_Done;
  std::vector<std::uint64_t> m_UnitEnds;  // the sizes of the units before each, summed
  std::size_t m_NextToDecode = 0;
  std::size_t m_Taken = 0;
  bool m_Stop = false;
  std::vector<std::thread> m_Workers;
};

// The number of threads that load a database when its setting is 0: the hardware's.
unsigned dwarf_default_load_threads();

}  // namespace internal
}  // namespace ryn
