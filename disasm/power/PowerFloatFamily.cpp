// Floating point: single-precision arithmetic (primary 59) and the double-precision family (63), whose A-forms are
// keyed by bits 1 to 5 and whose X-forms go through a dispatch on bits 1 to 10.
#include <algorithm>

#include "disasm/power/PowerFamilies.h"

namespace vexaov {
namespace disasm {
namespace {

// Mask that must match before the mtfsf path decodes. Rows found in the tables are gated by
// s.accepts instead.
constexpr std::uint64_t kFloatingPoint = 0xFFFFFF4137C1Full;

// A row the state does not accept rejects the word and stops the caller. Otherwise the row's
// copied and select attribute bits are merged into the result word, and the name is set with bit 0
// as the record flag.
bool acceptFloatRow(PowerDecodeState& s, const PowerTableRow& row) {
  if (!s.accepts(row)) {
    s.reject();
    return false;
  }
  s.result |= static_cast<std::uint16_t>(row.attributes & (kPowerAttributeCopied | kPowerAttributeSelect));
  s.setMnemonic(row.name, s.bit(0));
  return true;
}

// The target from bits 21 to 25 is always printed first. Form 2 then prints bits 16-20, 6-10 and
// 11-15 in that order, form 3 the first two of these, and form 4 only bits 11 to 15. A form not
// listed prints only the target.
void decodeAForm(PowerDecodeState& s, const PowerTableRow& row) {
  if (!acceptFloatRow(s, row)) return;
  s.fpr(s.bits(21, 25));
  switch (row.form) {
    case 1:
    case 5:
      s.fpr(s.bits(16, 20));
      return s.fpr(s.bits(11, 15));
    case 2:
      s.fpr(s.bits(16, 20));
      s.fpr(s.bits(6, 10));
      return s.fpr(s.bits(11, 15));
    case 3:
      s.fpr(s.bits(16, 20));
      return s.fpr(s.bits(6, 10));
    case 4:
      return s.fpr(s.bits(11, 15));
  }
}

// field is the cr field in bits 23 to 25. Forms 18 and 20 set the operand text in one piece; form
// 20 with field 1 and bits 12 to 15 equal to 10 gives cr1,0xa.
void decodeXForm(PowerDecodeState& s, const PowerTableRow& row) {
  if (!acceptFloatRow(s, row)) return;
  const unsigned field = s.bits(23, 25);
  switch (row.form) {
    case 4:
      s.fpr(s.bits(21, 25));
      return s.fpr(s.bits(11, 15));
    case 6:
      return s.fpr(s.bits(21, 25));
    case 17:
      s.numbered("cr", field);
      s.fpr(s.bits(16, 20));
      return s.fpr(s.bits(11, 15));
    case 18:
      return s.setOperands(PowerText().add("cr").decimal(field).add(",cr").decimal(s.bits(18, 20)).c_str());
    case 20:
      return s.setOperands(PowerText().add("cr").decimal(field).add(",0x").hex(s.bits(12, 15), 1, false).c_str());
    case 24:
      return s.decimal(s.bits(21, 25));
  }
}

}  // namespace

void decodeSinglePrecision(PowerDecodeState& s) { decodeAForm(s, s.tables.singlePrecision.find(s.bits(1, 5))); }

void decodePrimary63(PowerDecodeState& s) {
  // Words with bit 5 set are A-forms, keyed by bits 1 to 5 only.
  if (s.bit(5)) return decodeAForm(s, s.tables.doubleAForm.find(s.bits(1, 5)));
  const unsigned key = s.bits(1, 10);
  const PowerDispatchPair* end = s.tables.primary63Dispatch + s.tables.primary63DispatchCount;
  // lower_bound needs primary63Dispatch sorted by ascending key. A key missing from it rejects the
  // word.
  const PowerDispatchPair* pair = std::lower_bound(s.tables.primary63Dispatch, end, key,
                                                   [](const PowerDispatchPair& p, unsigned k) { return p.key < k; });
  if (pair == end || pair->key != key) return s.reject();
  if (pair->target == kPrimary63ToXForm) return decodeXForm(s, s.tables.primary63XForm.find(key));
  // Any dispatch entry other than the X-form marker decodes as mtfsf, with bits 17 to 24 printed
  // as one decimal.
  if (!s.hasFeature(kFloatingPoint)) return s.reject();
  s.setMnemonic("mtfsf", s.bit(0));
  s.decimal(s.bits(17, 24));
  s.fpr(s.bits(11, 15));
}

}  // namespace disasm
}  // namespace vexaov
