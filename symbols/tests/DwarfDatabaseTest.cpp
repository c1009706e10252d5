// The DIE walk of the DWARF database and the overlay database on assembled sections.
#include <gtest/gtest.h>

#include <memory>

#include "symbols/DwarfDatabase.h"
#include "symbols/DwarfOverlayDatabase.h"
#include "symbols/tests/DwarfBytes.h"

using namespace ryn::internal;
using dwarf_test::Bytes;

namespace {

// Abbreviation codes numbered from 1 in declaration order. abbreviations() declares each entry
// under these values and info() writes them as each DIE's leading ULEB, so the two functions must
// change together.
enum Abbrev {
  kCU = 1, kAsmCU, kSubprogramKids, kSubprogram, kAbstract, kConcrete, kInlined, kBlockLow, kNamespace,
  kBlockSibling, kVariable, kBaseType, kBlockKids
};

// Builds .debug_abbrev. Each entry is a code, a tag, a has-children byte and attribute/form pairs
// ended by two zero bytes, and the single zero at the end closes the table.
Bytes abbreviations() {
  Bytes a;
  auto decl = [&a](int code, int tag, bool kids, std::vector<std::pair<int, int>> specs) {
    a.uleb(code).uleb(tag).u8(kids ? 1 : 0);
    for (auto& s : specs) a.uleb(s.first).uleb(s.second);
    a.u8(0).u8(0);
  };
  // Only kCU carries DW_AT_language; the assembler unit built with kAsmCU has none, and the test
  // expects the parts of its range that no function covers to be named "(AsmSection)". high_pc in
  // data4 is a length from low_pc, so 0x1000 with 0x200 spans [0x1000, 0x1200).
  decl(kCU, 0x11, true, {{dw::AT_name, dw::string}, {dw::AT_language, dw::data2}, {dw::AT_low_pc, dw::addr},
                         {dw::AT_high_pc, dw::data4}});
  decl(kAsmCU, 0x11, true, {{dw::AT_name, dw::string}, {dw::AT_low_pc, dw::addr}, {dw::AT_high_pc, dw::data4}});
  decl(kSubprogramKids, 0x2E, true, {{dw::AT_name, dw::string}, {dw::AT_low_pc, dw::addr},
                                     {dw::AT_high_pc, dw::data4}, {dw::AT_external, dw::flag_present}});
  decl(kSubprogram, 0x2E, false, {{dw::AT_name, dw::string}, {dw::AT_low_pc, dw::addr}, {dw::AT_high_pc, dw::data4}});
  decl(kAbstract, 0x2E, true, {{dw::AT_name, dw::string}, {dw::AT_inline, dw::data1}});
  decl(kConcrete, 0x2E, true, {{dw::AT_abstract_origin, dw::ref4}, {dw::AT_low_pc, dw::addr},
                               {dw::AT_high_pc, dw::data4}});
  decl(kInlined, 0x1D, false, {{dw::AT_abstract_origin, dw::ref4}, {dw::AT_low_pc, dw::addr},
                               {dw::AT_high_pc, dw::data4}});
  decl(kBlockLow, 0x0B, true, {{dw::AT_low_pc, dw::addr}});
  decl(kNamespace, 0x39, true, {{dw::AT_name, dw::string}});
  decl(kBlockSibling, 0x0B, true, {{dw::AT_sibling, dw::ref4}});
  decl(kVariable, 0x34, false, {{dw::AT_name, dw::string}, {dw::AT_location, dw::exprloc},
                                {dw::AT_external, dw::flag_present}});
  decl(kBaseType, 0x24, false, {{dw::AT_name, dw::string}, {dw::AT_byte_size, dw::data1}});
  decl(kBlockKids, 0x0B, true, {});
  a.u8(0);
  return a;
}

// Section offsets of the DIEs info() writes, which the database uses as scope, variable and unit
// ids. asm_unit_header is where the assembler unit's header starts, and asm_unit is its unit DIE
// just after that header.
struct Offsets {
  std::uint64_t outer, block, inlined, abstract, concrete, ns2, inner, late, gv, asm_unit, asm_unit_header;
};

// .debug_info: a version 5 unit (skipped), a C unit, an assembler unit and a deeply nested unit.
Bytes info(Offsets& o) {
  Bytes b;
  // Header fields in version 5 order (version, unit type, address size, abbreviation offset),
  // followed by three 0xFF bytes that the database must step over by the unit's length rather than
  // read as DIEs.
  b.u32(0).u16(5).u8(1).u8(4).u32(0).raw({0xFF, 0xFF, 0xFF});
  // The length excludes its own four bytes: 15 bytes are written, so 11 is stored.
  b.patch32(0, b.size() - 4);

  dwarf_test::Unit c(b, 4, 0, 4);
  const std::size_t base = c.start;
  // ref4 operands count from the unit's start, so rel turns a section offset into the value a
  // reference field holds.
  auto rel = [&](std::size_t at) { return static_cast<std::uint32_t>(at - base); };
  b.uleb(kCU).str("a.c").u16(0x0C).u32(0x1000).u32(0x200);
  o.outer = b.size();
  b.uleb(kSubprogramKids).str("outer").u32(0x1000).u32(0x100);
  // The block has only a low_pc (0x1040); the test expects its end to be taken from outer, 0x1100.
  o.block = b.size();
  b.uleb(kBlockLow).u32(0x1040);
  // The abstract origin is not known yet, so 0 is written here and patched once helper's offset is
  // known.
  std::size_t inlined_at = b.size();
  o.inlined = inlined_at;
  // Covers [0x1080, 0x1090): 0x1085 resolves to helper and 0x1090 back to outer.
  b.uleb(kInlined).u32(0).u32(0x1080).u32(0x10);
  // Closes the block's children, then outer's.
  b.u8(0).u8(0);
  o.abstract = b.size();
  // helper is abstract and has no address range, so it gets no scope id and its variable hv is not
  // found by name.
  b.uleb(kAbstract).str("helper").u8(1);
  // An exprloc of 5 bytes: DW_OP_addr (0x03) followed by a 4-byte address.
  b.uleb(kVariable).str("hv").uleb(5).u8(0x03).u32(0x3000);
  b.u8(0);
  // The +1 skips the one-byte ULEB code of kInlined and lands on the abstract origin field.
  b.patch32(inlined_at + 1, rel(o.abstract));
  o.concrete = b.size();
  // An out-of-line copy of helper over [0x1100, 0x1120) with no name of its own. Its name comes
  // through the abstract origin, so 0x1105 reports helper. The trailing zero ends its empty child
  // list.
  b.uleb(kConcrete).u32(rel(o.abstract)).u32(0x1100).u32(0x20).u8(0);
  // ns1 encloses ns2, which the test expects to be named "ns1::ns2". The two zeros close ns2 and
  // then ns1.
  b.uleb(kNamespace).str("ns1");
  o.ns2 = b.size();
  b.uleb(kNamespace).str("ns2").u8(0).u8(0);
  // inner sits directly inside std, the case the test expects to be dropped.
  b.uleb(kNamespace).str("std");
  o.inner = b.size();
  b.uleb(kNamespace).str("inner").u8(0).u8(0);
  b.uleb(kBlockSibling).u32(0);  // a sibling that points back to the unit is ignored
  o.late = b.size();
  // late is the block's child, and its zero closes the block. late covers [0x1180, 0x1188), so
  // 0x1188, still inside the unit, finds no function.
  b.uleb(kSubprogram).str("late").u32(0x1180).u32(8).u8(0);
  o.gv = b.size();
  // gv sits at 0x2000 and uses the same DW_OP_addr form as hv.
  b.uleb(kVariable).str("gv").uleb(5).u8(0x03).u32(0x2000);
  b.uleb(kBaseType).str("int").u8(4);
  b.u8(0);
  c.end();

  // Taken before the Unit writes its header, so the overlay record can name the unit by its header
  // offset. asm_unit, taken after, is the unit DIE's offset.
  o.asm_unit_header = b.size();
  dwarf_test::Unit a(b, 4, 0, 4);
  o.asm_unit = b.size();
  // The unit's range is [0x100, 0x200) and f covers [0x140, 0x180). The uncovered pieces [0x100,
  // 0x140) and [0x180, 0x200) become "(AsmSection)".
  b.uleb(kAsmCU).str("s.S").u32(0x100).u32(0x100);
  b.uleb(kSubprogram).str("f").u32(0x140).u32(0x40);
  b.u8(0);
  a.end();

  dwarf_test::Unit d(b, 4, 0, 4);
  b.uleb(kCU).str("deep.c").u16(0x0C).u32(0x4000).u32(0x10);
  // Writes 5000 nested blocks, each with children. The 5001 zeros close them and then the unit
  // DIE; load must still succeed and list this unit.
  for (int i = 0; i < 5000; ++i) b.uleb(kBlockKids);
  for (int i = 0; i < 5001; ++i) b.u8(0);
  d.end();
  return b;
}

// info() fills o while it writes, so the offsets are valid once the constructor returns. The image
// holds the section bytes itself.
struct Fixture {
  DwarfMemoryImage img;
  Offsets o{};
  Fixture() {
    img.sections[".debug_abbrev"].bytes = abbreviations().b;
    img.sections[".debug_info"].bytes = info(o).b;
  }
};

// A database over the given abbreviation and info sections, not loaded yet.
struct SectionsDatabase {
  DwarfMemoryImage img;
  // Declared after img, so it is destroyed before the image whose address it was given.
  std::unique_ptr<Dwarf2Database> db;
  SectionsDatabase(const Bytes& abbreviations, const Bytes& info) {
    img.sections[".debug_abbrev"].bytes = abbreviations.b;
    img.sections[".debug_info"].bytes = info.b;
    db.reset(new Dwarf2Database(&img, 1));
  }
};

// "(none)" marks no scope at the address and "(null)" a scope without a name. With false the
// innermost scope is reported (helper at 0x1085); the test shows that true gives the enclosing
// function outer instead.
std::string name_at(Dwarf2Database& db, std::uint64_t address) {
  const SymScope* s = db.function_scope_at(address, false);
  return s == nullptr ? "(none)" : s->name != nullptr ? s->name : "(null)";
}

struct FunctionAt {
  std::uint64_t address;
  const char* function;
};
void expect_functions_at(Dwarf2Database& db, std::initializer_list<FunctionAt> cases) {
  // A failing case prints its address in hex.
  for (const FunctionAt& c : cases) EXPECT_EQ(c.function, name_at(db, c.address)) << std::hex << c.address;
}

TEST(DwarfDatabase, WalkBuildsFunctionsInlinedCallsBlocksNamespacesAndVariables) {
  Fixture f;
  Dwarf2Database db(&f.img, 1);
  ASSERT_EQ(0, db.load());

  // 0x1085 lies inside the inlined call, 0x1090 just past it, and 0x1105 inside the concrete
  // helper. 0x110 and 0x190 fall in the uncovered assembler pieces, and 0x200 is the assembler
  // unit's exclusive end.
  expect_functions_at(db, {{0x1000, "outer"}, {0x1085, "helper"}, {0x1090, "outer"}, {0x1105, "helper"},
                           {0x1182, "late"}, {0x1188, "(none)"}, {0x110, "(AsmSection)"}, {0x150, "f"},
                           {0x190, "(AsmSection)"}, {0x200, "(none)"}});

  std::vector<std::string> chain;
  // The chain runs innermost first: the inlined helper, then the function holding the call.
  for (const SymScope* s : db.inline_chain(0x1085)) chain.push_back(s->name);
  EXPECT_EQ((std::vector<std::string>{"helper", "outer"}), chain);
  EXPECT_EQ("outer", std::string(db.function_scope_at(0x1085, true)->name));

  // Ids are DIE offsets, so the block is looked up by where info() wrote it.
  const SymScope* block = db.scope_by_id(f.o.block);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(0x1040u, block->start);
  EXPECT_EQ(0x1100u, block->end);  // no range of its own: up to the end of the function around it
  EXPECT_EQ(nullptr, db.scope_by_id(f.o.abstract));
  EXPECT_EQ(1, db.scope_by_id(f.o.inlined)->inlined);
  ASSERT_NE(nullptr, db.scope_by_id(f.o.ns2));
  EXPECT_STREQ("ns1::ns2", db.scope_by_id(f.o.ns2)->name);
  EXPECT_EQ(nullptr, db.scope_by_id(f.o.inner));  // namespaces directly inside std are dropped

  const SymVariable* gv = db.variable_by_id(f.o.gv);
  ASSERT_NE(nullptr, gv);
  EXPECT_EQ(0x2000u, gv->location);
  EXPECT_EQ(1u, gv->ownerScope);
  // hv is a child of the abstract helper, so it has no id.
  EXPECT_EQ(kDwarfNoId, db.variable_id_by_name("hv", nullptr));
  EXPECT_NE(kDwarfNoId, db.type_id_by_name("int"));
  // Returns the DIE offset of outer.
  EXPECT_EQ(f.o.outer, db.scope_id_by_name("outer", true));

  // Code size by producer kind (none given: 0) and language class (C: 1, assembler: 6).
  std::uint64_t size = 0;
  ASSERT_EQ(0, db.code_size_by_producer(0, 1, size));
  EXPECT_EQ(0x100u + 0x10 + 0x20 + 8, size);
  ASSERT_EQ(0, db.code_size_by_producer(0, 6, size));
  // 0x40 for f plus the two "(AsmSection)" pieces, 0x40 and 0x80, which together cover the
  // assembler unit's whole 0x100.
  EXPECT_EQ(0x40u + 0x40 + 0x80, size);

  // The version 5 unit was stepped over; the three others became units.
  EXPECT_EQ(3u, db.unit_list().size());
  // Units are listed in section order by unit DIE offset. The skipped version 5 unit takes no
  // slot, so the assembler unit is second.
  EXPECT_EQ(f.o.asm_unit, db.unit_list()[1]);
}

// A function of 2^32 addresses or more (bad or unusual input) is found over its whole length, beside a short one
// nested in it.
TEST(DwarfDatabase, FunctionOfMoreThanFourGigaAddressesIsFoundOverItsLength) {
  Bytes a;
  // These abbreviations are local because high_pc must be data8 to hold a length of 2^32 or more.
  a.uleb(1).uleb(0x11).u8(1).uleb(dw::AT_name).uleb(dw::string).u8(0).u8(0);
  a.uleb(2).uleb(0x2E).u8(0).uleb(dw::AT_name).uleb(dw::string).uleb(dw::AT_low_pc).uleb(dw::addr);
  a.uleb(dw::AT_high_pc).uleb(dw::data8).u8(0).u8(0);
  a.u8(0);
  Bytes b;
  dwarf_test::Unit u(b, 4, 0, 8);
  b.uleb(1).str("long.c");
  // long covers [0x1000, 0x1000 + 0x100000010), that is up to 0x100001010; short, [0x100000000,
  // 0x100000010), lies inside it.
  b.uleb(2).str("long").u64(0x1000).u64(0x100000010ull);
  b.uleb(2).str("short").u64(0x100000000ull).u64(0x10);
  b.u8(0);
  u.end();
  SectionsDatabase loaded(a, b);
  Dwarf2Database& db = *loaded.db;
  ASSERT_EQ(0, db.load());
  // 0xFFFFFFFF and 0x10000100F lie in long far from its start, 0x100000010 is the first address
  // after short, and 0x100001010 is long's exclusive end.
  expect_functions_at(db, {{0xFFF, "(none)"}, {0x1000, "long"}, {0xFFFFFFFFull, "long"}, {0x100000008ull, "short"},
                           {0x100000010ull, "long"}, {0x10000100Full, "long"}, {0x100001010ull, "(none)"}});
}

// 300 short functions under one long one that starts before them: lookups pass over whole blocks and groups of
// pieces that end before the address and still find the long one at the front of the list.
TEST(DwarfDatabase, FunctionsAmongManyShortOnesUnderALongOneAreFound) {
  Bytes b;
  dwarf_test::Unit u(b, 4, 0, 4);
  b.uleb(kCU).str("many.c").u16(0x0C).u32(0xFFF0).u32(0x1410);
  // span covers [0xFFF0, 0x11400) and starts before every f<k>.
  b.uleb(kSubprogram).str("span").u32(0xFFF0).u32(0x1410);
  // f<k> covers [0x10000 + 0x10k, +0xC), which leaves 4-byte gaps that only span covers. For
  // example, 0x10404 is f64 at offset 4, and 0x1040C is in f64's gap.
  for (int k = 0; k < 300; ++k) b.uleb(kSubprogram).str("f" + std::to_string(k)).u32(0x10000 + 0x10 * k).u32(0xC);
  b.u8(0);
  u.end();
  SectionsDatabase loaded(abbreviations(), b);
  Dwarf2Database& db = *loaded.db;
  ASSERT_EQ(0, db.load());
  // 0x107FB is f127 at offset 0xB, 0x112BB is the last byte of f299, and 0x11400 is span's
  // exclusive end.
  expect_functions_at(db, {{0xFFEF, "(none)"}, {0xFFF0, "span"}, {0x10000, "f0"}, {0x1000C, "span"},
                           {0x10404, "f64"}, {0x1040C, "span"}, {0x107FB, "f127"}, {0x11000, "f256"},
                           {0x112BB, "f299"}, {0x112BC, "span"}, {0x113FF, "span"}, {0x11400, "(none)"}});
}

TEST(DwarfOverlay, RecordsActiveOverlaysAndTranslation) {
  // The ids the database gives the records depend on the machine; first and second below carry the
  // expected values for each.
  for (std::uint16_t machine : {62, 40}) {
    SCOPED_TRACE(machine);
    Fixture f;
    f.img.e_machine = machine;
    Bytes ov;
    auto record = [&ov](std::uint32_t run, std::uint32_t image, std::uint32_t access, std::uint16_t id,
                        std::vector<std::uint32_t> units) {
      // Record layout: total size including this field (26 bytes plus 4 per unit), run address,
      // image address, size 0x100, access, id, the byte count of the unit list, then the units'
      // header offsets.
      ov.u32(26 + 4 * units.size()).u32(run).u32(image).u32(0x100).u32(access).u16(id).u32(4 * units.size());
      for (auto u : units) ov.u32(u);
    };
    // Overlay 1 runs at 0x100 from image 0x8000 and holds the assembler unit, so that unit is
    // hidden until the overlay is selected.
    record(0x100, 0x8000, 0x12, 1, {static_cast<std::uint32_t>(f.o.asm_unit_header)});
    record(0x100, 0x9000, 0x02, 2, {});
    record(0x100, 0xA000, 0x12, 1, {});  // a second record of id 1 is dropped
    f.img.sections[".debug_overlay"].bytes = ov.b;
    Dwarf2OverlayDatabase db(&f.img, 1);
    ASSERT_EQ(0, db.load());
    const std::uint16_t first = machine == 40 ? 2 : 1, second = first + 1;

    std::vector<OverlayRecord> records = db.overlay_records();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(first, records[0].id);
    EXPECT_EQ(0x8000u, records[0].imageAddress);

    // The assembler unit's functions live only in its overlay.
    EXPECT_EQ("(none)", name_at(db, 0x150));
    // With nothing selected, an address comes back unchanged.
    EXPECT_EQ(0x110u, db.translate_address(0x110));
    db.select_overlays({second});
    // 0x110 is 0x10 into the run address 0x100, so second's image 0x9000 gives 0x9010.
    EXPECT_EQ(0x9010u, db.translate_address(0x110));
    // With access 0x10, second (access 0x02) leaves the address as it is, while first (access
    // 0x12) translates it, as the case below shows.
    EXPECT_EQ(0x110u, db.translate_address_for_access(0x110, 0x10));
    EXPECT_EQ("(none)", name_at(db, 0x150));
    db.select_overlays({first, second});
    // With both overlays selected, 0x110 goes through the first record's image.
    EXPECT_EQ(0x8010u, db.translate_address(0x110));
    EXPECT_EQ(0x8010u, db.translate_address_for_access(0x110, 0x10));
    EXPECT_EQ("f", name_at(db, 0x150));
    // outer's unit is in no overlay and stays visible.
    EXPECT_EQ("outer", name_at(db, 0x1000));
  }
}

}  // namespace

namespace {

TEST(DwarfTypes, TypesAreBuiltOnRequestWithTheirRecords) {
  Bytes a;
  auto decl = [&a](int code, int tag, bool kids, std::vector<std::pair<int, int>> specs) {
    a.uleb(code).uleb(tag).u8(kids ? 1 : 0);
    for (auto& s : specs) a.uleb(s.first).uleb(s.second);
    a.u8(0).u8(0);
  };
  // Tags: 0x24 base type, 0x0F pointer, 0x13 structure, 0x0D member, 0x04 enumeration, 0x28
  // enumerator, 0x16 typedef, 0x01 array and 0x21 subrange. Code 12 is a structure declaration and
  // code 13 a pointer without a target.
  decl(1, 0x11, true, {{dw::AT_name, dw::string}});
  decl(2, 0x24, false, {{dw::AT_name, dw::string}, {dw::AT_byte_size, dw::data1}, {dw::AT_encoding, dw::data1}});
  decl(3, 0x0F, false, {{dw::AT_type, dw::ref4}});
  decl(4, 0x13, true, {{dw::AT_name, dw::string}, {dw::AT_byte_size, dw::data1}});
  decl(5, 0x0D, false, {{dw::AT_name, dw::string}, {dw::AT_type, dw::ref4}, {dw::AT_data_member_location, dw::data1}});
  decl(6, 0x04, true, {{dw::AT_name, dw::string}, {dw::AT_byte_size, dw::data1}});
  decl(7, 0x28, false, {{dw::AT_name, dw::string}, {dw::AT_const_value, dw::sdata}});
  decl(8, 0x16, false, {{dw::AT_name, dw::string}, {dw::AT_type, dw::ref4}});
  decl(9, 0x01, true, {{dw::AT_type, dw::ref4}});
  decl(10, 0x21, false, {{dw::AT_type, dw::ref4}, {dw::AT_lower_bound, dw::data1}, {dw::AT_count, dw::data1}});
  decl(11, 0x21, false, {{dw::AT_type, dw::ref4}, {dw::AT_upper_bound, dw::data1}});
  decl(12, 0x13, false, {{dw::AT_name, dw::string}, {dw::AT_declaration, dw::flag_present}});
  decl(13, 0x0F, false, {});
  a.u8(0);

  Bytes b;
  dwarf_test::Unit u(b, 4, 0, 4);
  b.uleb(1).str("t.c");
  // b holds only this unit, starting at offset 0, so section offsets serve directly as ref4
  // values.
  const std::uint64_t decl_s = b.size();
  // A declaration of S placed before its definition, so that lookup by name has both to choose
  // from.
  b.uleb(12).str("S");
  const std::uint64_t t_int = b.size();
  b.uleb(2).str("int").u8(4).u8(5);
  const std::uint64_t t_ptr = b.size();
  b.uleb(3).u32(t_int);
  const std::uint64_t t_s = b.size();
  b.uleb(4).str("S").u8(8);
  b.uleb(5).str("a").u32(t_int).u8(0);
  // p sits at member offset 4; the zero closes S.
  b.uleb(5).str("p").u32(t_ptr).u8(4).u8(0);
  const std::uint64_t t_e = b.size();
  b.uleb(6).str("E").u8(4);
  // red is 0 and blue is 5; the zero closes E.
  b.uleb(7).str("red").sleb(0).uleb(7).str("blue").sleb(5).u8(0);
  const std::uint64_t t_te = b.size();
  b.uleb(8).str("TE").u32(t_e);
  const std::uint64_t t_arr = b.size();
  b.uleb(9).u32(t_int);
  // A lower bound of 1 with a count of 10 gives upper 1 + 10 - 1 = 10. The index is typed by TE.
  b.uleb(10).u32(t_te).u8(1).u8(10);
  // Upper bound 3 and no lower bound. It is typed int, yet the test expects no index type for it.
  b.uleb(11).u32(t_int).u8(3).u8(0);
  const std::uint64_t t_p0 = b.size();
  // A pointer without DW_AT_type; the zero then closes the unit DIE.
  b.uleb(13).u8(0);
  u.end();

  SectionsDatabase loaded(a, b);

  Dwarf2Database& db = *loaded.db;
  ASSERT_EQ(0, db.load());

  SymType* i = db.type_by_id(t_int);
  ASSERT_NE(nullptr, i);
  EXPECT_EQ(2u, i->kind);
  EXPECT_STREQ("int", i->name);
  EXPECT_EQ(5u, dynamic_cast<DwarfBaseTypeData*>(i->ext.get())->encoding);

  SymType* p = db.type_by_id(t_ptr);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(3u, p->kind);
  EXPECT_EQ(4u, p->byteSize);  // the unit's address size
  EXPECT_EQ(t_int, dynamic_cast<SymModTypeData*>(p->ext.get())->target);
  // The missing target is stored as ~1, an id that type_by_id does not resolve.
  EXPECT_EQ(~1ull, dynamic_cast<SymModTypeData*>(db.type_by_id(t_p0)->ext.get())->target);
  EXPECT_EQ(nullptr, db.type_by_id(~1ull));

  SymType* s = db.type_by_id(t_s);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(7u, s->kind);
  auto* members = dynamic_cast<SymStructTypeData*>(s->ext.get());
  ASSERT_NE(nullptr, members);
  ASSERT_EQ(2, members->members.count());
  EXPECT_STREQ("p", members->members[1]->name);
  EXPECT_EQ(4u, members->members[1]->location);
  EXPECT_EQ(t_ptr, members->members[1]->type);
  EXPECT_EQ(t_s, db.type_id_by_name("S"));  // the definition, not the declaration
  EXPECT_EQ(4u, db.type_by_id(decl_s)->kind);

  auto* e = dynamic_cast<SymEnumTypeData*>(db.type_by_id(t_e)->ext.get());
  ASSERT_NE(nullptr, e);
  ASSERT_EQ(2, e->values.count());
  EXPECT_STREQ("blue", e->values[1].name);
  EXPECT_EQ(5, e->values[1].value);

  SymType* arr = db.type_by_id(t_arr);
  ASSERT_NE(nullptr, arr);
  EXPECT_EQ(11u, arr->kind);
  auto* ad = dynamic_cast<SymArrayTypeData*>(arr->ext.get());
  ASSERT_NE(nullptr, ad);
  EXPECT_EQ(t_int, ad->element_type);
  ASSERT_EQ(2, ad->ranges.count());
  EXPECT_EQ(t_te, ad->ranges[0]->index_type);  // a typedef of an enumeration
  EXPECT_EQ(1, ad->ranges[0]->lower);
  EXPECT_EQ(10, ad->ranges[0]->upper);
  EXPECT_EQ(kDwarfNoId, ad->ranges[1]->index_type);
  EXPECT_EQ(3, ad->ranges[1]->upper);
}

}  // namespace
