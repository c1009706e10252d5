// Texts and records of the Power plug-in for one word at a time: simplified and raw mnemonics, operand forms,
// per-core gating, register-move names, flow classification and branch targets. Encodings were checked with the
// GNU cross assembler and objdump; texts and kinds follow the decoder's own conventions ("rsp", "fp1", "$-8").
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/power/PowerDecodeState.h"
#include "disasm/power/PowerDecoder.h"

using namespace vexaov::disasm;

namespace {

// Short aliases for the option bits in the flags column. The paired rows show their effect: kRaw
// turns "nop" back into "ori r0,r0,0x0000", and kNoAlias prints "r1" where the default prints
// "rsp".
constexpr std::uint64_t kRaw = kPowerNoSimplify;
constexpr std::uint64_t kNoAlias = kPowerNoRegNames;
// k64 unlocks the 64-bit forms only on cores that have them, as the std rows on two cores show.
// kLE is also read by the test loop, which passes it to bytesOf so the bytes are laid out in the
// order the decoder will read them.
constexpr std::uint64_t k64 = kPower64Bit;
constexpr std::uint64_t kLE = kPowerLittleEndian;

// One expected decode. The inputs are the instruction word, the core name, the option flags and
// the address. The outputs are the three texts and the InstructionInfo fields that the plug-in
// must fill.
struct Case {
  std::uint32_t word;
  const char* core;
  std::uint64_t flags;
  std::uint64_t address;
  const char* mnemonic;
  // Both text columns use "" to mean the plug-in must hand back a null pointer, not an empty
  // string. The test checks this through the null flag from take.
  const char* operands;  // "" expects a null text
  const char* comment;   // "" expects a null text
  // Compared raw with InstructionInfo::kind. In the rows, 1 goes with ordinary instructions and 2
  // with jumps such as b and bctr. 3 goes with blr and rfi, 4 with the linking forms, and 7 with
  // most dc.l rows.
  std::int32_t kind;
  // Set to 1 for conditional branches, and also for the selects isel and fsel, which pick a result
  // by a condition.
  std::int32_t conditional;
  // When false, the test does not compare target at all. The rows still fill it with 0 for
  // readability.
  bool hasTarget;
  std::uint64_t target;
};

// Splits the word most significant byte first, the big-endian order. For little-endian it reverses
// the four bytes so the decoder reassembles the same word. For example, 0x60000000 gives
// {0x60,0,0,0}, or {0,0,0,0x60} with kLE.
std::vector<std::uint8_t> bytesOf(std::uint32_t word, bool littleEndian) {
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                                  static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
  if (littleEndian) std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

// Copies a text that the plug-in allocated into a std::string and frees the original with
// api_free. A null text becomes "" so it can be compared with the table's strings. The separate
// wasNull flag keeps null apart from a real empty text.
std::string take(char* text, bool* wasNull) {
  *wasNull = text == nullptr;
  std::string copy = text ? text : "";
  api_free(text);
  return copy;
}

// Each row is decoded once by TextsAndRecords. The same word often appears under several cores or
// flag sets, which shows core gating, raw versus simplified names and register aliasing side by
// side. On rows with a branch target, the address column matters because relative targets are
// printed as "$+n" and resolved against it. For example, 0x4BFFFFFC at 0x1000 gives "$-4" and
// target 0xFFC. Gated rows still report the flow kind of the instruction they would have been,
// such as the bcctr row with kind 2 and the rfmci row with kind 3.
const Case kCases[] = {
    // Immediate family: simplified forms, raw forms, character comments.
    {0x60000000, "R310a", 0, 0, "nop", "", "", 1, 0, false, 0},
    {0x60000000, "R310a", kRaw, 0, "ori", "r0,r0,0x0000", "", 1, 0, false, 0},
    {0x3863FFFF, "R310a", 0, 0, "subi", "r3,r3,1", "", 1, 0, false, 0},
    {0x3863FFFF, "R310a", kRaw, 0, "addi", "r3,r3,-1", "", 1, 0, false, 0},
    {0x38600005, "R310a", 0, 0, "li", "r3,5", "", 1, 0, false, 0},
    {0x3C60FFFF, "R310a", 0, 0, "lis", "r3,-1", "", 1, 0, false, 0},
    {0x3463FFFE, "R310a", 0, 0, "subic.", "r3,r3,2", "", 1, 0, false, 0},
    {0x38644142, "R310a", 0, 0, "addi", "r3,r4,16706", "; 'AB'", 1, 0, false, 0},
    {0x38644142, "R310a", kLE, 0, "addi", "r3,r4,16706", "; 'BA'", 1, 0, false, 0},
    {0x2C03FFFF, "R310a", 0, 0, "cmpwi", "r3,0xffff", "", 1, 0, false, 0},
    {0x2C83FFFF, "R310a", 0, 0, "cmpwi", "cr1,r3,0xffff", "", 1, 0, false, 0},
    {0x2C23FFFF, "R310a", 0, 0, "cmpi", "cr0,1,r3,-1", "", 1, 0, false, 0},
    {0x2883FFFF, "R310a", kRaw, 0, "cmpli", "cr1,0,r3,0xffff", "", 1, 0, false, 0},
    {0x0C830010, "R310a", 0, 0, "tweqi", "r3,16", "", 1, 0, false, 0},
    {0x0FE30010, "R310a", 0, 0, "twi", "31,r3,16", "", 1, 0, false, 0},
    {0x70640F0F, "R310a", 0, 0, "andi.", "r4,r3,0x0f0f", "", 1, 0, false, 0},
    {0x80600008, "R310a", 0, 0, "lwz", "r3,0x00000008", "", 1, 0, false, 0},
    {0x8061FFFC, "R310a", 0, 0, "lwz", "r3,-4(rsp)", "", 1, 0, false, 0},
    {0x8061FFFC, "R310a", kNoAlias, 0, "lwz", "r3,-4(r1)", "", 1, 0, false, 0},
    {0xC4230008, "R977", 0, 0, "lfsu", "fp1,8(r3)", "; POWER instruction", 1, 0, false, 0},
    {0xC0230008, "R977", 0, 0, "lfs", "fp1,8(r3)", "", 1, 0, false, 0},
    {0xC0230008, "R310a", 0, 0, "dc.l", "0xc0230008", "; Invalid opcode '.#..'", 7, 0, false, 0},
    // 64-bit loads and stores need the option and a core with 64-bit instructions.
    {0xF8610008, "R977", 0, 0, "dc.l", "0xf8610008", "; Invalid opcode '.a..'", 7, 0, false, 0},
    {0xF8610008, "R977", k64, 0, "std", "r3,8(rsp)", "", 1, 0, false, 0},
    {0xF8610008, "R310a", k64, 0, "dc.l", "0xf8610008", "; Invalid opcode '.a..'", 7, 0, false, 0},
    {0xF861000A, "R977", k64, 0, "???", "r3,8(rsp)", "", 1, 0, false, 0},
    {0xE8600009, "R977", k64, 0, "ldu", "r3,8(r0)", "", 1, 0, false, 0},
    {0xE8600008, "R977", k64, 0, "ld", "r3,0x00000008", "", 1, 0, false, 0},
    // Context instructions on the cores that have them.
    {0x00640011, "R900a", 0, 0, "loadcontext", "16(r4)", "", 1, 0, false, 0},
    {0x00000004, "R900a", 0, 0, "restucontext", "", "", 1, 0, false, 0},
    {0x00000004, "R310a", 0, 0, "dc.l", "0x00000004", "; Invalid opcode '....'", 7, 0, false, 0},
    // Branches: names, prediction suffixes, raw condition operands, targets and kinds.
    {0x4BFFFFFC, "R310a", 0, 0x1000, "b", "$-4", "; 0x00000FFC", 2, 0, true, 0xFFC},
    {0x48000101, "R310a", 0, 0x1000, "bl", "$+256", "; 0x00001100", 4, 0, true, 0x1100},
    {0x48000102, "R310a", 0, 0x1000, "ba", "0x00000100", "; 0x00000100", 2, 0, true, 0x100},
    {0x4182FFF8, "R310a", 0, 0x100, "beq", "$-8", "; 0x000000F8", 2, 1, true, 0xF8},
    {0x41A2FFF8, "R310a", 0, 0x100, "beq-", "$-8", "; 0x000000F8", 2, 1, true, 0xF8},
    {0x41E2FFF8, "R310a", 0, 0x100, "beq+", "$-8", "; 0x000000F8", 2, 1, true, 0xF8},
    {0x4182FFF9, "R310a", 0, 0x100, "beql", "$-8", "; 0x000000F8", 4, 1, true, 0xF8},
    {0x4182FFFA, "R310a", 0, 0x100, "beqa", "0xFFFFFFF8", "; 0xFFFFFFF8", 2, 1, true, 0xFFFFFFFFFFFFFFF8ull},
    {0x42800008, "R310a", 0, 0x100, "bc", "ALWAYS,0,$+8", "; 0x00000108", 2, 0, true, 0x108},
    {0x40860010, "R310a", 0, 0, "bne", "cr1,$+16", "; 0x00000010", 2, 1, true, 0x10},
    {0x4200FFF0, "R310a", 0, 0x100, "bdnz", "$-16", "; 0x000000F0", 2, 1, true, 0xF0},
    {0x4005000C, "R310a", 0, 0, "bdnzf", "cr1_GT,$+12", "; 0x0000000C", 2, 1, true, 0xC},
    {0x4002000C, "R310a", 0, 0, "bdnzf", "EQ,$+12", "; 0x0000000C", 2, 1, true, 0xC},
    {0x40820008, "R310a", kRaw, 0, "bc", "IF_NOT,cr0_EQ,$+8", "; 0x00000008", 2, 1, true, 0x8},
    {0x40020008, "R310a", kRaw, 0, "bc", "dCTR_NZERO_AND,cr0_NE,$+8", "; 0x00000008", 2, 1, true, 0x8},
    {0x4200FFF0, "R310a", kRaw, 0x100, "bc", "dCTR_NZERO,0,$-16", "; 0x000000F0", 2, 1, true, 0xF0},
    {0x4E800020, "R310a", 0, 0, "blr", "", "", 3, 0, false, 0},
    {0x4E800021, "R310a", 0, 0, "blrl", "", "", 4, 0, false, 0},
    {0x4E800820, "R310a", 0, 0, "blr", "", "", 2, 0, false, 0},  // a hint other than 0 is no return
    {0x4D820020, "R310a", 0, 0, "beqlr", "", "", 3, 1, false, 0},
    {0x4D860020, "R310a", 0, 0, "beqlr", "cr1", "", 3, 1, false, 0},
    {0x4C020020, "R310a", 0, 0, "bdnzflr", "EQ", "", 3, 1, false, 0},
    {0x4E800020, "R310a", kRaw, 0, "bclr", "ALWAYS,0", "", 3, 0, false, 0},
    {0x4E800420, "R310a", 0, 0, "bctr", "", "", 2, 0, false, 0},
    {0x4E800421, "R310a", 0, 0, "bctrl", "", "", 4, 0, false, 0},
    {0x4D820421, "R310a", 0, 0, "beqctrl", "", "", 4, 1, false, 0},
    // bcctr that decrements the counter has no simplified name; its flow is still a branch.
    {0x4E000420, "R310a", 0, 0, "dc.l", "0x4e000420", "; Invalid opcode 'N.. '", 2, 1, false, 0},
    {0x4E000420, "R310a", kRaw, 0, "bcctr", "dCTR_NZERO,0", "", 2, 1, false, 0},
    {0x4C000064, "R310a", 0, 0, "rfi", "", "", 3, 0, false, 0},
    {0x4C00004C, "R310a", 0, 0, "rfmci", "", "", 3, 0, false, 0},
    // Gated off on this core, but the flow analysis still sees a return from interrupt.
    {0x4C00004C, "R330", 0, 0, "dc.l", "0x4c00004c", "; Invalid opcode 'L..L'", 3, 0, false, 0},
    {0x4CC63182, "R310a", 0, 0, "crxor", "6,6,6", "", 1, 0, false, 0},
    {0x4C880000, "R310a", 0, 0, "mcrf", "cr1,cr2", "", 1, 0, false, 0},
    {0x4C00012C, "R310a", 0, 0, "isync", "", "", 1, 0, false, 0},
    {0x44000002, "R310a", 0, 0, "sc", "", "", 1, 0, false, 0},
    {0x44000022, "R977", 0, 0, "sc", "1", "", 1, 0, false, 0},
    // Rotates: simplified names, the raw form when no simplified name fits.
    {0x5483A03E, "R310a", 0, 0, "rotrwi", "r3,r4,12", "", 1, 0, false, 0},
    {0x5483883E, "R310a", 0, 0, "rotlwi", "r3,r4,17", "", 1, 0, false, 0},
    {0x5483883F, "R310a", 0, 0, "rotlwi.", "r3,r4,17", "", 1, 0, false, 0},
    {0x5483443E, "R310a", 0, 0, "rlwinm", "r3,r4,8,16,31", "", 1, 0, false, 0},
    {0x5483E63E, "R310a", 0, 0, "extrwi", "r3,r4,8,20", "", 1, 0, false, 0},
    {0x5483103A, "R310a", 0, 0, "slwi", "r3,r4,2", "", 1, 0, false, 0},
    {0x5483F0BE, "R310a", 0, 0, "srwi", "r3,r4,2", "", 1, 0, false, 0},
    {0x54830036, "R310a", 0, 0, "clrrwi", "r3,r4,4", "", 1, 0, false, 0},
    {0x5483063E, "R310a", 0, 0, "clrlwi", "r3,r4,24", "", 1, 0, false, 0},
    {0x54834026, "R310a", 0, 0, "extlwi", "r3,r4,20,8", "", 1, 0, false, 0},
    {0x548310BA, "R310a", 0, 0, "clrlslwi", "r3,r4,4,2", "", 1, 0, false, 0},
    {0x50830D3C, "R310a", 0, 0, "insrwi", "r3,r4,11,20", "", 1, 0, false, 0},
    {0x5083A336, "R310a", 0, 0, "inslwi", "r3,r4,16,12", "", 1, 0, false, 0},
    {0x50830FFC, "R310a", 0, 0, "rlwimi", "r3,r4,1,31,30", "", 1, 0, false, 0},  // wrapping mask: raw
    {0x5C83283E, "R310a", 0, 0, "rotlw", "r3,r4,r5", "", 1, 0, false, 0},
    {0x5C83283E, "R310a", kRaw, 0, "rlwnm", "r3,r4,r5,0,31", "", 1, 0, false, 0},
    {0x5883283E, "R310a", 0, 0, "dc.l", "0x5883283e", "; Invalid opcode 'X.(>'", 7, 0, false, 0},
    {0x78830FE2, "R310a", 0, 0, "rldicl", "r3,r4,33,63", "", 1, 0, false, 0},
    {0x78832832, "R310a", 0, 0, "rldcr", "r3,r4,r5,32", "", 1, 0, false, 0},
    // Primary 31: main table, XO forms, isel, sradi, store-conditional, register moves.
    {0x7C832378, "R310a", 0, 0, "mr", "r3,r4", "", 1, 0, false, 0},
    {0x7C832379, "R310a", 0, 0, "mr.", "r3,r4", "", 1, 0, false, 0},
    {0x7C832378, "R310a", kRaw, 0, "or", "r3,r4,r4", "", 1, 0, false, 0},
    {0x7C8320F8, "R310a", 0, 0, "not", "r3,r4", "", 1, 0, false, 0},
    {0x7C832008, "R310a", 0, 0, "tweq", "r3,r4", "", 1, 0, false, 0},
    {0x7FE32008, "R310a", 0, 0, "tw", "31,r3,r4", "", 1, 0, false, 0},
    {0x7C642E15, "R310a", 0, 0, "addo.", "r3,r4,r5", "", 1, 0, false, 0},
    {0x7C6400D0, "R310a", 0, 0, "neg", "r3,r4", "", 1, 0, false, 0},
    {0x7C642C16, "R310a", 0, 0, "dc.l", "0x7c642c16", "; Invalid opcode '|d,.'", 7, 0, false, 0},  // no mulhwuo
    {0x7C6429D6, "R310a", 0, 0, "mullw", "r3,r4,r5", "", 1, 0, false, 0},
    {0x7C6429D2, "R977", 0, 0, "dc.l", "0x7c6429d2", "; Invalid opcode '|d).'", 7, 0, false, 0},
    {0x7C6429D2, "R977", k64, 0, "mulld", "r3,r4,r5", "", 1, 0, false, 0},
    {0x7C642AD6, "R310a", 0, 0, "dc.l", "0x7c642ad6", "; Invalid opcode '|d*.'", 7, 0, false, 0},  // POWER div
    {0x7C64289E, "R310a", 0, 0, "isel", "r3,r4,r5,cr0,EQ", "", 1, 1, false, 0},
    {0x7C64289E, "R330", 0, 0, "dc.l", "0x7c64289e", "; Invalid opcode '|d(.'", 7, 0, false, 0},
    {0x7C834676, "R977", k64, 0, "sradi", "r3,r4,40", "", 1, 0, false, 0},
    {0x7C834676, "R977", 0, 0, "dc.l", "0x7c834676", "; Invalid opcode '|.Fv'", 7, 0, false, 0},
    {0x7C64292D, "R310a", 0, 0, "stwcx.", "r3,r4,r5", "", 1, 0, false, 0},
    {0x7C64292C, "R310a", 0, 0, "dc.l", "0x7c64292c", "; Invalid opcode '|d),'", 7, 0, false, 0},
    {0x7C032000, "R310a", 0, 0, "cmpw", "r3,r4", "", 1, 0, false, 0},
    {0x7F832000, "R310a", 0, 0, "cmp", "cr7,0,r3,r4", "", 1, 0, false, 0},
    {0x7C032040, "R310a", kRaw, 0, "cmpl", "cr0,0,r3,r4", "", 1, 0, false, 0},
    {0x7C600026, "R310a", 0, 0, "mfcr", "r3", "", 1, 0, false, 0},
    {0x7C780026, "R310a", 0, 0, "mfocrf", "r3,0x0080", "", 1, 0, false, 0},
    {0x7C64282E, "R310a", 0, 0, "lwzx", "r3,r4,r5", "", 1, 0, false, 0},
    {0x7C64282F, "R310a", 0, 0, "lwzx.", "r3,r4,r5", "", 1, 0, false, 0},
    {0x7C6004A6, "R977", 0, 0, "mfsr", "r3,sr0", "", 1, 0, false, 0},
    {0x7C832670, "R310a", 0, 0, "srawi", "r3,r4,4", "", 1, 0, false, 0},
    {0x7C830034, "R310a", 0, 0, "cntlzw", "r3,r4", "", 1, 0, false, 0},
    {0x7C0327EC, "R977", 0, 0, "dcbz", "r3,r4", "", 1, 0, false, 0},
    {0x7C2327EC, "R977", 0, 0, "dcbzl", "r3,r4", "", 1, 0, false, 0},
    {0x7C2327EC, "R330", 0, 0, "dcbz", "r3,r4", "", 1, 0, false, 0},
    {0x7C0006AC, "R310a", 0, 0, "mbar", "0", "", 1, 0, false, 0},
    {0x7C0006AC, "R330", 0, 0, "eieio", "", "", 1, 0, false, 0},
    {0x7C000764, "R310a", 0, 0, "tlbre", "", "", 1, 0, false, 0},
    {0x7C0007A4, "R310a", 0, 0, "tlbwe", "", "", 1, 0, false, 0},
    {0x7C0027A4, "R330", 0, 0, "tlbld", "r4", "", 1, 0, false, 0},
    {0x7C64222C, "R977", 0, 0, "dcbt", "3,r4,r4", "", 1, 0, false, 0},
    {0x7C6444AA, "R977", 0, 0, "lswi", "r3,r4,8", "", 1, 0, false, 0},
    {0x7C602024, "R977", 0, 0, "tlbilxva", "r4", "", 1, 0, false, 0},
    {0x7C602024, "R977", kRaw, 0, "tlbilx", "3,r0,r4", "", 1, 0, false, 0},
    {0x7C602626, "R310a", 0, 0, "dc.l", "0x7c602626", "; Invalid opcode '|`&&'", 7, 0, false, 0},
    {0x7E00066C, "R977", 0, 0, "dssall", "", "", 1, 0, false, 0},
    {0x7E00066C, "R977", kRaw, 0, "dss", "0x0000,0x0001", "", 1, 0, false, 0},
    {0x7C6003DC, "R977", 0, 0, "mttmr", "tmr0,r3", "", 1, 0, false, 0},
    {0x7C2028C2, "R977", 0, 0, "dni", "1,5", "", 1, 0, false, 0},
    {0x7C2028C2, "R310a", 0, 0, "dc.l", "0x7c2028c2", "; Invalid opcode '| (.'", 7, 0, false, 0},
    {0x7C00040C, "R900d", 0, 0, "bblels", "", "", 1, 0, false, 0},
    {0x7C00040C, "R310a", 0, 0, "dc.l", "0x7c00040c", "; Invalid opcode '|...'", 7, 0, false, 0},
    // Register moves: short names per core, the generic form, the time base.
    {0x7C6802A6, "R310a", 0, 0, "mflr", "r3", "", 1, 0, false, 0},
    {0x7C6802A6, "R310a", kRaw, 0, "mfspr", "r3,spr8", "", 1, 0, false, 0},
    {0x7C2802A6, "R310a", 0, 0, "mflr", "rsp", "", 1, 0, false, 0},
    {0x7C2802A6, "R310a", kNoAlias, 0, "mflr", "r1", "", 1, 0, false, 0},
    {0x7C0903A6, "R310a", 0, 0, "mtctr", "r0", "", 1, 0, false, 0},
    {0x7C0903A6, "R310a", kRaw, 0, "mtspr", "spr9,r0", "", 1, 0, false, 0},
    {0x7C700AA6, "R310a", 0, 0, "mfpid0", "r3", "", 1, 0, false, 0},
    {0x7C700AA6, "R900a", 0, 0, "mfpid0", "r3", "", 1, 0, false, 0},
    {0x7C700AA6, "R330", 0, 0, "mfspr", "r3,spr48", "", 1, 0, false, 0},
    {0x7C7A42A6, "R310a", 0, 0, "mfear", "r3", "", 1, 0, false, 0},
    {0x7C7A42A6, "ulvo", 0, 0, "mfspr", "r3,spr282", "", 1, 0, false, 0},
    {0x7C70FAA6, "R977", 0, 0, "mfspr", "r3,spr1008", "", 1, 0, false, 0},
    {0x7C7C42A6, "R310a", 0, 0, "mfspr", "r3,spr284", "", 1, 0, false, 0},  // mttbl has no move-from name
    {0x7C7C43A6, "R310a", 0, 0, "mttbl", "r3", "", 1, 0, false, 0},
    {0x7C6C42E6, "R310a", 0, 0, "mftb", "r3", "", 1, 0, false, 0},
    {0x7C6D42E6, "R310a", 0, 0, "mftbu", "r3", "", 1, 0, false, 0},
    {0x7C6C42E6, "R310a", kRaw, 0, "mftb", "r3,268", "", 1, 0, false, 0},
    {0x7C6E42E6, "R310a", 0, 0, "mftb", "r3,270", "", 1, 0, false, 0},
    {0x7C6FF120, "R310a", 0, 0, "mtcrf", "0xff,r3", "", 1, 0, false, 0},
    {0x7C704120, "R310a", 0, 0, "mtocrf", "0x4,r3", "", 1, 0, false, 0},
    {0x7C7002A6, "R310a", 0, 0, "mfspr", "r3,spr16", "", 1, 0, false, 0},
    {0x7C6A0286, "R310a", 0, 0, "mfdcr", "r3,dcr10", "", 1, 0, false, 0},
    // Floating point.
    {0xFC2220EE, "R977", 0, 0, "fsel", "fp1,fp2,fp3,fp4", "", 1, 1, false, 0},
    {0xFC22202A, "R977", 0, 0, "fadd", "fp1,fp2,fp4", "", 1, 0, false, 0},
    {0xEC2220FB, "R977", 0, 0, "fmadds.", "fp1,fp2,fp3,fp4", "", 1, 0, false, 0},
    {0xFC880080, "R977", 0, 0, "mcrfs", "cr1,cr2", "", 1, 0, false, 0},
    {0xFC832000, "R977", 0, 0, "fcmpu", "cr1,fp3,fp4", "", 1, 0, false, 0},
    {0xFC20048E, "R977", 0, 0, "mffs", "fp1", "", 1, 0, false, 0},
    {0xFE00310C, "R977", 0, 0, "mtfsfi", "cr4,0x3", "", 1, 0, false, 0},
    {0xFDFE258E, "R977", 0, 0, "mtfsf", "255,fp4", "", 1, 0, false, 0},
    {0xFC20265C, "R977", 0, 0, "dc.l", "0xfc20265c", "; Invalid opcode '. &\\'", 7, 0, false, 0},
    {0xFC20265C, "R977", k64, 0, "fctid", "fp1,fp4", "", 1, 0, false, 0},
    {0xFC22202A, "R310a", 0, 0, "dc.l", "0xfc22202a", "; Invalid opcode '.\" *'", 7, 0, false, 0},
    // Primary 4: the family the core's features select (vector before signal processing before paired single).
    {0x1022182A, "R960", 0, 0, "vsel", "vr1,vr2,vr3,vr0", "", 1, 0, false, 0},
    {0x1022182A, "tarvo", 0, 0, "ps_add", "fp1,fp2,fp3", "", 1, 0, false, 0},
    {0x1022182A, "R310a", 0, 0, "dc.l", "0x1022182a", "; Invalid opcode '.\".*'", 7, 0, false, 0},
    {0x10642A00, "R310a", 0, 0, "evaddw", "r3,r4,r5", "", 1, 0, false, 0},
    {0x10642A00, "RQ2", 0, 0, "vaddubs", "vr3,vr4,vr5", "", 1, 0, false, 0},  // vector and signal-processing core
    {0x10642A00, "ulvo", 0, 0, "dc.l", "0x10642a00", "; Invalid opcode '.d*.'", 7, 0, false, 0},
    {0x10642484, "R960", 0, 0, "vmr", "vr3,vr4", "", 1, 0, false, 0},
    {0x10642484, "R960", kRaw, 0, "vor", "vr3,vr4,vr4", "", 1, 0, false, 0},
    {0x10642504, "R960", 0, 0, "vnot", "vr3,vr4", "", 1, 0, false, 0},
    {0x1064202C, "R960", 0, 0, "vmrp", "vr3,vr4", "", 1, 0, false, 0},
    {0x1064202C, "R960", kRaw, 0, "vsldoi", "vr3,vr4,vr4,0x0000", "", 1, 0, false, 0},
    {0x10642406, "R960", 0, 0, "vcmpequb.", "vr3,vr4,vr4", "", 1, 0, false, 0},
    {0x10642217, "R310a", 0, 0, "evmr", "r3,r4", "", 1, 0, false, 0},
    {0x10642217, "R310a", kRaw, 0, "evor", "r3,r4,r4", "", 1, 0, false, 0},
    {0x10642A7B, "R310a", 0, 0, "evsel", "r3,r4,r5,cr3", "", 1, 0, false, 0},  // by bits 3 to 10
    {0x10600B01, "R310a", 0, 0, "evldd", "r3,0x00000008", "", 1, 0, false, 0},
    {0x10641301, "R310a", 0, 0, "evldd", "r3,16(r4)", "", 1, 0, false, 0},
    {0x10832040, "tarvo", 0, 0, "ps_cmpo0", "cr1,fp3,fp4", "", 1, 0, false, 0},
    {0x1064287B, "tarvo", 0, 0, "ps_madd.", "fp3,fp4,fp1,fp5", "", 1, 0, false, 0},
    // Paired-single quantised loads and stores, on every core.
    {0xE0238008, "tarvo", 0, 0, "psq_l", "fp1,8(r3),1,0", "", 1, 0, false, 0},
    {0xE0205008, "R310a", 0, 0, "psq_l", "fp1,0x00000008,0,5", "", 1, 0, false, 0},
    {0xF4230FFF, "R977", 0, 0, "psq_stu", "fp1,4095(r3),0,0", "", 1, 0, false, 0},
};

// Drives every row of kCases through the plug-in entry point and checks the three texts, the
// null-ness of operands and comment, and each record field.
TEST(PowerDecoder, TextsAndRecords) {
  const DisassemblerPlugin& plugin = powerDisassemblerPlugin();
  for (const Case& c : kCases) {
    // The label names the word, core and flags in any failure message. snprintf truncates rather
    // than overflows if a core name were long.
    char label[96];
    std::snprintf(label, sizeof label, "word 0x%08x on %s, flags 0x%llx", c.word, c.core,
                  static_cast<unsigned long long>(c.flags));
    SCOPED_TRACE(label);
    // The kLE bit is converted to bool, so any nonzero mask result selects the little-endian
    // layout.
    const std::vector<std::uint8_t> bytes = bytesOf(c.word, c.flags & kLE);
    InstructionInfo info;
    // Filling the record with 0x5A bytes means any field the plug-in leaves unwritten reads as
    // 0x5A5A... and fails its check. reserved must end at -1, and length must end at 4.
    std::memset(&info, 0x5A, sizeof info);
    char* mnemonic = nullptr;
    char* operands = nullptr;
    char* comment = nullptr;
    // The call is given exactly four bytes. ASSERT_EQ aborts the whole test, not just this row, if
    // the call fails.
    ASSERT_EQ(plugin.disassemble(c.core, c.flags, bytes.data(), 4, c.address, &mnemonic, &operands, &comment, &info),
              kResultOk);
    bool mnemonicNull, operandsNull, commentNull;
    // take frees each text after copying it, so the three strings are released on every passing
    // row.
    EXPECT_EQ(take(mnemonic, &mnemonicNull), c.mnemonic);
    EXPECT_EQ(take(operands, &operandsNull), c.operands);
    EXPECT_EQ(take(comment, &commentNull), c.comment);
    // The null check runs separately from the text check. An expected "" must come back as a null
    // pointer, and a non-empty expectation must come back non-null.
    EXPECT_EQ(operandsNull, c.operands[0] == '\0');
    EXPECT_EQ(commentNull, c.comment[0] == '\0');
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.length, 4);
    EXPECT_EQ(info.conditional, c.conditional);
    EXPECT_EQ(info.has_target, c.hasTarget ? 1 : 0);
    // The target is compared only when the row expects one. Otherwise the field is left to
    // whatever the plug-in wrote.
    if (c.hasTarget) EXPECT_EQ(info.target, c.target);
    // reserved must be set to -1 by the plug-in, overwriting the 0x5A fill.
    EXPECT_EQ(info.reserved, -1);
  }
}

// No core reaches the multiply-accumulate family; the decoder gives it to the feature word 0x1000000.
TEST(PowerDecoder, MultiplyAccumulateFamily) {
  // Pairs a word with its expected mnemonic. Operands are implied as "r3,r4,r5" for every
  // decodable entry.
  struct Mac {
    std::uint32_t word;
    const char* mnemonic;
  };
  // The last word is expected to stay undecodable even under the multiply-accumulate feature word.
  const Mac words[] = {{0x10642C59, "machhwo."}, {0x10642858, "machhw"}, {0x10642950, "mulchw"},
                       {0x10642951, "mulchw."}, {0x10642802, "dc.l"}};
  for (const Mac& w : words) {
    SCOPED_TRACE(w.word);
    const std::vector<std::uint8_t> bytes = bytesOf(w.word, false);
    // The direct decoder writes into caller buffers of kPowerTextSize characters rather than
    // returning allocated texts.
    char mnemonic[kPowerTextSize], operands[kPowerTextSize], comment[kPowerTextSize];
    // -1 is a sentinel. The test never reads length here; it is passed only because the call
    // requires an output for it.
    std::int32_t length = -1;
    // The decoder is called directly rather than through the plug-in, with feature word 0x1000000
    // and kPowerHexPrefix combined in the flags. That way the family can be reached although no
    // core name selects it.
    power_decode_instruction(bytes.data(), 0, 4, 0x1000000 | kPowerHexPrefix, mnemonic, operands, comment, &length,
                             nullptr, nullptr);
    EXPECT_STREQ(mnemonic, w.mnemonic);
    // Operands are compared only for the decodable words. The dc.l entry's operand text is not
    // checked.
    if (std::strcmp(w.mnemonic, "dc.l") != 0) EXPECT_STREQ(operands, "r3,r4,r5");
  }
}

// Result words of the decoder itself, which the plug-in folds into the record.
TEST(PowerDecoder, ResultWords) {
  // count is the number of bytes offered to the decoder, which may be fewer than four. result is
  // the 16-bit word the decoder returns, and length is the length it reports.
  struct Word {
    std::uint32_t word;
    std::uint64_t flags;
    std::uint32_t count;
    std::uint16_t result;
    std::int32_t length;
  };
  // Several words repeat kCases entries, so result bits can be set beside those kinds. For
  // example, blr gives 0x0409 but the hinted blr gives 0x0009, matching kinds 3 and 2. The
  // 0x60000000 row offers only 3 bytes and must report length 0 with result 0x0040, while every
  // 4-byte row reports length 4.
  const Word words[] = {
      {0x00000000, 0x08E00000, 4, 0x0011, 4},
      {0x60000000, 0x08E00000, 3, 0x0040, 0},
      {0x4E800020, 0x08E00000, 4, 0x0409, 4},
      {0x4E800820, 0x08E00000, 4, 0x0009, 4},
      {0x4E800021, 0x08E00000, 4, 0x0209, 4},
      {0x4182FFF8, 0x08E00000, 4, 0x0109, 4},
      {0x7C64289E, 0x08E00000, 4, 0x2001, 4},
      {0x7C0004AC, 0x08E00000, 4, 0x0001, 4},  // sync
      {0x7C0002E4, 0x00000380, 4, 0x0007, 4},  // tlbia: supervisor and optional
      {0x7C6000A6, 0x320D2800, 4, 0x0003, 4},  // mfmsr: supervisor
      {0xFC2220EE, 0x320D2800, 4, 0x2005, 4},  // fsel: optional, conditional select
      {0x7C642BCC, 0x00000040, 4, 0x0003, 4},  // dcread sets 0x2 itself
      {0x7C642BCC, 0x12042800, 4, 0x0001, 4},  // the same row is icbtls on other embedded cores
  };
  // Each word is decoded big-endian at address 0x2000 with its own feature word plus
  // kPowerHexPrefix.
  for (const Word& w : words) {
    SCOPED_TRACE(w.word);
    const std::vector<std::uint8_t> bytes = bytesOf(w.word, false);
    char mnemonic[kPowerTextSize], operands[kPowerTextSize], comment[kPowerTextSize];
    std::int32_t length = -1;
    const std::uint16_t result = power_decode_instruction(bytes.data(), 0x2000, w.count, w.flags | kPowerHexPrefix,
                                                          mnemonic, operands, comment, &length, nullptr, nullptr);
    // The mnemonic is streamed into the failure message so a wrong result word shows which row the
    // decoder chose.
    EXPECT_EQ(result, w.result) << mnemonic;
    EXPECT_EQ(length, w.length);
  }
}

// A feature word of 0 stands for every feature but bits 1 and 17.
TEST(PowerDecoder, FeatureWordZeroMeansDefaultSet) {
  // A fixed linear congruential sequence gives 20000 varied but repeatable words. Any failure can
  // be reproduced from the hex word in the message.
  std::uint32_t word = 0x12345679;
  for (int i = 0; i < 20000; ++i) {
    word = word * 1664525u + 1013904223u;
    const std::vector<std::uint8_t> bytes = bytesOf(word, false);
    char m0[kPowerTextSize], o0[kPowerTextSize], c0[kPowerTextSize];
    char m1[kPowerTextSize], o1[kPowerTextSize], c1[kPowerTextSize];
    std::int32_t l0, l1;
    // The first call passes only kPower64Bit, so its feature bits are zero. The second adds
    // kPowerDefaultFeatures. The result words, mnemonics and operands must agree; comments and
    // lengths are not compared.
    const auto r0 = power_decode_instruction(bytes.data(), 0, 4, kPower64Bit, m0, o0, c0, &l0, nullptr, nullptr);
    const auto r1 =
        power_decode_instruction(bytes.data(), 0, 4, kPower64Bit | kPowerDefaultFeatures, m1, o1, c1, &l1, nullptr,
                                 nullptr);
    // ASSERT stops at the first mismatch and prints the word in hex, so the run does not flood the
    // log with later differences.
    ASSERT_EQ(r0, r1) << std::hex << word;
    ASSERT_STREQ(m0, m1);
    ASSERT_STREQ(o0, o1);
  }
}

// Every undecodable word reads the same on every core: all-zero bytes, and the comment in memory order.
TEST(PowerDecoder, InvalidWordOnEveryCore) {
  // list_cores hands back one allocated, comma-separated string. It is copied into cores and freed
  // at once.
  char* list = nullptr;
  ASSERT_EQ(powerDisassemblerPlugin().list_cores(&list), kResultOk);
  std::string cores = list;
  api_free(list);
  const std::uint8_t zero[4] = {0, 0, 0, 0};
  // Each pass takes the text between start and the next comma as one core name, then moves start
  // just past that comma.
  for (std::size_t start = 0, comma; (comma = cores.find(',', start)) != std::string::npos; start = comma + 1) {
    const std::string core = cores.substr(start, comma - start);
    SCOPED_TRACE(core);
    // The record is zeroed here rather than filled with a pattern. This test checks only kind,
    // conditional and has_target.
    InstructionInfo info{};
    char* mnemonic = nullptr;
    char* operands = nullptr;
    char* comment = nullptr;
    // Flags 0 means big-endian with default options. An all-zero word is the same in either byte
    // order anyway.
    ASSERT_EQ(powerDisassemblerPlugin().disassemble(core.c_str(), 0, zero, 4, 0, &mnemonic, &operands, &comment,
                                                    &info),
              kResultOk);
    // isNull is reused for all three texts and never checked. Here only the text contents matter.
    bool isNull;
    EXPECT_EQ(take(mnemonic, &isNull), "dc.l");
    EXPECT_EQ(take(operands, &isNull), "0x00000000");
    EXPECT_EQ(take(comment, &isNull), "; Invalid opcode '....'");
    EXPECT_EQ(info.kind, kInstructionUndecodable);
    EXPECT_EQ(info.conditional, 0);
    EXPECT_EQ(info.has_target, 0);
  }
  // Primary 1 is never an instruction; the comment shows the bytes as they lie in memory.
  const std::uint8_t text[4] = {'A', 'B', 'C', 0x04};
  InstructionInfo info{};
  char* operands = nullptr;
  char* comment = nullptr;
  // A null mnemonic pointer is passed. The call must still succeed and fill the operands and
  // comment.
  ASSERT_EQ(powerDisassemblerPlugin().disassemble("R977", kLE, text, 4, 0, nullptr, &operands, &comment, &info),
            kResultOk);
  bool isNull;
  // The operand text shows the assembled word, which reverses the memory order of the bytes in the
  // comment.
  EXPECT_EQ(take(operands, &isNull), "0x04434241");
  EXPECT_EQ(take(comment, &isNull), "; Invalid opcode 'ABC.'");
}

// Operands are separated by "," and cut with "..." at 511 characters.
TEST(PowerDecoder, OperandAppenderCutsLongText) {
  // Uninitialised stack buffers. clearTexts must run before any append so the operand text starts
  // empty.
  char mnemonic[kPowerTextSize], operands[kPowerTextSize], comment[kPowerTextSize];
  const std::uint8_t bytes[4] = {0x60, 0, 0, 0};
  // A decode state is built by hand over the standard tables and these three buffers. Its operand
  // appender can then be exercised without decoding a word.
  PowerDecodeState state(standardPowerTables(), 0, 0x60000000, 0, bytes, mnemonic, operands, comment);
  state.clearTexts();
  // The first operand goes in without a separator, and each later one is preceded by ",".
  state.appendOperand("r1");
  state.appendOperand("r2");
  EXPECT_STREQ(operands, "r1,r2");
  const std::string longText(600, 'x');
  // 600 characters cannot fit after "r1,r2,". The text is cut so the buffer holds kPowerTextSize -
  // 1 characters, the earlier operands survive, and the last three characters become "...".
  state.appendOperand(longText.c_str());
  EXPECT_EQ(std::strlen(operands), kPowerTextSize - 1);
  EXPECT_EQ(std::string(operands).substr(0, 6), "r1,r2,");
  EXPECT_EQ(std::string(operands).substr(kPowerTextSize - 4), "...");
  // Once the buffer is full and marked with "...", further appends leave its length unchanged.
  state.appendOperand("more");
  EXPECT_EQ(std::strlen(operands), kPowerTextSize - 1);
}

}  // namespace

namespace {

// The generated tables hold the transcribed row counts, sorted keys and a few known rows.
TEST(PowerDecoder, GeneratedTables) {
  // The set is shared and built once. Every check below reads it without changing it.
  const PowerTableSet& t = standardPowerTables();
  struct Sized {
    const char* name;
    const PowerTable& table;
    std::size_t rows;
  };
  // Expected row counts for each lookup table, tied to the transcribed instruction lists.
  const Sized tables[] = {{"primary 19", t.primary19, 19},        {"primary 31", t.primary31, 193},
                          {"XO form", t.xoForm, 27},              {"extended storage", t.extendedStorage, 16},
                          {"single precision", t.singlePrecision, 10}, {"double A-form", t.doubleAForm, 11},
                          {"primary 63 X-form", t.primary63XForm, 17}};
  for (const Sized& s : tables) {
    EXPECT_EQ(s.table.count, s.rows) << s.name;
    // Keys must be strictly ascending, so no table holds two rows with the same key.
    for (std::size_t i = 1; i < s.table.count; ++i) EXPECT_LT(s.table.rows[i - 1].key, s.table.rows[i].key) << s.name;
  }
  // The primary 63 dispatch list holds one entry more than the X-form table's 17 rows.
  EXPECT_EQ(t.primary63DispatchCount, 18u);
  int byOpcode = 0;
  // Counts how many of the 64 primary-opcode slots carry a named row. Slots without a direct row
  // have a null name.
  for (int p = 0; p < 64; ++p) byOpcode += t.byOpcode[p].name != nullptr;
  EXPECT_EQ(byOpcode, 40);
  EXPECT_STREQ(t.byOpcode[13].name, "addic.");
  // Slot 49 is checked by its form number only, not by name.
  EXPECT_EQ(t.byOpcode[49].form, 9);
  EXPECT_STREQ(t.primary31.find(444).name, "or");
  // Row 181 of primary 31 must have attribute bit 62 set, tested by masking exactly that bit.
  EXPECT_EQ(t.primary31.find(181).attributes & (1ull << 62), 1ull << 62);  // stdux
  // The feature masks are compared whole, so any change to a row's core coverage shows up here.
  EXPECT_EQ(t.primary31.find(983).features, 0xFFFFFF4137C19ull);          // stfiwx
  EXPECT_EQ(t.primary19.find(51).features, 0x1BFCC860ull);                // rfci
  EXPECT_STREQ(t.xoForm.find(360).name, "abs");
  EXPECT_EQ(t.xoForm.find(360).features, 0x2ull);
  EXPECT_EQ(t.doubleAForm.find(23).attributes & 0x2000, 0x2000u);         // fsel
  // A missing key returns the shared kPowerRowNotFound row itself, which the test confirms by
  // comparing addresses, not a copy.
  EXPECT_EQ(&t.primary31.find(1), &kPowerRowNotFound);
  EXPECT_STREQ(kPowerRowNotFound.name, "?????");
}

}  // namespace
