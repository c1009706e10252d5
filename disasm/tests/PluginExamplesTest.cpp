// Decoding, classification and text examples of the Arm and RISC-V plug-ins, plus their argument checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/tests/PluginTestTools.h"

using namespace vexaov::disasm;

namespace {

// The same value that parse_options gives for the single Arm word "compact" (see
// ParsesOptionWords); the Thumb examples pass it, while A32 examples pass 0.
constexpr std::uint64_t kThumbFlags = 0x0100000000000001ull;
// Flags for the A64 examples; the "a64 wins over thumb" row ORs it with kThumbFlags and still
// expects an A64 bl, so this bit takes precedence when both are set.
constexpr std::uint64_t kA64Flags = 0x2;

// Result of one decode. The three Null fields start true and are only overwritten on success, so a
// failed call reads as "nothing handed out".
struct ExampleDecoded {
  std::int32_t result = 0;
  InstructionInfo info{};
  std::string mnemonic;
  std::string operands;
  bool mnemonicNull = true;
  bool operandsNull = true;
  bool commentNull = true;
};

using dsp_test::take;

// Runs one full disassemble call and copies out the texts. The mnemonic and operand texts are
// freed through take, so the caller holds no plug-in memory afterwards.
ExampleDecoded decode(const DisassemblerPlugin& plugin, const char* core, std::uint64_t flags,
               const std::vector<std::uint8_t>& bytes, std::uint64_t address) {
  ExampleDecoded out;
  // Every text output starts as the non-null pointer 1, so a null afterwards proves the entry
  // cleared it rather than leaving it untouched.
  char* mnemonic = reinterpret_cast<char*>(1);
  char* operands = reinterpret_cast<char*>(1);
  char* comment = reinterpret_cast<char*>(1);
  // Preset to 0 so that the -1 the tests expect can only come from the plug-in writing the field.
  out.info.reserved = 0;
  out.result = plugin.disassemble(core, flags, bytes.data(), static_cast<std::uint32_t>(bytes.size()), address,
                                  &mnemonic, &operands, &comment, &out.info);
  // On failure the outputs may still hold the sentinel 1, so they are neither read nor freed.
  if (out.result != kResultOk) return out;
  out.mnemonicNull = mnemonic == nullptr;
  out.operandsNull = operands == nullptr;
  out.commentNull = comment == nullptr;
  // take copies and frees; a null pointer becomes an empty string, which is why the Null flags are
  // recorded first.
  out.mnemonic = take(mnemonic);
  out.operands = take(operands);
  return out;
}

// The ISA string must go through parse_options. The plug-in keeps it and puts a number for it in
// bits 32 and up of the flags, so the flags carry no text. The "littleEndian" word comes first so
// the string is still the word right after ".riscv.attributes".
std::uint64_t riscvFlags(const char* arch) {
  const char* words[] = {"littleEndian", ".riscv.attributes", arch, nullptr};
  std::uint64_t flags = 0;
  EXPECT_EQ(riscvDisassemblerPlugin().parse_options(words, &flags), kResultOk);
  return flags;
}

// One row of the table. In the rows, kind 7 goes with every undecodable ".byte" result of length 1
// whose operand is the first byte, and kind 5 with loads (see the nop note). For RISC-V rows,
// flags is ignored and rebuilt from archOrCore.
struct Example {
  const char* name;
  bool riscv;
  const char* archOrCore;
  std::uint64_t flags;
  std::vector<std::uint8_t> bytes;
  std::uint64_t address;
  std::int32_t kind;
  std::int32_t length;
  std::int32_t conditional;
  bool hasTarget;
  std::uint64_t target;
  const char* mnemonic;  // null: not checked
  const char* operands;  // null: expected to be handed out as a null pointer
};

// Encodings and texts checked with llvm-mc-14 --disassemble and llvm-objdump-14.
const Example kExamples[] = {
    {"a64 bl", false, "ARMv8", kA64Flags, {0x00, 0x04, 0x00, 0x94}, 0x1000, 4, 4, 0, true, 0x2000, "bl", "0x2000"},
    {"a64 b.ne", false, "ARMv8", kA64Flags, {0x41, 0x00, 0x00, 0x54}, 0x1000, 2, 4, 1, true, 0x1008, "b.ne", "0x1008"},
    {"a64 ret", false, "ARMv8", kA64Flags, {0xc0, 0x03, 0x5f, 0xd6}, 0x1000, 3, 4, 0, false, 0, "ret", nullptr},
    {"a64 cbz", false, "ARMv8", kA64Flags, {0x80, 0x00, 0x00, 0xb4}, 0x1000, 2, 4, 1, true, 0x1010, "cbz", "x0, 0x1010"},
    {"a64 b", false, "ARMv8", kA64Flags, {0x08, 0x00, 0x00, 0x14}, 0x1000, 2, 4, 0, true, 0x1020, "b", "0x1020"},
    {"a64 blr", false, "ARMv8", kA64Flags, {0x20, 0x00, 0x3f, 0xd6}, 0x1000, 4, 4, 0, false, 0, "blr", "x1"},
    {"a64 ldr", false, "ARMv8", kA64Flags, {0x20, 0x00, 0x40, 0xf9}, 0x1000, 5, 4, 0, false, 0, "ldr", "x0, [x1]"},
    {"a64 str", false, "ARMv8", kA64Flags, {0x20, 0x00, 0x00, 0xf9}, 0x1000, 6, 4, 0, false, 0, "str", "x0, [x1]"},
    // HINT carries the may-load property in LLVM 14's descriptors, so a nop is classed as a load.
    {"a64 nop", false, "ARMv8", kA64Flags, {0x1f, 0x20, 0x03, 0xd5}, 0x1000, 5, 4, 0, false, 0, "nop", nullptr},
    {"a64 add", false, "ARMv8", kA64Flags, {0x20, 0x04, 0x00, 0x91}, 0x1000, 1, 4, 0, false, 0, "add", "x0, x1, #1"},
    {"a64 wins over thumb", false, "ARMv8", kA64Flags | kThumbFlags, {0x00, 0x04, 0x00, 0x94}, 0x1000, 4, 4, 0, true, 0x2000,
     "bl", "0x2000"},
    {"a64 not an instruction", false, "ARMv8", kA64Flags, {0xff, 0xff, 0xff, 0xff}, 0x1000, 7, 1, 0, false, 0, ".byte",
     "0xff"},
    {"a32 b always", false, "ARMv8", 0, {0x00, 0x00, 0x00, 0xea}, 0x8000, 2, 4, 1, true, 0x8008, "b", "0x8008"},
    {"a32 bl", false, "ARMv7", 0, {0x00, 0x00, 0x00, 0xeb}, 0x8000, 4, 4, 0, true, 0x8008, "bl", "0x8008"},
    {"a32 bx lr", false, "ARMv8", 0, {0x1e, 0xff, 0x2f, 0xe1}, 0x8000, 3, 4, 0, false, 0, "bx", "lr"},
    {"a32 ldm writing pc", false, "ARMv8", 0, {0x02, 0x80, 0x90, 0xe8}, 0x8000, 5, 4, 0, false, 0, "ldm",
     "r0, {r1, pc}"},
    {"a32 str", false, "ARMv8", 0, {0x00, 0x00, 0x81, 0xe5}, 0x8000, 6, 4, 0, false, 0, "str", "r0, [r1]"},
    {"a32 not an instruction", false, "ARMv8", 0, {0xff, 0xff, 0xff, 0xff}, 0x8000, 7, 1, 0, false, 0, ".byte",
     "0xff"},
    {"thumb bl", false, "ARMv8", kThumbFlags, {0x00, 0xf0, 0x00, 0xf8}, 0x8000, 4, 4, 0, true, 0x8004, "bl", "0x8004"},
    {"thumb movs", false, "ARMv8", kThumbFlags, {0x01, 0x20, 0x00, 0xf0}, 0x8000, 1, 2, 0, false, 0, "movs", "r0, #1"},
    {"thumb b.n", false, "ARMv8", kThumbFlags, {0xfe, 0xe7}, 0x8000, 2, 2, 0, true, 0x8000, "b", "0x8000"},
    {"thumb beq.n", false, "ARMv8", kThumbFlags, {0xfe, 0xd0}, 0x8000, 2, 2, 1, true, 0x8000, "beq", "0x8000"},
    // Each request decodes as if alone: an IT instruction leaves nothing behind for the next request.
    {"thumb it", false, "ARMv8", kThumbFlags, {0x08, 0xbf}, 0x8000, 1, 2, 0, false, 0, "it", "eq"},
    {"thumb after it", false, "ARMv8", kThumbFlags, {0x01, 0x20}, 0x8002, 1, 2, 0, false, 0, "movs", "r0, #1"},
    {"thumb half of a bl", false, "ARMv8", kThumbFlags, {0xff, 0xf7}, 0x8000, 7, 1, 0, false, 0, ".byte", "0xff"},
    {"rv jal", true, "rv32imac", 0, {0xef, 0x00, 0x80, 0x00}, 0x100, 4, 4, 0, true, 0x108, "jal", "0x108"},
    // Jumps are calls, returns or branches by their link registers (ra, t0), whatever the LLVM descriptors say.
    {"rv ret", true, "rv32imac", 0, {0x67, 0x80, 0x00, 0x00}, 0x100, 3, 4, 0, false, 0, "ret", nullptr},
    {"rv jal t0", true, "rv32i", 0, {0xef, 0x02, 0x80, 0x00}, 0x100, 4, 4, 0, true, 0x108, "jal", "t0, 0x108"},
    {"rv j", true, "rv32i", 0, {0x6f, 0x00, 0x80, 0x00}, 0x100, 2, 4, 0, true, 0x108, "j", "0x108"},
    {"rv jal a0", true, "rv32i", 0, {0x6f, 0x05, 0x80, 0x00}, 0x100, 2, 4, 0, true, 0x108, "jal", "a0, 0x108"},
    {"rv jalr ra", true, "rv32i", 0, {0xe7, 0x80, 0x07, 0x00}, 0x100, 4, 4, 0, false, 0, "jalr", "a5"},
    {"rv jalr t0", true, "rv32i", 0, {0xe7, 0x82, 0x07, 0x00}, 0x100, 4, 4, 0, false, 0, "jalr", "t0, a5"},
    {"rv jalr ra from ra", true, "rv32i", 0, {0xe7, 0x80, 0x00, 0x00}, 0x100, 4, 4, 0, false, 0, "jalr", "ra"},
    {"rv jr t0", true, "rv32i", 0, {0x67, 0x80, 0x02, 0x00}, 0x100, 3, 4, 0, false, 0, "jr", "t0"},
    {"rv jalr a0 from ra", true, "rv32i", 0, {0x67, 0x85, 0x00, 0x00}, 0x100, 3, 4, 0, false, 0, "jalr", "a0, ra"},
    {"rv jr t1", true, "rv32i", 0, {0x67, 0x00, 0x03, 0x00}, 0x100, 2, 4, 0, false, 0, "jr", "t1"},
    {"rv c.jr ra", true, "rv32imac", 0, {0x82, 0x80}, 0x100, 3, 2, 0, false, 0, "ret", nullptr},
    {"rv c.jr t0", true, "rv32imac", 0, {0x82, 0x82}, 0x100, 3, 2, 0, false, 0, "jr", "t0"},
    {"rv c.jr a5", true, "rv32imac", 0, {0x82, 0x87}, 0x100, 2, 2, 0, false, 0, "jr", "a5"},
    {"rv c.jalr a5", true, "rv32imac", 0, {0x82, 0x97}, 0x100, 4, 2, 0, false, 0, "jalr", "a5"},
    {"rv c.jalr ra", true, "rv64gc", 0, {0x82, 0x90}, 0x100, 4, 2, 0, false, 0, "jalr", "ra"},
    {"rv beq", true, "rv32imac", 0, {0x63, 0x08, 0xb5, 0x00}, 0x100, 2, 4, 1, true, 0x110, "beq", "a0, a1, 0x110"},
    {"rv lw", true, "rv32imac", 0, {0x03, 0xa5, 0x05, 0x00}, 0x100, 5, 4, 0, false, 0, "lw", "a0, 0(a1)"},
    {"rv sw", true, "rv32imac", 0, {0x23, 0xa0, 0xa5, 0x00}, 0x100, 6, 4, 0, false, 0, "sw", "a0, 0(a1)"},
    {"rv c.nop", true, "rv32imac", 0, {0x01, 0x00, 0x01, 0x00}, 0x100, 1, 2, 0, false, 0, "nop", nullptr},
    {"rv c.nop without c", true, "rv32im", 0, {0x01, 0x00, 0x01, 0x00}, 0x100, 7, 1, 0, false, 0, ".byte", "0x01"},
    {"rv c.j", true, "rv32imac", 0, {0x01, 0xa0}, 0x100, 2, 2, 0, true, 0x100, "j", "0x100"},
    // c.jal exists only in RV32; the 32-bit choice follows the ISA string, not the byte-order word.
    {"rv32 c.jal", true, "rv32imac", 0, {0x01, 0x20}, 0x100, 4, 2, 0, true, 0x100, "jal", "0x100"},
    {"rv64 c.addiw", true, "rv64gc", 0, {0x05, 0x25}, 0x100, 1, 2, 0, false, 0, "addiw", "a0, a0, 1"},
    {"rv zba", true, "rv32imac_zba", 0, {0x33, 0x25, 0xb5, 0x20}, 0x100, 1, 4, 0, false, 0, "sh1add", "a0, a0, a1"},
    {"rv zba as versioned", true, "rv32i2p0_m2p0_zba1p0", 0, {0x33, 0x25, 0xb5, 0x20}, 0x100, 1, 4, 0, false, 0,
     "sh1add", "a0, a0, a1"},
    {"rv b letter", true, "rv64ib", 0, {0x33, 0x25, 0xb5, 0x20}, 0x100, 1, 4, 0, false, 0, "sh1add", "a0, a0, a1"},
    {"rv without zba", true, "rv32imac", 0, {0x33, 0x25, 0xb5, 0x20}, 0x100, 7, 1, 0, false, 0, ".byte", "0x33"},
};

// Each row is decoded three ways: full text, record only, and disassemble with no text outputs.
// The records must agree between them.
TEST(DisasmPlugins, DecodesTheExamples) {
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    const bool riscv = example.riscv;
    const DisassemblerPlugin& plugin = riscv ? riscvDisassemblerPlugin() : armDisassemblerPlugin();
    // RISC-V flags are made from the row's ISA string on every pass, since they hold a number
    // handed out by parse_options rather than a constant.
    const std::uint64_t flags = riscv ? riscvFlags(example.archOrCore) : example.flags;
    // RISC-V gets an arbitrary core name here and "x" below. RejectsBadArguments shows only a null
    // or empty core is refused there, while Arm needs an exact name such as "ARMv8" or "ARMv7".
    const ExampleDecoded out = decode(plugin, riscv ? "any core" : example.archOrCore, flags, example.bytes,
                               example.address);
    // ASSERT rather than EXPECT: after a failure the outputs were never read, so the checks below
    // would only add noise.
    ASSERT_EQ(out.result, kResultOk);
    EXPECT_EQ(out.info.kind, example.kind);
    EXPECT_EQ(out.info.length, example.length);
    EXPECT_EQ(out.info.conditional, example.conditional);
    EXPECT_EQ(out.info.has_target, example.hasTarget ? 1 : 0);
    // The target is compared only when one is expected; otherwise its content is not specified by
    // these tests.
    if (example.hasTarget) {
      EXPECT_EQ(out.info.target, example.target);
    }
    // The entry must overwrite the 0 that decode stored, in every example.
    EXPECT_EQ(out.info.reserved, -1);
    // No example produces a comment text; the entry must always hand back null for it.
    EXPECT_TRUE(out.commentNull);
    if (example.mnemonic) {
      EXPECT_EQ(out.mnemonic, example.mnemonic);
    }
    if (example.operands) {
      EXPECT_EQ(out.operands, example.operands);
    } else {
      // A row with a null operands field demands that the entry hand out null, not an empty
      // string; printing out.operands shows what came back instead (empty when null).
      EXPECT_TRUE(out.operandsNull) << out.operands;
    }

    // The record alone, through both entry points, is the same.
    InstructionInfo alone{};
    // disassemble_info fills only the record. Kind, length and has_target must match the full call
    // for the same bytes, flags and address.
    ASSERT_EQ(plugin.disassemble_info(riscv ? "x" : example.archOrCore, flags, example.bytes.data(),
                                      static_cast<std::uint32_t>(example.bytes.size()), example.address, &alone),
              kResultOk);
    EXPECT_EQ(alone.kind, out.info.kind);
    EXPECT_EQ(alone.length, out.info.length);
    EXPECT_EQ(alone.has_target, out.info.has_target);
    InstructionInfo viaDisassemble{};
    // Passing null for all three text outputs is allowed and must still give OK and the same
    // record.
    ASSERT_EQ(plugin.disassemble(riscv ? "x" : example.archOrCore, flags, example.bytes.data(),
                                 static_cast<std::uint32_t>(example.bytes.size()), example.address, nullptr, nullptr,
                                 nullptr, &viaDisassemble),
              kResultOk);
    EXPECT_EQ(viaDisassemble.kind, out.info.kind);
    EXPECT_EQ(viaDisassemble.conditional, out.info.conditional);
  }
}

// Covers the error codes of both entries. Null core, bytes or info gives kResultPointer; an empty
// core or zero count gives kResultInvalidArgument. An Arm core name in the wrong case, or one not
// listed, gives kResultFail.
TEST(DisasmPlugins, RejectsBadArguments) {
  const std::uint8_t nop[4] = {0x1f, 0x20, 0x03, 0xd5};
  InstructionInfo info{};
  const DisassemblerPlugin& arm = armDisassemblerPlugin();
  const DisassemblerPlugin& rv = riscvDisassemblerPlugin();
  // A valid RISC-V flags value, so only the field under test is wrong in the RISC-V cases.
  const std::uint64_t rvFlags = riscvFlags("rv32imac");
  struct Case {
    const char* name;
    const DisassemblerPlugin* plugin;
    const char* core;
    std::uint64_t flags;
    const std::uint8_t* bytes;
    std::uint32_t count;
    InstructionInfo* info;
    std::int32_t expected;
  };
  // "rv no isa string" passes 0x2 with no ISA-string number, and the next case passes a number in
  // bits 32 and up that parse_options never returned. Both count as pointer errors, as if the ISA
  // string were a missing pointer.
  const Case cases[] = {
      {"arm null core", &arm, nullptr, kA64Flags, nop, 4, &info, kResultPointer},
      {"arm null bytes", &arm, "ARMv8", kA64Flags, nullptr, 4, &info, kResultPointer},
      {"arm null info", &arm, "ARMv8", kA64Flags, nop, 4, nullptr, kResultPointer},
      {"arm empty core", &arm, "", kA64Flags, nop, 4, &info, kResultInvalidArgument},
      {"arm no bytes", &arm, "ARMv8", kA64Flags, nop, 0, &info, kResultInvalidArgument},
      {"arm lower-case core", &arm, "armv8", kA64Flags, nop, 4, &info, kResultFail},
      {"arm unknown core", &arm, "ARMv9", kA64Flags, nop, 4, &info, kResultFail},
      {"rv null core", &rv, nullptr, rvFlags, nop, 4, &info, kResultPointer},
      {"rv null info", &rv, "RISC-V", rvFlags, nop, 4, nullptr, kResultPointer},
      {"rv no isa string", &rv, "RISC-V", 0x2, nop, 4, &info, kResultPointer},
      {"rv isa number never given out", &rv, "RISC-V", 0x4 | (0xFFFFFFull << 32), nop, 4, &info, kResultPointer},
      {"rv empty core", &rv, "", rvFlags, nop, 4, &info, kResultInvalidArgument},
      {"rv no bytes", &rv, "RISC-V", rvFlags, nop, 0, &info, kResultInvalidArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char* mnemonic = nullptr;
    EXPECT_EQ(c.plugin->disassemble(c.core, c.flags, c.bytes, c.count, 0x1000, &mnemonic, nullptr, nullptr, c.info),
              c.expected);
    // Even when the call fails, the mnemonic output must be left null; nothing is allocated that
    // the caller would have to free.
    EXPECT_EQ(mnemonic, nullptr);
    // The record-only entry must give the same code as disassemble for every bad case.
    EXPECT_EQ(c.plugin->disassemble_info(c.core, c.flags, c.bytes, c.count, 0x1000, c.info), c.expected);
  }
}

// Flags start at 0x1234, so a result of 0 proves the entry wrote them. The "isa string missing"
// case expects 0x1234 afterwards, so a failed parse leaves flags untouched.
TEST(DisasmPlugins, ParsesOptionWords) {
  struct Case {
    const char* name;
    bool riscv;
    std::vector<const char*> words;  // a null entry is appended
    std::int32_t result;
    std::uint64_t flags;  // for RISC-V the ISA-string number (bits 32 and up) is not compared
  };
  // Arm words are case-sensitive and unknown words are skipped with OK. RISC-V accepts
  // ".RISCV.ATTRIBUTES" in upper case and takes whatever word follows it as the ISA string, so
  // "littleEndian" there sets 0x4 only, not 0x2 as well.
  const Case cases[] = {
      {"arm nothing", false, {}, kResultOk, 0},
      {"arm all words", false, {"littleEndian", "64bit", "compact"}, kResultOk, 0x8100000000000003ull},
      {"arm compact", false, {"compact"}, kResultOk, 0x0100000000000001ull},
      {"arm is case-sensitive", false, {"Compact", "LITTLEENDIAN", "vle"}, kResultOk, 0},
      {"rv nothing", true, {}, kResultOk, 0},
      {"rv little endian", true, {"littleendian"}, kResultOk, 0x2},
      {"rv isa string, upper case", true, {".RISCV.ATTRIBUTES", "rv32imac"}, kResultOk, 0x4},
      {"rv isa string is not a word", true, {".riscv.attributes", "littleEndian"}, kResultOk, 0x4},
      {"rv isa string missing", true, {".riscv.attributes"}, kResultPointer, 0x1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> words = c.words;
    words.push_back(nullptr);
    std::uint64_t flags = 0x1234;
    const DisassemblerPlugin& plugin = c.riscv ? riscvDisassemblerPlugin() : armDisassemblerPlugin();
    EXPECT_EQ(plugin.parse_options(words.data(), &flags), c.result);
    // For RISC-V successes only the low 32 bits are compared, because the ISA-string number above
    // them is whatever the plug-in handed out.
    EXPECT_EQ(c.riscv && c.result == kResultOk ? flags & 0xFFFFFFFFull : flags, c.flags);
    // A null word list or a null flags pointer is refused with kResultPointer, even after a
    // successful parse.
    EXPECT_EQ(plugin.parse_options(nullptr, &flags), kResultPointer);
    EXPECT_EQ(plugin.parse_options(words.data(), nullptr), kResultPointer);
  }
}

// list_cores hands out one text freed through take ("ARMv8," for Arm, "RISC-V" for RISC-V). Only
// the RISC-V plug-in has a release entry, and it is called unchecked in
// IsaStringsStayWithTheirImage.
TEST(DisasmPlugins, ListsCoresAndReleases) {
  struct Case {
    const DisassemblerPlugin* plugin;
    const char* cores;
    bool hasRelease;
  };
  const Case cases[] = {{&armDisassemblerPlugin(), "ARMv8,", false}, {&riscvDisassemblerPlugin(), "RISC-V", true}};
  for (const Case& c : cases) {
    char* text = nullptr;
    ASSERT_EQ(c.plugin->list_cores(&text), kResultOk);
    EXPECT_EQ(take(text), c.cores);
    EXPECT_EQ(c.plugin->list_cores(nullptr), kResultPointer);
    EXPECT_EQ(c.plugin->release != nullptr, c.hasRelease);
  }
}

// Two images with different ISA strings decode side by side, and releasing one loader leaves the other working.
TEST(DisasmPlugins, IsaStringsStayWithTheirImage) {
  const DisassemblerPlugin& rv = riscvDisassemblerPlugin();
  const std::uint64_t withC = riscvFlags("rv32imac");
  const std::uint64_t withoutC = riscvFlags("rv32im");
  const std::vector<std::uint8_t> cnop = {0x01, 0x00, 0x01, 0x00};
  // Released before any decoding: flags obtained before release must still decode in both rounds.
  ASSERT_EQ(rv.release(), kResultOk);
  for (int round = 0; round < 2; ++round) {
    // With the C extension, 01 00 is a 2-byte c.nop; without it, the same bytes are undecodable.
    // This proves each flags value keeps its own ISA string.
    EXPECT_EQ(decode(rv, "RISC-V", withC, cnop, 0).info.length, 2);
    EXPECT_EQ(decode(rv, "RISC-V", withoutC, cnop, 0).info.kind, kInstructionUndecodable);
  }
  // After release, parsing the same string again yields the very same flags value, number
  // included.
  EXPECT_EQ(riscvFlags("rv32imac"), withC);
}

}  // namespace
