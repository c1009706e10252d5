// Prefix words of Dunecore sets: slots, register extension, condition codes and prefix errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/dunecore/DncPrefixes.h"

using namespace DNCDisasmLib;

namespace {

// Builds an instruction with the given id and bytes. A tagged_register of 0 or more adds one
// operand whose single element holds that register and flag 0x2; -1 adds no operands.
DncDecodedInstruction make(std::int32_t id, std::vector<std::uint8_t> bytes, std::int32_t tagged_register = -1) {
  DncDecodedInstruction i;
  i.id = id;
  for (std::size_t k = 0; k < bytes.size(); ++k) i.bytes[k] = bytes[k];
  if (tagged_register >= 0) {
    DncOperand o;
    o.elements.push_back({1, tagged_register, 0, 0, 0x2});
    i.operands.push_back(o);
  }
  return i;
}

// The set sits at 0x1000, and each item's position is its index, so the prefix stays at position
// 0.
DncExecutionSet make_set(std::vector<DncDecodedInstruction> items) {
  DncExecutionSet set;
  set.address = 0x1000;
  set.items = std::move(items);
  for (std::size_t n = 0; n < set.items.size(); ++n) set.items[n].position = static_cast<std::int32_t>(n);
  return set;
}

TEST(DncPrefixes, RegisterExtensionAndConditions) {
  // Bytes 0x34 0x20 carry the slot-8 bit that sends the tagged register to the other bank: 12
  // becomes 20.
  const DncDecodedInstruction two_word_b1_5 = make(587, {0x34, 0x20, 0xA0, 0x00});  // slot 8 bits: 1
  const struct {
    const char* what;
    int version;
    std::vector<DncDecodedInstruction> items;
    std::size_t checked;
    std::int32_t register_after;
    std::vector<std::int32_t> conditions;
    const char* error;
  } cases[] = {
      {"d3 tagged for the data bank becomes d11", 5, {two_word_b1_5, make(80, {0xC0, 0x80}, 12)}, 1, 20, {}, ""},
      {"moverl.4f moves d12 down to d4 in version 5", 5, {two_word_b1_5, make(632, {0x1C, 0xC0}, 21)}, 1, 13, {},
       ""},
      {"two-word prefix with b0.4 clear, ccc 2: even word", 5,
       {make(587, {0x24, 0x02, 0xA0, 0x00}), make(0, {0x20, 0x00}), make(0, {0x20, 0x00})}, 1, -1, {1}, ""},
      {"two-word prefix with b0.4 clear, ccc 2: odd word", 5,
       {make(587, {0x24, 0x02, 0xA0, 0x00}), make(0, {0x20, 0x00}), make(0, {0x20, 0x00})}, 2, -1, {3}, ""},
      {"one-word prefix ccc 1: odd word gets iff", 5, {make(145, {0x92, 0xC1}), make(0, {0x20, 0x00})}, 1, -1, {2}, ""},
      {"ccc 4 in version 4 adds nothing", 4, {make(145, {0x92, 0xC4}), make(0, {0x20, 0x00})}, 1, -1, {}, ""},
      {"ccc 4 in version 2 is an error", 2, {make(145, {0x92, 0xC4}), make(0, {0x20, 0x00})}, 1, -1, {},
       "Error interpretting ccc field at Pc = 00001000\n"},
      {"high prefix aimed at another prefix word", 5,
       {make(493, {0x93, 0xC8}), make(0, {0x20, 0x00}), make(145, {0x92, 0xC0})}, 1, -1, {},
       "Invalid prefix position at Pc = 00001000\n"},
  };
  // Each case starts from a fresh context with option 12 set to its version. Errors then come only
  // from this case's set.
  for (const auto& c : cases) {
    DncLibraryContext context;
    dnc_set_option(context, 12, static_cast<std::uint32_t>(c.version));
    DncExecutionSet set = make_set(c.items);
    dnc_apply_prefixes(set, context, false);
    // An empty expected error means dnc_apply_prefixes must report nothing. The expected messages
    // name the set's address, 00001000.
    EXPECT_EQ(context.error_text, c.error) << c.what;
    const DncDecodedInstruction& checked = set.items[c.checked];
    // Only cases with register_after >= 0 check the register. The others carry no tagged operand.
    if (c.register_after >= 0) EXPECT_EQ(checked.operands[0].elements[0].value, c.register_after) << c.what;
    // An empty conditions vector means the prefix added no condition to the checked item, as with
    // ccc 4 in version 4.
    EXPECT_EQ(checked.conditions, c.conditions) << c.what;
  }
}

TEST(DncPrefixes, SlotsByWordPosition) {
  DncLibraryContext context;
  dnc_set_option(context, 12, 5);
  // Two address-unit and two data-unit instructions after a two-word prefix.
  DncExecutionSet set = make_set({make(587, {0x34, 0x00, 0xA0, 0x00}), make(80, {0xC0, 0x80}),
                                  make(80, {0xC0, 0x80}), make(0, {0x20, 0x00}), make(0, {0x20, 0x00})});
  // The two-word prefix 587 with clear fields assigns slots by word position.
  dnc_apply_prefixes(set, context, false);
  std::vector<std::int32_t> slots;
  for (const DncDecodedInstruction& i : set.items) slots.push_back(i.slot);
  // The prefix gets slot 4, the two address-unit items get 8 and 9, and the two data-unit items
  // get 10 and 11.
  EXPECT_EQ(slots, (std::vector<std::int32_t>{4, 8, 9, 10, 11}));
}

}  // namespace
