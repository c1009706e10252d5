// Sweeps of VLE code against GNU objdump: (1) every 16-bit value as the first halfword of a 4-byte slot with a random
// second halfword, each slot behind its own label; (2) every value of bits 0 to 15 of the 16 primary opcodes whose
// top four bits make a 32-bit instruction, with two settings of bits 16 to 25. For each slot, whether it decodes,
// its length, its mnemonic (raw or simplified on both sides), its flow kind and its branch target must agree unless
// an allow-list entry explains the difference.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "PowerVleAllowLists.h"
#include "PowerVleObjdump.h"
#include "TestTools.h"
#include "testing/TestRequirements.h"

using namespace vexaov::disasm;

namespace {

// Flag bit passed by both sweeps; the raw sweep's flags add bit 59 to the simplified sweep's kVle
// and bit 60.
constexpr std::uint64_t kVle = 1ull << 61;
constexpr std::uint64_t kRawFlags = kVle | (1ull << 59) | (1ull << 60);

// The seed is fixed, so the random second halfwords, and with them objdump's listing, are the same
// on every run. Slot n has n in its top halfword, which compareSlots sends first: 0x1234 gives
// 0x1234xxxx.
std::vector<std::uint32_t> halfwordSlots() {
  std::mt19937 random(29);
  std::vector<std::uint32_t> slots;
  for (std::uint32_t half = 0; half < 0x10000; ++half) slots.push_back(half << 16 | (random() & 0xFFFF));
  return slots;
}

// Each nibble gives four six-bit primaries at bits 26 to 31 (nibble 1 gives 4 to 7). That makes 16
// primaries times 2 settings times 65536 low halves, or 2,097,152 slots. The second setting is one
// fixed random draw of bits 16 to 25.
std::vector<std::uint32_t> wordSlots() {
  std::mt19937 random(2929);
  const std::uint32_t settings[] = {0, random() & 0x03FF0000u};
  std::vector<std::uint32_t> slots;
  for (std::uint32_t nibble : {1u, 3u, 5u, 7u}) {
    for (std::uint32_t low2 = 0; low2 < 4; ++low2) {
      const std::uint32_t primary = nibble << 2 | low2;
      for (std::uint32_t setting : settings) {
        for (std::uint32_t low = 0; low < 0x10000; ++low) slots.push_back(primary << 26 | setting | low);
      }
    }
  }
  return slots;
}

// One sweep: the core name and flags passed to the disassembler. raw also selects objdump's raw
// option and the flow and target checks.
struct VleSweep {
  const char* core;
  std::uint64_t flags;
  bool raw;
  const Allowed* names;  // differences of the simplified names, besides kVleAllowed
  std::size_t namesCount;
};

// One allow-list and how often each of its entries explained a difference.
struct AllowList {
  const Allowed* entries;
  std::size_t count;
  std::vector<std::size_t> used;

  // Only the first matching entry is credited, so an entry always shadowed by an earlier one
  // counts as never used and fails runVleSweep. used must hold count zeros before the first call.
  bool explains(std::uint32_t slot, Difference difference) {
    for (std::size_t a = 0; a < count; ++a) {
      if ((slot & entries[a].mask) == entries[a].value && entries[a].difference == difference) {
        ++used[a];
        return true;
      }
    }
    return false;
  }
};

// Shared by both compareSlots calls of a sweep. lists[0] is kVleAllowed and lists[1] the sweep's
// own names; unexplained counts slots per description key.
struct Tally {
  AllowList lists[2];
  std::map<std::string, std::size_t> unexplained;
  std::size_t decodedBoth = 0;
};

void compareSlots(const VleSweep& sweep, const std::vector<std::uint32_t>& slots,
                  const std::vector<VleListed>& listing, Tally* tally) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::uint32_t slot = slots[i];
    // Big-endian order puts the top halfword first. The slot sits at address 4*i, its own offset,
    // so relative branch targets depend on it, and listing[i] must describe the same slot.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(slot >> 24), static_cast<std::uint8_t>(slot >> 16),
                                   static_cast<std::uint8_t>(slot >> 8), static_cast<std::uint8_t>(slot)};
    InstructionInfo info{};
    char* mnemonic = nullptr;
    // ASSERT_EQ in a void function returns from compareSlots and skips the remaining slots.
    ASSERT_EQ(powerDisassemblerPlugin().disassemble(sweep.core, sweep.flags, bytes, 4, 4 * i, &mnemonic, nullptr,
                                                    nullptr, &info),
              kResultOk);
    const std::string ours = mnemonic ? mnemonic : "";
    api_free(mnemonic);
    const VleListed& theirs = listing[i];
    // The disassembler marks an undecodable slot with a dc.l or dc.w directive; when both sides
    // fail to decode there is no difference.
    const bool oursDecoded = ours != "dc.l" && ours != "dc.w";
    Difference difference;
    if (oursDecoded && !theirs.decoded) {
      difference = kOnlyOurs;
    } else if (!oursDecoded && theirs.decoded) {
      difference = kOnlyObjdump;
    } else if (!oursDecoded) {
      continue;
    } else if (ours != theirs.mnemonic || static_cast<unsigned>(info.length) != theirs.length) {
      difference = kName;
    } else {
      ++tally->decodedBoth;
      // The simplified sweep checks names and lengths only.
      if (!sweep.raw) continue;
      const PowerFlow flow = disasm_test::classifyVleRaw(theirs);
      // The conditional flag is not compared when objdump's kind is 1.
      if (info.kind != flow.kind || (flow.kind != 1 && info.conditional != flow.conditional)) {
        ADD_FAILURE() << std::hex << slot << " " << ours << ": kind " << info.kind << "/" << info.conditional
                      << ", objdump says " << flow.kind << "/" << flow.conditional;
      }
      if (flow.hasTarget) {
        EXPECT_EQ(info.has_target, 1) << std::hex << slot << " " << ours;
        // Only the low 32 bits of our target are compared.
        EXPECT_EQ(info.target & 0xFFFFFFFFu, flow.target) << std::hex << slot << " " << ours;
      }
      continue;
    }
    if (!tally->lists[0].explains(slot, difference) && !tally->lists[1].explains(slot, difference)) {
      char key[160];
      // The key groups slots by difference kind, names and lengths. Only the first two slots of
      // each key are printed, and the failure reports how many keys there are.
      std::snprintf(key, sizeof key, "%d %s/%d / %s/%u", difference, ours.c_str(), info.length,
                    theirs.decoded ? theirs.mnemonic.c_str() : ".long", theirs.length);
      if (++tally->unexplained[key] <= 2) std::printf("  0x%08x %s\n", slot, key);
    }
  }
}

void runVleSweep(const VleSweep& sweep) {
  KT9_REQUIRE_COMMANDS("binutils-powerpc-linux-gnu", "powerpc-linux-gnu-objdump", "powerpc-linux-gnu-as");
  // used is filled just below, because explains indexes it by entry.
  Tally tally{{{kVleAllowed, sizeof kVleAllowed / sizeof *kVleAllowed, {}}, {sweep.names, sweep.namesCount, {}}}};
  for (AllowList& list : tally.lists) list.used.assign(list.count, 0);
  const std::string options = sweep.raw ? "raw" : "";
  const std::vector<std::uint32_t> halves = halfwordSlots();
  compareSlots(sweep, halves, disasm_test::objdumpVleSlots(halves, true, options), &tally);
  const std::vector<std::uint32_t> words = wordSlots();
  compareSlots(sweep, words, disasm_test::objdumpVleSlots(words, false, options), &tally);
  EXPECT_TRUE(tally.unexplained.empty()) << tally.unexplained.size() << " kinds of unexplained differences";
  // kVleAllowed is lists[0] in both tests, so each of its entries must fire in the raw sweep and
  // again in the simplified one.
  for (const AllowList& list : tally.lists) {
    for (std::size_t a = 0; a < list.count; ++a) {
      EXPECT_GT(list.used[a], 0u) << "allow-list entry never used: " << std::hex << list.entries[a].mask << "/"
                                  << list.entries[a].value;
    }
  }
  // Names must agree on more than a quarter of all 2,162,688 slots, i.e. above 540,672, so a
  // listing that lost most of its slots cannot pass.
  EXPECT_GT(tally.decodedBoth, (halves.size() + words.size()) / 4);
}

TEST(PowerVleSweep, RawNamesAgainstObjdumpRaw) {
  runVleSweep({"R310a", kRawFlags, true, nullptr, 0});
}

TEST(PowerVleSweep, SimplifiedNamesAgainstObjdump) {
  runVleSweep({"R310a", kVle | (1ull << 60), false, kVleSimplifiedAllowed,
               sizeof kVleSimplifiedAllowed / sizeof *kVleSimplifiedAllowed});
}

}  // namespace
