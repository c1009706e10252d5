// Loop checks of the Dunecore listing (option 9): loop-enable instructions and prefix loop marks become loop start
// and end marks on the sets they name; loop setups mark the set at their destination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/dunecore/DncHandlers.h"
#include "disasm/dunecore/DncListing.h"
#include "disasm/dunecore/DncLoops.h"

using namespace DNCDisasmLib;

namespace {

constexpr int kDoen = 136, kDoensh = 286, kDosetup = 273;
constexpr std::uint32_t kA = 0x1, kB = 0x2;

struct Loop {
  int id;  // 0: none
  std::uint8_t b0;  // the loop number in bits 1-0
};

// Sets at 0x100, 0x102, ...: the loop instruction of each (built by its handler) and the set's prefix loop marks.
std::vector<DncExecutionSet> make_sets(const std::vector<std::pair<Loop, std::uint32_t>>& rows,
                                       DncLibraryContext& context) {
  std::vector<DncExecutionSet> sets;
  for (const auto& row : rows) {
    DncExecutionSet set;
    set.address = 0x100 + 2 * static_cast<std::uint32_t>(sets.size());
    set.flags = row.second;
    if (row.first.id != 0) {
      DncDecodedInstruction i;
      i.id = row.first.id;
      i.bytes[0] = row.first.b0;
      i.position = 0;
      i.address = set.address;
      dnc_run_handler(i, context);
      set.items.push_back(i);
    }
    sets.push_back(set);
  }
  return sets;
}

TEST(DncLoops, MarksAndErrors) {
  const Loop none{0, 0};
  const struct {
    const char* what;
    std::vector<std::pair<Loop, std::uint32_t>> rows;
    std::vector<std::uint32_t> flags;
    const char* error;
  } cases[] = {
      {"doen, then lpmarkb ends the loop two sets later",
       {{{kDoen, 1}, 0}, {none, kB}, {none, 0}, {none, 0}}, {0, kB, 0, 0x800}, ""},
      {"doensh, then lpmarkb starts here and ends at the next set",
       {{{kDoensh, 2}, 0}, {none, kB}, {none, 0}}, {0, kB | 0x100, 0x1000}, ""},
      {"doensh, then lpmarka starts and ends here", {{{kDoensh, 0}, 0}, {none, kA}}, {0, kA | 0x40 | 0x400}, ""},
      {"doen and doensh, then lpmarka with lpmarkb",
       {{{kDoen, 1}, 0}, {{kDoensh, 2}, 0}, {none, kA | kB}, {none, 0}, {none, 0}},
       {0, 0, kA | kB | 0x100 | 0x1000, 0, 0x800}, ""},
      {"dosetup marks the loop start at its destination", {{{kDosetup, 3}, 0}}, {0x200}, ""},
      {"lpmarkb without a loop", {{none, 0}, {none, kB}, {none, 0}, {none, 0}}, {0, kB, 0, 0},
       "Cannot determine a valid doen for lpmarkb at 00000102\n"},
      {"lpmarkb on the last but one set", {{{kDoen, 0}, 0}, {none, kB}, {none, 0}}, {0, kB, 0},
       "Lpmarkb on last 2 VLESs\n"},
      {"doensh, lpmarkb on the last set", {{{kDoensh, 0}, 0}, {none, kB}}, {0, kB}, "Lpmarkb on last VLES\n"},
      {"doensh lpmarka without a loop for lpmarkb", {{{kDoensh, 3}, 0}, {none, kA | kB}, {none, 0}, {none, 0}},
       {0, kA | kB | 0x200 | 0x2000, 0, 0}, "Cannot determine a valid doen for lpmarka and lpmarkb at 00000102\n"},
  };
  for (const auto& c : cases) {
    DncLibraryContext context;
    context.sets = make_sets(c.rows, context);
    dnc_check_loops(context);
    EXPECT_EQ(context.error_text, c.error) << c.what;
    std::vector<std::uint32_t> flags;
    for (const DncExecutionSet& set : context.sets) flags.push_back(set.flags);
    EXPECT_EQ(flags, c.flags) << c.what;
  }
}

TEST(DncLoops, DosetupWithoutADestinationAndBadIndexes) {
  DncLibraryContext context;
  context.sets = make_sets({{{kDosetup, 1}, 0}}, context);
  context.sets[0].items[0].operands[1].target = 0x200;
  dnc_check_loops(context);
  EXPECT_EQ(context.error_text, "Address in dosetup doesn't have an associated instruction\n");

  const struct {
    int id;
    const char* error;
  } cases[] = {{kDoen, "Invalid index for doen instruction\n"},
               {kDoensh, "Invalid index for doensh instruction\n"},
               {kDosetup, "Invalid index for dosetup instruction\n"}};
  for (const auto& c : cases) {
    DncLibraryContext bad;
    bad.sets = make_sets({{{c.id, 0}, 0}}, bad);
    bad.sets[0].items[0].operands[0].elements[1].value = 4;  // after the joining character
    dnc_check_loops(bad);
    EXPECT_EQ(bad.error_code, 3) << c.id;
    EXPECT_EQ(bad.error_text, c.error) << c.id;
  }
}

TEST(DncLoops, ListingWithLoopMarksOn) {
  // doensh 0 then a one-word prefix with lpmarka over "mac": the loop starts and ends at the prefixed set, and
  // the prefix's marks print as one ";nop" note.
  DncLibraryContext context;
  context.compact_listing = 1;
  context.address_lines = 0;
  context.loop_marks = 1;
  context.architecture = 5;
  context.sets = make_sets({{{kDoensh, 0}, 0}, {{145, 0x90}, kA}}, context);
  context.sets[1].items[0].slot = 2;
  DncDecodedInstruction mac;
  mac.id = 0;
  mac.bytes[0] = 0xA0;
  mac.position = 1;
  mac.slot = 10;
  context.sets[1].items.push_back(mac);
  ASSERT_TRUE(dnc_list_sets(context, 0x104)) << context.error_text;
  EXPECT_EQ(context.output, "  doensh0 #$0 loopstart0   [  mac   ;nop ] loopend0 ");
}

}  // namespace
