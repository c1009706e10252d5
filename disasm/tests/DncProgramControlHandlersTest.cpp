// Handlers of the Dunecore branches, loops and bit-mask operations, listed as the compact listing shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/tests/DncHandlerTestTools.h"

using namespace DNCDisasmLib;
using dnc_test::list_handled;

namespace {

TEST(DncProgramControlHandlers, Listings) {
  // Each entry gives a what, an id, the bytes and the expected compact text with its two leading
  // spaces. The bt field counts two-byte units: 0x7F gives +$fe, and 0x80 read as -128 gives
  // -$100.
  dnc_test::expect_listings({
      {"bra, field -1", 131, {0x8F, 0xFF}, "  bra <*+-$2"},
      {"bra, most negative field", 131, {0x8C, 0x01}, "  bra <*+-$400"},
      {"bt, field 0x80", 127, {0x01, 0x01}, "  bt <*+-$100"},
      {"bt, field 0x7F", 127, {0x00, 0xFF}, "  bt <*+$fe"},
      {"four-byte bra", 194, {0x20, 0x18, 0x80, 0x02}, "  bra >*+$2"},
      {"jsr through an address register", 148, {0x03, 0x00}, "  jsr r3"},
      {"six-byte jmp", 265, {0x31, 0x04, 0x20, 0x12, 0x80, 0x34}, "  jmp $340012"},
      {"doen with a register count", 137, {0x02, 0x03}, "  doen2 d3"},
      {"doen with a 6-bit count", 136, {0x01, 0x25}, "  doen1 #$25"},
      {"dosetup", 273, {0x03, 0x00, 0x80, 0x04}, "  dosetup3 *+$4"},
      {"if_lpmarkab has no operands", 356, {0x90, 0xC1}, "  if_lpmarkab "},
      {"bmset on a control register's high half", 279, {0x00, 0x27, 0x80, 0x01}, "  bmset #$2001,mctl.h"},
      {"bmset.w through an address register", 235, {0x00, 0x0A, 0x81, 0x00}, "  bmset.w #$100,(r2)"},
      {"bmclr on a data register's low half", 226, {0x00, 0x05, 0x80, 0xFF}, "  bmclr #$ff,d5.l"},
  });
}

TEST(DncProgramControlHandlers, LoopSetupTargetAndMaskErrors) {
  DncDecodedInstruction setup;
  list_handled(273, {0x03, 0x00, 0x80, 0x04}, &setup);
  ASSERT_EQ(setup.operands.size(), 2u);
  // Operand 1 of dosetup records the absolute target 0x2004.
  EXPECT_EQ(setup.operands[1].target, 0x2004u);
  EXPECT_EQ(setup.flags, 0u);

  DncDecodedInstruction mark;
  list_handled(356, {0x90, 0xC1}, &mark);
  // if_lpmarkab sets flag 0x4, while dosetup leaves the flags at 0.
  EXPECT_EQ(mark.flags, 0x4u);

  std::string error;
  DncDecodedInstruction bad;
  // With second byte 0x24, bmset gives no listing text and reports the bm* error.
  EXPECT_EQ(list_handled(279, {0x00, 0x24, 0x80, 0x01}, &bad, &error), "");
  EXPECT_EQ(error, "Error processing bm* opcode\n");
  EXPECT_EQ(bad.operands.size(), 2u);  // the operands built before the error stay
}

}  // namespace
