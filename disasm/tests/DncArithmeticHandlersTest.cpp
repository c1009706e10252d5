// Handlers of the Dunecore data arithmetic unit, listed as the compact listing shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/tests/DncHandlerTestTools.h"

using namespace DNCDisasmLib;
using dnc_test::list_handled;

namespace {

// Each entry gives a case name, an instruction id, the encoded bytes and the expected listing
// line. Entries that differ in one bit show which bit the handler reads: mac's second byte 0x40
// against 0x00 turns d0 into -d0.
TEST(DncArithmeticHandlers, Listings) {
  // clip20 takes bits 4 and 1-0 of the second byte: 0x1F gives 16 + 3 = $13. vtrace with selector
  // 0x00 lists only the mnemonic and a trailing space.
  dnc_test::expect_listings({
      {"mac, negated product", 0, {0x20, 0x40}, "  mac -d0,d4,d0"},
      {"mac, plain product", 0, {0x20, 0x00}, "  mac d0,d4,d0"},
      {"mac2 always shows a sign", 527, {0x00, 0x00}, "  mac2 +d0,d4,d0"},
      {"mac2r shows the opposite sign", 619, {0x00, 0x00}, "  mac2r -d0,d4,d0"},
      {"sub swaps the pair with B1[5]", 9, {0x00, 0x21}, "  sub d5,d0,d0"},
      {"add keeps the pair", 11, {0x00, 0x21}, "  add d0,d5,d0"},
      {"cast.f low half", 524, {0x00, 0x0B}, "  cast.f d3.l,d0"},
      {"cast.f high half", 524, {0x00, 0x03}, "  cast.f d3.h,d0"},
      {"and with the immediate in the high word", 219, {0x00, 0x00, 0x00, 0xFF}, "  and #$ff0000,d0,d0"},
      {"and with an unsigned immediate", 221, {0x00, 0x00, 0x1F, 0xFF}, "  and #$1fff,d0,d0"},
      {"signed 16-bit immediate", 206, {0x00, 0xE0, 0x1F, 0xFF}, "  addnc.w #-$1,d0,d0"},
      {"acs2h with both signs", 371, {0x30, 0x00}, "  acs2h -d4.l,-d4.l,d0,d0"},
      {"clip20 takes bits 4 and 1-0", 533, {0x00, 0x1F}, "  clip20 #$13,d0"},
      {"register and destination", 76, {0x01, 0x83}, "  and d3,d3"},
      {"immediate and destination", 81, {0x00, 0x85}, "  add #$5,d1"},
      {"half registers", 380, {0x00, 0x49}, "  add.w d1.h,d0.h"},
      {"dual mac with fixed sources", 650, {0x04, 0x21}, "  mac2aassr d8,d10,d5.h,d6"},
      {"vtrace with listed selector", 482, {0x00, 0x20}, "  vtrace #$0,#$2,d0,d0"},
      {"vtrace with an unlisted selector lists the mnemonic alone", 482, {0x00, 0x00}, "  vtrace "},
      {"mac id 607's immediate", 607, {0x00, 0x60, 0x02, 0x34}, "  mac #$634,d0.l,d0"},
  });
}

}  // namespace
