// The Power plug-in's entry points: argument checks and their order, option words, short input, the record-only
// call and the core list.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"

using namespace vexaov::disasm;

namespace {

// Shorthand for the plug-in under test.
const DisassemblerPlugin& plugin() { return powerDisassemblerPlugin(); }

TEST(PowerPlugin, OptionWords) {
  struct Words {
    std::vector<const char*> words;
    std::uint64_t flags;
  };
  // Unknown and empty words are ignored rather than rejected. "LittleEndian" and "64BIT" set
  // nothing, while "vle", "compact" and "Compact" all set bit 61, and both spellings of "suppress"
  // are accepted.
  const Words cases[] = {
      {{}, 0},
      {{"vle", "64bit"}, (1ull << 61) | (1ull << 62)},
      {{"compact", "Compact"}, 1ull << 61},
      {{"littleEndian"}, 1ull << 63},
      {{"LittleEndian", "64BIT", "unknown", ""}, 0},
      {{"suppressRegNames"}, 1ull << 60},
      {{"supressRegNames"}, 1ull << 60},
      {{"suppressMnemonicSimplification"}, 1ull << 59},
      {{"supressMnemonicSimplification"}, 1ull << 59},
      {{"suppressMnemonicSimplification", "suppressRegNames", "compact", "64bit", "littleEndian"}, 0xF8ull << 56},
  };
  for (const Words& c : cases) {
    std::vector<const char*> words = c.words;
    // parse_options reads the list up to a null entry.
    words.push_back(nullptr);
    std::uint64_t flags = 0x123;  // overwritten, not merged
    ASSERT_EQ(plugin().parse_options(words.data(), &flags), kResultOk);
    EXPECT_EQ(flags, c.flags) << (c.words.empty() ? "" : c.words[0]);
  }
  const char* words[] = {"vle", nullptr};
  std::uint64_t flags = 7;
  // A null list or a null result pointer gives kResultPointer and leaves `flags` at 7.
  EXPECT_EQ(plugin().parse_options(nullptr, &flags), kResultPointer);
  EXPECT_EQ(plugin().parse_options(words, nullptr), kResultPointer);
  EXPECT_EQ(flags, 7u);
}

TEST(PowerPlugin, ArgumentChecksLeaveTheRecordUntouched) {
  const std::uint8_t nop[4] = {0x60, 0, 0, 0};
  struct Call {
    const char* name;
    const char* core;
    const std::uint8_t* bytes;
    std::uint32_t count;
    bool info;
    std::int32_t result;
  };
  // Pointer checks run before content checks: a null core with a count of 0 still gives
  // kResultPointer. Core names must match exactly, case included, with no prefixes. Three bytes
  // give kResultFail rather than an argument error.
  const Call calls[] = {
      {"null core", nullptr, nop, 4, true, kResultPointer},
      {"null bytes", "R977", nullptr, 4, true, kResultPointer},
      {"null record", "R977", nop, 4, false, kResultPointer},
      {"null core before empty count", nullptr, nop, 0, true, kResultPointer},
      {"empty core", "", nop, 4, true, kResultInvalidArgument},
      {"no bytes", "R977", nop, 0, true, kResultInvalidArgument},
      {"unknown core", "R978", nop, 4, true, kResultInvalidArgument},
      {"other case", "r977", nop, 4, true, kResultInvalidArgument},
      {"prefix", "R97", nop, 4, true, kResultInvalidArgument},
      {"three bytes", "R977", nop, 3, true, kResultFail},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    InstructionInfo info;
    // The 0x5A fill lets the loop below detect any byte the call writes on failure.
    std::memset(&info, 0x5A, sizeof info);
    // The mnemonic pointer starts at a known non-null value so the test can check it is left
    // alone.
    char* mnemonic = reinterpret_cast<char*>(&info);
    EXPECT_EQ(plugin().disassemble(c.core, 0, c.bytes, c.count, 0, &mnemonic, nullptr, nullptr,
                                   c.info ? &info : nullptr),
              c.result);
    EXPECT_EQ(mnemonic, reinterpret_cast<char*>(&info));
    const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(&info);
    for (std::size_t i = 0; i < sizeof info; ++i) ASSERT_EQ(raw[i], 0x5A);
    // The record-only entry point must fail in the same way and with the same result.
    EXPECT_EQ(plugin().disassemble_info(c.core, 0, c.bytes, c.count, 0, c.info ? &info : nullptr), c.result);
  }
}

TEST(PowerPlugin, CompactHalfwordsAndShortInput) {
  struct Short {
    std::vector<std::uint8_t> bytes;
    std::uint64_t flags;
    std::int32_t result;
    std::int32_t length;
    std::int32_t kind;
  };
  // Bit 61 is the option bit for "vle" and "compact".
  const std::uint64_t vle = 1ull << 61;
  // Without bit 61, two bytes are too short for a classic word. With it, a halfword decodes on its
  // own and trailing bytes past it are not needed. On R310a, 0x000E decodes with length 2 but is
  // undecodable, since this core lacks the se_dni row.
  const Short cases[] = {
      {{0x60, 0x00}, 0, kResultFail, 0, 0},
      {{0x00, 0x04}, vle, kResultOk, 2, kInstructionReturn},    // se_blr
      {{0x18, 0x00}, vle, kResultFail, 0, 0},                   // top four bits 1: a 32-bit VLE instruction
      {{0x18, 0x00, 0x00, 0x00}, vle, kResultOk, 4, kInstructionOther},  // e_lbzu
      {{0x00, 0x04, 0x18, 0x00}, vle, kResultOk, 2, kInstructionReturn},
      {{0x00, 0x0F}, vle, kResultOk, 2, kInstructionOther},     // se_dnh
      {{0x00, 0x0E}, vle, kResultOk, 2, kInstructionUndecodable},
  };
  for (const Short& c : cases) {
    InstructionInfo info{};
    EXPECT_EQ(plugin().disassemble_info("R310a", c.flags, c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()),
                                        0x100, &info),
              c.result);
    if (c.result == kResultOk) {
      EXPECT_EQ(info.length, c.length);
      EXPECT_EQ(info.kind, c.kind);
    }
  }
}

TEST(PowerPlugin, RecordOnlyCallMatchesFullCall) {
  // The fixed seed gives the same 20,000 words on every run.
  std::mt19937 random(11);
  const char* cores[] = {"R310a", "R977", "R330", "R900a", "ulvo", "RQ2"};
  const std::uint64_t options[] = {0, 1ull << 59, 1ull << 62, 1ull << 63, 1ull << 61};
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t word = random();
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                                   static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
    // Since 6 and 5 share no factor, each block of 30 iterations pairs every core with every
    // option. For example, i = 7 gives R977 with 1 << 59.
    const char* core = cores[i % 6];
    const std::uint64_t flags = options[(i / 6) % 5];
    InstructionInfo full, record;
    // Both records are zeroed so that the memcmp below also compares padding.
    std::memset(&full, 0, sizeof full);
    std::memset(&record, 0, sizeof record);
    char* texts[3] = {nullptr, nullptr, nullptr};
    ASSERT_EQ(plugin().disassemble(core, flags, bytes, 4, 0x4000 + 4 * i, &texts[0], &texts[1], &texts[2], &full),
              kResultOk);
    ASSERT_EQ(plugin().disassemble_info(core, flags, bytes, 4, 0x4000 + 4 * i, &record), kResultOk);
    ASSERT_EQ(std::memcmp(&full, &record, sizeof full), 0) << std::hex << word;
    ASSERT_NE(texts[0], nullptr);
    for (char* text : texts) {
      // The mnemonic must be non-null. Operands and comment may be null, but any text returned
      // must be non-empty, and each is freed with api_free.
      if (text) EXPECT_NE(text[0], '\0');
      api_free(text);
    }
  }
}

TEST(PowerPlugin, CoreList) {
  // A non-null sentinel that a successful call must replace with the list.
  char* list = reinterpret_cast<char*>(1);
  ASSERT_EQ(plugin().list_cores(&list), kResultOk);
  // Every core name, the last one included, is followed by a comma.
  EXPECT_STREQ(list,
               "R310a,R310b,R310c,R310d,R310e,R310f,R310g,R310h,R310i,R330,R330a,R900,R900a,R900b,R900c,R900d,R960,"
               "R977,RQ2,RQ2_LE,RQZ3,tarvo,ulvo,");
  api_free(list);
  EXPECT_EQ(plugin().list_cores(nullptr), kResultPointer);
  // The plug-in has no release entry.
  EXPECT_EQ(plugin().release, nullptr);
}

// RQ2_LE is a core name like any other: byte order comes only from the option word.
TEST(PowerPlugin, LittleEndianCoreNameDoesNotSetByteOrder) {
  const std::uint8_t nop[4] = {0x60, 0, 0, 0};
  char* mnemonic = nullptr;
  InstructionInfo info{};
  // With flags 0 the bytes are read big-endian as 0x60000000, which prints as "nop".
  ASSERT_EQ(plugin().disassemble("RQ2_LE", 0, nop, 4, 0, &mnemonic, nullptr, nullptr, &info), kResultOk);
  EXPECT_STREQ(mnemonic, "nop");
  api_free(mnemonic);
}

}  // namespace
