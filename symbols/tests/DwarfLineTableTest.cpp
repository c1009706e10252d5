// Line-number programs on assembled .debug_line sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "symbols/DwarfLineTable.h"
#include "symbols/DynArray.h"
#include "symbols/tests/DwarfBytes.h"

using namespace ryn::internal;
using dwarf_test::Bytes;

namespace {

// Records the paths that the table registers and numbers them from 100.
class FakeOwner : public DwarfLineOwner {
 public:
  std::vector<std::string> paths;
  const char* comp_dir = "/work";
  // Points every unit at the table at offset 0, with "/work" as its compilation directory.
  bool unit_line_info(std::uint64_t, std::uint64_t& stmt, int& producer, const char*& dir) override {
    stmt = 0;
    producer = 2;
    dir = comp_dir;
    return true;
  }
  bool path_is_absolute(const std::string& p) override { return SourcePath(p.c_str()).is_absolute_file(); }
  std::uint64_t source_file_for_path(std::uint64_t, const std::string& p) override {
    paths.push_back(p);
    // Returns a fresh id on every call, even for a path seen before, so any repeated registration
    // shows up in paths.
    return 100 + paths.size() - 1;
  }
  void add_function_to_file(std::uint64_t, std::uint64_t) override {}
};

// Defaults to a version 3 header with one include directory, a.c in the compilation directory
// (index 0) and b.h in /inc (index 1).
struct Header {
  int version = 3;
  int max_ops = 1;
  int line_range = 14;
  std::vector<std::string> dirs = {"/inc"};
  struct File {
    std::string name;
    int dir;
  };
  std::vector<File> files = {{"a.c", 0}, {"b.h", 1}};
};

// A whole table: header, then the program bytes.
Bytes table(const Header& h, const Bytes& program) {
  Bytes b;
  // unit_length is patched at the end. header_length's position is kept so it can be patched once
  // the header is complete.
  b.u32(0).u16(h.version);
  std::size_t hl = b.size();
  b.u32(0);
  std::size_t start = b.size();
  // minimum_instruction_length is 1. maximum_operations_per_instruction exists only from version 4
  // on.
  b.u8(1);
  if (h.version >= 4) b.u8(h.max_ops);
  // default_is_stmt 1, line_base -5, line_range, then opcode_base 13.
  b.u8(1).u8(static_cast<std::uint8_t>(-5)).u8(h.line_range).u8(13);
  // Operand counts of standard opcodes 1 to 12, one entry for each opcode below opcode_base.
  b.raw({0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1});
  for (const auto& d : h.dirs) b.str(d);
  b.u8(0);
  // Each file entry holds a name, a directory index, then a modification time and length of zero.
  for (const auto& f : h.files) b.str(f.name).uleb(f.dir).uleb(0).uleb(0);
  b.u8(0);
  // header_length counts from just after that field to the first program byte.
  b.patch32(hl, b.size() - start);
  b.b.insert(b.b.end(), program.b.begin(), program.b.end());
  b.patch32(0, b.size() - 4);
  return b;
}

struct LineRun {
  DwarfMemoryImage img;
  FakeOwner owner;
  std::unique_ptr<Dwarf2LineData> lines;
  LineTable* t = nullptr;

  // Opens the table at construction; t stays null when the table is refused.
  LineRun(const Bytes& section, std::uint32_t unit = 1, std::uint16_t machine = 62) {
    img.e_machine = machine;
    img.sections[".debug_line"].bytes = section.b;
    lines.reset(new Dwarf2LineData(&img, &owner, unit));
    t = lines->line_table(1, false);
  }
};

Bytes set_address(Bytes& p, std::uint64_t a, int size = 4) {
  // An extended opcode: 0, a length of size + 1, DW_LNE_set_address (2), then the address in size
  // bytes.
  p.u8(0).uleb(size + 1).u8(2).un(a, size);
  return p;
}

TEST(DwarfLineTable, VersionTwoOpcodesTenAndElevenFlipFlagsOfTheirOwn) {
  // Opcodes 10 and 11 are written under both versions, but the flags the test expects differ by
  // version.
  for (int version : {2, 3}) {
    SCOPED_TRACE(version);
    Header h;
    h.version = version;
    Bytes p;
    set_address(p, 0x100);
    p.u8(1);                           // copy: line 1
    p.u8(10).u8(11);                   // v2: flag A and B; v3: prologue_end and epilogue_begin
    p.u8(2).uleb(4).u8(3).sleb(1).u8(1);  // line 2 at 0x104
    p.u8(2).uleb(4).u8(0).uleb(1).u8(1);  // end of sequence at 0x108
    LineRun r(table(h, p));
    ASSERT_NE(nullptr, r.t);
    ASSERT_EQ(3u, r.t->rows().size());
    const LineEntry& first = r.t->rows()[0];
    const LineEntry& second = r.t->rows()[1];
    EXPECT_EQ(0x100u, first.address);
    EXPECT_EQ(2u, second.line);
    if (version == 2) {
      // Under version 2 the first row already carries kPrologueEnd; under version 3 it does not.
      EXPECT_TRUE(first.flags & LineEntry::kPrologueEnd);
      EXPECT_TRUE(second.flags & LineEntry::kFlagA);
      EXPECT_TRUE(second.flags & LineEntry::kFlagB);
      EXPECT_TRUE(second.flags & LineEntry::kPrologueEnd);
    } else {
      EXPECT_FALSE(first.flags & LineEntry::kPrologueEnd);
      EXPECT_EQ(LineEntry::kPrologueEnd | LineEntry::kEpilogueBegin | LineEntry::kIsStmt, second.flags);
    }
    EXPECT_TRUE(r.t->rows()[2].flags & LineEntry::kEndSequence);
  }
}

TEST(DwarfLineTable, HeadersThatCannotBeRunGiveNoTable) {
  // Each case breaks one rule the table needs: one operation per instruction, a non-zero
  // line_range (special opcodes divide by it), and a version from 2 to 4.
  struct Case {
    const char* what;
    int version;
    int max_ops;
    int line_range;
  } cases[] = {{"four operations per instruction", 4, 4, 14}, {"line range 0", 3, 1, 0}, {"version 5", 5, 1, 14},
               {"version 1", 1, 1, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Header h;
    h.version = c.version;
    h.max_ops = c.max_ops;
    h.line_range = c.line_range;
    Bytes p;
    set_address(p, 0x100);
    p.u8(1);
    LineRun r(table(h, p));
    EXPECT_EQ(nullptr, r.t);
  }
  LineRun cut(Bytes().u32(40).u16(3).u32(30).u8(1));  // header cut off by the section end
  EXPECT_EQ(nullptr, cut.t);
}

TEST(DwarfLineTable, RowsMergeDropAndOperandsAreRead) {
  Header h;
  h.version = 4;
  Bytes p;
  set_address(p, 0x1000, 8);          // 8-byte operand
  p.u8(1);                            // line 1 @0x1000
  p.u8(3).sleb(4).u8(1);              // line 5 @0x1000 replaces the row before
  p.u8(2).uleb(2).u8(1);              // same file, line and column @0x1002: dropped
  p.u8(0).uleb(3).u8(0x80).u8(3).u8(10);  // unknown extended opcode whose bytes would read as advance_line 10
  p.u8(5).uleb(7);                    // column 7
  p.u8(2).uleb(2).u8(1);              // line 5 column 7 @0x1004
  p.u8(4).uleb(2).u8(13 + 14 * 2 + 6);  // file 2, special opcode: address +2, line +1
  // 0x1006 + 0x10 = 0x1016.
  p.u8(9).u16(0x10).u8(0).uleb(1).u8(1);  // fixed_advance_pc, end of sequence @0x1016
  LineRun r(table(h, p));
  ASSERT_NE(nullptr, r.t);
  const auto& rows = r.t->rows();
  ASSERT_EQ(4u, rows.size());
  EXPECT_EQ(0x1000u, rows[0].address);
  EXPECT_EQ(5u, rows[0].line);
  EXPECT_EQ(0x1004u, rows[1].address);
  EXPECT_EQ(7u, rows[1].column);
  EXPECT_EQ(5u, rows[1].line);
  EXPECT_EQ(0x1006u, rows[2].address);
  EXPECT_EQ(6u, rows[2].line);
  // File 1 took id 100 when row 0 was built, so file 2 gets 101.
  EXPECT_EQ(101u, rows[2].file_id);
  EXPECT_EQ(0x1016u, rows[3].address);
  std::uint64_t index = 0, start = 0, last = 0;
  // Row 1 starts at 0x1004 and row 2 at 0x1006, so 0x1005 falls in row 1.
  ASSERT_EQ(0, r.t->row_at(0x1005, index));
  EXPECT_EQ(1u, index);
  // 0xFFF comes before the first row, and 0x1017 lies past the end of the sequence.
  EXPECT_EQ(kLineInvalidArg, r.t->row_at(0xFFF, index));
  EXPECT_EQ(kLineInvalidArg, r.t->row_at(0x1017, index));
  ASSERT_EQ(0, r.t->row_range(1, start, last));
  EXPECT_EQ(0x1004u, start);
  // last is inclusive: one below the next row's 0x1006.
  EXPECT_EQ(0x1005u, last);
  ASSERT_EQ(0, r.t->row_range(3, start, last));
  EXPECT_EQ(0xFFFFFFFFFFFFFFFEull, last);
  LineEntry e;
  // Rows are numbered 0 to 3.
  EXPECT_EQ(kLineInvalidArg, r.t->row(4, e));
}

TEST(DwarfLineTable, FileNamesAreJoinedWithTheirDirectories) {
  Header h;
  h.dirs = {"/cygdrive/d/src", "rel"};
  // a.c is under directory 1, and b.c under directory 3, which does not exist. c.c is in the
  // compilation directory, d.c under the relative "rel", and e.c is absolute.
  h.files = {{"a.c", 1}, {"b.c", 3}, {"c.c", 0}, {"d.c", 2}, {"/abs/e.c", 1}};
  Bytes p;
  set_address(p, 0x100);
  p.u8(1);
  LineRun r(table(h, p));
  ASSERT_NE(nullptr, r.t);
  // File indices run from 1 to 5, so 0 and 6 have no id.
  EXPECT_EQ(0xFFFFFFFFu, r.t->file_id(2));  // directory index beyond the list
  EXPECT_EQ(0xFFFFFFFFu, r.t->file_id(0));
  EXPECT_EQ(0xFFFFFFFFu, r.t->file_id(6));
  // File 1 was registered while the rows were built. Clearing leaves only the registrations made
  // by the calls below.
  r.owner.paths.clear();
  r.t->file_id(3);
  r.t->file_id(4);
  r.t->file_id(5);
  // Paths under index 0 or a relative directory are joined under "/work" with a backslash; an
  // absolute name is kept as written.
  EXPECT_EQ((std::vector<std::string>{"/work\\c.c", "/work\\rel\\d.c", "/abs/e.c"}), r.owner.paths);
  // Every path was registered once: the row of file 1 registered d:/src\a.c first.
  EXPECT_EQ(100u, r.t->file_id(1));
}

TEST(DwarfLineTable, AddressesAreDividedByTheDebugAddressUnit) {
  Header h;
  Bytes p;
  set_address(p, 0x100);
  p.u8(1);
  p.u8(2).uleb(4).u8(0).uleb(1).u8(1);
  // Unit 2 halves every address: 0x100 becomes 0x80 and 0x104 becomes 0x82.
  LineRun r(table(h, p), 2);
  ASSERT_NE(nullptr, r.t);
  EXPECT_EQ(0x80u, r.t->rows()[0].address);
  EXPECT_EQ(0x82u, r.t->rows()[1].address);
}

TEST(DwarfLineTable, DunecoreDropsRowsWithFlagA) {
  Header h;
  h.version = 2;
  Bytes p;
  set_address(p, 0x100);
  p.u8(1);
  p.u8(10);                           // flag A on
  p.u8(2).uleb(2).u8(3).sleb(1).u8(1);  // dropped
  p.u8(2).uleb(2).u8(0).uleb(1).u8(1);  // end of sequence kept, flag A cleared
  LineRun r(table(h, p), 1, 58);
  ASSERT_NE(nullptr, r.t);
  ASSERT_EQ(2u, r.t->rows().size());
  EXPECT_EQ(LineEntry::kEndSequence | LineEntry::kIsStmt | LineEntry::kPrologueEnd, r.t->rows()[1].flags);
}

// Each unit's table starts at the unit id; a path keeps its id however often it is registered.
class TwoUnitOwner : public FakeOwner {
 public:
  // stmt = unit, so the unit number is the table's offset in .debug_line.
  bool unit_line_info(std::uint64_t unit, std::uint64_t& stmt, int& producer, const char*& dir) override {
    stmt = unit;
    producer = 2;
    dir = comp_dir;
    return true;
  }
  std::uint64_t source_file_for_path(std::uint64_t, const std::string& p) override {
    auto it = std::find(paths.begin(), paths.end(), p);
    // The same path keeps the same id, so a table built again reproduces its file ids.
    if (it == paths.end()) it = paths.insert(paths.end(), p);
    return 100 + static_cast<std::uint64_t>(it - paths.begin());
  }
};

// One address:line:file:flags entry per row, for comparing tables built at different times.
std::string rows_text(const LineTable* t) {
  std::string out;
  for (const LineEntry& e : t->rows())
    out += std::to_string(e.address) + ':' + std::to_string(e.line) + ':' + std::to_string(e.file_id) + ':' +
           std::to_string(e.flags) + ' ';
  return out;
}

TEST(DwarfLineTable, TablesOverTheMemoryBoundAreDroppedLeastRecentlyUsedFirstAndBuiltAgainAlike) {
  Header second_header;
  second_header.files = {{"c.c", 0}, {"a.c", 0}};
  Bytes p1;
  set_address(p1, 0x100);
  p1.u8(1).u8(2).uleb(4).u8(4).uleb(2).u8(1).u8(2).uleb(4).u8(0).uleb(1).u8(1);
  Bytes p2;
  set_address(p2, 0x200);
  p2.u8(3).sleb(9).u8(1).u8(2).uleb(8).u8(4).uleb(2).u8(1).u8(2).uleb(2).u8(0).uleb(1).u8(1);
  Bytes section = table(Header(), p1);
  // The offset where the second table starts, which TwoUnitOwner hands back as that unit's table
  // offset.
  const std::uint64_t second = section.size();
  Bytes t2 = table(second_header, p2);
  section.b.insert(section.b.end(), t2.b.begin(), t2.b.end());

  struct Case {
    std::size_t bound;
    std::size_t kept;
  };
  // A bound of 1 keeps one table: building the second drops the first, so each later call builds
  // its table again.
  for (const Case& c : {Case{Dwarf2LineData::kDefaultMemoryBound, 2}, Case{1, 1}}) {
    SCOPED_TRACE(c.bound);
    DwarfMemoryImage img;
    img.e_machine = 62;
    img.sections[".debug_line"].bytes = section.b;
    TwoUnitOwner owner;
    Dwarf2LineData lines(&img, &owner, 1);
    lines.set_memory_bound(c.bound);
    LineTable* a = lines.line_table(0, false);
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(3u, a->rows().size());
    const std::string first = rows_text(a);
    LineTable* b = lines.line_table(second, false);
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(3u, b->rows().size());
    const std::string other = rows_text(b);
    EXPECT_EQ(c.kept, lines.cached());
    // A rebuilt table must match the first build row for row, file ids included.
    EXPECT_EQ(first, rows_text(lines.line_table(0, false)));
    EXPECT_EQ(other, rows_text(lines.line_table(second, false)));
    EXPECT_EQ(c.kept, lines.cached());
    EXPECT_EQ(3u, owner.paths.size());  // a.c and c.c in /work, b.h in /inc: each registered under one id
  }
}

}  // namespace
