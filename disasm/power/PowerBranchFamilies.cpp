// Branches (primaries 16 and 18), system call (17) and the condition-register and branch-to-register family (19).
#include "disasm/power/PowerFamilies.h"

namespace vexaov {
namespace disasm {
namespace {

// BO with its lowest bit (the hint's direction) cleared.
unsigned branchOptions(unsigned bo) { return bo & ~1u; }

// k is BO with bit 0 cleared, so it is one of the sixteen even values 0 to 30. The four predicates
// split them by k's bits 16 and 4, each value in exactly one: 16 set and 4 clear here, 16 clear
// and 4 set in testsCrOnly, both clear in testsCtrAndCr, both set in branchesAlways.
bool decrementsOnly(unsigned k) { return k == 16 || k == 18 || k == 24 || k == 26; }
bool testsCrOnly(unsigned k) { return k == 4 || k == 6 || k == 12 || k == 14; }
bool testsCtrAndCr(unsigned k) { return k == 0 || k == 2 || k == 8 || k == 10; }
bool branchesAlways(unsigned k) { return k == 20 || k == 22 || k == 28 || k == 30; }

// The simplified name stem of a conditional branch, or null when BO says "always".
const char* simplifiedStem(unsigned k, unsigned bi) {
  // Indexed by bi % 4, the bit's place within its four-bit CR field, so bi 6 (field 1, place 2)
  // gives "bne" or "beq".
  static const char* const kIfFalse[4] = {"bge", "ble", "bne", "bns"};
  static const char* const kIfTrue[4] = {"blt", "bgt", "beq", "bso"};
  switch (k) {
    case 0: return "bdnzf";
    case 2: return "bdzf";
    case 8: return "bdnzt";
    case 10: return "bdzt";
    case 16: case 24: return "bdnz";
    case 18: case 26: return "bdz";
    case 4: case 6: return kIfFalse[bi % 4];
    case 12: case 14: return kIfTrue[bi % 4];
  }
  // For a k from branchOptions this is reached only by the branchesAlways values 20, 22, 28 and
  // 30.
  return nullptr;
}

// "+" or "-" from the hint bits of BO, or from the direction of the displacement when BO's lowest bit is set.
const char* predictionSuffix(unsigned bo, std::int64_t displacement) {
  const unsigned k = branchOptions(bo);
  // Worked cases: bo 7 (k 6, bit 2 set) gives "+" from bit 0. bo 13 (k 12, bit 2 clear) falls
  // through and, with bit 0 set, takes the displacement's sign: "-" for -8, "+" for the zero that
  // the register forms pass. bo 12 gives no suffix.
  if ((testsCrOnly(k) && (bo & 2u)) || (decrementsOnly(k) && (bo & 8u))) return (bo & 1u) ? "+" : "-";
  if (!(bo & 1u)) return "";
  return displacement < 0 ? "-" : "+";
}

// The raw form's single operand that spells BO and BI out.
PowerText rawConditionOperand(unsigned bo, unsigned bi) {
  PowerText text;
  // Writes lead, field and bit name, e.g. bo 4 with bi 6 gives "IF_NOT,cr1_EQ", and bo 0 with bi 2
  // gives "dCTR_NZERO_AND,cr0_NE".
  auto crBit = [&](const char* lead, bool negated) {
    text.add(lead).add("cr").decimal(bi / 4).add('_').add(conditionBitName(bi, negated));
  };
  switch (branchOptions(bo)) {
    case 0: crBit("dCTR_NZERO_AND,", true); break;
    case 2: crBit("dCTR_ZERO_AND,", true); break;
    case 4: case 6: crBit("IF_NOT,", false); break;
    case 8: crBit("dCTR_NZERO_AND,", false); break;
    case 10: crBit("dCTR_ZERO_AND,", false); break;
    case 12: case 14: crBit("IF,", false); break;
    case 16: case 24: text.add("dCTR_NZERO,").decimal(bi); break;
    case 18: case 26: text.add("dCTR_ZERO,").decimal(bi); break;
    // The branchesAlways values print BI as a bare number, e.g. "ALWAYS,0".
    default: text.add("ALWAYS,").decimal(bi); break;
  }
  return text;
}

// The condition operand of a simplified form: the CR bit ("cr%d_%s", or the bit name alone in cr0) for the forms
// that test the counter and a bit, the field "cr%d" (not cr0) for the forms that test a bit only.
void simplifiedConditionOperand(PowerDecodeState& s, unsigned bo, unsigned bi, bool crBitForm) {
  // BO bit 16 is set for the decrement-only and always forms, which take no condition operand.
  if (bo & 16u) return;
  const unsigned field = bi / 4;
  // Only this case names a single bit: bi 2 gives "EQ", bi 6 gives "cr1_EQ".
  if (crBitForm && testsCtrAndCr(branchOptions(bo))) {
    if (field == 0) return s.appendOperand(conditionBitName(bi, false));
    return s.appendOperand(PowerText().add("cr").decimal(field).add('_').add(conditionBitName(bi, false)));
  }
  // Otherwise the field alone is added, and nothing for cr0, so bi 2 adds nothing and bi 6 adds
  // "cr1".
  if (field != 0) s.numbered("cr", field);
}

// Target operand and comment of a direct branch.
void branchTarget(PowerDecodeState& s, std::int64_t offset, bool absolute) {
  if (absolute) {
    s.absolute(static_cast<std::uint64_t>(offset));
    // The absolute target is shown masked to its low 32 bits, as eight upper-case digits after the
    // optional prefix.
    s.setComment(PowerText().add("; ").add(s.prefix()).hex(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu, 8, true));
  } else {
    s.relative(offset);
    // The comment holds the full sum: address 0x1000 and offset -8 give "; 00000FF8" without the
    // prefix flag, beside the operand "$-8".
    s.setComment(PowerText().add("; ").add(s.prefix()).hex(s.address + static_cast<std::uint64_t>(offset), 8, true));
  }
}

void branchToRegister(PowerDecodeState& s, const PowerTableRow& row) {
  // Rows with key 528 take the "ctr" spelling; every other row takes "lr".
  const bool toCount = row.key == 528;
  const unsigned bo = s.bits(21, 25);
  const unsigned bi = s.bits(16, 20);
  const unsigned k = branchOptions(bo);
  const bool link = s.bit(0);
  // With simplification off, the row name keeps its raw form and gets one spelled-out condition
  // operand.
  if (!s.simplify) {
    s.setMnemonic(PowerText().add(row.name).add(link ? "l" : "").add(predictionSuffix(bo, 0)));
    return s.appendOperand(rawConditionOperand(bo, bi));
  }
  // The counter rows survive only as always or CR-only tests. bo 16 with key 528 is rejected,
  // while bo 12 with bi 2 there gives "beqctr" with no operand. bo 20 without link on another row
  // gives "blr".
  const char* stem = branchesAlways(k) ? "b" : (toCount && !testsCrOnly(k)) ? nullptr : simplifiedStem(k, bi);
  if (!stem) return s.reject();
  s.setMnemonic(
      PowerText().add(stem).add(toCount ? "ctr" : "lr").add(link ? "l" : "").add(predictionSuffix(bo, 0)));
  // crBitForm is false for the counter rows, so a CR-only test there gets the field form.
  simplifiedConditionOperand(s, bo, bi, !toCount);
}

}  // namespace

// negated picks the complement at the same place, so bi 5 gives "GT" or "LE".
const char* conditionBitName(unsigned bi, bool negated) {
  static const char* const kNames[4] = {"LT", "GT", "EQ", "SO"};
  static const char* const kNegated[4] = {"GE", "LE", "NE", "NS"};
  return negated ? kNegated[bi % 4] : kNames[bi % 4];
}

void decodeConditionalBranch(PowerDecodeState& s) {
  const unsigned bo = s.bits(21, 25);
  const unsigned bi = s.bits(16, 20);
  const bool link = s.bit(0);
  const bool absolute = s.bit(1);
  // The word displacement keeps its two zero bits and is sign-extended from 16 bits, so a field of
  // 0xFFF8 gives -8.
  const std::int64_t displacement = powerSignExtend(s.word & 0xFFFCu, 16);
  // Without simplification, or when BO branches always, the raw "bc" names are used, so an always
  // branch prints "ALWAYS," and BI even in simplified mode.
  const char* stem = s.simplify ? simplifiedStem(branchOptions(bo), bi) : nullptr;
  if (stem) {
    static const char* const kEndings[4] = {"", "l", "a", "la"};
    // The ending index is link plus twice absolute, so both set gives "la". bo 12, bi 2, no link
    // and displacement -8 print "beq" with only the target "$-8".
    s.setMnemonic(PowerText().add(stem).add(kEndings[link + 2 * absolute]).add(predictionSuffix(bo, displacement)));
    simplifiedConditionOperand(s, bo, bi, true);
  } else {
    static const char* const kNames[4] = {"bc", "bcl", "bca", "bcla"};
    s.setMnemonic(kNames[link + 2 * absolute]);
    s.appendOperand(rawConditionOperand(bo, bi));
  }
  // The target is appended last, after any condition operand.
  branchTarget(s, displacement, absolute);
}

void decodeSystemCall(PowerDecodeState& s) {
  s.setMnemonic("sc");
  // The field in bits 5 to 11 is shown only when the effective features share a bit with this
  // mask.
  if (s.hasFeature(0x10000800)) s.decimal(s.bits(5, 11));
}

void decodeBranch(PowerDecodeState& s) {
  static const char* const kNames[4] = {"b", "bl", "ba", "bla"};
  const bool absolute = s.bit(1);
  s.setMnemonic(kNames[s.bit(0) + 2 * absolute]);
  // The word displacement is sign-extended from 26 bits, so a field of 0x03FFFFFC gives -4.
  branchTarget(s, powerSignExtend(s.word & 0x03FFFFFCu, 26), absolute);
}

// Bits 1 to 10 form the extended opcode that is looked up in the primary-19 table.
void decodePrimary19(PowerDecodeState& s) { decodePrimary19Row(s, s.tables.primary19.find(s.bits(1, 10))); }

void decodePrimary19Row(PowerDecodeState& s, const PowerTableRow& row) {
  // A row whose feature or 64-bit requirement fails is rejected, so the caller prints the word as
  // undecodable.
  if (!s.accepts(row)) return s.reject();
  // Only the copied attribute of the row passes into the result word.
  s.result |= static_cast<std::uint16_t>(row.attributes & kPowerAttributeCopied);
  // Form 2 prints three 5-bit fields as one operand "a,b,c". Form 3 prints two CR fields from bits
  // 23-25 and 18-20, e.g. "cr1,cr2". Form 4 has no operands. Form 7 prints two decimal operands
  // from bits 21-25 and 11-20.
  switch (row.form) {
    case 1:
      return branchToRegister(s, row);
    case 2:
      s.setMnemonic(row.name);
      return s.appendOperand(
          PowerText().decimal(s.bits(21, 25)).add(',').decimal(s.bits(16, 20)).add(',').decimal(s.bits(11, 15)));
    case 3:
      s.setMnemonic(row.name);
      return s.appendOperand(PowerText().add("cr").decimal(s.bits(23, 25)).add(",cr").decimal(s.bits(18, 20)));
    case 4:
      return s.setMnemonic(row.name);
    case 7:
      s.setMnemonic(row.name);
      s.decimal(s.bits(21, 25));
      return s.decimal(s.bits(11, 20));
  }
  // Any other form is rejected.
  s.reject();
}

}  // namespace disasm
}  // namespace vexaov
