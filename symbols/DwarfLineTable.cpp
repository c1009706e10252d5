/*
 * Reads .debug_line programs of versions 2 to 4 into row tables, kept in a small
 * most-recently-used cache keyed by the unit's statement-list offset. Dwarf2LineData::line_table
 * asks the owner for a unit's offset, producer and compilation directory. It then has a LineTable
 * read the header (state 1) and, unless only the header is wanted, run the line program into rows
 * (state 2). While rows are added, file numbers become source-file ids through the owner, and each
 * change of file reports the row's address to the owner. After the run, rows get an address order
 * that row_at and row_range search.
 */
#include "symbols/DwarfLineTable.h"

#include <algorithm>

#include "common/Log.h"
#include "symbols/DwarfReader.h"

namespace ryn {
namespace internal {

namespace {
vexaov::Log s_Log("vexa.ov.symbols.dwarf.line");
}

// A debug unit of 0 is taken as 1, because row addresses are divided by it.
Dwarf2LineData::Dwarf2LineData(DwarfImage* image, DwarfLineOwner* owner, std::uint32_t debug_unit)
    : m_Image(image),
      m_LineOwner(owner),
      m_Machine(image != nullptr ? image->machine() : 0),
      m_Unit(debug_unit == 0 ? 1 : debug_unit),
      m_Relocating(false),
      m_Swap(image != nullptr && image->big_endian()) {
  if (image != nullptr) {
    image->read_section(".debug_line", m_Section);
    m_Relocating = image->has_debug_relocations();
  }
}

Dwarf2LineData::~Dwarf2LineData() = default;

LineTable* Dwarf2LineData::line_table(std::uint64_t unit_id, bool header_only) {
  std::uint64_t stmt = 0xFFFFFFFFu;
  int producer = 0;
  const char* comp_dir = nullptr;
  // There is no table without an owner or when the owner knows no such unit. A statement offset
  // equal to the no-id value means the unit has no line table.
  if (m_LineOwner == nullptr || !m_LineOwner->unit_line_info(unit_id, stmt, producer, comp_dir)) return nullptr;
  if (stmt == 0xFFFFFFFFu) return nullptr;
  std::int32_t key = static_cast<std::int32_t>(stmt);
  // A hit is rotated to the front, keeping the others in order, so the back holds the table asked
  // for least recently. A table cached with only its header is run to rows when rows are wanted,
  // and the cache is then trimmed because it grew.
  for (std::size_t i = 0; i < m_Cache.size(); ++i) {
    if (m_Cache[i].first != key) continue;
    if (i != 0) std::rotate(m_Cache.begin(), m_Cache.begin() + static_cast<long>(i),
                            m_Cache.begin() + static_cast<long>(i) + 1);
    LineTable* t = m_Cache[0].second.get();
    if (!header_only && t->state() != 2) {
      run_table(t, comp_dir, false);
      drop_least_used();
    }
    return t;
  }
  // A miss builds a new table. One whose header could not be read (state 0) is not cached and
  // gives null. A full cache loses its back entry before the new table goes to the front.
  std::unique_ptr<LineTable> t(new LineTable(this, static_cast<std::uint32_t>(stmt), producer, unit_id));
  run_table(t.get(), comp_dir, header_only);
  if (t->state() == 0) return nullptr;
  if (static_cast<int>(m_Cache.size()) >= kCacheCapacity) m_Cache.pop_back();
  m_Cache.insert(m_Cache.begin(), std::make_pair(key, std::move(t)));
  drop_least_used();
  return m_Cache[0].second.get();
}

void Dwarf2LineData::run_table(LineTable* t, const char* comp_dir, bool header_only) {
  // The counter stops drop_least_used from freeing cached tables while a run is under way, since a
  // run calls back into the owner. Nested runs each count.
  ++m_Building;
  t->run(comp_dir, header_only);
  --m_Building;
}

std::size_t Dwarf2LineData::cached_bytes() const {
  std::size_t total = 0;
  for (const auto& entry : m_Cache) total += entry.second->memory_bytes();
  return total;
}

// Keeps the front table (the one just asked for).
void Dwarf2LineData::drop_least_used() {
  // Drops tables from the back while the summed estimate exceeds the bound, but never the last
  // table left.
  if (m_Building != 0) return;
  std::size_t total = cached_bytes();
  while (m_Cache.size() > 1 && total > m_MemoryBound) {
    total -= m_Cache.back().second->memory_bytes();
    m_Cache.pop_back();
  }
}

// Gives 0 when the unit has no table. A file number that cannot be resolved gives the no-id value
// from file_id.
std::uint64_t Dwarf2LineData::unit_file_id(std::uint64_t unit_id, std::int32_t number) {
  LineTable* t = line_table(unit_id, true);
  return t == nullptr ? 0 : t->file_id(number);
}

// Resolves every header file that has no id yet. File numbers are 1-based, so entry i is number i
// + 1.
void Dwarf2LineData::resolve_files(std::uint64_t unit_id) {
  LineTable* t = line_table(unit_id, true);
  if (t == nullptr) return;
  for (std::size_t i = 0; i < t->files().size(); ++i)
    if (t->files()[i].id == 0xFFFFFFFFu) t->file_id(static_cast<std::int32_t>(i + 1));
}

// ---------------------------------------------------------------------------------------------------------------

LineTable::LineTable(Dwarf2LineData* owner, std::uint64_t offset, int producer, std::uint64_t unit_id)
    : m_Owner(owner), m_Offset(offset), m_Producer(producer), m_UnitId(unit_id) {}

// An estimate from container capacities; names and directories count only as pointers, not as
// their text.
std::size_t LineTable::memory_bytes() const {
  return sizeof(*this) + m_Rows.capacity() * sizeof(LineEntry) + m_Order.capacity() * sizeof(std::int32_t) +
         m_NoLine.capacity() * sizeof(std::uint64_t) + m_Files.capacity() * sizeof(sLTFile) + m_Dirs.capacity() * sizeof(const char*) +
         m_StdOpcodeLengths.capacity();
}

// An empty name ends the header's file list. After the name come the directory index, modification
// time and length, all ULEB128; the last two are skipped. The id stays unresolved until file_id.
bool LineTable::read_file_entry(DwarfByteReader& r) {
  const char* name = r.str();
  if (name == nullptr || *name == 0) return false;
  std::int32_t dir = static_cast<std::int32_t>(r.uleb32());
  r.uleb();
  r.uleb();
  if (!r.ok) return false;
  m_Files.push_back({name, dir, 0xFFFFFFFFu});
  return true;
}

void LineTable::run(const char* comp_dir, bool header_only) {
  m_CompDir = comp_dir;
  const DwarfSection& s = m_Owner->section();
  // An offset past the section leaves the state unchanged, so line_table sees state 0 for a new
  // table.
  if (m_Offset >= s.size()) return;
  const std::uint8_t* base = s.data();
  DwarfByteReader r(base + m_Offset, base + s.size(), s.file_offset + m_Offset, m_Owner->swap(),
                    m_Owner->reloc_image());
  std::uint64_t length = r.u32r();
  unsigned osize = 4;
  // Initial lengths at or above 0xFFFFFF00 are read as the 64-bit form: an 8-byte length follows
  // and header offsets are 8 bytes. The unit end is clamped to the section end.
  if (length >= 0xFFFFFF00u) {
    length = r.u64r();
    osize = 8;
  }
  if (!r.ok) return;
  const std::uint8_t* unit_end = r.left() < length ? r.end : r.p + length;
  std::uint16_t version = r.u16();
  if (version < 2 || version > 4) {
    // Other versions have another header layout: read with this one they would give garbage rows.
    if (!m_Owner->warned_version) {
      m_Owner->warned_version = true;
      if (s_Log.isEnabled(vexaov::logWARNING))
        s_Log.Get("line table of version " + std::to_string(version) + " skipped", vexaov::logWARNING);
    }
    return;
  }
  m_Version = version;
  std::uint64_t header_length = r.sized(osize);
  if (!r.ok) return;
  // A table that already has its header (state 1, from an earlier header_only request) skips it by
  // header_length instead of reading it again.
  if (m_State >= 1) {
    if (header_length > r.left()) return;
    r.skip(header_length);
  } else {
    // The header is read through a copy bounded by the unit end, so a bad header cannot read past
    // its unit.
    DwarfByteReader h = r;
    h.end = unit_end;
    m_MinInstLength = h.u8();
    // Version 4 adds a maximum-operations-per-instruction byte; only 1 is accepted.
    if (version >= 4 && h.u8() != 1) return;
    m_DefaultIsStmt = h.u8();
    m_LineBase = static_cast<std::int8_t>(h.u8());
    m_LineRange = h.u8();
    m_OpcodeBase = h.u8();
    if (!h.ok || m_LineRange == 0 || m_OpcodeBase == 0) return;  // special opcodes would divide by zero
    // One length per standard opcode, from 1 to opcode_base - 1.
    for (int i = 1; i < m_OpcodeBase; ++i) m_StdOpcodeLengths.push_back(h.u8());
    // Include directories end at an empty string; directory number n is m_Dirs[n - 1].
    while (h.ok) {
      const char* d = h.str();
      if (d == nullptr || *d == 0) break;
      m_Dirs.push_back(d);
    }
    while (h.ok && read_file_entry(h)) {
    }
    // A header that runs out of bytes leaves no directories or files, and the state stays 0.
    if (!h.ok) {
      m_Dirs.clear();
      m_Files.clear();
      return;
    }
    m_State = 1;
    // The program is read from where the file table ended.
    r = h;
  }
  if (header_only) return;
  // Rows are rebuilt from scratch on each run.
  m_Rows.clear();
  m_Order.clear();
  m_NoLine.clear();
  run_program(r.p, unit_end, r.file_pos);
  m_Rows.shrink_to_fit();  // the table lives in the cache: no room kept for rows that never come
  // Addresses of rows with no line number, sorted and without repeats.
  std::sort(m_NoLine.begin(), m_NoLine.end());
  m_NoLine.erase(std::unique(m_NoLine.begin(), m_NoLine.end()), m_NoLine.end());
  m_NoLine.shrink_to_fit();

  const std::uint16_t machine = m_Owner->machine();
  // For these machine and producer cases, rows are stably regrouped by file, then line, then
  // address, with an end-of-sequence row first at equal keys. Row indices then follow this order.
  if (machine == 58 || ((machine == 20 || machine == 21) && m_Producer == 2)) {
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [](const LineEntry& a, const LineEntry& b) {
      if (a.file_id != b.file_id) return a.file_id < b.file_id;
      if (a.line != b.line) return a.line < b.line;
      if (a.address != b.address) return a.address < b.address;
      return (a.flags & LineEntry::kEndSequence) > (b.flags & LineEntry::kEndSequence);
    });
  }
  // m_Order lists row indices by address, with end-of-sequence rows first at equal addresses;
  // position is a row's place in it. Example: row 0 at 0x10, row 1 at 0x8 and row 2 ending a
  // sequence at 0x10 give order [1, 2, 0] and positions 2, 0, 1.
  m_Order.resize(m_Rows.size());
  for (std::size_t i = 0; i < m_Rows.size(); ++i) {
    m_Rows[i].index = static_cast<std::int32_t>(i);
    m_Order[i] = static_cast<std::int32_t>(i);
  }
  std::stable_sort(m_Order.begin(), m_Order.end(), [this](std::int32_t x, std::int32_t y) {
    const LineEntry& a = m_Rows[static_cast<std::size_t>(x)];
    const LineEntry& b = m_Rows[static_cast<std::size_t>(y)];
    if (a.address != b.address) return a.address < b.address;
    return (a.flags & LineEntry::kEndSequence) > (b.flags & LineEntry::kEndSequence);
  });
  for (std::size_t p = 0; p < m_Order.size(); ++p)
    m_Rows[static_cast<std::size_t>(m_Order[p])].position = static_cast<std::int32_t>(p);
  m_State = 2;
}

// Runs the DWARF line-number state machine over the program bytes. It emits a row for each special
// opcode, for DW_LNS_copy and at each end of sequence.
void LineTable::run_program(const std::uint8_t* p, const std::uint8_t* end, std::uint64_t file_pos) {
  DwarfByteReader r(p, end, file_pos, m_Owner->swap(), m_Owner->reloc_image());
  // Version 2 tables start each row with prologue set. They read opcodes 10 and 11 as toggles of
  // flag_a and flag_b instead of prologue and epilogue marks.
  const bool v2 = m_Version < 3;
  const std::uint32_t unit = m_Owner->debug_unit();
  std::uint64_t address = 0;
  std::uint32_t file = 1, line = 1, column = 0;
  bool is_stmt = false, basic_block = false, epilogue = false, flag_a = false, flag_b = false, prologue = false;
  auto reset = [&]() {
    address = 0;
    file = 1;
    line = 1;
    column = 0;
    is_stmt = m_DefaultIsStmt != 0;
    basic_block = epilogue = flag_a = flag_b = false;
    prologue = v2;
  };
  auto emit = [&](bool end_sequence) {
    LineEntry e;
    e.file_id = static_cast<std::uint32_t>(file_id(static_cast<std::int32_t>(file)));
    e.line = line;
    e.column = column;
    // Addresses are stored in debug address units: with a unit of 2, address 0x100 gives 0x80.
    e.address = address / unit;
    e.flags = static_cast<std::uint8_t>((is_stmt ? LineEntry::kIsStmt : 0) | (flag_b ? LineEntry::kFlagB : 0) |
                                        (basic_block ? LineEntry::kBasicBlock : 0) |
                                        (end_sequence ? LineEntry::kEndSequence : 0) |
                                        (flag_a ? LineEntry::kFlagA : 0) | (prologue ? LineEntry::kPrologueEnd : 0) |
                                        (epilogue ? LineEntry::kEpilogueBegin : 0));
    add_row(e);
  };
  auto after_row = [&]() {
    basic_block = false;
    epilogue = false;
    prologue = v2;
  };
  reset();
  while (r.ok && r.left() > 0) {
    std::uint8_t op = r.u8();
    // Special opcode example: with opcode_base 13, line_base -5, line_range 14 and minimum
    // instruction length 1, opcode 0x4B gives adjusted 62, so address += 4 and line += -5 + 6 = 1.
    if (op >= m_OpcodeBase) {
      unsigned adjusted = op - m_OpcodeBase;
      address += static_cast<std::uint64_t>(adjusted / m_LineRange) * m_MinInstLength;
      line += static_cast<std::uint32_t>(m_LineBase + static_cast<int>(adjusted % m_LineRange));
      emit(false);
      after_row();
      continue;
    }
    switch (op) {
      case 0: {
        std::uint32_t len = r.uleb32();
        const std::uint8_t* sub_at = r.p;
        const std::uint64_t sub_pos = r.file_pos;
        std::uint8_t sub = r.u8();
        switch (sub) {
          // End of sequence emits a final row and resets the registers for the next sequence.
          case 1:
            emit(true);
            reset();
            break;
          case 2:
            // The operand size is the length minus the sub-opcode byte, so lengths 5, 9 and 3 read
            // 4, 8 and 2 bytes. Any other length sets the address to 0.
            switch (len & 0xFF) {
              case 5: address = r.u32r(); break;
              case 9: address = r.u64r(); break;
              case 3: address = r.u16(); break;
              default: address = 0; break;
            }
            break;
          // Define-file appends an entry after the header's files, numbered on from them.
          case 3: read_file_entry(r); break;
          case 4: r.uleb(); break;
          default: break;
        }
        // Every extended opcode, known or not, ends where its length says; operands that a tool chain adds to
        // an opcode, or opcodes this reader does not know, are stepped over instead of being run as opcodes.
        if (r.ok && len > 0 && len <= static_cast<std::uint64_t>(r.end - sub_at)) {
          r.p = sub_at + len;
          r.file_pos = sub_pos + len;
        }
        break;
      }
      case 1: emit(false); after_row(); break;
      case 2: address += r.uleb() * m_MinInstLength; break;
      case 3: line += static_cast<std::uint32_t>(r.sleb32()); break;
      case 4: file = r.uleb32(); break;
      case 5: column = r.uleb32(); break;
      case 6: is_stmt = !is_stmt; break;
      case 7: basic_block = true; break;
      // Const-add-pc advances by the address step of special opcode 255.
      case 8: address += static_cast<std::uint64_t>((255 - m_OpcodeBase) / m_LineRange) * m_MinInstLength; break;
      case 9: address += r.u16(); break;
      case 10: if (v2) flag_a = !flag_a; else prologue = true; break;
      case 11: if (v2) flag_b = !flag_b; else epilogue = true; break;
      // From version 3 on, opcode 12 has one ULEB128 operand; in version 2, opcode 13 does.
      case 12: if (!v2) r.uleb(); break;
      case 13: if (v2) r.uleb(); break;
      default: break;
    }
  }
}

bool LineTable::add_row(const LineEntry& in) {
  LineEntry e = in;
  // Returns true only when the row is appended. Rows without a line (0 or the no-id value) still
  // record their address for no-line queries, except end-of-sequence rows.
  const bool end_seq = (e.flags & LineEntry::kEndSequence) != 0;
  const bool no_line = e.line == 0 || e.line == 0xFFFFFFFFu;
  if (!end_seq && no_line) m_NoLine.push_back(e.address);
  // On this machine, rows with flag_a are dropped. An end of sequence is kept instead, with the
  // flag cleared.
  if (m_Owner->machine() == 58 && (e.flags & LineEntry::kFlagA)) {
    if (!end_seq) return false;
    e.flags &= static_cast<std::uint8_t>(~LineEntry::kFlagA);
  }
  DwarfLineOwner* owner = m_Owner->owner();
  if (!m_Rows.empty()) {
    LineEntry& last = m_Rows.back();
    // This applies only when neither this row nor the previous one ends a sequence. A repeat of
    // the previous file, line and column is dropped. A row at the same address replaces the
    // previous one and reports a change of file to the owner. A no-line row at a new address is
    // dropped.
    if (!end_seq && !(last.flags & LineEntry::kEndSequence)) {
      if (e.file_id == last.file_id && e.line == last.line && e.column == last.column) return false;
      if (e.address == last.address) {
        bool file_changed = e.file_id != last.file_id;
        last = e;
        if (file_changed && owner != nullptr) owner->add_function_to_file(e.address, e.file_id);
        return false;
      }
      if (no_line) return false;
    }
  }
  // The owner hears of the first row and of every row whose file differs from the previous row's.
  if ((m_Rows.empty() || e.file_id != m_Rows.back().file_id) && owner != nullptr)
    owner->add_function_to_file(e.address, e.file_id);
  // run sets index and position once all rows are in.
  e.index = -1;
  e.position = -1;
  m_Rows.push_back(e);
  return true;
}

std::uint64_t LineTable::file_id(std::int32_t number) {
  // File numbers are 1-based, and one out of range gives the no-id value. A resolved id is cached
  // in the entry; without an owner nothing is cached.
  if (number < 1 || static_cast<std::size_t>(number) > m_Files.size()) return 0xFFFFFFFFu;
  sLTFile& f = m_Files[static_cast<std::size_t>(number - 1)];
  if (f.id != 0xFFFFFFFFu) return f.id;
  DwarfLineOwner* owner = m_Owner->owner();
  if (owner == nullptr) return 0xFFFFFFFFu;
  std::string name = f.name;
  const char* dir = nullptr;
  bool dir_is_comp = false;
  // A relative name with directory 0 uses the compilation directory, and with n uses include
  // directory n. An index past the list cannot be resolved.
  if (!owner->path_is_absolute(name)) {
    if (f.directory == 0) {
      dir = m_CompDir;
      dir_is_comp = true;
    } else if (static_cast<std::size_t>(f.directory) > m_Dirs.size()) {
      return 0xFFFFFFFFu;
    } else {
      dir = m_Dirs[static_cast<std::size_t>(f.directory - 1)];
    }
  }
  std::string d = dir != nullptr ? dir : "";
  // A /cygdrive/ prefix becomes a drive letter: /cygdrive/c/src gives c:/src, and a.c is then
  // joined as c:/src\a.c.
  if (d.compare(0, 10, "/cygdrive/") == 0 && d.size() > 10) d = d.substr(10, 1) + ":" + d.substr(11);
  std::string joined = d.empty() ? name : d + "\\" + name;
  // A path that is still relative after joining an include directory is put under the compilation
  // directory.
  if (!owner->path_is_absolute(joined) && m_CompDir != nullptr && !dir_is_comp)
    joined = std::string(m_CompDir) + "\\" + joined;
  f.id = owner->source_file_for_path(m_UnitId, joined);
  return f.id;
}

std::int32_t LineTable::row(std::uint64_t index, LineEntry& out) const {
  // Rows are looked up by index, in the row order run left behind.
  if (index >= m_Rows.size()) return kLineInvalidArg;
  out = m_Rows[index];
  return 0;
}

std::int32_t LineTable::row_range(std::uint64_t index, std::uint64_t& start, std::uint64_t& last) const {
  if (index >= m_Rows.size()) return kLineInvalidArg;
  // A row covers its own address up to one below the next address in address order; the last
  // position reaches 0xFFFFFFFFFFFFFFFE. Example: a row at 0x100 followed by 0x108 covers 0x100 to
  // 0x107.
  std::int32_t p = m_Rows[index].position;
  if (p < 0 || static_cast<std::size_t>(p) >= m_Order.size()) return kLineInvalidArg;
  start = m_Rows[static_cast<std::size_t>(m_Order[static_cast<std::size_t>(p)])].address;
  if (static_cast<std::size_t>(p) + 1 < m_Order.size())
    last = m_Rows[static_cast<std::size_t>(m_Order[static_cast<std::size_t>(p) + 1])].address - 1;
  else
    last = 0xFFFFFFFFFFFFFFFEull;
  return 0;
}

std::int32_t LineTable::row_at(std::uint64_t address, std::uint64_t& index) const {
  index = ~0ull;
  if (m_Order.empty()) return kLineInvalidArg;
  auto addr_of = [this](std::size_t pos) { return m_Rows[static_cast<std::size_t>(m_Order[pos])].address; };
  // Addresses below the first or above the last row address find nothing.
  if (address < addr_of(0) || address > addr_of(m_Order.size() - 1)) return kLineInvalidArg;
  // First position of at least 1 whose address is above the given one.
  std::size_t lo = 1, hi = m_Order.size();
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (addr_of(mid) > address) hi = mid; else lo = mid + 1;
  }
  // When no position lies above the address, nothing is found, so an address equal to the greatest
  // row address also finds nothing.
  if (lo >= m_Order.size()) return kLineInvalidArg;
  // Steps back over end-of-sequence rows to the nearest other row at or below the address.
  // Example: positions at 0x100, 0x104 and 0x108 with address 0x106 give lo 2, and the row at
  // 0x104 is chosen.
  for (std::size_t k = lo; k > 0; --k) {
    const LineEntry& e = m_Rows[static_cast<std::size_t>(m_Order[k - 1])];
    if (!(e.flags & LineEntry::kEndSequence)) {
      index = static_cast<std::uint64_t>(e.index);
      return 0;
    }
  }
  return kLineInvalidArg;
}

}  // namespace internal
}  // namespace ryn
