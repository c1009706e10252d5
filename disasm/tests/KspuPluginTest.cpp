// The KSPU plug-in: cores and generations, halves of words with two scalar instructions, flow kinds, conditions
// and targets, and the argument checks.
#include <gtest/gtest.h>

#include <string>

#include "common/ApiHeap.h"
#include "disasm/kspu/KspuPlugin.h"
#include "disasm/tests/KspuTestTable.h"
#include "disasm/tests/PluginTestTools.h"

using namespace vexaov::disasm;
using namespace dsp_test;

namespace {

// Runs kspu_disassemble through runDisassemble on the little-endian bytes of one word, with the
// test tables. The core defaults to KSPU64 and the flags to none.
PluginResult runKspu(std::uint64_t word, std::uint64_t address, const char* core = "KSPU64", std::uint64_t flags = 0) {
  const std::vector<std::uint8_t> bytes = wordBytes(word);
  return runDisassemble(kspu_disassemble, kspuTestTables(), core, flags, bytes.data(), 8, address);
}

TEST(KspuPlugin, RecordsAndHalves) {
  const std::uint64_t add = kScalarAdd | 5;
  const std::uint64_t jmp = kScalarJump | 0x1f;
  const std::uint64_t jmpEq = kScalarJump | (1 << 20) | 0x1f;
  struct Case {
    const char* what;
    std::uint64_t word;
    std::uint64_t address;
    std::int32_t kind;
    std::int32_t length;
    std::int32_t conditional;
    bool hasTarget;
    std::uint64_t target;
    const char* text;
  };
  // With a single scalar, the address covers the whole 8-byte word. With two scalars, each address
  // covers one 4-byte half. The even address gives the low scalar, and the odd one gives the high
  // scalar with the control slot, so its rts makes the kind a return although the jump still
  // supplies a target. TC bit 20 gives .eq and sets conditional. TS 0xFFE1 reads as -31, printed
  // -$1f; neither it nor the pc-relative form yields a target.
  const Case cases[] = {
      {"one scalar", kspuPair1(0, kScalarNull1, add, 0), 0x100, kInstructionOther, 8, 0, false, 0, "add g1, $5;"},
      {"jump", kspuPair1(0, kScalarNull1, jmp, 0), 0x100, kInstructionBranch, 8, 0, true, 0x1f, "jmp $1f;"},
      {"conditional jump", kspuPair1(0, kScalarNull1, jmpEq, 0), 0x100, kInstructionBranch, 8, 1, true, 0x1f,
       "jmp.eq $1f;"},
      {"call", kspuPair1(0, kScalarNull1, kScalarCall | 0x40, 0), 0x100, kInstructionCall, 8, 0, true, 0x40,
       "call $40;"},
      {"return", kspuPair1(0, kScalarNull1, add, 1), 0x100, kInstructionReturn, 8, 0, false, 0, "add g1, $5; rts;"},
      {"negative number: no target", kspuPair1(0, kScalarNull1, kScalarNegative | 0xFFE1, 0), 0x100,
       kInstructionBranch, 8, 0, false, 0, "jmp -$1f;"},
      {"program-counter-relative: no target", kspuPair1(0, kScalarNull1, kScalarRelative | 0x10, 0), 0x100,
       kInstructionBranch, 8, 0, false, 0, "jmp [pc+$10];"},
      {"even half of two", kspuPair1(0, jmp, add, 1), 0x100, kInstructionOther, 4, 0, false, 0, "add g1, $5;"},
      {"odd half of two: its return decides the kind", kspuPair1(0, jmp, add, 1), 0x101, kInstructionReturn, 4, 0,
       true, 0x1f, "jmp $1f; rts;"},
      {"even half holds the jump", kspuPair1(0, add, jmpEq, 0), 0x200, kInstructionBranch, 4, 1, true, 0x1f,
       "jmp.eq $1f;"},
      {"no row matches", 0, 0x100, kInstructionOther, 8, 0, false, 0, "INVALID;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PluginResult r = runKspu(c.word, c.address);
    expectDecoded(r, c.kind, c.length, c.conditional, c.hasTarget, c.target, c.text);
  }
}

TEST(KspuPlugin, CoresSelectGenerationAndUnits) {
  struct Case {
    const char* core;
    std::uint32_t mode;
    std::uint8_t units;
  };
  // KSPU2 without an AU suffix stays in generation 1 with 2 units; only the KSPU2_xxAU names
  // select generation 2.
  const Case cases[] = {{"KSPU64", 1, 64}, {"KSPU16", 1, 16}, {"KSPU4", 1, 4},         {"KSPU2", 1, 2},
                        {"KSPU2_64AU", 2, 64}, {"KSPU2_16AU", 2, 16}, {"KSPU2_4AU", 2, 4}, {"KSPU2_2AU", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.core);
    ASSERT_EQ(runKspu(0, 0x100, c.core).code, kResultOk);
    // kspu_context is read under kspu_lock, the recursive mutex held while checking what the last
    // run left in it.
    std::lock_guard<std::recursive_mutex> lock(kspu_lock());
    EXPECT_EQ(KSPUDisasmLib::kspu_context().mode, c.mode);
    EXPECT_EQ(KSPUDisasmLib::kspu_context().arithmetic_units, c.units);
  }
  // The range text follows the core's unit count.
  Encoded range{64};
  // Selector 1 at bits 53-48 picks set_range1_rS0, and IM22 holds 5 from bit 13 and 7 from bit 3.
  // The same fields print as $5, $7 on 16 units but as $14, $38 on 64.
  range.put(dsp_test::range(53, 48), 1).put(dsp_test::range(44, 23), (5 << 13) | (7 << 3));
  EXPECT_EQ(runKspu(range.word, 0x100, "KSPU16").mnemonic, "set.VRArange1 rS0, $5, $7;");
  EXPECT_EQ(runKspu(range.word, 0x100, "KSPU64").mnemonic, "set.VRArange1 rS0, $14, $38;");
  // Flag bits of the caller that spoil the generation selector leave no decoder.
  EXPECT_EQ(runKspu(0, 0x100, "KSPU64", 0x40000000).code, kResultFail);
}

TEST(KspuPlugin, ArgumentsAndCoreList) {
  const DisassemblerPlugin& plugin = kspuDisassemblerPlugin();
  const std::uint8_t bytes[8] = {};
  InstructionInfo info{};
  // Null pointers give kResultPointer. Empty or unknown cores give kResultInvalidArgument, and so
  // does a zero length; names are matched with their case, so kspu64 is unknown. A length short of
  // a word gives kResultFail. KSPU2_2AU decodes through the shipped tables.
  expectArgumentResults(plugin, {
      {"null core", nullptr, bytes, 8, &info, kResultPointer},
      {"null bytes", "KSPU64", nullptr, 8, &info, kResultPointer},
      {"null record", "KSPU64", bytes, 8, nullptr, kResultPointer},
      {"empty core", "", bytes, 8, &info, kResultInvalidArgument},
      {"no bytes", "KSPU64", bytes, 0, &info, kResultInvalidArgument},
      {"unknown core", "kspu64", bytes, 8, &info, kResultInvalidArgument},
      {"seven bytes", "KSPU64", bytes, 7, &info, kResultFail},
      {"shipped tables", "KSPU2_2AU", bytes, 8, &info, kResultOk},
  });
  info = {};
  ASSERT_EQ(plugin.disassemble_info("KSPU64", 0, bytes, 8, 0x100, &info), kResultOk);
  EXPECT_EQ(info.length, 8);
  // disassemble_info reports the whole 8-byte word and sets reserved to -1.
  EXPECT_EQ(info.reserved, -1);

  char* cores = nullptr;
  // The core list is one allocated string, sorted by name with a comma after every name, and is
  // released with api_free.
  ASSERT_EQ(plugin.list_cores(&cores), kResultOk);
  EXPECT_STREQ(cores, "KSPU16,KSPU2,KSPU2_16AU,KSPU2_2AU,KSPU2_4AU,KSPU2_64AU,KSPU4,KSPU64,");
  api_free(cores);
  EXPECT_EQ(plugin.list_cores(nullptr), kResultPointer);

  std::uint64_t flags = 0;
  const char* words[] = {"littleEndian", "LittleEndian", "64bit", nullptr};
  // These words yield exactly bit 63. Parsing an empty list writes 0 over the earlier value rather
  // than leaving it, and a null list is kResultPointer.
  ASSERT_EQ(plugin.parse_options(words, &flags), kResultOk);
  EXPECT_EQ(flags, 1ull << 63);
  const char* none[] = {nullptr};
  ASSERT_EQ(plugin.parse_options(none, &flags), kResultOk);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(plugin.parse_options(nullptr, &flags), kResultPointer);
  EXPECT_EQ(plugin.release, nullptr);
  // The byte-order bit changes nothing.
  const std::vector<std::uint8_t> word = wordBytes(kspuPair1(0, kScalarNull1, kScalarAdd | 5, 0));
  char* text = nullptr;
  // Calls kspu_disassemble directly with the test tables and bit 63 set. The text matches the run
  // without flags and is freed with api_free.
  ASSERT_EQ(kspu_disassemble(kspuTestTables(), "KSPU64", 1ull << 63, word.data(), 8, 0x100, &text, nullptr, nullptr,
                             &info),
            kResultOk);
  EXPECT_STREQ(text, "add g1, $5;");
  api_free(text);
}

}  // namespace
