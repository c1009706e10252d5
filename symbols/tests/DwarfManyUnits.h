#pragma once
// An image of several compilation units whose DIEs a decoded unit table cannot all hold or reach: a DIE larger
// than 64 KiB, names in DW_FORM_indirect, inlined calls whose abstract origin lies in the unit before, and an
// undeclared abbreviation code in the middle of a unit. Unit u covers [base(u), base(u) + 0x1000):
//   "inl<u>"    abstract function; its inlined call in f<u> covers base + [0x10, 0x20)
//   "f<u>"      base + [0, 0x100); for u > 0 it also holds an inlined call of inl<u-1> at base + [0x40, 0x48)
//   "g<u>"      base + [0x200, 0x220), its name in DW_FORM_indirect
//   "v<u>"      global variable at 0x80000 + 4u
//   unit 1:     a variable with a 70000-byte location block, then "after_big" at base + [0x300, 0x310)
//   unit 2:     an undeclared abbreviation code inside the unit DIE's children, then "after_bad_code" at
//               base + [0x400, 0x410): the walk leaves the unit DIE's children at the bad code and goes on with the
//               next byte, so the function is walked outside the unit DIE
// Each unit's low_pc is 0 in the section and its base by a debug relocation. No unit names a language, so the
// parts of a unit's range that no function covers become "(AsmSection)".
#include <cstdint>
#include <string>
#include <vector>

#include "symbols/DwarfImage.h"
#include "symbols/DwarfReader.h"
#include "symbols/tests/DwarfBytes.h"

namespace dwarf_test {

constexpr int kManyUnits = 6;

inline std::uint64_t many_units_base(int u) { return 0x10000u * static_cast<std::uint64_t>(u + 1); }

inline void build_many_units(ryn::internal::DwarfMemoryImage& img) {
  namespace dw = ryn::internal::dw;
  enum { kCU = 1, kFunction, kIndirectName, kBigVariable, kAbstract, kInlined, kCrossInlined, kVariable };
  Bytes a;
  auto decl = [&a](int code, int tag, bool kids, std::vector<std::pair<int, int>> specs) {
    a.uleb(code).uleb(tag).u8(kids ? 1 : 0);
    for (auto& s : specs) a.uleb(s.first).uleb(s.second);
    a.u8(0).u8(0);
  };
  decl(kCU, 0x11, true, {{dw::AT_name, dw::string}, {dw::AT_low_pc, dw::addr}, {dw::AT_high_pc, dw::data4}});
  decl(kFunction, 0x2E, true, {{dw::AT_name, dw::string}, {dw::AT_low_pc, dw::addr}, {dw::AT_high_pc, dw::data4}});
  decl(kIndirectName, 0x2E, false,
       {{dw::AT_name, dw::indirect}, {dw::AT_low_pc, dw::addr}, {dw::AT_high_pc, dw::data4}});
  decl(kBigVariable, 0x34, false,
       {{dw::AT_name, dw::string}, {dw::AT_location, dw::block4}, {dw::AT_external, dw::flag_present}});
  decl(kAbstract, 0x2E, false, {{dw::AT_name, dw::string}, {dw::AT_inline, dw::data1}});
  decl(kInlined, 0x1D, false, {{dw::AT_abstract_origin, dw::ref4}, {dw::AT_low_pc, dw::addr},
                               {dw::AT_high_pc, dw::data4}});
  decl(kCrossInlined, 0x1D, false, {{dw::AT_abstract_origin, dw::ref_addr}, {dw::AT_low_pc, dw::addr},
                                    {dw::AT_high_pc, dw::data4}});
  decl(kVariable, 0x34, false,
       {{dw::AT_name, dw::string}, {dw::AT_location, dw::exprloc}, {dw::AT_external, dw::flag_present}});
  a.u8(0);

  Bytes b;
  std::uint64_t previous_abstract = 0;
  for (int u = 0; u < kManyUnits; ++u) {
    const std::uint64_t base = many_units_base(u);
    const std::string n = std::to_string(u);
    Unit unit(b, 4, 0, 4);
    b.uleb(kCU).str("u" + n + ".c");
    // Each unit's low_pc is also given by a debug relocation, so that the decoding threads look relocations up.
    img.relocations[b.size()] = base;
    b.u32(0).u32(0x1000);
    const std::uint64_t abstract = b.size();
    b.uleb(kAbstract).str("inl" + n).u8(1);
    b.uleb(kFunction).str("f" + n).u32(base).u32(0x100);
    b.uleb(kInlined).u32(abstract - unit.start).u32(base + 0x10).u32(0x10);
    if (u > 0) b.uleb(kCrossInlined).u32(previous_abstract).u32(base + 0x40).u32(8);
    b.u8(0);
    b.uleb(kIndirectName).uleb(dw::string).str("g" + n).u32(base + 0x200).u32(0x20);
    b.uleb(kVariable).str("v" + n).uleb(5).u8(0x03).u32(0x80000 + 4 * u);
    if (u == 1) {
      b.uleb(kBigVariable).str("big").u32(70000).u8(0x03).u32(0x90000);
      for (int i = 0; i < 70000 - 5; ++i) b.u8(0x96);  // DW_OP_nop
      b.uleb(kFunction).str("after_big").u32(base + 0x300).u32(0x10).u8(0);
    }
    if (u == 2) {
      b.uleb(0x7F);
      b.uleb(kFunction).str("after_bad_code").u32(base + 0x400).u32(0x10).u8(0);
    }
    b.u8(0);
    unit.end();
    previous_abstract = abstract;
  }
  img.sections[".debug_abbrev"].bytes = a.b;
  img.sections[".debug_info"].bytes = b.b;
}

}  // namespace dwarf_test
