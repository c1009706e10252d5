// The extended decoder build ("R310i"): its added primary-31 and VLE rows, the re-masked decorated-storage rows,
// the operand forms of its own VLE rows (through test-only rows, as their encodings are not public), and that it
// decodes every other word exactly as the standard build does.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/power/PowerDecoder.h"
#include "disasm/power/PowerDecoderParts.h"
#include "disasm/power/PowerExtensionTables.h"
#include "disasm/tests/PluginTestTools.h"

using namespace vexaov::disasm;

namespace {

struct PowerDecoded {
  std::int32_t result;
  std::string mnemonic, operands, comment;
  InstructionInfo info{};
};

using dsp_test::take;

PowerDecoded decode(const char* core, std::uint64_t flags, std::uint32_t word, std::uint64_t address = 0x400) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                                 static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
  PowerDecoded d;
  char *mnemonic = nullptr, *operands = nullptr, *comment = nullptr;
  d.result = powerDisassemblerPlugin().disassemble(core, flags, bytes, 4, address, &mnemonic, &operands, &comment,
                                                   &d.info);
  d.mnemonic = take(mnemonic);
  d.operands = take(operands);
  d.comment = take(comment);
  return d;
}

TEST(PowerExtendedBuild, AddedAndReMaskedRows) {
  struct Row {
    std::uint32_t word;
    const char* core;
    std::uint64_t flags;
    const char* mnemonic;
    const char* operands;
  };
  const Row rows[] = {
      {0x7C642C06, "R310i", 0, "lbdx", "r3,r4,r5"},  // mask 0x8E00000 in the extended build
      {0x7C642C06, "R900a", 0, "lbdx", "r3,r4,r5"},  // standard mask 0x10000800 shares bit 11 with the core
      {0x7C642C06, "R310a", 0, "dc.l", "0x7c642c06"},
      {0x7C642C06, "R310i", kPowerVle, "lbdx", "r3,r4,r5"},
      {0x7C642C07, "R310i", kPowerVle, "lbdx.", "r3,r4,r5"},
      {0x7C642C06, "R310a", kPowerVle, "dc.l", "0x7c642c06"},
      {0x7C642B94, "R310i", 0, "addb", "r3,r4,r5"},
      {0x7C642F94, "R310i", kPowerVle, "addbu", "r3,r4,r5"},
      {0x7C642B94, "R310a", 0, "dc.l", "0x7c642b94"},
      {0x7C042BC6, "R310i", 0, "dsn", "r4,r5"},
      {0x7C042BC4, "R310i", 0, "dsncb", "r4,r5"},
      {0x7C640324, "R310i", 0, "e_byterevw", "r3,r4"},
      {0x7C640B24, "R310i", 0, "e_byterevh", "r3,r4"},
      {0x7C640B24, "R310i", kPowerVle, "e_byterevh", "r3,r4"},
      {0x7C640324, "R310a", 0, "dc.l", "0x7c640324"},
      {0x7C640324, "R900a", 0, "dc.l", "0x7c640324"},  // the standard build has no byte-reverse row
      {0x7C640206, "R310i", 0, "mfdcrx", "r3,r4"},
      {0x18E11008, "R310i", kPowerVle, "e_lmvmcsrrw", "8(rsp)"},
      {0x18E11108, "R310i", kPowerVle, "e_stmvmcsrrw", "8(rsp)"},
      {0x18E11008, "R310a", kPowerVle, "dc.l", "0x18e11008"},
      {0x000E0000, "R310i", kPowerVle, "se_dni", ""},
      {0x000E0000, "R310a", kPowerVle, "dc.w", "0x000e"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    const PowerDecoded d = decode(r.core, r.flags, r.word);
    ASSERT_EQ(d.result, kResultOk);
    EXPECT_EQ(d.mnemonic, r.mnemonic);
    EXPECT_EQ(d.operands, r.operands);
  }
}

// The extended core's own VLE forms, exercised through rows made for this test over one word.
TEST(PowerExtendedBuild, ExtendedOperandForms) {
  struct FormCase {
    std::int32_t form;
    const char* operands;
  };
  // Word 0x186411FF: rD = 3, rA = 4, bits 0 to 7 = 0xFF (d & 0xF8 = 248, & 0xFC = 252, & 0xFE = 254),
  // bits 1 to 5 = 31, bits 21 to 25 = 3.
  const FormCase cases[] = {
      {19, "r3,248(r4)"}, {20, "r3,248(r4)"},          {21, "r3,252(r4)"},       {22, "r3,254(r4)"},
      {23, "r4"},         {24, "0x001f"},              {25, "0x0003"},           {26, "0x0003,r4"},
      {27, "r4,0x0003"},  {28, "0x001f,0x0003,r4"},
  };
  const std::uint8_t bytes[4] = {0x18, 0x64, 0x11, 0xFF};
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.form);
    const PowerVleRow rows[] = {
        PowerVleRow("000110xxxxxxxxxxxxxxxxxxxxxxxxxx", "e_test", kVleExtendedFormBase + c.form, 0)};
    const PowerVleRow halves[] = {PowerVleRow("1111111111111111", "se_test", 1, 0)};
    const PowerVleTableSet tables{{halves, 1}, {rows, 1}};
    char mnemonic[kPowerTextSize] = {}, operands[kPowerTextSize] = {}, comment[kPowerTextSize] = {};
    const PowerVleDecoded decoded = powerDecodeVle(extendedPowerTables(), tables, bytes, 0,
                                                   kPowerVle | kPowerHexPrefix, mnemonic, operands, comment);
    EXPECT_EQ(decoded.result, kPowerDecoded);
    EXPECT_EQ(decoded.length, 4u);
    EXPECT_STREQ(mnemonic, "e_test");
    EXPECT_STREQ(operands, c.operands);
  }
}

// Row counts of the generated tables: the extended build adds se_dni, 40 VLE rows (the 32 whose encodings are not
// public are left out) and 16 primary-31 rows; the signal-processing table lacks evfscfus and evmohosmfanw.
TEST(PowerExtendedBuild, TableSizes) {
  EXPECT_EQ(standardVleTables().half.count, 73u);
  EXPECT_EQ(standardVleTables().word.count, 1447u);
  EXPECT_EQ(extendedVleTables().half.count, 74u);
  EXPECT_EQ(extendedVleTables().word.count, 1487u);
  EXPECT_EQ(extendedPowerTables().primary31.count, standardPowerTables().primary31.count + 16);
  const PowerExtensionTables& extension = powerExtensionTables();
  const std::size_t counts[] = {extension.vectorVx.count,          extension.vectorVc.count,
                                extension.vectorVa.count,          extension.pairedSingleX.count,
                                extension.pairedSingleA.count,     extension.pairedSingleQuantised.count,
                                extension.multiplyAccumulate.count, extension.multiplyHalfword.count,
                                extension.signalProcessing.count};
  const std::size_t expected[] = {120, 13, 14, 14, 16, 4, 18, 6, 1089};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(counts[i], expected[i]) << i;
}

bool addedOrReMasked(std::uint32_t word, bool vle) {
  const std::uint32_t key = (word >> 1) & 0x3FF;
  const std::uint32_t keys[] = {392, 394, 402, 456, 458, 482, 483, 514, 515, 546, 547, 578,
                                579, 642, 643, 674, 675, 706, 707, 904, 906, 968, 970};
  if (word >> 26 == 31) {
    for (std::uint32_t k : keys) {
      if (key == k) return true;
    }
  }
  if (!vle) return false;
  return (word & 0xFFFF0000u) == 0x000E0000u || (word & 0xFFE0FE00u) == 0x18E01000u;
}

// Every word of the sweeps (classic: all primaries, bits 0 to 10, eight settings of bits 11 to 25; VLE: every first
// halfword and every low halfword of the 32-bit primaries) decodes alike on both builds, except the added rows.
TEST(PowerExtendedBuild, OtherWordsDecodeAsInTheStandardBuild) {
  std::mt19937 random(111);
  std::vector<std::uint32_t> classic;
  std::vector<std::uint32_t> settings{0, 0x03FFF800u};
  for (int i = 0; i < 6; ++i) settings.push_back(random() & 0x03FFF800u);
  for (std::uint32_t primary = 0; primary < 64; ++primary) {
    for (std::uint32_t setting : settings) {
      for (std::uint32_t low = 0; low < 2048; ++low) classic.push_back(primary << 26 | setting | low);
    }
  }
  std::vector<std::uint32_t> vle;
  for (std::uint32_t half = 0; half < 0x10000; ++half) vle.push_back(half << 16 | (random() & 0xFFFF));
  for (std::uint32_t primary : {4u, 5u, 6u, 7u, 12u, 13u, 14u, 15u, 20u, 21u, 22u, 23u, 28u, 29u, 30u, 31u}) {
    const std::uint32_t high = random() & 0x03FF0000u;
    for (std::uint32_t low = 0; low < 0x10000; ++low) vle.push_back(primary << 26 | high | low);
  }
  std::size_t added = 0;
  for (const auto& [words, flags] : {std::make_pair(&classic, std::uint64_t{0}),
                                     std::make_pair(&vle, std::uint64_t{kPowerVle})}) {
    for (std::uint64_t option : {std::uint64_t{0}, std::uint64_t{kPowerNoSimplify}}) {
      for (std::uint32_t word : *words) {
        const PowerDecoded standard = decode("R310a", flags | option, word);
        const PowerDecoded extended = decode("R310i", flags | option, word);
        if (addedOrReMasked(word, flags != 0) && standard.mnemonic != extended.mnemonic) {
          ++added;
          ASSERT_TRUE(standard.mnemonic == "dc.l" || standard.mnemonic == "dc.w") << std::hex << word;
          continue;
        }
        ASSERT_EQ(extended.mnemonic, standard.mnemonic) << std::hex << word;
        ASSERT_EQ(extended.operands, standard.operands) << std::hex << word;
        ASSERT_EQ(extended.comment, standard.comment) << std::hex << word;
        ASSERT_EQ(0, std::memcmp(&extended.info, &standard.info, sizeof standard.info)) << std::hex << word;
      }
    }
  }
  EXPECT_GT(added, 1000u);
}

}  // namespace
