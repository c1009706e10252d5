// Handlers of the Dunecore data moves, stack and address-unit forms, and the binding of every instruction id.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "disasm/tests/DncEncodingPatterns.h"
#include "disasm/tests/DncHandlerTestTools.h"

using namespace DNCDisasmLib;
using dnc_test::list_handled;

namespace {

// Each row runs one handler id on its bytes through list_handled, at architecture 5 in the compact
// form, so every expected text starts with two blanks. The two scaling rows share an offset field
// of 7: move.l lists it as $1c (7×4 = 28) and move.w lists it as $e (7×2 = 14).
TEST(DncDataMoveHandlers, Listings) {
  dnc_test::expect_listings({
      {"move2.8b, memory first", 435, {0x01, 0x00}, "  move2.8b (r0+n0),d0:d1:d2:d3"},
      {"move2.8b, quad first", 435, {0x00, 0x08}, "  move2.8b d0:d1:d2:d3,(r0)-"},
      {"moverl.4f takes the upper bank without a prefix", 632, {0x04, 0x10}, "  moverl.4f d0:d1:d10:d11,(r0)"},
      {"post-increment by n0", 349, {0x00, 0x21}, "  move.4b (r1)+n0,d0:d1:d2:d3"},
      {"post-increment by n3", 349, {0x00, 0x3F}, "  move.4b (r7)+n3,d0:d1:d2:d3"},
      {"move.l scales its offset by 4", 99, {0x00, 0xC7}, "  move.l (r0+$1c),d0"},
      {"move.w scales its offset by 2", 98, {0x00, 0x87}, "  move.w (r0+$e),d0"},
      {"moveu.w into a low half", 248, {0x00, 0x02, 0x80, 0x01}, "  moveu.w #$1,d2.l"},
      {"moveu.w into a high half", 248, {0x00, 0x12, 0x80, 0x01}, "  moveu.w #$1,d2.h"},
      {"moveu.w into an address register", 248, {0x00, 0x0A, 0x80, 0x01}, "  moveu.w #$1,r2"},
      {"pop of four extension registers", 459, {0x04, 0x03}, "  pop.2l d0.e:d1.e:d2.e:d3.e"},
      {"push of a single register", 140, {0x00, 0x00}, "  push d0"},
      {"push of an extension pair", 140, {0x08, 0x12}, "  push d0.e:d1.e"},
      {"short absolute address", 186, {0x00, 0x20, 0x81, 0x02, 0x00}, "  move.b <($2102),d0"},
      {"immediate into a data register", 80, {0x01, 0x7F}, "  move.w #-$1,d1"},
      {"address-register arithmetic", 101, {0xE1, 0x12}, "  adda n2,n1"},
  });
}

// list_handled places the instruction at 0x2000. The expected target clears the low four bits of
// that address and adds F taken from byte 3: (0x2000 & 0xFFFF0) + 0x10 = 0x2010.
TEST(DncDataMoveHandlers, PrefetchTargetFromTheInstructionAddress) {
  DncDecodedInstruction i;
  // F = 0x00010: B3[7:4] = 1.
  list_handled(458, {0x00, 0x00, 0x80, 0x10}, &i);
  // The prefetch has exactly one operand, and its first element carries the computed target.
  ASSERT_EQ(i.operands.size(), 1u);
  EXPECT_EQ(static_cast<std::uint32_t>(i.operands[0].elements[0].value), (0x2000u & 0xFFFF0u) + 0x10u);
}

// Every id must have a handler, and each id is run on eight byte strings that fit its encoding
// pattern. The fixed seed 5 makes the byte strings the same on each run.
TEST(DncHandlers, EveryIdIsBoundAndBuildsWithoutError) {
  std::mt19937 rng(5);
  for (int id = 0; id < kDncInstructionCount; ++id) {
    ASSERT_NE(dnc_handler_for(id), nullptr) << id;
    const dnc_test::DncEncoding& e = dnc_test::kDncEncodings[id];
    for (int round = 0; round < 8; ++round) {
      std::vector<std::uint8_t> bytes;
      for (int k = 0; k < e.length; ++k)
        bytes.push_back(static_cast<std::uint8_t>((rng() & ~e.bytes[k].mask & 0xFF) | e.bytes[k].value));
      std::string error;
      const std::string text = list_handled(id, bytes, nullptr, &error);
      // The bm* opcode message is the only error text accepted. Any other error fails the check,
      // and the failure shows the id.
      const bool bad_mask_register = error == "Error processing bm* opcode\n";
      EXPECT_TRUE(error.empty() || bad_mask_register) << id << ": " << error;
      if (error.empty()) {
        // A successful listing holds at least the two leading blanks and one mnemonic character.
        EXPECT_GE(text.size(), 3u) << id;
      }
    }
  }
}

}  // namespace
