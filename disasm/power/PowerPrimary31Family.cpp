// Primary 31: the X-form main table, the XO-form arithmetic, isel, sradi, the extended-storage table and the hand-off
// of the register moves, dispatched on bits 1 to 10.
#include <cstring>

#include "disasm/power/PowerFamilies.h"

namespace vexaov {
namespace disasm {
namespace {

// Feature masks shared by several handlers below.
constexpr std::uint64_t kBookE = 0x1AEC0800;
constexpr std::uint64_t kEmbeddedCategory = 0x10000800;

// Exact name match; row.name is passed to strcmp, so it must not be null.
bool named(const PowerTableRow& row, const char* name) { return std::strcmp(row.name, name) == 0; }

// A 10-bit number with its two 5-bit halves swapped: bits 16 to 20 form the low part and bits 11
// to 15 the high part. For example, 16 and 1 give 16 + 32 = 48.
unsigned splitNumber(const PowerDecodeState& s) { return s.bits(16, 20) | s.bits(11, 15) << 5; }

// The register-form counterpart of trapImmediateName, with the same TO values. Others return
// nullptr.
const char* trapName(unsigned to) {
  switch (to) {
    case 1: return "twlgt";
    case 2: return "twllt";
    case 4: return "tweq";
    case 5: return "twlge";
    case 6: return "twlle";
    case 8: return "twgt";
    case 12: return "twge";
    case 16: return "twlt";
    case 20: return "twle";
    case 24: return "twne";
  }
  return nullptr;
}

void registers(PowerDecodeState& s, unsigned first, unsigned second) {
  s.gpr(first);
  s.gpr(second);
}

// The stream-touch operands: rA, rB, the stream (bits 21, 22) and, without simplification, the transient bit.
void streamOperands(PowerDecodeState& s) {
  registers(s, s.bits(16, 20), s.bits(11, 15));
  s.hex(s.bits(21, 22));
  if (!s.simplify) s.hex(s.bit(25));
}

// Setting kPowerSelect makes disassemble report the instruction as conditional. The operands are
// rD, rA and rB, then the cr field from bits 8 to 10, then the name of the condition bit from bits
// 6 and 7.
void decodeIsel(PowerDecodeState& s) {
  if (!s.hasFeature(kBookE)) return s.reject();
  s.result |= kPowerSelect;
  s.setMnemonic("isel");
  s.gpr(s.bits(21, 25));
  registers(s, s.bits(16, 20), s.bits(11, 15));
  s.numbered("cr", s.bits(8, 10));
  s.appendOperand(conditionBitName(s.bits(6, 7), false));
}

void decodeSradi(PowerDecodeState& s) {
  // Reached for keys 413, 826 and 827, and only when 64-bit decoding is allowed. The shift is bits
  // 11 to 15 with bit 1 as the sixth bit, so 3 with bit 1 set is 35.
  if (!s.allows64Bit()) return s.reject();
  s.setMnemonic("sradi", s.bit(0));
  registers(s, s.bits(16, 20), s.bits(21, 25));
  s.decimal(s.bits(11, 15) | s.bit(1) << 5);
}

// mulhdu, mulhwu, mulhd and mulhw have no OE bit, and the POWER rows no overflow form.
bool hasOverflowForm(const PowerTableRow& row) {
  return row.key != 9 && row.key != 11 && row.key != 73 && row.key != 75 && row.features != 0x2;
}

void decodeXoRow(PowerDecodeState& s, const PowerTableRow& row) {
  if (!s.accepts(row)) return s.reject();
  s.result |= static_cast<std::uint16_t>(row.attributes & kPowerAttributeCopied);
  // Bit 10 appends o and bit 0 appends a period, in that order, so both together give o.
  s.setMnemonic(PowerText().add(row.name).add(s.bit(10) ? "o" : "").add(s.bit(0) ? "." : ""));
  s.gpr(s.bits(21, 25));
  s.gpr(s.bits(16, 20));
  // Form 3 prints only two registers.
  if (row.form != 3) s.gpr(s.bits(11, 15));
}

void decodeExtendedStorageRow(PowerDecodeState& s, const PowerTableRow& row) {
  if (!s.accepts(row)) return s.reject();
  s.result |= static_cast<std::uint16_t>(row.attributes & kPowerAttributeCopied);
  const unsigned rA = s.bits(16, 20), rB = s.bits(11, 15);
  switch (row.form) {
    case 0:
      s.setMnemonic(row.name);
      s.vr(s.bits(21, 25));
      return registers(s, rA, rB);
    case 1:
      s.setMnemonic(s.simplify && s.bit(25) ? "dstte" : row.name);
      return streamOperands(s);
    case 2:
      // On cores with this mask, key 494 prints as mttmr: the tmr number from the swapped split
      // field, then rS. On other cores the same key prints as icbtlse.
      if (row.key == 494 && s.hasFeature(0x20000000)) {
        s.setMnemonic("mttmr");
        s.numbered("tmr", splitNumber(s));
        return s.gpr(s.bits(21, 25));
      }
      s.setMnemonic(row.key == 494 ? "icbtlse" : row.name);
      s.decimal(s.bits(21, 25));
      return registers(s, rA, rB);
    case 3:
      // Embedded-category cores print msgclr with rB alone. Other cores need the 0x80000 mask for
      // icblce, or the word is rejected.
      if (s.hasFeature(kEmbeddedCategory)) {
        s.setMnemonic("msgclr");
        return s.gpr(rB);
      }
      if (!s.hasFeature(0x80000)) return s.reject();
      s.setMnemonic("icblce");
      s.decimal(s.bits(21, 25));
      return registers(s, rA, rB);
  }
  s.reject();
}

// tlbwe (key 978) by the core's TLB model.
void decodeTlbWrite(PowerDecodeState& s, const PowerTableRow& row) {
  // Under simplification, bits 11 to 15 choose the name: 0 gives tlbwehi, 1 gives tlbwelo, and
  // anything higher rejects. The raw form appends the field as a decimal instead.
  const unsigned word = s.bits(11, 15);
  if (s.hasFeature(0x1000040)) {
    if (s.simplify && word > 1) return s.reject();
    s.setMnemonic(!s.simplify ? "tlbwe" : word == 0 ? "tlbwehi" : "tlbwelo");
    registers(s, s.bits(21, 25), s.bits(16, 20));
    if (!s.simplify) s.decimal(word);
    return;
  }
  // Book E cores print a bare tlbwe with no operands.
  if (s.hasFeature(kBookE)) return s.setMnemonic("tlbwe");
  s.setMnemonic(row.name);
  s.gpr(s.bits(11, 15));
}

// tlbre (key 946) by the core's TLB model.
void decodeTlbRead(PowerDecodeState& s, const PowerTableRow& row) {
  // Book E cores print the bare row name. Other cores follow the same hi/lo split as tlbwe.
  if (s.hasFeature(kBookE)) return s.setMnemonic(row.name);
  const unsigned word = s.bits(11, 15);
  if (s.simplify && word > 1) return s.reject();
  s.setMnemonic(!s.simplify ? row.name : word == 0 ? "tlbrehi" : "tlbrelo");
  registers(s, s.bits(21, 25), s.bits(16, 20));
  if (!s.simplify) s.decimal(word);
}

void decodeTlbInvalidate(PowerDecodeState& s) {
  // Indexed by bits 21 and 22. The raw form prints the type, plus registers only for types 2 and
  // 3. Simplified, types 0 and 1 have no operands, type 2 repeats the 2, and type 3 omits rA when
  // it is 0.
  static const char* const kNames[4] = {"tlbilxlpid", "tlbilxpid", "tlbilx", "tlbilxva"};
  const unsigned type = s.bits(21, 22);
  const unsigned rA = s.bits(16, 20), rB = s.bits(11, 15);
  if (!s.simplify) {
    s.setMnemonic("tlbilx");
    s.decimal(type);
    if (type >= 2) registers(s, rA, rB);
    return;
  }
  s.setMnemonic(kNames[type]);
  if (type == 2) {
    s.decimal(2);
    registers(s, rA, rB);
  } else if (type == 3) {
    if (rA != 0) s.gpr(rA);
    s.gpr(rB);
  }
}

// Returns false before writing any output, so decodeMainRow can continue with the raw form.
bool simplifiedMainRow(PowerDecodeState& s, const PowerTableRow& row) {
  const unsigned rS = s.bits(21, 25), rA = s.bits(16, 20), rB = s.bits(11, 15);
  if (named(row, "tw")) {
    const char* name = trapName(rS);
    if (!name) return false;
    s.setMnemonic(name);
    registers(s, rA, rB);
    return true;
  }
  // or or nor with rS equal to rB prints as mr or not over rA and rS, keeping the record bit.
  if ((named(row, "nor") || named(row, "or")) && rS == rB) {
    s.setMnemonic(named(row, "or") ? "mr" : "not", s.bit(0));
    registers(s, rA, rS);
    return true;
  }
  return false;
}

void decodeMainRow(PowerDecodeState& s, const PowerTableRow& row) {
  if (!s.accepts(row)) return s.reject();
  // Form-9 rows decode only as record forms; a clear bit 0 rejects the word.
  if (row.form == 9 && !s.bit(0)) return s.reject();
  // The attributes are merged before simplification, so simplified forms keep them too.
  s.result |= static_cast<std::uint16_t>(row.attributes & kPowerAttributeCopied);
  if (s.simplify && simplifiedMainRow(s, row)) return;
  const bool record = s.bit(0);
  const unsigned rD = s.bits(21, 25), rA = s.bits(16, 20), rB = s.bits(11, 15);
  const unsigned field = s.bits(23, 25);
  s.setMnemonic(row.name, record);
  switch (row.form) {
    case 0:
      // wait prints its two fields only when bits 20 to 22 are not all zero; otherwise it has no
      // operands.
      if (named(row, "wait") && s.bits(20, 22) != 0) {
        s.decimal(s.bits(21, 22));
        s.decimal(s.bit(20));
      }
      return;
    case 1:
    case 2:
    case 9:
    case 10:
      // On Book E cores tlbsx drops rD.
      if (named(row, "tlbsx") && s.hasFeature(kBookE)) return registers(s, rA, rB);
      s.gpr(rD);
      return registers(s, rA, rB);
    case 3:
    case 12:
      return registers(s, rD, rB);
    case 43:
      return s.gpr(rB);
    case 4:
      s.fpr(rD);
      return s.fpr(rB);
    case 5:
      s.gpr(rD);
      // mfcr with bit 20 set becomes mfocrf, followed by the mask in bits 12 to 19 in hex.
      if (named(row, "mfcr") && s.bit(20)) {
        s.setMnemonic("mfocrf", record);
        s.hex(s.bits(12, 19));
      }
      return;
    case 6:
      return s.fpr(rD);
    case 7:
      s.gpr(rD);
      return s.numbered("sr", s.bits(16, 19));
    case 8:
      s.gpr(rA);
      return registers(s, rD, rB);
    case 11:
      return registers(s, rA, rD);
    case 13:
      return s.gpr(rD);
    case 14:
      s.numbered("sr", s.bits(16, 19));
      return s.gpr(rD);
    case 15:
      registers(s, rA, rD);
      return s.decimal(rB);
    case 16:
      // cmp or cmpl with cr field 0 and bit 21 clear simplify to cmpw or cmplw. Otherwise the
      // crN,L pair comes first; field 3 with bit 21 set gives cr3,1.
      if (s.simplify && field == 0 && !s.bit(21)) {
        s.setMnemonic(named(row, "cmp") ? "cmpw" : "cmplw", record);
        return registers(s, rA, rB);
      }
      s.appendOperand(PowerText().add("cr").decimal(field).add(',').decimal(s.bit(21)));
      return registers(s, rA, rB);
    case 17:
      s.numbered("cr", field);
      s.fpr(rA);
      return s.fpr(rB);
    case 18:
      return s.setOperands(PowerText().add("cr").decimal(field).add(",cr").decimal(s.bits(18, 20)).c_str());
    case 19:
      return s.setOperands(PowerText().add("cr").decimal(field).c_str());
    case 20:
      return s.setOperands(PowerText().add("cr").decimal(field).add(",0x").hex(s.bits(12, 15), 1, false).c_str());
    case 21:
      s.decimal(rD);
      return registers(s, rA, rB);
    case 22:
      // On Book E cores, icbt, dcbtst and dcbt first print bits 21 to 25 as a decimal. On embedded
      // cores, dcba becomes dcbal when bit 21 is set.
      if ((named(row, "icbt") || named(row, "dcbtst") || named(row, "dcbt")) && s.hasFeature(kBookE)) s.decimal(rD);
      if (named(row, "dcba") && s.hasFeature(kEmbeddedCategory)) s.setMnemonic(s.bit(21) ? "dcbal" : "dcba", record);
      return registers(s, rA, rB);
    case 23:
    case 32:
      return;
    case 24:
      return s.decimal(rD);
    case 25:
      if (row.key == 978) return decodeTlbWrite(s, row);
      return s.gpr(rB);
    case 26:
      s.fpr(rD);
      return registers(s, rA, rB);
    case 27:
      if (row.key == 946) return decodeTlbRead(s, row);
      registers(s, rD, rA);
      return s.decimal(rB);
    case 28:
    case 29:
      // Under simplification, bit 25 selects dstt or dststt, and streamOperands then omits that
      // bit.
      if (s.simplify && s.bit(25)) s.setMnemonic(row.form == 28 ? "dstt" : "dststt", record);
      return streamOperands(s);
    case 30:
      // With bit 25 set and stream 0, simplification gives dssall with no operands.
      if (s.simplify && s.bit(25) && s.bits(21, 22) == 0) return s.setMnemonic("dssall", record);
      s.hex(s.bits(21, 22));
      if (!s.simplify) s.hex(s.bit(25));
      return;
    case 31:
      s.vr(rD);
      return registers(s, rA, rB);
    case 33:
      s.gpr(rD);
      return s.vr(rA);
    case 34:
      s.vr(rD);
      return s.gpr(rA);
    case 35:
      s.gpr(rD);
      return s.numbered("pmr", splitNumber(s));
    case 36:
      s.numbered("pmr", splitNumber(s));
      return s.gpr(rD);
    case 37:
      // The name depends on the core: dcread on cores with this mask, icbtls on other Book E
      // cores; every other core rejects the word.
      if (s.hasFeature(0x1000060)) {
        s.result |= 0x0002;
        s.setMnemonic("dcread", record);
        s.gpr(rD);
        return registers(s, rA, rB);
      }
      if (!s.hasFeature(kBookE)) return s.reject();
      s.setMnemonic("icbtls", record);
      s.decimal(rD);
      return registers(s, rA, rB);
    case 38:
      // Byte reverse (extended build): the halfword form when bit 11 is set.
      if (named(row, "?????")) s.setMnemonic(s.bit(11) ? "e_byterevh" : "e_byterevw", record);
      return registers(s, rD, rA);
    case 39:
      // Non-Book E cores print eieio with no operands. Book E cores print mbar with bits 21 to 25.
      if (!s.hasFeature(kBookE)) return s.setMnemonic("eieio", record);
      s.setMnemonic("mbar", record);
      return s.decimal(rD);
    case 40:
      if (!s.hasFeature(kEmbeddedCategory)) return s.reject();
      s.setMnemonic("ldepx", record);
      s.gpr(rD);
      return registers(s, rA, rB);
    case 41:
      if (!s.hasFeature(kEmbeddedCategory)) return s.reject();
      s.setMnemonic(s.bit(21) ? "dcbzlep" : "dcbzep", record);
      return registers(s, rA, rB);
    case 42:
      if (s.hasFeature(kEmbeddedCategory)) {
        s.setMnemonic(s.bit(21) ? "dcbzl" : "dcbz", record);
      } else if (s.hasFeature(0xFFFFFFFFFFBFFull)) {
        s.setMnemonic("dcbz", record);
      } else {
        return s.reject();
      }
      return registers(s, rA, rB);
    case 44:
      return decodeTlbInvalidate(s);
    case 45:
      s.gpr(rD);
      return s.numbered("tmr", splitNumber(s));
  }
  s.reject();
}

}  // namespace

void decodePrimary31(PowerDecodeState& s) {
  // These two whole words take priority over every key-based dispatch, but only on cores with this
  // mask.
  if ((s.word == 0x7C00040Cu || s.word == 0x7C00044Cu) && s.hasFeature(0x02040000)) {
    return s.setMnemonic(s.word == 0x7C00040Cu ? "bblels" : "bbelr");
  }
  const unsigned key = s.bits(1, 10);
  // isel takes every key whose low five bits are 15, except those whose low seven bits are 111.
  // Keys 15, 47 and 79 come here; 111 and 239 do not.
  if ((key & 0x1F) == 15 && (key & 0x7F) != 111) return decodeIsel(s);
  const PowerTableRow& row = s.tables.primary31.find(key);
  // The tables are tried in order: main, XO, extended storage, then the fixed keys. The first hit
  // wins.
  if (&row != &kPowerRowNotFound) return decodeMainRow(s, row);
  // The XO key drops bit 10, so key 522 looks up row 266. With bit 10 set, the row is used only
  // when hasOverflowForm allows it.
  const PowerTableRow& arithmetic = s.tables.xoForm.find(key & 0x1FF);
  if (&arithmetic != &kPowerRowNotFound && (!(key & 0x200) || hasOverflowForm(arithmetic))) {
    return decodeXoRow(s, arithmetic);
  }
  const PowerTableRow& storage = s.tables.extendedStorage.find(key);
  if (&storage != &kPowerRowNotFound) return decodeExtendedStorageRow(s, storage);
  switch (key) {
    case 144: case 323: case 339: case 371: case 451: case 467:
      return decodeRegisterMove(s, key);
    case 413: case 826: case 827:
      return decodeSradi(s);
    case 97:
      // Key 97 is decoded through primary-19 row 97.
      return decodePrimary19Row(s, s.tables.primary19.find(97));
  }
  s.reject();
}

}  // namespace disasm
}  // namespace vexaov
