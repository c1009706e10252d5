// VLE decoding: the operand forms of the VLE rows with their simplifications, the hand-over of classic words to the
// classic decoder, and the flow analysis of VLE branches.
#include <cstring>

#include "disasm/power/PowerDecodeState.h"
#include "disasm/power/PowerDecoderParts.h"
#include "disasm/power/PowerFamilies.h"

namespace vexaov {
namespace disasm {
namespace {

// A 4-bit register field of a 16-bit instruction: r0 to r7, then r24 to r31.
unsigned shortRegister(std::uint32_t field) { return field < 8 ? field : field + 16; }

// The SCI8 immediate: 8 bits, filled with ones above when bit 10 is set, rotated left by 8 times the scale field.
std::uint32_t scaledImmediate(const PowerDecodeState& s) {
  // Bits 0 to 7 hold the byte, with ones above when bit 10 is set. Example: byte 0x12 with bit 10
  // set and scale 2 gives 0xFFFFFF12 rotated left 16, that is 0xFF12FFFF.
  std::uint32_t value = s.bits(0, 7) | (s.bit(10) ? 0xFFFFFF00u : 0u);
  const unsigned rotate = 8 * s.bits(8, 9);
  // Scale 0 returns the value as it is, which also keeps the right shift from being by 32,
  // undefined for a 32-bit operand.
  return rotate == 0 ? value : (value << rotate | value >> (32 - rotate));
}

// "; 0x%08llX" of the branch target.
void targetComment(PowerDecodeState& s, std::int64_t offset) {
  s.setComment(PowerText().add("; ").add(s.prefix()).hex(s.address + static_cast<std::uint64_t>(offset), 8, true));
}

// An 8-bit field counted in halfwords: 0x80 is -128, a byte offset of -256.
std::int64_t shortBranchOffset(const PowerDecodeState& s) { return 2 * powerSignExtend(s.bits(0, 7), 8); }
// A byte offset with bit 0 cleared, not scaled: a field of 0xFFFF becomes 0xFFFE, that is -2.
std::int64_t longBranchOffset(const PowerDecodeState& s) { return powerSignExtend(s.bits(0, 15) & ~1u, 16); }
// Bits 1 to 24 give 24 bits counted in halfwords: all ones is -1, a byte offset of -2.
std::int64_t farBranchOffset(const PowerDecodeState& s) { return 2 * powerSignExtend(s.bits(1, 24), 24); }

// Form 20: with simplification a negative immediate turns the add forms into subtractions of the positive value.
void addImmediate(PowerDecodeState& s, const char* name) {
  std::int64_t value = static_cast<std::int32_t>(scaledImmediate(s));
  if (s.simplify && value < 0) {
    // Only these three names are renamed; any other form-20 row keeps its name and prints the
    // negative number. Example: e_addi with -1 prints as e_subi with 1.
    const char* renamed = std::strcmp(name, "e_addi") == 0     ? "e_subi"
                          : std::strcmp(name, "e_addic") == 0  ? "e_subic"
                          : std::strcmp(name, "e_addic.") == 0 ? "e_subic."
                                                               : nullptr;
    if (renamed) {
      s.setMnemonic(renamed);
      value = -value;
    }
  }
  s.gpr(s.bits(21, 25));
  s.gpr(s.bits(16, 20));
  s.decimal(value);
}

// Form 24: e_rlwimi (bit 0 clear) and e_rlwinm, simplified like the classic rotates.
void rotateAndMask(PowerDecodeState& s) {
  const int sh = static_cast<int>(s.bits(11, 15));
  const int mb = static_cast<int>(s.bits(6, 10));
  const int me = static_cast<int>(s.bits(1, 5));
  PowerSimplifiedRotate simplified;
  // The first argument is true when bit 0 is clear, the e_rlwimi row; without a simplification the
  // plain operands below follow under the row's own name.
  if (s.simplify && powerSimplifyRotate(!s.bit(0), sh, mb, me, 16, &simplified)) {
    s.setMnemonic(PowerText().add("e_").add(simplified.name));
    s.gpr(s.bits(16, 20));
    s.gpr(s.bits(21, 25));
    s.decimal(simplified.first);
    if (simplified.second >= 0) s.decimal(simplified.second);
    return;
  }
  s.gpr(s.bits(16, 20));
  s.gpr(s.bits(21, 25));
  s.decimal(sh);
  s.decimal(mb);
  s.decimal(me);
}

// The 16-bit value of bits 21 to 25 (high five) and bits 0 to 10, or of bits 16 to 20 and bits 0 to 10.
std::uint32_t splitImmediate(const PowerDecodeState& s, unsigned highLow) {
  // Five high bits above eleven low ones. Example: highLow 21 with every bit of both fields set
  // gives 0xFFFF, which form 38 sign-extends to -1.
  return s.bits(highLow, highLow + 4) << 11 | s.bits(0, 10);
}

void operands(PowerDecodeState& s, const PowerVleRow& row) {
  switch (row.form) {
    case 1: case 2: case 17: case 32: return;
    // Forms 3 to 9 map 4-bit register fields through shortRegister, while forms 5 and 6 map one
    // field to r8 to r23 instead: field 9 is r25 one way, r17 the other.
    case 3: return s.gpr(shortRegister(s.bits(0, 3)));
    case 4:
      s.gpr(shortRegister(s.bits(0, 3)));
      return s.gpr(shortRegister(s.bits(4, 7)));
    case 5:
      s.gpr(shortRegister(s.bits(0, 3)));
      return s.gpr(s.bits(4, 7) + 8);
    case 6:
      s.gpr(s.bits(0, 3) + 8);
      return s.gpr(shortRegister(s.bits(4, 7)));
    case 7:
      s.gpr(shortRegister(s.bits(0, 3)));
      return s.decimal(s.bits(4, 8));
    case 8:
      s.gpr(shortRegister(s.bits(0, 3)));
      return s.decimal(s.bits(4, 10));
    case 9:
      s.gpr(shortRegister(s.bits(0, 3)));
      // The field holds one less than the printed value: 0 prints as 1.
      return s.hex(s.bits(4, 8) + 1);
    case 10: case 11: case 12:
      s.gpr(shortRegister(s.bits(4, 7)));
      // The 4-bit displacement is shifted left by the form minus 10: unscaled in form 10, doubled
      // in 11, quadrupled in 12. Example: field 3 in form 12 gives 12.
      return s.displacement(s.bits(8, 11) << (row.form - 10), shortRegister(s.bits(0, 3)));
    case 14:
      s.hex(s.bit(10));
      s.hex(s.bits(8, 9));
      [[fallthrough]];
    case 13: case 15:
      s.relative(shortBranchOffset(s));
      return targetComment(s, shortBranchOffset(s));
    case 18:
      s.gpr(s.bits(21, 25));
      return s.displacement(powerSignExtend(s.bits(0, 7), 8), s.bits(16, 20));
    case 19:
      s.gpr(s.bits(21, 25));
      return s.displacement(powerSignExtend(s.bits(0, 15), 16), s.bits(16, 20));
    case 20: return addImmediate(s, row.name);
    case 21:
      s.gpr(s.bits(16, 20));
      s.gpr(s.bits(21, 25));
      return s.hex(scaledImmediate(s));
    case 22:
      s.gpr(s.bits(21, 25));
      s.gpr(s.bits(16, 20));
      return s.decimal(powerSignExtend(s.bits(0, 15), 16));
    case 23:
      s.gpr(s.bits(21, 25));
      // A 20-bit immediate: bits 11 to 14 on top, bits 16 to 20 in the middle, bits 0 to 10 below,
      // sign-extended from its top bit, so bits 11 to 14 equal to 8 make it negative.
      return s.decimal(powerSignExtend(s.bits(11, 14) << 16 | s.bits(16, 20) << 11 | s.bits(0, 10), 20));
    case 24: return rotateAndMask(s);
    case 25:
      s.hex(s.bits(20, 21));
      s.hex(s.bits(16, 19));
      return s.relative(longBranchOffset(s));
    case 26:
      s.numbered("cr", s.bits(18, 19));
      s.relative(longBranchOffset(s));
      return targetComment(s, longBranchOffset(s));
    case 27:
      s.relative(longBranchOffset(s));
      return targetComment(s, longBranchOffset(s));
    case 28:
      s.relative(farBranchOffset(s));
      return targetComment(s, farBranchOffset(s));
    case 29:
      // The condition field prints only when not zero, so cr0 is left implied.
      if (s.bits(21, 22) != 0) s.numbered("cr", s.bits(21, 22));
      s.gpr(s.bits(16, 20));
      return s.decimal(static_cast<std::int32_t>(scaledImmediate(s)));
    case 33: return s.gpr(s.bits(21, 25));
    case 34: return s.appendOperand(s.bit(15) ? "1" : "0");
    case 38:
      s.gpr(s.bits(16, 20));
      return s.decimal(powerSignExtend(splitImmediate(s, 21), 16));
    case 39:
      s.gpr(s.bits(21, 25));
      return s.hex(splitImmediate(s, 16));
    case 40:
      s.gpr(s.bits(16, 20));
      return s.hex(splitImmediate(s, 21));
    case 41:
      s.gpr(s.bits(16, 20));
      s.gpr(s.bits(21, 25));
      return s.gpr(s.bits(11, 15));
    case 42:
      s.gpr(s.bits(16, 20));
      s.gpr(s.bits(21, 25));
      return s.hex(s.bits(11, 15));
    case 43:
      s.hex(s.bits(23, 25));
      return s.hex(s.bits(18, 20));
    case 44:
      s.hex(s.bits(21, 25));
      s.hex(s.bits(16, 20));
      return s.hex(s.bits(11, 15));
    case 45:
      s.numbered("cr", s.bits(23, 25));
      s.gpr(s.bits(16, 20));
      return s.gpr(s.bits(11, 15));
    case 46: return s.displacement(powerSignExtend(s.bits(0, 7), 8), s.bits(16, 20));
    case 47:
      s.decimal(s.bits(21, 25));
      return s.decimal(s.bits(11, 20));
    // The extended core's forms: scaled displacements and the accelerator command fields.
    case kVleExtendedFormBase + 19: case kVleExtendedFormBase + 20:
      s.gpr(s.bits(21, 25));
      // The displacement is the low byte of the word with its low three bits cleared; forms 121
      // and 122 clear two and one. Example: low byte 0x2F gives 0x28 here, 0x2C and 0x2E there.
      return s.displacement(s.word & 0xF8, s.bits(16, 20));
    case kVleExtendedFormBase + 21:
      s.gpr(s.bits(21, 25));
      return s.displacement(s.word & 0xFC, s.bits(16, 20));
    case kVleExtendedFormBase + 22:
      s.gpr(s.bits(21, 25));
      return s.displacement(s.word & 0xFE, s.bits(16, 20));
    case kVleExtendedFormBase + 23: return s.gpr(s.bits(16, 20));
    case kVleExtendedFormBase + 24: return s.hex(s.bits(1, 5));
    case kVleExtendedFormBase + 25: return s.hex(s.bits(21, 25));
    case kVleExtendedFormBase + 26:
      s.hex(s.bits(21, 25));
      return s.gpr(s.bits(16, 20));
    case kVleExtendedFormBase + 27:
      s.gpr(s.bits(16, 20));
      return s.hex(s.bits(21, 25));
    case kVleExtendedFormBase + 28:
      s.hex(s.bits(1, 5));
      s.hex(s.bits(21, 25));
      return s.gpr(s.bits(16, 20));
  }
  // A form with no case above still counts as decoded and prints this text as its only operand.
  s.appendOperand("<Unimplemented operand type>");
}

// The feature word the classic decoder gets for a word handed on by a row of `form`.
std::uint64_t passOnFeatures(std::int32_t form, std::uint64_t flags) {
  // Forms 35 and 37 get a fixed set; form 36 takes the core bits of the flags, or
  // kPowerDefaultFeatures when they name none, and adds its own set; forms 30, 31 and any other
  // get every feature bit.
  switch (form) {
    case kVlePassOnSpe:
    case kVlePassOnFloat: return 0xEE40000;
    case kVlePassOnCoreSpe: {
      const std::uint64_t core = flags & kPowerFeatureMask;
      return (core ? core : kPowerDefaultFeatures) | 0xCE00000;
    }
  }
  return kPowerFeatureMask;
}

// Flow bits and target of a VLE word, from the row the lookup finds with simplified rows first.
std::uint16_t vleFlow(const PowerVleTableSet& vle, const std::uint8_t* code, std::uint64_t address, bool* hasTarget,
                      std::uint64_t* target) {
  // Looks up again with simplified rows included, so the flow result does not depend on the
  // no-simplify option that the decode lookup honours.
  const PowerVleMatch match = findVleRow(vle, code, false);
  if (!match.row) return 0;
  if (match.row->passesOn()) return powerClassicFlow(match.word, address, hasTarget, target);
  std::int64_t offset;
  switch (match.row->form) {
    // These repeat shortBranchOffset, longBranchOffset and farBranchOffset on the matched word, as
    // no decode state exists here.
    case 13: case 14: case 15: offset = 2 * powerSignExtend(match.word & 0xFFu, 8); break;
    case 25: case 26: case 27: offset = powerSignExtend(match.word & 0xFFFEu, 16); break;
    case 28: offset = 2 * powerSignExtend((match.word >> 1) & 0xFFFFFFu, 24); break;
    // Other forms report only their row's flow bits and leave *hasTarget and *target untouched.
    default: return static_cast<std::uint16_t>(match.row->flags & kPowerFlowBits);
  }
  *hasTarget = true;
  *target = address + static_cast<std::uint64_t>(offset);
  return static_cast<std::uint16_t>(match.row->flags & kPowerFlowBits);
}

}  // namespace

PowerVleDecoded powerDecodeVle(const PowerTableSet& classic, const PowerVleTableSet& vle, const std::uint8_t* code,
                               std::uint64_t address, std::uint64_t flags, char* mnemonic, char* operandText,
                               char* comment) {
  // The default result, decoded but undecodable with no target, stays only on the undecodable
  // path; the length is always replaced by the match's.
  PowerVleDecoded decoded{kPowerDecoded | kPowerUndecodable, 2, false, 0};
  const PowerVleMatch match = findVleRow(vle, code, (flags & kPowerNoSimplify) != 0);
  decoded.length = match.length;
  const PowerVleRow* row = match.row;
  if (!row || row->form == kVleUndecodableForm || row->form == kVleUndecodableForm16) {
    powerWriteUndecodable(mnemonic, operandText, comment, code, match.length, match.word);
  } else if (row->passesOn()) {
    // The classic decoder reads the big-endian word that matched, whatever the byte-order option says.
    const std::uint64_t classicFlags =
        (flags & ~(kPowerFeatureMask | kPowerLittleEndian | kPowerVle)) | passOnFeatures(row->form, flags);
    // The caller's feature bits, little-endian bit and VLE bit are cleared and replaced by the
    // features of the pass-on form.
    decoded.result =
        powerDecodeClassicWord(classic, code, address, classicFlags, match.word, mnemonic, operandText, comment);
  } else {
    // The row name is set before operands() so that a form helper such as addImmediate can replace
    // it.
    PowerDecodeState state(classic, flags, match.word, address, code, mnemonic, operandText, comment);
    state.setMnemonic(row->name);
    // Only the low 16 bits of the row flags survive the cast, so the sign bit that marks a
    // simplified row never reaches the result.
    state.result = static_cast<std::uint16_t>(row->flags | kPowerDecoded);
    operands(state, *row);
    decoded.result = state.result;
  }
  // Flow bits are added only when the result carries kPowerDecoded; the undecodable default
  // carries it too, so vleFlow still runs for those words.
  if (decoded.result & kPowerDecoded) {
    decoded.result |= vleFlow(vle, code, address, &decoded.hasTarget, &decoded.target) & kPowerFlowBits;
  }
  return decoded;
}

}  // namespace disasm
}  // namespace vexaov
