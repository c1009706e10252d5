// Context instructions (primary 0), immediate arithmetic and the D-form loads and stores, the 64-bit DS-form loads
// and stores (58, 62) and the rotates (20 to 23, 30).
#include <cstring>

#include "disasm/power/PowerFamilies.h"

namespace vexaov {
namespace disasm {
namespace {

// TO values that have a simplified trap name. Any other value returns nullptr, and the raw form is
// printed instead.
const char* trapImmediateName(unsigned to) {
  switch (to) {
    case 1: return "twlgti";
    case 2: return "twllti";
    case 4: return "tweqi";
    case 5: return "twlgei";
    case 6: return "twllei";
    case 8: return "twgti";
    case 12: return "twgei";
    case 16: return "twlti";
    case 20: return "twlei";
    case 24: return "twnei";
  }
  return nullptr;
}

// The simplified forms of the immediate family; false when the word keeps its raw form.
bool simplifiedImmediate(PowerDecodeState& s, unsigned primary, const PowerTableRow& row) {
  // Every false return happens before any output is written, so the caller can fall through to the
  // raw decode.
  const std::uint32_t immediate = s.bits(0, 15);
  const std::int64_t value = powerSignExtend(immediate, 16);
  const unsigned rD = s.bits(21, 25);
  const unsigned rA = s.bits(16, 20);
  switch (primary) {
    case 3:
      if (const char* name = trapImmediateName(rD)) {
        s.setMnemonic(name);
        s.gpr(rA);
        s.decimal(value);
        s.characterComment(immediate);
        return true;
      }
      return false;
    case 10:
    case 11:
      // With bit 21 set, the raw compare is kept. With it clear, the cr field is printed only when
      // non-zero; for example, bits 23 to 25 equal to 2 put cr2 first.
      if (s.bit(21)) return false;
      s.setMnemonic(primary == 11 ? "cmpwi" : "cmplwi");
      if (s.bits(23, 25) != 0) s.numbered("cr", s.bits(23, 25));
      s.gpr(rA);
      s.hex(immediate);
      return true;
    case 24:
      // Only a word whose bits 0 to 25 are all zero prints as nop.
      if ((s.word & 0x03FFFFFFu) != 0) return false;
      s.setMnemonic("nop");
      return true;
  }
  // An rA of 0 reads as zero, so primaries 14 and 15 become li and lis with the signed immediate.
  if ((primary == 14 || primary == 15) && rA == 0) {
    s.setMnemonic(primary == 14 ? "li" : "lis");
    s.gpr(rD);
    s.decimal(value);
    return true;
  }
  // A negative immediate on primaries 12 to 15 prints as a subtract of its magnitude, keeping the
  // row name after its first four letters; a row named addic gives subic. For example, an
  // immediate of 0xFFF0 is -16 and prints as 16.
  if (primary >= 12 && primary <= 15 && value < 0) {
    s.setMnemonic(PowerText().add("subi").add(row.name + 4));
    s.gpr(rD);
    s.gpr(rA);
    s.decimal(-value);
    s.characterComment(immediate);
    return true;
  }
  return false;
}

// rA, rS and the decimal numbers of a simplified rotate.
void rotateOperands(PowerDecodeState& s, const PowerSimplifiedRotate& simplified) {
  s.setMnemonic(simplified.name, s.bit(0));
  s.gpr(s.bits(16, 20));
  s.gpr(s.bits(21, 25));
  s.decimal(simplified.first);
  if (simplified.second >= 0) s.decimal(simplified.second);
}

bool simplifiedRotate(PowerDecodeState& s, unsigned primary) {
  // rlwnm with MB 0 and ME 31 prints as rotlw.
  if (primary == 23) {
    if (s.bits(6, 10) != 0 || s.bits(1, 5) != 31) return false;
    s.setMnemonic("rotlw", s.bit(0));
    s.gpr(s.bits(16, 20));
    s.gpr(s.bits(21, 25));
    s.gpr(s.bits(11, 15));
    return true;
  }
  PowerSimplifiedRotate simplified;
  // With the limit at 17, a shift of up to 17 prints as rotlwi, and a larger one as rotrwi 32 -
  // SH; SH 20 gives rotrwi 12.
  if (!powerSimplifyRotate(primary == 20, static_cast<int>(s.bits(11, 15)), static_cast<int>(s.bits(6, 10)),
                           static_cast<int>(s.bits(1, 5)), 17, &simplified)) {
    return false;
  }
  rotateOperands(s, simplified);
  return true;
}

}  // namespace

void powerMemoryOperand(PowerDecodeState& s, std::int64_t displacement, unsigned base) {
  // The sign-extended displacement is reinterpreted as an unsigned 64-bit address, so -8 becomes
  // 0xFFFFFFFFFFFFFFF8.
  if (base == 0) return s.absolute(static_cast<std::uint64_t>(displacement));
  s.displacement(displacement, base);
}

// Checks run in order and the first match wins. For rlwinm: SH 0, MB 0, ME 27 gives clrrwi 4; SH
// 5, MB 0, ME 26 gives slwi 5; SH 27, MB 5, ME 31 gives srwi 5; SH 10, MB 24, ME 31 gives extrwi
// 8,2; SH 4, MB 2, ME 27 gives clrlslwi 6,4.
bool powerSimplifyRotate(bool insert, int sh, int mb, int me, int rotateLeftMax, PowerSimplifiedRotate* out) {
  const auto set = [out](const char* name, int first, int second = -1) {
    *out = PowerSimplifiedRotate{name, first, second};
    return true;
  };
  if (insert) {
    // Insertions print only when the mask does not wrap (MB <= ME), so the field width stays positive.
    if (mb <= me && sh == 31 - me) return set("insrwi", me - mb + 1, mb);
    if (mb <= me && mb == 32 - sh) return set("inslwi", me - mb + 1, mb);
    return false;
  }
  if (sh == 0) {
    if (mb == 0) return set("clrrwi", 31 - me);
    if (me == 31) return set("clrlwi", mb);
  } else if (mb == 0) {
    if (me == 31) return sh <= rotateLeftMax ? set("rotlwi", sh) : set("rotrwi", 32 - sh);
    if (me == 31 - sh) return set("slwi", sh);
  } else if (me == 31 && mb == 32 - sh) {
    return set("srwi", mb);
  }
  // Example: SH 3, MB 0, ME 7 misses rotlwi and slwi above and gives extlwi 8,3.
  if (mb == 0) return set("extlwi", me + 1, sh);
  // An extraction from the right needs SH + MB >= 32, else its start bit would be negative.
  if (me == 31 && sh + mb >= 32) return set("extrwi", 32 - mb, sh + mb - 32);
  if (me == 31 - sh && sh + mb <= 31) return set("clrlslwi", sh + mb, sh);
  return false;
}

void decodeContext(PowerDecodeState& s) {
  if (!s.hasFeature(0x12040800)) return s.reject();
  const std::uint32_t low = s.bits(0, 15);
  switch (low) {
    case 4: return s.setMnemonic("restucontext");
    case 8: return s.setMnemonic("copyucontext");
    case 12: return s.setMnemonic("swapucontext");
    case 14: return s.setMnemonic("swapccontext");
  }
  // Example: a low halfword of 0xFFF9 has low bits 1, so it prints as loadcontext. Clearing those
  // three bits leaves 0xFFF8, which prints as displacement -8 from the base in bits 16 to 20.
  if ((low & 7u) != 1 && (low & 7u) != 3) return s.reject();
  s.setMnemonic((low & 7u) == 1 ? "loadcontext" : "savecontext");
  s.displacement(powerSignExtend(low & ~7u, 16), s.bits(16, 20));
}

void decodeImmediateOrMemory(PowerDecodeState& s) {
  const unsigned primary = s.word >> 26;
  // The row is picked directly by primary opcode. A row with no name rejects the word.
  const PowerTableRow& row = s.tables.byOpcode[primary];
  if (!row.name) return s.reject();
  if (primary >= 48 && primary <= 55 && !s.hasFeature(0xFFFFFF4137C1Full)) return s.reject();
  // Simplification is tried first; when it declines, the raw form follows.
  if (s.simplify && simplifiedImmediate(s, primary, row)) return;
  const std::uint32_t immediate = s.bits(0, 15);
  const std::int64_t value = powerSignExtend(immediate, 16);
  const unsigned rD = s.bits(21, 25);
  const unsigned rA = s.bits(16, 20);
  s.setMnemonic(row.name);
  // Forms 5 and 6 print the cr field and bit 21 as one crN,L operand, then rA and the immediate as
  // signed decimal (form 5) or hex (form 6). Form 9 always prints the displacement with its base,
  // even when the base is 0.
  switch (row.form) {
    case 1:
    case 3:
      s.gpr(rD);
      return powerMemoryOperand(s, value, rA);
    case 2:
      s.gpr(rD);
      s.gpr(rA);
      s.decimal(value);
      return s.characterComment(immediate);
    case 4:
      s.gpr(rA);
      s.gpr(rD);
      s.hex(immediate);
      return s.characterComment(immediate);
    case 5:
    case 6:
      s.appendOperand(PowerText().add("cr").decimal(s.bits(23, 25)).add(',').decimal(s.bit(21)));
      s.gpr(rA);
      return row.form == 5 ? s.decimal(value) : s.hex(immediate);
    case 7:
      s.decimal(rD);
      s.gpr(rA);
      s.decimal(value);
      return s.characterComment(immediate);
    case 8:
      s.fpr(rD);
      return powerMemoryOperand(s, value, rA);
    case 9:
      s.fpr(rD);
      s.displacement(value, rA);
      return s.setComment("; POWER instruction");
  }
  s.reject();
}

void decodeMemory64(PowerDecodeState& s) {
  const unsigned variant = s.bits(0, 1);
  // Bits 0 and 1 choose the variant, and a variant of 3 is rejected.
  if (!s.allows64Bit() || !s.hasFeature(0x2000) || variant == 3) return s.reject();
  static const char* const kLoads[3] = {"ld", "ldu", "lwa"};
  static const char* const kStores[3] = {"std", "stdu", "???"};
  s.setMnemonic((s.word >> 26) == 58 ? kLoads[variant] : kStores[variant]);
  s.gpr(s.bits(21, 25));
  // Masking with 0xFFFC drops the variant bits from the displacement, so a low halfword of 0xFFF9
  // becomes 0xFFF8, which is -8.
  const std::int64_t displacement = powerSignExtend(s.word & 0xFFFCu, 16);
  const unsigned base = s.bits(16, 20);
  // A base of r0 prints an absolute address, except for variant 1, which keeps the
  // displacement(base) form.
  if (base == 0 && variant != 1) return s.absolute(static_cast<std::uint64_t>(displacement));
  s.displacement(displacement, base);
}

void decodeRotate32(PowerDecodeState& s) {
  // Indexed by primary minus 20. Primary 22 is rejected before the index is used.
  static const char* const kNames[4] = {"rlwimi", "rlwinm", "rlmi", "rlwnm"};
  const unsigned primary = s.word >> 26;
  if (primary == 22) return s.reject();
  if (s.simplify && simplifiedRotate(s, primary)) return;
  s.setMnemonic(kNames[primary - 20], s.bit(0));
  s.gpr(s.bits(16, 20));
  s.gpr(s.bits(21, 25));
  // Primary 23 takes its shift from a register; the others print SH as a decimal. MB and ME follow
  // in both cases.
  if (primary == 23) {
    s.gpr(s.bits(11, 15));
  } else {
    s.decimal(s.bits(11, 15));
  }
  s.decimal(s.bits(6, 10));
  s.decimal(s.bits(1, 5));
}

void decodeRotate64(PowerDecodeState& s) {
  const unsigned mask = s.bits(6, 10) | s.bit(5) << 5;
  // With bit 4 clear, bits 2 and 3 pick one of four names. With bit 4 set, bits 1 to 4 must be 8
  // or 9.
  if (!s.bit(4)) {
    static const char* const kNames[4] = {"rldicl", "rldicr", "rldic", "rldimi"};
    s.setMnemonic(kNames[s.bits(2, 3)], s.bit(0));
    s.gpr(s.bits(16, 20));
    s.gpr(s.bits(21, 25));
    s.decimal(s.bits(11, 15) | s.bit(1) << 5);
    return s.decimal(mask);
  }
  const unsigned variant = s.bits(1, 4);
  if (variant != 8 && variant != 9) return s.reject();
  s.setMnemonic(variant == 8 ? "rldcl" : "rldcr", s.bit(0));
  s.gpr(s.bits(16, 20));
  s.gpr(s.bits(21, 25));
  s.gpr(s.bits(11, 15));
  s.decimal(mask);
}

}  // namespace disasm
}  // namespace vexaov
