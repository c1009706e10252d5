/*
 * Builds, for one compilation unit, a compact table of the DIEs read_die decodes there, and
 * answers later reads from that table instead of the section. A pool of worker threads builds
 * these tables ahead of the loading thread. The DwarfDieTable constructor walks the unit once with
 * read_die and keeps, per DIE, its offset, abbreviation index, size and attribute value offsets,
 * plus a block index; read rebuilds a DieEntry from them. DwarfUnitPrefetch hands unit indices to
 * workers under one mutex and stores finished tables, and take waits for one while widening how
 * far workers may run ahead.
 */
#include "symbols/DwarfUnitDies.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>
#include <new>

namespace ryn {
namespace internal {

namespace {
constexpr std::size_t kMappedBytes = 64 * 1024;
constexpr std::uint64_t kMaxTableOffset = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kMaxShort = std::numeric_limits<std::uint16_t>::max();
}  // namespace

void* dwarf_table_allocate(std::size_t bytes) {
  // dwarf_table_free repeats this size test to choose the release, so it must get the same byte
  // count; the allocator passes n * sizeof(T) to both.
  if (bytes < kMappedBytes) return ::operator new(bytes);
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void dwarf_table_free(void* p, std::size_t bytes) {
  if (bytes < kMappedBytes)
    ::operator delete(p);
  else
    ::munmap(p, bytes);
}

DwarfDieTable::DwarfDieTable(Dwarf2DebugData& data, const UnitHeader& unit) : m_Data(data), m_Unit(unit) {
  std::uint64_t at = unit.offset;
  UnitHeader again;
  // read_unit_header moves `at` past the header, so the walk starts at the first DIE. A header
  // that no longer reads, or bytes that cannot be located, leave the table empty and every read
  // falls back to the section.
  if (!data.read_unit_header(at, again) || !data.locate(unit.offset, m_Start, m_SectionEnd, m_StartPos)) return;
  // Clamped to the section size, so a header claiming more bytes than the section holds ends at
  // the section's end.
  const std::uint64_t end = std::min(unit.offset + unit.size, data.info_size());
  // Die offsets are 32 bits; a longer unit keeps an empty table.
  if (end - unit.offset > kMaxTableOffset) return;
  DieEntry die;
  while (at < end) {
    const std::uint64_t start = at;
    // Attribute value pointers are stored as distances from this first byte of the DIE.
    const std::uint8_t* p = m_Start + (start - unit.offset);
    const Abbreviation* a = nullptr;
    if (!data.read_die(&m_Unit, at, die, &a)) {
      // A one-byte null entry ends a list of siblings; any other failure leaves the rest to read_die.
      if (at == start + 1 && *p == 0) continue;
      break;
    }
    // A DIE with a size or form beyond 16 bits is left out; read_die reads it when the walk comes to it.
    bool fits = at - start <= kMaxShort;
    for (int i = 0; i < die.attr_count && fits; ++i)
      fits = static_cast<std::uint64_t>(die.attrs[i].value - p) <= kMaxShort && die.attrs[i].form <= kMaxShort;
    // A skipped DIE gets no entry, so find misses at its offset and read returns false there.
    if (!fits) continue;
    // A 6-byte DIE at unit offset 0x40 whose values start at bytes 1 and 3 becomes {0x40,
    // m_Attrs.size(), abbreviation, 6}, followed by Attr values 1 and 3.
    m_Dies.push_back({static_cast<std::uint32_t>(start - unit.offset), static_cast<std::uint32_t>(m_Attrs.size()),
                      data.abbreviation_index(a), static_cast<std::uint16_t>(at - start)});
    for (int i = 0; i < die.attr_count; ++i)
      m_Attrs.push_back({static_cast<std::uint16_t>(die.attrs[i].value - p),
                         static_cast<std::uint16_t>(die.attrs[i].form)});
  }
  // The first DIE at or after the start of each block of the unit.
  m_Blocks.resize(static_cast<std::size_t>(((end - unit.offset) >> kBlockShift) + 1));
  // Offsets in m_Dies ascend. m_Blocks[b] is the first DIE at offset 16*b or later, or die_count()
  // when there is none. A 40-byte unit has (40 >> 4) + 1 = 3 blocks.
  std::size_t i = 0;
  for (std::size_t b = 0; b < m_Blocks.size(); ++b) {
    while (i < m_Dies.size() && (m_Dies[i].unit_offset >> kBlockShift) < b) ++i;
    m_Blocks[b] = static_cast<std::uint32_t>(i);
  }
}

std::size_t DwarfDieTable::find(std::uint32_t unit_offset, std::size_t near) const {
  const std::size_t n = m_Dies.size();
  // The walk asks for DIEs in order, so the hint usually matches at once.
  if (near < n && m_Dies[near].unit_offset == unit_offset) return near;
  const std::size_t block = unit_offset >> kBlockShift;
  // An offset beyond the last block cannot start a DIE.
  if (block >= m_Blocks.size()) return n;
  std::size_t i = m_Blocks[block];
  while (i < n && m_Dies[i].unit_offset < unit_offset) ++i;
  // The scan stops at the first offset not below the target; only an exact match counts.
  return i < n && m_Dies[i].unit_offset == unit_offset ? i : n;
}

bool DwarfDieTable::read(const UnitHeader* unit, std::uint64_t& offset, DieEntry& out, bool referenced) const {
  // read_die decodes with these fields of the header; another header with the same ones decodes the same.
  if (unit == nullptr || unit->abbrev_offset != m_Unit.abbrev_offset || unit->is64 != m_Unit.is64 ||
      unit->address_size != m_Unit.address_size || unit->version != m_Unit.version)
    return false;
  // Offsets before the unit or past 32 bits cannot be in the table.
  if (offset < m_Unit.offset || offset - m_Unit.offset > kMaxTableOffset) return false;
  const std::uint32_t unit_offset = static_cast<std::uint32_t>(offset - m_Unit.offset);
  // Separate hints keep reference lookups from spoiling the walk's sequential hint.
  std::size_t& near = referenced ? m_LastReferenced : m_Next;
  const std::size_t i = find(unit_offset, near);
  if (i == m_Dies.size()) return false;
  const Die& d = m_Dies[i];
  const std::uint8_t* p = m_Start + unit_offset;
  const std::uint64_t pos = m_StartPos + unit_offset;
  const Abbreviation& a = m_Data.abbreviation(d.abbreviation);
  const Abbreviation::AttrPair* specs = m_Data.attribute_specs(a);
  // A DIE's attribute list runs to the next DIE's first_attr, and the last DIE's list runs to the
  // end of m_Attrs.
  const std::uint32_t last =
      i + 1 < m_Dies.size() ? m_Dies[i + 1].first_attr : static_cast<std::uint32_t>(m_Attrs.size());
  // The fields read_die sets, and no others.
  out.data = &m_Data;
  out.offset = offset;
  out.tag = a.tag;
  out.has_children = a.has_children;
  out.attr_count = static_cast<int>(last - d.first_attr);
  out.link = nullptr;
  out.unit = unit;
  const Attr* stored = m_Attrs.data() + d.first_attr;
  for (int k = 0; k < out.attr_count; ++k) {
    DieAttr& at = out.attrs[k];
    at.die = &out;
    // The k-th stored attribute pairs with the abbreviation's k-th spec, since read_die produced
    // them in that order.
    at.name = specs[k].name;
    at.form = stored[k].form;
    at.value = p + stored[k].value;
    at.end = m_SectionEnd;
    at.file_pos = pos + stored[k].value;
  }
  offset += d.size;
  // After a walk read the hint is the next DIE, which the next walk read wants. After a reference
  // read it stays on that DIE, so repeated references hit at once.
  near = referenced ? i : i + 1;
  return true;
}

// ---------------------------------------------------------------------------------------------------------------

DwarfUnitPrefetch::DwarfUnitPrefetch(Dwarf2DebugData& data, const std::vector<UnitHeader>& units, unsigned workers,
                                     std::size_t window)
    : m_Data(data), m_Units(units), m_Window(std::max<std::size_t>(window, 1)), m_Tables(units.size()),
      m_Done(units.size(), 0), m_UnitEnds(units.size() + 1, 0) {
  // Unit sizes 100 and 50 give {0, 100, 150}, so units j..k span m_UnitEnds[k+1] - m_UnitEnds[j]
  // bytes.
  for (std::size_t i = 0; i < units.size(); ++i) m_UnitEnds[i + 1] = m_UnitEnds[i] + units[i].size;
  // Threads start last, once every member they read is set.
  for (unsigned i = 0; i < workers; ++i) m_Workers.emplace_back([this] { work(); });
}

DwarfUnitPrefetch::~DwarfUnitPrefetch() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Set under the mutex so a worker between its predicate check and its wait cannot miss it.
    m_Stop = true;
  }
  m_Changed.notify_all();
  for (std::thread& t : m_Workers) t.join();
}

void DwarfUnitPrefetch::work() {
  while (true) {
    std::size_t index;
    {
      std::unique_lock<std::mutex> lock(m_Mutex);
      m_Changed.wait(lock, [this] { return m_Stop || m_NextToDecode >= m_Units.size() || may_decode_next(); });
      // Stop ends a worker even with units left, so the destructor does not wait for them.
      if (m_Stop || m_NextToDecode >= m_Units.size()) return;
      // Claiming the index under the lock gives each unit to one worker.
      index = m_NextToDecode++;
    }
    std::unique_ptr<DwarfDieTable> table;
    try {
      // Decoding runs outside the lock, so workers decode units in parallel.
      table.reset(new DwarfDieTable(m_Data, m_Units[index]));
    } catch (const std::bad_alloc&) {
      // The walk reads this unit from the section instead.
    }
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Tables[index] = std::move(table);
      // A null table still marks the unit done, so take returns null instead of waiting forever.
      m_Done[index] = 1;
    }
    m_Changed.notify_all();
  }
}

// The next unit to decode is the one the walk takes next, or lies within the window of units and of bytes ahead.
bool DwarfUnitPrefetch::may_decode_next() const {
  const std::size_t j = m_NextToDecode;
  if (j <= m_Taken) return true;
  // Called under the mutex. With m_Taken 3 and window 4, unit 6 may be decoded only if units 3 to
  // 6 total at most kBytesAhead. A unit at or before m_Taken always may, so the unit take waits on
  // is never held back.
  return j < m_Taken + m_Window && m_UnitEnds[j + 1] - m_UnitEnds[m_Taken] <= kBytesAhead;
}

std::unique_ptr<DwarfDieTable> DwarfUnitPrefetch::take(std::size_t index) {
  if (index >= m_Units.size()) return nullptr;
  std::unique_lock<std::mutex> lock(m_Mutex);
  // Raising m_Taken lets workers run further ahead; the notification wakes them before this thread
  // waits.
  m_Taken = index + 1;
  m_Changed.notify_all();
  m_Changed.wait(lock, [this, index] { return m_Done[index] != 0; });
  // The moved-from slot stays null.
  return std::move(m_Tables[index]);
}

unsigned dwarf_default_load_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency gives 0 when it cannot tell; one thread is used then.
  return n == 0 ? 1 : n;
}

}  // namespace internal
}  // namespace ryn
