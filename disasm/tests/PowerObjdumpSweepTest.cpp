// Sweep of the classic Power encodings against GNU objdump: every primary opcode but the extension ones, all 2,048
// values of bits 0 to 10 and eight settings of bits 11 to 25. For each word, whether it decodes, its mnemonic (raw
// forms on both sides), its flow kind and its branch target must agree unless an allow-list entry explains the
// difference.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/power/PowerDecoder.h"
#include "PowerObjdump.h"
#include "PowerSweepAllowLists.h"
#include "TestTools.h"
#include "testing/TestRequirements.h"

using namespace vexaov::disasm;

namespace {

// Each allow-list entry's `reason` indexes this array, both for the per-reason tallies and for the
// summary printed at the end of runPowerSweep. The order of these texts is therefore part of the
// allow lists' meaning, and every `reason` must stay below kReasons.
const char* const kReasonTexts[] = {
    "reserved fields set or an invalid operand combination (update forms with rA = 0 or rA = rD, string ranges, BO "
    "values): objdump rejects the word, the decoder ignores those bits",
    "record bit on a form without one: objdump rejects the word, the decoder prints the name with \".\"",
    "a row binutils' option set for this core lacks (embedded, vector, cache-locking, decorated-storage, context and "
    "64-bit rows the tables accept on the core)",
    "the core's feature word gates the row off (floating point, strings, segment registers, other cores' TLB rows)",
    "a row the tables lack (64-bit server rows: rfid, mtmsrd, mtsrd, mtsrdin, slbmte, slbmfev, slbmfee)",
    "binutils' own name for the word (msync, eieio, tlbld; EH operand instead of the record bit of lwarx and ldarx)",
    "reserved fields set: objdump ignores them, the decoder's key or pattern requires them clear",
    "the decoder's own simplified name, where objdump keeps the general one",
    "an earlier row of the decoder's table takes the word",
};
// The nine texts give the size of the byReason and entries arrays in runPowerSweep.
constexpr std::size_t kReasons = sizeof kReasonTexts / sizeof *kReasonTexts;

// An entry explains a word only when both its masked bits and its kind of difference match. For
// example, mask 0xFC000000 with value 0x7C000000 and kName covers every primary-31 word whose
// names differ, but not one that only one side decodes.
bool matches(const Allowed& a, std::uint32_t word, Difference d) {
  return (word & a.mask) == a.value && a.difference == d;
}

// All 2,048 values of bits 0 to 10 of each primary with eight settings of bits 11 to 25 (zeros, ones, six random).
std::vector<std::uint32_t> primaryWords(const std::vector<std::uint32_t>& primaries) {
  // The fixed seed makes the six random settings, and so the word list and objdump's listing, the
  // same on every run. An allow-list entry that explains a word from a random setting is then
  // still used on the next run.
  std::mt19937 random(28);
  // 0x03FFF800 covers bits 11 to 25, the operand fields between the primary opcode and the low
  // eleven bits. Both extremes are kept, and six random settings are added after them.
  std::vector<std::uint32_t> settings{0, 0x03FFF800u};
  for (int i = 0; i < 6; ++i) settings.push_back(random() & 0x03FFF800u);
  std::vector<std::uint32_t> words;
  for (std::uint32_t primary : primaries) {
    for (std::uint32_t setting : settings) {
      // Each primary yields 8 × 2048 = 16,384 words. For example, primary 31 with setting 0 and
      // low 0x2A6 gives 0x7C0002A6.
      for (std::uint32_t low = 0; low < 2048; ++low) words.push_back(primary << 26 | setting | low);
    }
  }
  return words;
}

std::vector<std::uint32_t> classicWords() {
  std::vector<std::uint32_t> primaries;
  for (std::uint32_t primary = 0; primary < 64; ++primary) {
    // Primaries 4, 56, 57, 60 and 61 are swept only by primary4Words and pairedSingleWords. The
    // remaining 59 primaries give 966,656 words.
    if (primary != 4 && primary != 56 && primary != 57 && primary != 60 && primary != 61) primaries.push_back(primary);
  }
  return primaryWords(primaries);
}

// Primary 4, plus every value of bits 11 to 20 at the extended opcodes whose signal-processing keys take bits of
// the operand fields.
std::vector<std::uint32_t> primary4Words() {
  std::vector<std::uint32_t> words = primaryWords({4});
  // There are 69 extended opcodes here. Each gets all 1,024 values of bits 11 to 20 with bits 21
  // to 25 clear, adding 70,656 words. For example, e = 520 with high = 5 gives 0x10000000 | 0x2800
  // | 0x208 = 0x10002A08.
  const std::uint32_t widened[] = {520,  521,  522,  523,  524,  525,  526,  540,  541,  553,  555,  560,  561,
                                   562,  563,  564,  584,  585,  586,  587,  588,  589,  590,  591,  600,  601,
                                   602,  603,  604,  605,  606,  607,  631,  647,  657,  661,  711,  721,  725,
                                   743,  752,  753,  757,  760,  762,  1152, 1153, 1154, 1155, 1156, 1158, 1216,
                                   1217, 1218, 1219, 1220, 1221, 1224, 1225, 1226, 1227, 1248, 1249, 1250, 1251,
                                   1254, 1615};
  for (std::uint32_t e : widened) {
    for (std::uint32_t high = 0; high < 1024; ++high) words.push_back(4u << 26 | high << 11 | e);
  }
  return words;
}

std::vector<std::uint32_t> pairedSingleWords() {
  std::vector<std::uint32_t> words = primaryWords({4, 56, 57, 60, 61});
  return words;
}

// Describes one comparison run: which decoder, which objdump -M options, which allow list, which
// words, and how many must decode.
struct PowerSweep {
  const char* core;  // null: the decoder itself with `flags` (a feature word no core has)
  std::uint64_t flags;
  const char* objdumpOptions;
  const Allowed* allowed;
  std::size_t allowedCount;
  // The defaults let each test initialise only the fields it needs, in order.
  std::vector<std::uint32_t> (*words)() = classicWords;
  // runPowerSweep requires decodedBoth > words.size() / decodedShare. With 966,656 classic words
  // and the default of 10, more than 96,665 must decode on both sides. The multiply-accumulate
  // sweep lowers this to one word in 100.
  std::size_t decodedShare = 10;  // at least one word in this many decodes on both sides
};

// Our mnemonic and record for one word.
std::string decodeForSweep(const PowerSweep& sweep, const std::uint8_t* bytes, std::uint64_t address,
                           InstructionInfo* info) {
  // Without a core, the decoder runs on the raw feature word in `flags`. Only the length is filled
  // in, and the kind is set to 1, while the remaining record fields keep the caller's zeroed
  // values.
  if (!sweep.core) {
    char mnemonic[kPowerTextSize], operands[kPowerTextSize], comment[kPowerTextSize];
    std::int32_t length = 0;
    power_decode_instruction(bytes, address, 4, sweep.flags | kPowerHexPrefix, mnemonic, operands, comment, &length,
                             nullptr, nullptr);
    info->length = length;
    info->kind = 1;
    return mnemonic;
  }
  char* mnemonic = nullptr;
  // EXPECT rather than ASSERT, as the function returns a value; a failed call is recorded and the
  // sweep goes on. Operands and comment are passed as null, so only the mnemonic is produced.
  EXPECT_EQ(powerDisassemblerPlugin().disassemble(sweep.core, sweep.flags, bytes, 4, address, &mnemonic, nullptr,
                                                  nullptr, info),
            kResultOk);
  const std::string ours = mnemonic ? mnemonic : "";
  // The mnemonic is copied before it is freed with api_free.
  api_free(mnemonic);
  return ours;
}

void runPowerSweep(const PowerSweep& sweep) {
  KT9_REQUIRE_COMMANDS("binutils-powerpc-linux-gnu", "powerpc-linux-gnu-objdump", "powerpc-linux-gnu-as");
  const std::vector<std::uint32_t> words = sweep.words();
  // A single objdump run covers the whole word list. Word i sits at address 4 * i, so listing[i]
  // belongs to words[i].
  const std::vector<PowerListed> listing = disasm_test::objdumpPowerWords(words, sweep.objdumpOptions);
  // objdumpPowerWords returns an empty listing when the temporary folder cannot be made, which
  // stops the sweep here.
  ASSERT_EQ(listing.size(), words.size());

  // Counts the words each entry explains, for the never-used check after the loop.
  std::vector<std::size_t> used(sweep.allowedCount, 0);
  // Keyed by difference, primary, extended opcode and both names, so that each kind of difference
  // is printed once however many words share it.
  std::map<std::string, std::size_t> unexplained;
  std::size_t decodedBoth = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::uint32_t word = words[i];
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                                   static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
    InstructionInfo info{};
    // The address matches objdump's address for the same word, so branch targets can be compared
    // directly.
    const std::string ours = decodeForSweep(sweep, bytes, 4 * i, &info);
    const PowerListed& theirs = listing[i];
    // "dc.l" is how the decoder prints a word it cannot decode.
    const bool oursDecoded = ours != "dc.l";
    Difference difference;
    if (oursDecoded && !theirs.decoded) {
      difference = kOnlyOurs;
    } else if (!oursDecoded && theirs.decoded) {
      difference = kOnlyObjdump;
    } else if (!oursDecoded) {
      // Neither side decodes the word, which counts as agreement.
      continue;
    } else {
      ++decodedBoth;
      EXPECT_EQ(info.length, 4);
      if (ours == theirs.mnemonic) {
        // classifyPowerRaw works from objdump's name, so flow is checked only when both sides give
        // the same name.
        const PowerFlow flow = disasm_test::classifyPowerRaw(theirs, word);
        // The conditional flag is compared only for branches, returns and calls (kinds 2 to 4).
        if (info.kind != flow.kind || (flow.kind != 1 && info.conditional != flow.conditional)) {
          ADD_FAILURE() << std::hex << word << " " << ours << ": kind " << info.kind << "/" << info.conditional
                        << ", objdump says " << flow.kind << "/" << flow.conditional;
        }
        if (flow.hasTarget) {
          EXPECT_EQ(info.has_target, 1) << std::hex << word << " " << ours;
          // Only the low 32 bits of the target are compared with objdump's value.
          EXPECT_EQ(info.target & 0xFFFFFFFFu, flow.target) << std::hex << word << " " << ours;
        }
        continue;
      }
      difference = kName;
    }
    bool explained = false;
    // The first matching entry takes the word and only it is counted. A later entry that overlaps
    // it can stay unused and fail the check below.
    for (std::size_t a = 0; a < sweep.allowedCount && !explained; ++a) {
      if (matches(sweep.allowed[a], word, difference)) {
        explained = true;
        ++used[a];
      }
    }
    if (!explained) {
      char key[160];
      std::snprintf(key, sizeof key, "%d p%u x%u %s / %s", difference, word >> 26, (word >> 1) & 0x3FF, ours.c_str(),
                    theirs.decoded ? theirs.mnemonic.c_str() : ".long");
      // Only the first word of each new key is printed, so the output is one sample per kind.
      if (++unexplained[key] == 1) std::printf("  0x%08x %s\n", word, key);
    }
  }
  EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " kinds of unexplained differences";
  std::size_t byReason[kReasons] = {};
  std::size_t entries[kReasons] = {};
  for (std::size_t a = 0; a < sweep.allowedCount; ++a) {
    // Every entry must explain at least one word, so the allow lists hold no entries that no
    // longer apply.
    EXPECT_GT(used[a], 0u) << "allow-list entry never used: " << std::hex << sweep.allowed[a].mask << "/"
                           << sweep.allowed[a].value;
    byReason[sweep.allowed[a].reason] += used[a];
    ++entries[sweep.allowed[a].reason];
  }
  // Prints, for each reason, how many entries cite it and how many words they explained.
  for (std::size_t r = 0; r < kReasons; ++r) std::printf("%3zu entries, %7zu words: %s\n", entries[r], byReason[r], kReasonTexts[r]);
  // Guards against a sweep that passes only because almost nothing decodes on either side.
  EXPECT_GT(decodedBoth, words.size() / sweep.decodedShare);
}

// tlbilx and mviwsplt decode at the instruction set's extended opcodes (18 and 46) on the cores that have them (the
// vector row only where the core has the vector unit), and the word at 787 that the tables once gave tlbilx is no
// instruction: the mnemonics of GNU objdump's e6500 listing.
TEST(PowerObjdumpSweep, TlbilxAndMviwspltKeysFollowTheInstructionSet) {
  KT9_REQUIRE_COMMANDS("binutils-powerpc-linux-gnu", "powerpc-linux-gnu-objdump", "powerpc-linux-gnu-as");
  const std::vector<std::uint32_t> tlb = {0x7C000024, 0x7C200024, 0x7C442824, 0x7C642824,
                                          0x7C602024, 0x7C000626, 0x7C602626};
  // Per the heading, these words decode as mviwsplt only where the core has the vector unit; R977
  // below is the one case given them.
  const std::vector<std::uint32_t> vector = {0x7C64285C, 0x7C00005C, 0x7C00009C};
  struct CoreWords {
    const char* core;
    std::vector<std::uint32_t> words;
  };
  std::vector<std::uint32_t> both = tlb;
  both.insert(both.end(), vector.begin(), vector.end());
  const CoreWords cases[] = {{"R900a", tlb}, {"R900b", tlb}, {"R900c", tlb}, {"R977", both}};
  for (const CoreWords& c : cases) {
    const std::vector<PowerListed> listing = disasm_test::objdumpPowerWords(c.words, "e6500");
    ASSERT_EQ(listing.size(), c.words.size());
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      const std::uint32_t word = c.words[i];
      const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                                     static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
      InstructionInfo info{};
      // A PowerSweep with no allow list, used only to pick the plug-in path with this core and
      // flags 0.
      const std::string ours = decodeForSweep({c.core, 0, "", nullptr, 0}, bytes, 0x1000, &info);
      // objdump's ".long" is mapped to the decoder's "dc.l", so undecodable words compare as
      // equal.
      const std::string theirs = listing[i].decoded ? listing[i].mnemonic : "dc.l";
      EXPECT_EQ(ours, theirs) << c.core << " 0x" << std::hex << word;
    }
  }
}

TEST(PowerObjdumpSweep, BookECoreAgainstBookE) {
  // Bits 59 and 60 are the option bits parse_options gives for suppressMnemonicSimplification and
  // suppressRegNames. This puts the decoder in raw form, as objdump's "raw" option does.
  runPowerSweep({"R310a", (1ull << 59) | (1ull << 60), "raw,booke", kBookEAllowed,
            sizeof kBookEAllowed / sizeof *kBookEAllowed});
}

TEST(PowerObjdumpSweep, Ppc64CoreAgainstPpc64) {
  // Bit 62 is the option bit parse_options gives for "64bit".
  runPowerSweep({"R977", (1ull << 59) | (1ull << 60) | (1ull << 62), "raw,ppc,64", kPpc64Allowed,
            sizeof kPpc64Allowed / sizeof *kPpc64Allowed});
}

TEST(PowerObjdumpSweep, VectorCoreAgainstAltivec) {
  // The vector sweep uses primary4Words, which widens bits 11 to 20 at the listed extended
  // opcodes.
  runPowerSweep({"R960", (1ull << 59) | (1ull << 60), "raw,ppc,altivec", kVectorAllowed,
            sizeof kVectorAllowed / sizeof *kVectorAllowed, primary4Words});
}

TEST(PowerObjdumpSweep, SignalProcessingCoreAgainstSpe) {
  runPowerSweep({"R310a", (1ull << 59) | (1ull << 60), "raw,booke,spe,spe2,efs,efs2", kSignalProcessingAllowed,
            sizeof kSignalProcessingAllowed / sizeof *kSignalProcessingAllowed, primary4Words});
}

TEST(PowerObjdumpSweep, PairedSingleCoreAgainstPpcps) {
  // The paired-single sweep covers primaries 4, 56, 57, 60 and 61.
  runPowerSweep({"tarvo", (1ull << 59) | (1ull << 60), "raw,ppc,ppcps", kPairedSingleAllowed,
            sizeof kPairedSingleAllowed / sizeof *kPairedSingleAllowed, pairedSingleWords});
}

TEST(PowerObjdumpSweep, MultiplyAccumulateAgainst440) {
  // No core is named here, so the decoder is called directly with this feature word. The last
  // argument lowers the decoded share to one word in 100.
  runPowerSweep({nullptr, 0x1000000 | (1ull << 59) | (1ull << 60), "raw,440", kMultiplyAccumulateAllowed,
            sizeof kMultiplyAccumulateAllowed / sizeof *kMultiplyAccumulateAllowed, [] { return primaryWords({4}); },
            100});
}

}  // namespace
