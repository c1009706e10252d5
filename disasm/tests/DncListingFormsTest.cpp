// The fuller Dunecore listing: the multi-line form, address and byte lines, loop start and end lines, the
// reordered listing, progress lines and statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/dunecore/DncDecodeDriver.h"
#include "disasm/dunecore/DncListing.h"

using namespace DNCDisasmLib;

namespace {

// Register index 9 lists as d0, and kD0 + 1 and kD0 + 2 list as d1 and d2.
constexpr std::int32_t kD0 = 9;
constexpr int kMac = 0, kIsub = 25, k1wlrPrefix = 145, kRts = 160, kNop = 355, k2wPrefix = 220, kJmp = 265;
// The line prefix of the multi-line form when address lines are off: ten blanks and a tab.
const std::string kLine = "          \t";

// b0 is the instruction's first byte, whose top bits decide serial bracketing. slot is the unit
// slot, and conditions holds the condition codes.
struct Item {
  int id;
  std::uint8_t b0;
  std::int32_t slot;
  std::vector<std::int32_t> conditions;
  std::int32_t reg;  // one register operand, or -1 for none
};

// Builds a set at 0x1000 with positions in item order. A non-negative reg becomes one operand
// holding a single register element.
DncExecutionSet make_set(const std::vector<Item>& items, std::uint32_t flags = 0) {
  DncExecutionSet set;
  set.address = 0x1000;
  set.flags = flags;
  for (const Item& item : items) {
    DncDecodedInstruction i;
    i.id = item.id;
    i.bytes[0] = item.b0;
    i.slot = item.slot;
    i.conditions = item.conditions;
    i.position = static_cast<std::int32_t>(set.items.size());
    if (item.reg >= 0) {
      DncOperand o;
      o.elements.push_back({1, item.reg, 0, 0, 0});
      i.operands.push_back(o);
    }
    set.items.push_back(i);
  }
  return set;
}

// Lists one set with address lines off and returns only the text produced. A false result from
// dnc_list_set fails the check and shows the error text.
std::string list(DncExecutionSet set, bool compact, std::uint32_t version = 5) {
  DncLibraryContext context;
  context.compact_listing = compact ? 1 : 0;
  context.address_lines = 0;
  context.architecture = version;
  EXPECT_TRUE(dnc_list_set(set, context)) << context.error_text;
  return context.output;
}

// With b0 0x20 the top bits are clear, so mac forms a serial set, and isub's 0xD4 closes it. Flag
// 0x1 on a prefixed set prints lpmarka. Without the flag, the prefix instead yields a trailing
// "nop ;Absorbed NOP". Flags 0x40 | 0x800 print loopstart0 before the set and loopend1 after it.
TEST(DncListingForms, CompactAndMultiLine) {
  const Item mac0{kMac, 0x20, 0, {}, kD0}, mac1{kMac, 0x20, 0, {}, kD0 + 1}, isub{kIsub, 0xD4, 0, {}, kD0 + 2};
  const Item mac_unit{kMac, 0xA0, 10, {}, kD0}, prefix{k1wlrPrefix, 0x90, 2, {}, -1};
  const struct {
    const char* what;
    DncExecutionSet set;
    std::string compact;
    std::string multi_line;
  } cases[] = {
      {"one instruction", make_set({{kRts, 0x9F, 0, {}, -1}}), "  rts ", kLine + "rts \n"},
      {"serial set", make_set({mac0, mac1, isub}), "  [  mac d0   mac d1   isub d2 ]",
       kLine + "[ ;serial encoding\n" + kLine + "  mac d0\n" + kLine + "  mac d1\n" + kLine + "  isub d2\n" + kLine +
           "]\n"},
      {"prefix word with lpmarka", make_set({prefix, mac_unit}, 0x1), "  [ lpmarka   mac d0 ]",
       kLine + "[ ;one word register prefix\n" + kLine + "  lpmarka\n" + kLine + "  mac d0\n" + kLine + "]\n"},
      {"absorbed nop", make_set({prefix, mac_unit}), "  [  mac d0   nop]",
       kLine + "[ ;one word register prefix\n" + kLine + "  mac d0\n" + kLine + "  nop ;Absorbed NOP\n" + kLine +
           "]\n"},
      {"condition word", make_set({{kMac, 0xA0, 0, {1}, kD0}}), "  ift mac d0",
       kLine + "ift \n          \t    mac d0\n"},
      {"nop before an instruction is skipped", make_set({{kNop, 0x90, 0, {}, -1}, {kMac, 0xA0, 0, {}, kD0}}),
       "     mac d0   nop]",
       kLine + ";nop insert by ASM\n" + kLine + "mac d0\n" + kLine + "nop ;Absorbed NOP\n" + kLine + "]\n"},
      {"loop start and end lines", make_set({{kNop, 0x90, 0, {}, -1}}, 0x40 | 0x800),
       " loopstart0   nop  loopend1 ", kLine + "loopstart0\n" + kLine + "nop \n" + kLine + "loopend1\n"},
  };
  // Each set is listed in both forms from the same data.
  for (const auto& c : cases) {
    EXPECT_EQ(list(c.set, true), c.compact) << c.what;
    EXPECT_EQ(list(c.set, false), c.multi_line) << c.what;
  }
}

// The opener line depends on both the id and the version: id 145 reads "one word register prefix"
// at version 5 and "one word low register prefix" at version 2. The esg prefix, id 490, opens no
// bracket.
TEST(DncListingForms, PrefixOpenersOfTheMultiLineForm) {
  const struct {
    int id;
    std::uint32_t version;
    const char* opener;
  } cases[] = {
      {k1wlrPrefix, 5, "[ ;one word register prefix\n"},
      {k1wlrPrefix, 2, "[ ;one word low register prefix\n"},
      {338, 5, "[ ;one word high register prefix\n"},
      {k2wPrefix, 2, "[ ;two word prefix\n"},
      {490, 5, ";esg prefix\n"},
      {491, 5, "[ ;two word two dalu prefix\n"},
  };
  for (const auto& c : cases) {
    const std::int32_t kind = kDncInstructionDescriptors[c.id].kind;
    // The prefix's slot is its descriptor's kind, and it is listed as the set's only item.
    const std::string text = list(make_set({{c.id, 0x90, kind, {}, -1}}), false, c.version);
    EXPECT_EQ(text, kLine + c.opener) << c.id;
  }
}

// Options 1 and 2 turn on the address line and the byte line. The six bytes print as three 16-bit
// words. The end address given to dnc_list_sets is printed after the last set.
TEST(DncListingForms, AddressAndByteLines) {
  DncLibraryContext context;
  context.compact_listing = 1;
  dnc_set_option(context, 1, 1);
  dnc_set_option(context, 2, 1);
  DncExecutionSet set = make_set({{kJmp, 0x01, 0, {}, -1}});
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  std::copy(bytes, bytes + 6, set.items[0].bytes);
  context.sets.push_back(set);
  ASSERT_TRUE(dnc_list_sets(context, 0x1006));
  EXPECT_EQ(context.output, ";00001000:\n\t 0102 0304 0506 \n  jmp ;00001006:\n");
}

// Conditions 3, 2 and 1 print as ifa, iff and ift. Mode 2 places rts at position 2 and data unit 2
// at 3, and mode 1 swaps them. In both modes the prefix stays at 0 and the nop moves to 5.
TEST(DncListingForms, ReorderedListing) {
  // A two-word prefix, then: data unit 1 "ifa", address unit "iff", data unit 0 "ift", no slot, data unit 2 "iff".
  DncExecutionSet set = make_set({{k2wPrefix, 0x90, 4, {}, -1},
                                  {kMac, 0xA0, 11, {3}, kD0 + 1},
                                  {kRts, 0x9F, 8, {2}, -1},
                                  {kMac, 0xA0, 10, {1}, kD0},
                                  {kNop, 0x90, 0, {}, -1},
                                  {kMac, 0xA0, 12, {2}, kD0 + 2}});
  const auto positions = [&set] {
    std::vector<std::int32_t> out;
    for (const DncDecodedInstruction& i : set.items) out.push_back(i.listing_position);
    return out;
  };
  dnc_reorder_set(set, 2);
  EXPECT_EQ(positions(), (std::vector<std::int32_t>{0, 4, 2, 1, 5, 3}));
  dnc_reorder_set(set, 1);
  EXPECT_EQ(positions(), (std::vector<std::int32_t>{0, 4, 3, 1, 5, 2}));

  // The compact listing follows the new order.
  DncLibraryContext context;
  context.compact_listing = 1;
  context.address_lines = 0;
  // With reorder on, the compact text follows the mode-1 positions: ift, iff, rts, ifa.
  context.reorder = 1;
  ASSERT_TRUE(dnc_list_set(set, context));
  // A condition equal to the one printed before it is two blanks.
  EXPECT_EQ(context.output.substr(0, 51), "  [  ift mac d0   iff mac d2     rts    ifa mac d1 ");
}

// In reorder mode 2 the two data-unit macs (slots 10 and 11) share one line, and rts (slot 8)
// takes its own.
TEST(DncListingForms, ReorderedMultiLineSharesLinesBySlotGroup) {
  DncExecutionSet set = make_set({{kMac, 0xA0, 10, {}, kD0}, {kMac, 0xA0, 11, {}, kD0 + 1}, {kRts, 0x9F, 8, {}, -1}});
  DncLibraryContext context;
  context.address_lines = 0;
  context.reorder = 2;
  ASSERT_TRUE(dnc_list_set(set, context));
  EXPECT_EQ(context.output, kLine + "mac d0  mac d1\n" + kLine + "rts \n" + kLine + "]\n");
}

// Option 6 prints progress lines on stderr. Sixty calls of one two-byte nop each move the pc from
// 0x1000 to 0x1000 + 120 = 0x1078, and two lines appear at the pc values shown.
TEST(DncDriverOptions, ProgressLinesEveryHundredBytes) {
  DncLibraryContext context;
  dnc_set_option(context, 12, 5);
  dnc_set_option(context, 6, 1);
  dnc_reset_call(context);
  context.pc = 0x1000;
  const std::uint8_t nop[] = {0x90, 0xC0};
  testing::internal::CaptureStderr();
  for (int k = 0; k < 60; ++k) dunecore_decode_driver(nop, 2, context);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Program Counter = 00001002\nProgram Counter = 00001068\n");
  EXPECT_EQ(context.pc, 0x1078u);
}

// One serial set of mac, mac, isub counts three data-unit and no address-unit instructions.
// sets_by_units is indexed first by the data-unit count and then by the address-unit count.
TEST(DncDriverOptions, Statistics) {
  DncLibraryContext context;
  dnc_set_option(context, 12, 5);
  dnc_set_option(context, 5, 1);
  dnc_set_option(context, 3, 1);
  dnc_reset_call(context);
  const std::uint8_t serial[] = {0x20, 0x00, 0x20, 0x00, 0xD4, 0x48};  // mac, mac, isub
  ASSERT_EQ(dunecore_decode_driver(serial, sizeof serial, context), 6u);
  ASSERT_TRUE(dnc_list_sets(context, 6));
  ASSERT_NE(context.statistics_counts, nullptr);
  const DncStatistics& s = *context.statistics_counts;
  EXPECT_EQ(s.sets_listed, 1);
  EXPECT_EQ(s.data_unit_instructions, 3);
  EXPECT_EQ(s.address_unit_instructions, 0);
  EXPECT_EQ(s.sets_by_data_units[3], 1);
  EXPECT_EQ(s.sets_by_address_units[0], 1);
  EXPECT_EQ(s.sets_by_units[3][0], 1);
  EXPECT_EQ(s.mnemonics[0], 2);   // mac
  EXPECT_EQ(s.mnemonics[21], 1);  // isub
  EXPECT_EQ(s.absorbed_nop_sets, 0);
}

}  // namespace
