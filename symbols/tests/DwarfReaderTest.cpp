// Attribute forms, unit headers, expressions, ranges, public names and delay slots on hand-assembled sections.
#include <gtest/gtest.h>

#include "symbols/DwarfNames.h"
#include "symbols/DwarfReader.h"
#include "symbols/tests/DwarfBytes.h"

using namespace ryn::internal;
using dwarf_test::Bytes;

namespace {

// Replaces any bytes already stored under the name; every section gets file offset 0x1000 unless
// the caller passes another.
void put(DwarfMemoryImage& img, const char* name, const Bytes& b, std::uint64_t file_offset = 0x1000) {
  img.sections[name].bytes = b.b;
  img.sections[name].file_offset = file_offset;
}

// One unit whose single DIE (tag 0x34) carries one attribute of every interesting form.
struct FormFixture {
  DwarfMemoryImage img;
  std::unique_ptr<Dwarf2DebugData> data;
  UnitHeader unit;
  DieEntry die;

  // Builds abbreviation 1 (tag 0x34, no children, twenty attributes), a .debug_str holding "alpha"
  // and "beta", and one unit holding that DIE, then reads the header and the DIE. The version and
  // dwarf64 choose the offset size, which sets the width of strp and sec_offset, and of ref_addr
  // from version 3.
  FormFixture(int version, bool dwarf64) {
    Bytes abbrev;
    abbrev.uleb(1).uleb(0x34).u8(0);
    const std::vector<std::pair<int, int>> specs = {
        {0x100, dw::data1}, {0x101, dw::data2}, {0x102, dw::data4}, {0x103, dw::data8},  {0x104, dw::sdata},
        {0x105, dw::sdata}, {0x106, dw::udata}, {0x107, dw::string}, {0x108, dw::strp}, {0x109, dw::strp},
        {0x10A, dw::flag_present}, {0x10B, dw::indirect}, {0x10C, dw::block1}, {0x10D, dw::exprloc},
        {0x10E, dw::exprloc}, {0x10F, dw::ref_sig8}, {0x110, dw::ref4}, {0x111, dw::ref_addr},
        {0x112, dw::sec_offset}, {0x113, dw::sdata}};
    for (auto& s : specs) abbrev.uleb(s.first).uleb(s.second);
    // Two zeros end the attribute list of abbreviation 1; the third ends the abbreviation table.
    abbrev.u8(0).u8(0).u8(0);
    Bytes str;
    // "alpha" with its NUL fills offsets 0 to 5, so "beta" starts at 6 and the section is 11 bytes
    // long.
    str.str("alpha").str("beta");
    Bytes info;
    const int osize = dwarf64 ? 8 : 4;
    // A 64-bit unit starts with the 0xFFFFFFFF escape and an 8-byte length; both lengths are
    // placeholders, patched once the unit is complete.
    if (dwarf64) info.u32(0xFFFFFFFF).u64(0); else info.u32(0);
    // Version, abbreviation offset 0 in the offset size, and address size 4: the header is 4+2+4+1
    // = 11 bytes, or 12+2+8+1 = 23 in 64-bit form, which is where the first DIE must start.
    info.u16(version).un(0, osize).u8(4);
    info.uleb(1);
    info.u8(0xAB).u16(0x1234).u32(0xDEADBEEF).u64(0x0102030405060708ull);
    info.u8(0x7F);                                // sdata -1
    info.raw({0x80, 0x80, 0x80, 0x80, 0x10});     // sdata whose fifth byte is too large
    // 300 takes two ULEB bytes, 0xAC 0x02.
    info.uleb(300);
    info.str("inline");
    info.un(6, osize);                            // strp -> "beta"
    info.un(11, osize);                           // strp == size of .debug_str -> null
    // An indirect value is a ULEB form code followed by a value of that form; the test expects the
    // attribute to report data2, not indirect.
    info.uleb(dw::data2).u16(0x4242);             // indirect naming data2
    // Length 5 is the opcode plus a 4-byte address, matching the unit's address size of 4.
    info.u8(5).u8(0x03).u32(0x1000);              // block1: DW_OP_addr 0x1000
    info.uleb(2).u8(0x33).u8(0x34);               // exprloc: lit3 lit4 (two values)
    info.uleb(2).u8(0x91).sleb(-8);               // exprloc: fbreg -8
    info.u64(0x1122334455667788ull);              // unknown signature
    info.u32(0x20);                               // ref4
    // Below version 3, ref_addr is written 4 bytes wide, the same as the address size; from
    // version 3 it takes the offset size.
    info.un(0x40, version < 3 ? 4 : osize);       // ref_addr
    info.un(0x77, osize);                         // sec_offset
    info.sleb(-200);
    // A null entry after the childless DIE, still inside the unit length.
    info.u8(0);
    if (dwarf64) {
      // The 64-bit length counts from byte 12, after the escape and the length itself, and is
      // stored little-endian in bytes 4 to 11.
      std::uint64_t len = info.size() - 12;
      for (int i = 0; i < 8; ++i) info.b[4 + i] = static_cast<std::uint8_t>(len >> (8 * i));
    } else {
      // The 32-bit length excludes its own 4 bytes.
      info.patch32(0, info.size() - 4);
    }
    put(img, ".debug_abbrev", abbrev);
    put(img, ".debug_info", info);
    put(img, ".debug_str", str);
    data.reset(new Dwarf2DebugData(&img, 1));
    std::uint64_t off = 0;
    // read_unit_header moves off past the header, to the first DIE.
    EXPECT_TRUE(data->read_unit_header(off, unit));
    EXPECT_EQ(dwarf64 ? 23u : 11u, off);
    EXPECT_TRUE(data->read_die(&unit, off, die));
  }
  // Looks up an attribute of the fixture's one DIE by its name number.
  const DieAttr* a(int name) const { return find_attr(&die, static_cast<std::uint32_t>(name)); }
};

// Parameters are the DWARF version and whether the unit uses the 64-bit format.
class DwarfForms : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(DwarfForms, ValuesOfEveryFormInBothOffsetSizes) {
  FormFixture f(std::get<0>(GetParam()), std::get<1>(GetParam()));
  EXPECT_EQ(std::get<1>(GetParam()) ? 1 : 0, f.unit.is64);
  ASSERT_EQ(20, f.die.attr_count);
  EXPECT_EQ(0xABu, attr_constant(f.a(0x100)));
  EXPECT_EQ(0x1234u, attr_constant(f.a(0x101)));
  EXPECT_EQ(0xDEADBEEFu, attr_constant(f.a(0x102)));
  EXPECT_EQ(0x0102030405060708ull, attr_constant(f.a(0x103)));
  // The sdata byte 0x7F has its sign bit 0x40 set, so it decodes as -1, with all bits set.
  EXPECT_EQ(~0ull, attr_constant(f.a(0x104)));
  // The test expects 0x7FFFFFFF from the over-long fifth byte.
  EXPECT_EQ(0x7FFFFFFFu, attr_constant(f.a(0x105)));
  EXPECT_EQ(300u, attr_constant(f.a(0x106)));
  EXPECT_STREQ("inline", attr_string(f.a(0x107)));
  EXPECT_STREQ("beta", attr_string(f.a(0x108)));
  EXPECT_EQ(nullptr, attr_string(f.a(0x109)));
  EXPECT_TRUE(attr_flag(f.a(0x10A)));
  ASSERT_NE(nullptr, f.a(0x10B));
  EXPECT_EQ(static_cast<std::uint32_t>(dw::data2), f.a(0x10B)->form);
  EXPECT_EQ(0x4242u, attr_constant(f.a(0x10B)));
  // A block1 holding DW_OP_addr evaluates to its address. Both exprloc values give 0: one leaves
  // two values on the stack and the other uses fbreg.
  EXPECT_EQ(0x1000u, attr_value(f.a(0x10C)));
  EXPECT_EQ(0u, attr_value(f.a(0x10D)));
  EXPECT_EQ(0u, attr_value(f.a(0x10E)));
  // The test expects 0xFFFFFFFF for a signature that matches no type unit.
  EXPECT_EQ(0xFFFFFFFFu, attr_reference(f.a(0x10F), 0));
  // ref4 is relative to the base passed in, so 0x20 + 0x500 = 0x520, while ref_addr ignores the
  // base.
  EXPECT_EQ(0x20u + 0x500, attr_reference(f.a(0x110), 0x500));
  EXPECT_EQ(0x40u, attr_reference(f.a(0x111), 0x500));
  EXPECT_EQ(0x77u, attr_offset(f.a(0x112)));
  // The last value is read correctly only when every size before it was right.
  EXPECT_EQ(static_cast<std::uint64_t>(-200), attr_constant(f.a(0x113)));
}

// Version 2 runs only in 32-bit form; versions 3 and 4 run in both forms.
INSTANTIATE_TEST_SUITE_P(Versions, DwarfForms,
                         ::testing::Values(std::make_tuple(2, false), std::make_tuple(3, false),
                                           std::make_tuple(4, false), std::make_tuple(3, true),
                                           std::make_tuple(4, true)));

// The DIE keeps 24 of its 30 attributes, but every value must still be skipped for the following
// DIE to decode.
TEST(DwarfReader, AbbreviationWithMoreThan24AttributesKeepsItsLayout) {
  DwarfMemoryImage img;
  Bytes abbrev, info;
  abbrev.uleb(1).uleb(0x2E).u8(0);
  // Names 0x200 to 0x21D are each data2 with the value of their index, so name 0x217 holds 23, the
  // last attribute kept.
  for (int i = 0; i < 30; ++i) abbrev.uleb(0x200 + i).uleb(dw::data2);
  abbrev.u8(0).u8(0);
  // Abbreviation 2: tag 0x24, no children, one inline name; the final zero ends the table.
  abbrev.uleb(2).uleb(0x24).u8(0).uleb(dw::AT_name).uleb(dw::string).u8(0).u8(0).u8(0);
  dwarf_test::Unit u(info, 4, 0, 4);
  info.uleb(1);
  for (int i = 0; i < 30; ++i) info.u16(i);
  info.uleb(2).str("next");
  u.end();
  put(img, ".debug_abbrev", abbrev);
  put(img, ".debug_info", info);
  Dwarf2DebugData d(&img, 1);
  UnitHeader h;
  std::uint64_t off = 0;
  ASSERT_TRUE(d.read_unit_header(off, h));
  DieEntry die;
  ASSERT_TRUE(d.read_die(&h, off, die));
  EXPECT_EQ(24, die.attr_count);
  EXPECT_EQ(23u, attr_constant(find_attr(&die, 0x217)));
  // off now sits after all 60 value bytes of the first DIE.
  ASSERT_TRUE(d.read_die(&h, off, die));
  EXPECT_EQ(0x24u, die.tag);
  EXPECT_STREQ("next", attr_string(find_attr(&die, dw::AT_name)));
}

TEST(DwarfReader, ReadsOutsideTheSectionsFail) {
  DwarfMemoryImage img;
  Bytes abbrev, info;
  abbrev.uleb(1).uleb(0x34).u8(0).uleb(dw::AT_name).uleb(dw::string).u8(0).u8(0).u8(0);
  // Version 4, abbreviation offset 0 and address size 4 follow, then abbreviation 1 and a name 'x'
  // with no NUL before the section ends.
  info.u32(0x100).u16(4).u32(0).u8(4).uleb(1).u8('x');  // unit length beyond the section, unterminated text
  put(img, ".debug_abbrev", abbrev);
  put(img, ".debug_info", info);
  Dwarf2DebugData d(&img, 1);
  UnitHeader h;
  std::uint64_t off = 0;
  // The header still reads, although its length runs past the section.
  ASSERT_TRUE(d.read_unit_header(off, h));
  DieEntry die;
  ASSERT_TRUE(d.read_die(&h, off, die));
  // An unterminated string reads as null.
  EXPECT_EQ(nullptr, attr_string(find_attr(&die, dw::AT_name)));
  std::uint64_t beyond = info.size() + 5;  // no .debug_types: nothing lies behind .debug_info
  EXPECT_FALSE(d.read_die(&h, beyond, die));
  // A failed read leaves the offset where it was.
  EXPECT_EQ(info.size() + 5, beyond);
  // Offset 5 lies inside the first header; the test expects reading a header there to fail.
  std::uint64_t header_off = 5;
  EXPECT_FALSE(d.read_unit_header(header_off, h));
}

TEST(DwarfRanges, RangeListsArangesAndPublicNames) {
  DwarfMemoryImage img;
  // One code range, 0x1000 to 0x3000, against which the address ranges are filtered.
  img.code_ranges.emplace_back(0x1000, 0x3000);
  Bytes ranges;
  // With 4-byte addresses, 0xFFFFFFFF selects base 0x2000 and the pair (0x10, 0x20) becomes 0x2010
  // to 0x2020. The empty pair (0x30, 0x30) is expected to be dropped, and (0, 0) ends the list
  // after 32 bytes.
  ranges.u32(0xFFFFFFFF).u32(0x2000).u32(0x10).u32(0x20).u32(0x30).u32(0x30).u32(0).u32(0);
  ranges.u32(0).u32(0);  // an empty list at 0x20
  put(img, ".debug_ranges", ranges);
  Bytes ar;
  // 32-bit set for the unit at 0: header of 12 bytes, padded to 16.
  ar.u32(0).u16(2).u32(0).u8(4).u8(0).u32(0);
  // Two tuples, then the (0, 0) terminator.
  ar.u32(0x1000).u32(0x10).u32(0x9000).u32(0x10).u32(0).u32(0);
  ar.patch32(0, ar.size() - 4);
  std::size_t second = ar.size();
  // 64-bit set for a 64-bit unit at .debug_info offset 0x100.
  ar.u32(0xFFFFFFFF).u64(0).u16(2).u64(0x100).u8(8).u8(0);
  while ((ar.size() - second) % 16) ar.u8(0);
  ar.u64(0x2000).u64(0x20).u64(0).u64(0);
  // The length is counted after the 12-byte initial field and is written little-endian into bytes
  // 4 to 11 of the set.
  std::uint64_t len = ar.size() - second - 12;
  for (int i = 0; i < 8; ++i) ar.b[second + 4 + i] = static_cast<std::uint8_t>(len >> (8 * i));
  put(img, ".debug_aranges", ar);
  Bytes pub;
  // The set belongs to the unit at info offset 0x40. Each entry pairs a unit-relative DIE offset
  // with a name ("twin" appears twice), and 0 ends the entries. Names report absolute offsets,
  // e.g. 0x40 + 0x20 = 0x60.
  pub.u32(0).u16(2).u32(0x40).u32(0x100).u32(0x20).str("twin").u32(0x30).str("twin").u32(0x38).str("solo").u32(0);
  pub.patch32(0, pub.size() - 4);
  put(img, ".debug_pubnames", pub);

  Dwarf2DebugData d(&img, 1);
  UnitHeader unit;
  unit.address_size = 4;
  std::uint64_t low = 0, high = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  ASSERT_TRUE(d.range_list(0, 0, &unit, low, high, out));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(std::make_pair(std::uint64_t{0x2010}, std::uint64_t{0x2020}), out[0]);
  EXPECT_EQ(0x2010u, low);
  EXPECT_EQ(0x2020u, high);
  out.clear();
  ASSERT_TRUE(d.range_list(0x20, 0, &unit, low, high, out));
  EXPECT_TRUE(out.empty());
  // An empty list leaves both bounds at ~0.
  EXPECT_EQ(~0ull, low);
  EXPECT_EQ(~0ull, high);
  // A list starting at the section end is rejected.
  EXPECT_FALSE(d.range_list(ranges.size(), 0, &unit, low, high, out));

  std::vector<AddressRange> a;
  // The argument is the offset just past a unit header: 0 + 11 for the 32-bit unit and 0x100 + 23
  // for the 64-bit one. Offset 12 matches no set.
  ASSERT_TRUE(d.unit_aranges(11, a));
  ASSERT_EQ(1u, a.size());  // the tuple at 0x9000 lies in no code range
  EXPECT_EQ(0x1000u, a[0].start);
  EXPECT_EQ(0x10u, a[0].length);
  a.clear();
  ASSERT_TRUE(d.unit_aranges(0x100 + 23, a));
  ASSERT_EQ(1u, a.size());
  EXPECT_EQ(0x2000u, a[0].start);
  EXPECT_FALSE(d.unit_aranges(12, a));

  Dwarf2Names names(&img);
  // When two entries share a name, the first entry's offset is returned.
  EXPECT_EQ(0x60u, names.offset_of("twin"));
  EXPECT_STREQ("twin", names.name_at(0x70));
  EXPECT_EQ(0u, names.offset_of("none"));
  EXPECT_TRUE(names.rename("renamed", 0x60));
  EXPECT_EQ(0x60u, names.offset_of("renamed"));
  // After the rename the test expects "twin" no longer to be found, although the entry at 0x70
  // still carries it.
  EXPECT_EQ(0u, names.offset_of("twin"));
  // 0x71 is no entry's offset, so nothing is renamed.
  EXPECT_FALSE(names.rename("x", 0x71));
}

// Each record is a kind byte followed by 4-byte fields; the duplicate 0x1000 collapses in the set,
// leaving two addresses.
TEST(DwarfDelaySlots, RecordsOfEveryKind) {
  DwarfMemoryImage img;
  Bytes s;
  s.u8(0x10).u32(0).u32(0x1000).u32(0x1004);  // two addresses
  s.u8(0x35);                                 // unknown kind: one byte
  s.u8(0x20).u32(0).u32(0x1000);              // duplicate
  s.u8(0x00).u32(0);                          // cut off by the section end
  put(img, ".dnc0.delay_slots", s);
  Dwarf2DelaySlots d(&img);
  EXPECT_EQ((std::set<std::uint64_t>{0x1000, 0x1004}), d.addresses());
  // The test expects the same bytes to yield no addresses once the image is marked 64-bit.
  img.is64 = true;
  Dwarf2DelaySlots none(&img);
  EXPECT_TRUE(none.addresses().empty());
}

// The cases use standard DWARF opcodes: 0x03 addr in 4, 8 and 2 bytes, 0x09 const1s, 0x0B const2s,
// 0x10 constu, 0x11 consts, lit0 to lit31 at 0x30 to 0x4F, and reg0 at 0x50. The constu ULEB E5 8E
// 26 is 0x65 + (0x0E << 7) + (0x26 << 14) = 101 + 1792 + 622592 = 624485.
TEST(DwarfExpression, OperandsAndStack) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    unsigned address_size;
    std::uint64_t want;
  } cases[] = {
      {{0x03, 0x00, 0x10, 0x00, 0x00}, 4, 0x1000},
      {{0x03, 0x00, 0x10, 0, 0, 0, 0, 0, 0}, 8, 0x1000},
      {{0x03, 0x34, 0x12}, 2, 0x1234},
      {{0x09, 0xFF}, 4, ~0ull},
      {{0x0B, 0xFE, 0xFF}, 4, static_cast<std::uint64_t>(-2)},
      {{0x10, 0xE5, 0x8E, 0x26}, 4, 624485},
      {{0x11, 0x7F}, 4, ~0ull},
      {{0x4F}, 4, 31},
      {{0x30, 0x31}, 4, 0},  // two values
      {{0x50}, 4, 0},        // register operations are not evaluated
      {{}, 4, 0},
  };
  // Each case evaluates its whole byte vector from position 0.
  for (const Case& c : cases)
    EXPECT_EQ(c.want, eval_expression(c.bytes.data(), 0, c.bytes.size(), c.address_size, nullptr, false));
}

}  // namespace
