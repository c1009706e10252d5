// Field decoders of the Dunecore handlers: addressing modes, their errors and the register maps by version.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "disasm/dunecore/DncFieldDecoders.h"
#include "disasm/dunecore/DncListing.h"

using namespace DNCDisasmLib;

namespace {

// MMM_type and MM_type map a mode field to a mode number, and decode_MMM and decode_MM map it to a
// register index. In-range fields leave error_code at 0.
TEST(DncFieldDecoders, AddressingModes) {
  DncLibraryContext context;
  // MMM fields 4 to 7 all give mode 5 and name n0 to n3 in turn. Fields 1 to 3 name noreg.
  const std::int32_t mmm[] = {4, 8, 2, 7, 5, 5, 5, 5};
  const std::int32_t mm[] = {7, 8, 4, 2};
  for (int f = 0; f < 8; ++f) EXPECT_EQ(MMM_type(f, context), mmm[f]);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(MM_type(f, context), mm[f]);
  const char* const mmm_registers[] = {"n0", "noreg", "noreg", "noreg", "n0", "n1", "n2", "n3"};
  for (int f = 0; f < 8; ++f) EXPECT_STREQ(kDncRegisterNames[decode_MMM(f, context)], mmm_registers[f]);
  EXPECT_STREQ(kDncRegisterNames[decode_MM(3, context)], "n3");
  EXPECT_EQ(context.error_code, 0);
  // Each out-of-range call returns 0 and records error 3 with its own text. decode_MM reports the
  // decode_MMM() text, as the table expects.
  const struct {
    std::function<std::int32_t(DncLibraryContext&)> call;
    const char* message;
  } errors[] = {{[](DncLibraryContext& c) { return MMM_type(8, c); }, "Error in MMM_type()\n"},
                {[](DncLibraryContext& c) { return MM_type(4, c); }, "Error in MM_type()\n"},
                {[](DncLibraryContext& c) { return decode_MMM(-1, c); }, "Error in decode_MMM()\n"},
                {[](DncLibraryContext& c) { return decode_MM(4, c); }, "Error in decode_MMM()\n"}};
  for (const auto& e : errors) {
    // A fresh context for each call keeps one call's error from hiding another's.
    DncLibraryContext c;
    EXPECT_EQ(e.call(c), 0);
    EXPECT_EQ(c.error_code, 3);
    EXPECT_EQ(c.error_text, e.message);
  }
}

// early keeps the default architecture, and late uses version 5. Several maps name a different
// register, or noreg, depending on the version: creg8 2 is pctl0 early and idcr late.
TEST(DncFieldDecoders, RegisterMaps) {
  DncLibraryContext early, late;
  late.architecture = 5;
  const struct {
    const char* what;
    std::int32_t reg;
    const char* name;
  } cases[] = {
      {"creg8 2, versions 0-2", decode_creg8(2, early), "pctl0"},
      {"creg8 2, versions 3-5", decode_creg8(2, late), "idcr"},
      {"creg8 3, versions 3-5", decode_creg8(3, late), "gcr"},
      {"creg16 15", decode_creg16(15, late), "lc3"},
      {"sreg_even 6, versions 0-2", decode_sreg_even(6, early), "pctl0"},
      {"sreg_even 6, versions 3-5", decode_sreg_even(6, late), "noreg"},
      {"sreg_even 14, versions 3-5", decode_sreg_even(14, late), "gcr"},
      {"sreg_even 31", decode_sreg_even(31, early), "d6.e"},
      {"sreg_odd 6, versions 0-2", decode_sreg_odd(6, early), "pctl1"},
      {"sreg_odd 6, versions 3-5", decode_sreg_odd(6, late), "noreg"},
      {"sreg_odd 14", decode_sreg_odd(14, late), "mctl"},
      {"spair_lo 23", decode_spair_lo(23), "btr0"},
      {"spair_hi 23", decode_spair_hi(23), "btr1"},
      {"dbrnm 25", decode_dbrnm(25), "m0"},
      {"ext_odd 27", decode_ext_odd(27), "d5.e"},
      {"ext_odd 26", decode_ext_odd(26), "noreg"},
      {"pair_lo 25", decode_pair_lo(25), "d1"},
      {"pair2_lo 17", decode_pair2_lo(17), "d1"},
      {"pair_hi 16", decode_pair_hi(16), "d0"},
      {"pair2_hi 31", decode_pair2_hi(31), "d7"},
      {"nrs 7", decode_nrs(7), "sp"},
      {"nrps 6", decode_nrps(6), "pc"},
      {"half_a 2", decode_half_a(2), "d4.h"},
      {"half_b 1", decode_half_b(1), "d4.h"},
      {"beyond a map", decode_nrs(16), "noreg"},
  };
  // Each decoder result is a register index, checked through its name in kDncRegisterNames.
  for (const auto& c : cases) EXPECT_STREQ(kDncRegisterNames[c.reg], c.name) << c.what;
  // The m, d.e and d.h registers are contiguous runs, so a base plus an offset names the matching
  // register. The last entry is idcr.h.
  EXPECT_STREQ(kDncRegisterNames[kDncRegisterM0 + 3], "m3");
  EXPECT_STREQ(kDncRegisterNames[kDncRegisterD0E + 7], "d7.e");
  EXPECT_STREQ(kDncRegisterNames[kDncRegisterD0H + 15], "d15.h");
  EXPECT_STREQ(kDncRegisterNames[kDncRegisterCount - 1], "idcr.h");
}

}  // namespace
