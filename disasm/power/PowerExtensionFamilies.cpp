// Primary 4 (vector, signal-processing, paired-single and multiply-accumulate families, one per core by its
// features) and the paired-single quantised loads and stores of primaries 56, 57, 60 and 61.
#include <string_view>

#include "disasm/power/PowerExtensionTables.h"
#include "disasm/power/PowerFamilies.h"

namespace vexaov {
namespace disasm {
namespace {

// Masks tested in turn by decodePrimary4. A core that matches more than one of them gets the
// family of the first match.
constexpr std::uint64_t kVectorCores = 0x90000;
constexpr std::uint64_t kSignalProcessingCores = 0x1EEC0800;
constexpr std::uint64_t kPairedSingleCores = 0x20000;
constexpr std::uint64_t kMultiplyAccumulateCores = 0x1000000;

// Table lookups return the shared kPowerRowNotFound object on a miss, so a miss is recognised by
// its address, not by its contents.
bool found(const PowerTableRow& row) { return &row != &kPowerRowNotFound; }

// Operands by row form; forms 0, 11 and 12 print alike. Forms 3 and 9 read vA as a signed 5-bit
// number, so 0x1F prints as -1. A form not listed rejects the word after the mnemonic has already
// been set.
void vectorOperands(PowerDecodeState& s, const PowerTableRow& row) {
  const unsigned vD = s.bits(21, 25), vA = s.bits(16, 20), vB = s.bits(11, 15), vC = s.bits(6, 10);
  switch (row.form) {
    case 0: case 11: case 12:
      s.vr(vD), s.vr(vA), s.vr(vB);
      return;
    case 1: return s.vr(vD), s.vr(vB);
    case 2: return s.vr(vD), s.vr(vB), s.hex(vA);
    case 3: case 9: return s.vr(vD), s.decimal(powerSignExtend(vA, 5));
    case 4: return s.vr(vD);
    case 5: return s.vr(vB);
    case 6: return s.vr(vD), s.vr(vA), s.vr(vB), s.vr(vC);
    case 7:
      // Under simplification, a form-7 row with equal sources and a zero vC prints as vmrp with
      // two operands. Otherwise the 4-bit field in bits 6 to 9 is the fourth operand.
      if (s.simplify && vA == vB && vC == 0) return s.setMnemonic("vmrp"), s.vr(vD), s.vr(vA);
      return s.vr(vD), s.vr(vA), s.vr(vB), s.hex(s.bits(6, 9));
    case 8: return s.vr(vD), s.vr(vA), s.vr(vC), s.vr(vB);
    case 10: case 13:
      // Forms 10 and 13 with equal sources simplify to vmr and vnot.
      if (s.simplify && vA == vB) return s.setMnemonic(row.form == 10 ? "vmr" : "vnot"), s.vr(vD), s.vr(vA);
      return s.vr(vD), s.vr(vA), s.vr(vB);
  }
  s.reject();
}

void decodeVector(PowerDecodeState& s) {
  const PowerExtensionTables& tables = powerExtensionTables();
  // The first hit wins, in this order: the 11-bit VX key, the 10-bit VC key, then the 6-bit VA
  // key. A VX row therefore shadows any VC or VA row with the same low bits. Bit 10 becomes the
  // record flag only when the VC lookup is the one that matched.
  const PowerTableRow* row = &tables.vectorVx.find(s.bits(0, 10));
  bool record = false;
  if (!found(*row)) {
    row = &tables.vectorVc.find(s.bits(0, 9));
    record = found(*row) && s.bit(10);
  }
  if (!found(*row)) row = &tables.vectorVa.find(s.bits(0, 5));
  if (!s.accepts(*row)) return s.reject();
  s.setMnemonic(row->name, record);
  vectorOperands(s, *row);
}

void decodePairedSingle(PowerDecodeState& s) {
  const PowerExtensionTables& tables = powerExtensionTables();
  // Same first-hit order: X-form on bits 1 to 10, A-form on bits 1 to 5, then quantised on bits 1
  // to 6. Bit 0 is the record flag for every row.
  const PowerTableRow* row = &tables.pairedSingleX.find(s.bits(1, 10));
  if (!found(*row)) row = &tables.pairedSingleA.find(s.bits(1, 5));
  if (!found(*row)) row = &tables.pairedSingleQuantised.find(s.bits(1, 6));
  if (!s.accepts(*row)) return s.reject();
  s.setMnemonic(row->name, s.bit(0));
  const unsigned d = s.bits(21, 25), a = s.bits(16, 20), b = s.bits(11, 15), c = s.bits(6, 10);
  switch (row->form) {
    // Form 0 is the indexed quantised layout. Bit 10 prints as a decimal, followed by a gqr
    // register numbered by bits 7 to 9.
    case 0: return s.fpr(d), s.gpr(a), s.gpr(b), s.decimal(s.bit(10)), s.numbered("gqr", s.bits(7, 9));
    case 1: case 5: return s.fpr(d), s.fpr(a), s.fpr(b);
    case 2: return s.fpr(d), s.fpr(a), s.fpr(c), s.fpr(b);
    case 3: return s.fpr(d), s.fpr(a), s.fpr(c);
    case 4: return s.fpr(d), s.fpr(b);
    case 17: return s.numbered("cr", s.bits(23, 25)), s.fpr(a), s.fpr(b);
    case 22: return s.gpr(a), s.gpr(b);
  }
  s.reject();
}

void decodeMultiplyAccumulate(PowerDecodeState& s) {
  const PowerExtensionTables& tables = powerExtensionTables();
  // On a miss in the 9-bit table, the lookup falls to the 10-bit halfword table. There bit 10 is
  // part of the key, not the 'o' suffix it adds on the first path.
  const PowerTableRow* row = &tables.multiplyAccumulate.find(s.bits(1, 9));
  PowerText name;
  if (found(*row)) {
    name.add(row->name);
    if (s.bit(10)) name.add('o');
  } else {
    row = &tables.multiplyHalfword.find(s.bits(1, 10));
    name.add(row->name);
  }
  if (!s.accepts(*row)) return s.reject();
  // Bit 0 is the record flag for both tables, and every row prints three registers.
  s.setMnemonic(name.c_str(), s.bit(0));
  s.gpr(s.bits(21, 25));
  s.gpr(s.bits(16, 20));
  s.gpr(s.bits(11, 15));
}

// The signal-processing table's key: the low 11 bits, widened for the rows that also fix bits of their operand fields.
std::uint32_t canonicalKey(std::uint32_t word) {
  // Example: low bits 585 fall in 584 to 587 and give word & 0x7FE, which is 584, so bit 0 is
  // ignored. Low bits 1615 keep the whole low halfword, so bits 11 to 15 must match the row as
  // well.
  const std::uint32_t e = word & 0x7FF;
  switch (e) {
    case 520: case 521: case 522: case 523: case 524: case 525: case 526: case 540: case 541: case 553: case 555:
    case 647: case 711: case 743: case 1152: case 1153: case 1154: case 1155: case 1156: case 1158: case 1216:
    case 1217: case 1218: case 1219: case 1220: case 1221: case 1224: case 1225: case 1226: case 1227: case 1248:
    case 1249: case 1250: case 1251: case 1254: case 1615:
      return word & 0xFFFF;
    case 657: case 661: case 721: case 725: case 752: case 753: case 757: case 760: case 762:
      return word & 0x1F07FF;
    // For 588, bit 15 joins the key only when bits 11 and 12 are both clear.
    case 588: return word & ((word & 0x1800) ? 0x1FFFu : 0x9FFFu);
    case 631: return word & 0xC7FF;
  }
  // Keys 560 to 564 also keep bits 16 to 22. Keys 600 to 607 clear their low three bits, so all
  // eight share the key 600.
  if (e >= 560 && e <= 564) return word & 0x6007FF;
  if (e >= 584 && e <= 587) return word & 0x7FE;
  if (e >= 589 && e <= 591) return word & 0x87FF;
  if (e >= 600 && e <= 607) return word & 0x7F8;
  return e;
}

// The memory forms scale the 5-bit field in bits 11 to 15 into an offset: form 8 by 8, form 18 by
// 2, form 19 by 4, form 17 unscaled. For example, b = 3 in form 8 is offset 24 from rA.
void signalProcessingOperands(PowerDecodeState& s, const PowerTableRow& row) {
  const unsigned d = s.bits(21, 25), a = s.bits(16, 20), b = s.bits(11, 15);
  switch (row.form) {
    case 0:
      // Under simplification, evor with equal sources prints as evmr with two registers.
      if (s.simplify && a == b && std::string_view(row.name) == "evor") return s.setMnemonic("evmr"), s.gpr(d), s.gpr(a);
      return s.gpr(d), s.gpr(a), s.gpr(b);
    case 1: return s.gpr(d), s.gpr(a);
    case 2: return s.gpr(d), s.gpr(a), s.hex(b);
    case 3: return s.gpr(d), s.gpr(b), s.hex(a);
    case 4: return s.gpr(d), s.decimal(powerSignExtend(a, 5));
    case 5: return s.numbered("cr", s.bits(23, 25)), s.gpr(a), s.gpr(b);
    case 6: return s.gpr(d), s.gpr(a), s.gpr(b), s.numbered("cr", s.bits(0, 2));
    case 7: return s.gpr(d), s.gpr(b);
    case 8: return s.gpr(d), powerMemoryOperand(s, b * 8, a);
    case 17: return s.gpr(d), powerMemoryOperand(s, b, a);
    case 18: return s.gpr(d), powerMemoryOperand(s, b * 2, a);
    case 19: return s.gpr(d), powerMemoryOperand(s, b * 4, a);
    case 9: return s.gpr(d), s.hex(a), s.gpr(b);
    // The first immediate combines bit 0 with the low two bits of b, and the second is b / 4. Bit
    // 0 set with b = 6 gives 0x6, then 0x1.
    case 10: return s.gpr(d), s.gpr(a), s.hex(s.bit(0) * 4 + b % 4), s.hex(b / 4);
    case 11: return s.gpr(d), s.gpr(a), s.hex(b % 4), s.hex((b / 4) % 4);
    case 12: return s.gpr(d), s.gpr(a), s.gpr(b), s.hex(s.bits(0, 2));
    case 13: return s.gpr(d), s.gpr(a), s.hex(b % 4);
    case 14: return s.gpr(d), s.gpr(a), s.hex(b % 8);
    case 15: return s.gpr(d), s.gpr(a), s.hex(b % 16);
    case 16: return s.gpr(d);
    case 20: return s.gpr(d), s.gpr(a), s.hex((b / 4) % 4);
    case 21: return s.gpr(d), s.gpr(a), s.hex(b / 4);
  }
  s.reject();
}

void decodeSignalProcessing(PowerDecodeState& s) {
  const PowerExtensionTables& tables = powerExtensionTables();
  const PowerTableRow* row = &tables.signalProcessing.find(canonicalKey(s.word));
  // When the canonical key misses, the fallback row is taken if bits 3 to 10 alone match its key,
  // leaving bits 0 to 2 out of the match.
  if (!found(*row) && s.bits(3, 10) == tables.selectFallback.key) row = &tables.selectFallback;
  if (!s.accepts(*row)) return s.reject();
  s.setMnemonic(row->name);
  signalProcessingOperands(s, *row);
}

}  // namespace

// The first matching mask picks the family. A core with none of them rejects every primary-4 word.
void decodePrimary4(PowerDecodeState& s) {
  if (s.hasFeature(kVectorCores)) return decodeVector(s);
  if (s.hasFeature(kSignalProcessingCores)) return decodeSignalProcessing(s);
  if (s.hasFeature(kPairedSingleCores)) return decodePairedSingle(s);
  if (s.hasFeature(kMultiplyAccumulateCores)) return decodeMultiplyAccumulate(s);
  s.reject();
}

void decodeQuantisedMemory(PowerDecodeState& s) {
  // Indexed by primary minus 56: 56 gives psq_l, 57 psq_lu, 60 psq_st and 61 psq_stu. The two
  // nullptr slots stand for 58 and 59, which the header routes to decodeMemory64 and
  // decodeSinglePrecision.
  static const char* const kNames[] = {"psq_l", "psq_lu", nullptr, nullptr, "psq_st", "psq_stu"};
  s.setMnemonic(kNames[(s.word >> 26) - 56]);
  s.fpr(s.bits(21, 25));
  // Bits 0 to 11 form the displacement and bits 16 to 20 the base. Bit 15, then bits 12 to 14,
  // follow as decimals.
  powerMemoryOperand(s, s.bits(0, 11), s.bits(16, 20));
  s.decimal(s.bit(15));
  s.decimal(s.bits(12, 14));
}

}  // namespace disasm
}  // namespace vexaov
