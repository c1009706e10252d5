#pragma once
// The family handlers of the classic decoder, one per primary-opcode group. Each writes the mnemonic, appends its
// operands, may write the comment, and rejects a word it does not know by clearing the result word.
#include "disasm/power/PowerDecodeState.h"

namespace vexaov {
namespace disasm {

void decodeContext(PowerDecodeState& s);          // primary 0
void decodeImmediateOrMemory(PowerDecodeState& s); // primaries 2, 3, 7, 8, 10 to 15, 24 to 29, 32 to 55
void decodeConditionalBranch(PowerDecodeState& s); // 16
void decodeSystemCall(PowerDecodeState& s);       // 17
void decodeBranch(PowerDecodeState& s);           // 18
void decodePrimary19(PowerDecodeState& s);        // 19
void decodeRotate32(PowerDecodeState& s);         // 20 to 23
void decodeRotate64(PowerDecodeState& s);         // 30
void decodePrimary31(PowerDecodeState& s);        // 31
void decodePrimary4(PowerDecodeState& s);         // 4: the extension family the core's features select
void decodeQuantisedMemory(PowerDecodeState& s);  // 56, 57, 60, 61
void decodeMemory64(PowerDecodeState& s);         // 58, 62
void decodeSinglePrecision(PowerDecodeState& s);  // 59
void decodePrimary63(PowerDecodeState& s);        // 63
// The register moves of primary 31 (extended opcodes 144, 323, 339, 371, 451, 467).
void decodeRegisterMove(PowerDecodeState& s, unsigned extendedOpcode);
// Primary-19 rows, also reached from primary 31 (dni).
void decodePrimary19Row(PowerDecodeState& s, const PowerTableRow& row);
// The memory operand of a D-form: "%d(%s)", or the absolute address when the base is r0 (which reads as zero).
void powerMemoryOperand(PowerDecodeState& s, std::int64_t displacement, unsigned base);
// A simplified rotate-and-mask: its name (without a prefix) and one or two decimal numbers (second -1: none).
struct PowerSimplifiedRotate {
  const char* name;
  int first;
  int second;
};
// The simplified form of rlwimi (`insert`) or rlwinm with the fields SH, MB and ME, if it has one. A rotate by at
// most `rotateLeftMax` prints as a left rotate, a larger one as a right rotate.
bool powerSimplifyRotate(bool insert, int sh, int mb, int me, int rotateLeftMax, PowerSimplifiedRotate* out);
// "cr%d,%d"-style and other shared pieces.
const char* conditionBitName(unsigned bi, bool negated);

}  // namespace disasm
}  // namespace vexaov
