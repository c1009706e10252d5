// The Dunecore plug-in: argument checks, core table, data directives, and the record built from a decoded set
// (kind, length, condition, target).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/ApiHeap.h"
#include "disasm/dunecore/DunecoreFrontEnd.h"
#include "disasm/dunecore/DunecorePlugin.h"
#include "disasm/tests/Dnc2TestTable.h"
#include "disasm/tests/PluginTestTools.h"

using namespace vexaov::disasm;
using namespace dsp_test;

namespace {

// Runs the Dunecore entry point against the DNC2 test table with option flags 0. A count of 0
// means the whole buffer; a nonzero count offers the decoder only that many leading bytes, so a
// test can keep a long buffer and still probe a shorter input.
PluginResult runDnc2(const std::vector<std::uint8_t>& bytes, std::uint64_t address, const char* core = "DNC2",
           std::uint32_t count = 0) {
  return runDisassemble(dunecore_disassemble, dnc2TestTable(), core, 0, bytes.data(),
                        count ? count : static_cast<std::uint32_t>(bytes.size()), address);
}

// Sets bit 0x4000 in the encoded word before splitting it into 16-bit units of its bit length, so
// every Encoded case below carries that bit without writing it by hand.
std::vector<std::uint16_t> units(Encoded word) { return wordUnits(word.word | 0x4000, word.bit_length); }

TEST(DunecorePlugin, RecordsOfDecodedSets) {
  // Each Encoded gets a fixed pattern in its low 16 positions, and the operand under test goes
  // into the listed higher positions.
  Encoded jmp{48};
  jmp.put(range(15, 0), 0x8035).put(cat(cat(range(46, 32), range(30, 16)), {9}), 0x1000);
  Encoded lpskip{48};
  lpskip.put(range(15, 0), 0x81B5).put(cat(range(41, 38), range(30, 16)), 0x40).put(range(13, 12), 2);
  Encoded jsr{48};
  jsr.put(range(15, 0), 0x8036).put(cat(cat(range(46, 32), range(30, 16)), {9}), 0x400);
  Encoded jmprf{64};
  jmprf.put(range(15, 0), 0x8038).put(cat(cat(range(62, 48), range(45, 32)), range(25, 23)), 0x12345678);
  Encoded doen{32};
  doen.put(range(15, 0), 0x8039).put(range(25, 21), 3);
  Encoded brk{32};
  brk.put(range(15, 0), 0x803A).put(range(30, 16), 0x90);
  Encoded absa{32};
  absa.put(range(15, 0), 0x862A).put(range(20, 16), 1);
  struct Case {
    const char* what;
    std::vector<std::uint16_t> units;
    std::int32_t kind;
    std::int32_t length;
    std::int32_t conditional;
    bool hasTarget;
    std::uint64_t target;
    const char* text;
  };
  // Every case is decoded at 0x1000, so relative targets are that address plus the printed offset:
  // "bra.nobtb $120" gives 0x1120, and "lpskip.2 $80,$20" gives 0x1000 + 0x80 + 0x20 = 0x10A0.
  // Lengths count the whole set, so the leading 0xBF82 unit makes the last case 6 bytes, yet its
  // target is still measured from the set's start.
  const Case cases[] = {
      {"branch", {0x0090, 0xC834}, kInstructionBranch, 4, 0, true, 0x1120, "bra.nobtb $120"},
      {"predicated branch", {0x0090, 0xD834}, kInstructionBranch, 4, 1, true, 0x1120, "if.p0 bra.nobtb $120"},
      {"absolute jump", units(jmp), kInstructionBranch, 6, 0, true, 0x2000, "jmp $2000"},
      {"loop skip: two offsets, conditional", units(lpskip), kInstructionBranch, 6, 1, true, 0x10A0,
       "lpskip.2 $80,$20"},
      {"call", units(jsr), kInstructionCall, 6, 0, true, 0x800, "jsr $800"},
      {"return without target", {0x0000, 0xC037}, kInstructionReturn, 4, 0, false, 0, "rts"},
      {"register jump", units(jmprf), kInstructionBranch, 8, 1, true, 0x12345678, "jmprf $12345678"},
      {"loop start is no change of flow", units(doen), kInstructionOther, 4, 0, false, 0, "doen $3"},
      {"break", units(brk), kInstructionBranch, 4, 1, true, 0x1120, "break $120"},
      {"plain instruction", units(absa), kInstructionOther, 4, 0, false, 0, "absa r0,r1"},
      {"set of several instructions", {0xBF82, 0x0090, 0xC834}, kInstructionBranch, 6, 0, true, 0x1120,
       "nop bra.nobtb $120"},
  };
  // SCOPED_TRACE attaches the case name to any failure reported inside expectDecoded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PluginResult r = runDnc2(unitBytes(c.units), 0x1000);
    expectDecoded(r, c.kind, c.length, c.conditional, c.hasTarget, c.target, c.text);
  }
}

TEST(DunecorePlugin, DataDirectivesAndTooFewBytes) {
  // The first two bytes are what the 32-byte directive must print, and the 0x12 filler supplies no
  // end unit.
  std::vector<std::uint8_t> noEnd(40, 0x12);
  noEnd[1] = 0x34;
  // An odd address: one byte, whatever it is.
  PluginResult r = runDnc2({0xAB, 0xFF, 0x82}, 0x1001);
  // ASSERT stops the test at this point, because the checks that follow read fields that are only
  // filled on success.
  ASSERT_EQ(r.code, kResultOk);
  EXPECT_EQ(r.mnemonic, "dcb $AB");
  EXPECT_EQ(r.info.kind, kInstructionUndecodable);
  EXPECT_EQ(r.info.length, 1);
  // No end unit in 31 bytes: too few to decide; nothing is written.
  InstructionInfo info{};
  // Length 77 and pointer value 8 are sentinels that are only compared, never dereferenced; they
  // show that the failing call writes neither the record nor the text.
  info.length = 77;
  char* text = reinterpret_cast<char*>(8);
  EXPECT_EQ(dunecore_disassemble(dnc2TestTable(), "DNC2", 0, noEnd.data(), 31, 0x1000, &text, nullptr, nullptr,
                                 &info),
            kResultFail);
  EXPECT_EQ(info.length, 77);
  EXPECT_EQ(text, reinterpret_cast<char*>(8));
  // With 32 bytes the first two become a data directive.
  r = runDnc2(noEnd, 0x1000, "DNC2", 32);
  ASSERT_EQ(r.code, kResultOk);
  EXPECT_EQ(r.mnemonic, "dcb $12,$34");
  EXPECT_EQ(r.info.length, 2);
  EXPECT_EQ(r.info.kind, kInstructionUndecodable);
  EXPECT_EQ(r.info.has_target, 0);
  // A set whose words all fail to match counts as undecodable too.
  std::vector<std::uint8_t> invalid = unitBytes({0x0000, 0xC0F0});
  EXPECT_EQ(runDnc2(invalid, 0x1000).code, kResultFail);
  invalid.resize(32, 0);
  r = runDnc2(invalid, 0x1000);
  ASSERT_EQ(r.code, kResultOk);
  EXPECT_EQ(r.mnemonic, "dcb $00,$00");
}

TEST(DunecorePlugin, ArgumentsAndCores) {
  const DisassemblerPlugin& plugin = dunecoreDisassemblerPlugin();
  const std::uint8_t bytes[2] = {0xFF, 0x82};
  InstructionInfo info{};
  // Rows give the core name, bytes, count and record pointer, plus the result they expect. Null
  // pointers are reported before any value check, and core names must match exactly.
  expectArgumentResults(plugin, {
      {"null core", nullptr, bytes, 2, &info, kResultPointer},
      {"null bytes", "DNC2", nullptr, 2, &info, kResultPointer},
      {"null record", "DNC2", bytes, 2, nullptr, kResultPointer},
      {"empty core", "", bytes, 2, &info, kResultInvalidArgument},
      {"no bytes, before the core is looked up", "unknown", bytes, 0, &info, kResultInvalidArgument},
      {"core names are case-sensitive", "dnc1", bytes, 2, &info, kResultInvalidArgument},
      {"unknown core", "DNC3", bytes, 2, &info, kResultInvalidArgument},
      {"the handler-library core", "DNC1", bytes, 2, &info, kResultOk},
      {"shipped table", "DNC2", bytes, 2, &info, kResultOk},
  });
  // disassemble_info fills only the record, without text; reserved comes back as -1 even though
  // the record was zeroed first.
  info = {};
  ASSERT_EQ(plugin.disassemble_info("DNC2", 0, bytes, 2, 0x100, &info), kResultOk);
  EXPECT_EQ(info.kind, kInstructionOther);
  EXPECT_EQ(info.length, 2);
  EXPECT_EQ(info.reserved, -1);

  // list_cores hands back a string that take() takes ownership of; every core name is followed by
  // a comma, the last one included.
  char* cores = nullptr;
  ASSERT_EQ(plugin.list_cores(&cores), kResultOk);
  EXPECT_EQ(take(cores), "DNC1,DNC2,");
  EXPECT_EQ(plugin.list_cores(nullptr), kResultPointer);

  // flags starts at 99 so the check shows that parse_options clears it to 0 even when words are
  // given; the word list ends with a null pointer.
  std::uint64_t flags = 99;
  const char* words[] = {"littleEndian", "64bit", nullptr};
  EXPECT_EQ(plugin.parse_options(words, &flags), kResultOk);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(plugin.parse_options(nullptr, &flags), kResultPointer);
  EXPECT_EQ(plugin.parse_options(words, nullptr), kResultPointer);
  EXPECT_EQ(plugin.release, nullptr);
}

// Values are read as hex with or without "$", and a leading "-" negates them. Text that is not a
// number gives 0, the same as an empty string.
TEST(DunecorePlugin, OperandValues) {
  EXPECT_EQ(dnc2_operand_value("$120"), 0x120);
  EXPECT_EQ(dnc2_operand_value("-$8"), -8);
  EXPECT_EQ(dnc2_operand_value("1f"), 0x1f);
  EXPECT_EQ(dnc2_operand_value("d4"), 0xd4);
  EXPECT_EQ(dnc2_operand_value("unknown"), 0);
  EXPECT_EQ(dnc2_operand_value(""), 0);
}

}  // namespace
