// Handlers of the loads, stores, register transfers, stack operations, address-register arithmetic and cache
// operations. Many forms have one encoding with a direction bit that only swaps the order of their two operands.
#include <array>
#include <functional>
#include <initializer_list>
#include <string>

#include "disasm/dunecore/DncFieldDecoders.h"
#include "disasm/dunecore/DncHandlers.h"
#include "disasm/dunecore/DncOperandBuilders.h"

namespace DNCDisasmLib {
namespace {

using I = DncDecodedInstruction;
using C = DncLibraryContext;
using Build = std::function<int(I&)>;

// Fixed register numbers handed to dnc_add_register for operands that no instruction field
// selects.
constexpr std::int32_t kOsp = 134, kGcr = 168, kBtr0 = 164, kBtr1 = 165, kBtr1H = 166, kBtr1HH = 167;

// Reads byte k bits h down to l, written Bk[h:l] in the comments here.
std::uint32_t b(const I& i, int k, int h, int l) { return dnc_bits(i, k, h, l); }
// Masks to 3 bits, so any value maps to one of r0-r7.
std::int32_t r(std::uint32_t x) { return kDncRegisterR0 + static_cast<std::int32_t>(x & 7u); }
DncOperandElement rn(const I& i) { return dnc_register(r(b(i, 1, 2, 0)), kDncBankAddress); }

// X then Y when first_x, else Y then X.
int ordered(I& i, bool first_x, const Build& x, const Build& y) {
  // Both builders always run, each appending its operands, so the operand order is the call order;
  // the result is 0 if either returned 0.
  const int first = first_x ? x(i) : y(i);
  const int second = first_x ? y(i) : x(i);
  return first & second;
}

int add_mmm_operand(I& i, C& c) {
  // mmm is B1[5:3]; MMM_type yields the addressing mode, which also becomes the operand's kind.
  const std::int32_t mmm = static_cast<std::int32_t>(b(i, 1, 5, 3));
  const std::int32_t mode = MMM_type(mmm, c);
  // A context error after the mode lookup stops the handler before any operand is added.
  if (dnc_error(c) != 0) return 0;
  DncOperand& o = dnc_add_operand(i, static_cast<std::uint32_t>(mode));
  o.elements = {rn(i)};
  // Mode 4 adds n0 after the address register, mode 5 a register decoded from mmm; other modes
  // have rn alone.
  if (mode == 4) o.elements.push_back(dnc_register(kDncRegisterN0));
  if (mode == 5) o.elements.push_back(dnc_register(decode_MMM(mmm, c)));
  return 1;
}

// Two-bit variant of add_mmm_operand where only mode 4 adds a second register.
int mm_operand(I& i, C& c, std::uint32_t mm) {
  const std::int32_t mode = MM_type(static_cast<std::int32_t>(mm), c);
  if (dnc_error(c) != 0) return 0;
  DncOperand& o = dnc_add_operand(i, static_cast<std::uint32_t>(mode));
  o.elements = {rn(i)};
  if (mode == 4) o.elements.push_back(dnc_register(kDncRegisterN0));
  return 1;
}
int add_mm_operand(I& i, C& c) { return mm_operand(i, c, b(i, 1, 4, 3)); }

int add_rn_nk_operand(I& i, C& c) {
  // B1[4:3] chooses the index register, added after rn in an operand of kind 5.
  const std::int32_t nk = decode_MM(static_cast<std::int32_t>(b(i, 1, 4, 3)), c);
  if (dnc_error(c) != 0) return 0;
  dnc_add_operand(i, 5).elements = {rn(i), dnc_register(nk)};
  return 1;
}

int add_rn_disp13_operand(I& i) {
  // Signed 13-bit displacement joining B2[4:0] above B3, added to rn in an operand of kind 3.
  dnc_add_operand(i, 3).elements = {rn(i), dnc_token(kDncTokenPlus),
                                    dnc_address(b(i, 2, 4, 0) << 8 | i.bytes[3], 13, true)};
  return 1;
}
int add_rn_disp15_operand(I& i) {
  // Adds B1[6:5] as bits 14-13 above the 13-bit displacement.
  const std::uint32_t d15 = b(i, 1, 6, 5) << 13 | b(i, 2, 4, 0) << 8 | i.bytes[3];
  dnc_add_operand(i, 3).elements = {rn(i), dnc_token(kDncTokenPlus), dnc_address(d15, 15, true)};
  return 1;
}
int add_abs16_operand(I& i) {
  // Besides the kind, 0x2 is passed to dnc_add_operand; dnc_name_later is given the same address
  // as the element.
  DncOperand& o = dnc_add_operand(i, 2, 0x2);
  o.elements = {dnc_address(dnc_i16(i), 32)};
  dnc_name_later(o, dnc_i16(i));
  return 1;
}
int add_abs32_operand(I& i) {
  DncOperand& o = dnc_add_operand(i, 2);
  o.elements = {dnc_address(dnc_a32(i), 32)};
  dnc_name_later(o, dnc_a32(i));
  return 1;
}
int add_dr_register(I& i) {
  // All four bits of B0[3:0] go through dnc_dr_register, tagged data bank.
  dnc_add_register(i, dnc_dr_register(b(i, 0, 3, 0)), kDncBankData);
  return 1;
}
int add_d_register(I& i, int k, std::uint32_t tag) {
  dnc_add_register(i, dnc_d(b(i, k, 2, 0)), tag);
  return 1;
}
int d_b0(I& i) { return add_d_register(i, 0, kDncBankData); }
// The index is 5 bits, B0[3:0] above B1[1], range 0-31.
int add_dbrnm_register(I& i) {
  dnc_add_register(i, decode_dbrnm(b(i, 0, 3, 0) << 1 | b(i, 1, 1, 1)), kDncBankData);
  return 1;
}
// Puts all registers into one operand with a colon token between neighbours, e.g. d0, d1 gives d0
// : d1; an empty list leaves an empty operand.
void joined(I& i, std::initializer_list<std::int32_t> regs, std::uint32_t tag) {
  DncOperand& o = dnc_add_operand(i);
  for (std::int32_t reg : regs) {
    if (!o.elements.empty()) o.elements.push_back(dnc_token(kDncTokenColon));
    o.elements.push_back(dnc_register(reg, tag));
  }
}
int add_dpair_register(I& i) {
  // B0[2:1] selects the pair; the b1 variant below takes B1[7:6] instead.
  joined(i, {dnc_de(b(i, 0, 2, 1)), dnc_do(b(i, 0, 2, 1))}, kDncBankData);
  return 1;
}
int add_dpair_b1_register(I& i) {
  joined(i, {dnc_de(b(i, 1, 7, 6)), dnc_do(b(i, 1, 7, 6))}, kDncBankData);
  return 1;
}
int add_dquad_register(I& i) {
  // B0[2] picks d4-d7 over d0-d3.
  const std::uint32_t q = b(i, 0, 2, 2) * 4;
  joined(i, {dnc_d(q), dnc_d(q + 1), dnc_d(q + 2), dnc_d(q + 3)}, kDncBankData);
  return 1;
}
int add_simm16_operand(I& i) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_i16(i), 16, true)};
  return 1;
}
int dext_even(I& i) {
  // Extension registers are counted in pairs from D0E: B0[2:1] = 3 gives D0E + 6 here and D0E + 7
  // in dext_odd.
  dnc_add_register(i, kDncRegisterD0E + static_cast<std::int32_t>(2 * b(i, 0, 2, 1)), kDncBankData);
  return 1;
}
int dext_odd(I& i) {
  dnc_add_register(i, kDncRegisterD0E + static_cast<std::int32_t>(2 * b(i, 0, 2, 1) + 1), kDncBankData);
  return 1;
}
int dext_pair(I& i) {
  const std::int32_t e = kDncRegisterD0E + static_cast<std::int32_t>(2 * b(i, 0, 2, 1));
  joined(i, {e, e + 1}, kDncBankData);
  return 1;
}

// Handler families: M is the addressing-mode operand, the other builders take the instruction alone.
Build mmm(C& c) { return [&c](I& i) { return add_mmm_operand(i, c); }; }
// The lambdas keep c by reference, so the returned Build must be used only while c is alive, as
// the handlers do within one call.
Build mm(C& c) { return [&c](I& i) { return add_mm_operand(i, c); }; }
Build nk(C& c) { return [&c](I& i) { return add_rn_nk_operand(i, c); }; }
// Holds the shared sp-relative builder as a std::function so it can be passed to ordered like the
// others.
Build sp15 = [](I& i) { return add_sp_disp15_operand(i); };

// Mode operand first, then the quad; h_quad_mmm is the reverse order.
int h_mmm_quad(I& i, C& c) { return ordered(i, true, mmm(c), add_dquad_register); }
int h_quad_mmm(I& i, C& c) { return ordered(i, false, mmm(c), add_dquad_register); }
int h_pairb1_mmm(I& i, C& c) { return ordered(i, false, mmm(c), add_dpair_b1_register); }
int h_mmm_pairb1(I& i, C& c) { return ordered(i, true, mmm(c), add_dpair_b1_register); }
int h_mmm_pair(I& i, C& c) { return ordered(i, true, mmm(c), add_dpair_register); }
int h_pair_mmm(I& i, C& c) { return ordered(i, false, mmm(c), add_dpair_register); }
// A set B0[0] puts the mode operand first, a clear one puts it second.
int h_quad_dir_b0_0(I& i, C& c) { return ordered(i, b(i, 0, 0, 0) != 0, mmm(c), add_dquad_register); }
int h_pair_dir_b0_0(I& i, C& c) { return ordered(i, b(i, 0, 0, 0) != 0, mmm(c), add_dpair_register); }
int h_pair_dir_b0_4(I& i, C& c) { return ordered(i, b(i, 0, 4, 4) != 0, mmm(c), add_dpair_register); }
int h_move2l_423(I& i, C& c) {
  // B0[2:1] chooses one entry of each table, e.g. 2 gives d4 : d6.
  static const std::uint8_t x[4] = {0, 1, 4, 5}, y[4] = {2, 3, 6, 7};
  const Build p = [](I& in) {
    joined(in, {dnc_d(x[b(in, 0, 2, 1)]), dnc_d(y[b(in, 0, 2, 1)])}, kDncBankData);
    return 1;
  };
  return ordered(i, b(i, 0, 4, 4) != 0, mmm(c), p);
}
int h_move2_2b(I& i, C& c) { return ordered(i, b(i, 0, 3, 3) != 0, mmm(c), d_b0); }
int h_d_mmm(I& i, C& c) { return ordered(i, false, mmm(c), d_b0); }
int h_mmm_d(I& i, C& c) { return ordered(i, true, mmm(c), d_b0); }
int h_dr_dir_b0_4(I& i, C& c) { return ordered(i, b(i, 0, 4, 4) != 0, mmm(c), add_dr_register); }
int h_mmm_dlh(I& i, C& c) {
  add_mmm_operand(i, c);
  const std::uint32_t x = b(i, 0, 3, 0);
  // Values 0-7 of B0[3:0] pick d0.l-d7.l and 8-15 pick d0.h-d7.h, e.g. 11 gives d3.h.
  dnc_add_register(i, (x < 8 ? kDncRegisterD0L : kDncRegisterD0H) + static_cast<std::int32_t>(x & 7u), kDncBankData);
  return 1;
}
// The fixed registers form one colon-joined operand with tag 0, ahead of the mode operand whose
// status is returned.
int h_fixed_mmm(I& i, C& c, std::initializer_list<std::int32_t> regs) {
  joined(i, regs, 0);
  return add_mmm_operand(i, c);
}
int h_btr_pair(I& i, C& c) { return h_fixed_mmm(i, c, {kBtr0, kBtr1}); }
int h_btr1(I& i, C& c) { return h_fixed_mmm(i, c, {kBtr1}); }
int h_btr1h(I& i, C& c) { return h_fixed_mmm(i, c, {kBtr1H}); }
int h_btr1hh(I& i, C& c) { return h_fixed_mmm(i, c, {kBtr1HH}); }
int h_moverq(I& i, C& c) {
  // Each row lists the four registers of one quad, chosen by B0[2:1]; e.g. row 2 gives d0 : d1 :
  // d10 : d11.
  static const std::uint8_t quads[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 10, 11}, {4, 5, 14, 15}};
  const std::uint8_t* q = quads[b(i, 0, 2, 1)];
  joined(i, {kDncRegisterD0 + q[0], kDncRegisterD0 + q[1], kDncRegisterD0 + q[2], kDncRegisterD0 + q[3]},
         kDncBankData);
  return add_mmm_operand(i, c);
}
int h_mmm(I& i, C& c) { return add_mmm_operand(i, c); }
int h_dr_mm(I& i, C& c) { return ordered(i, false, mm(c), add_dr_register); }
int h_mm_dr(I& i, C& c) { return ordered(i, true, mm(c), add_dr_register); }
// The mode field here joins B0[3] and B1[4] rather than B1[4:3].
int h_move_f_144(I& i, C& c) {
  d_b0(i);
  return mm_operand(i, c, b(i, 0, 3, 3) << 1 | b(i, 1, 4, 4));
}
// The test is inverted: the nk operand comes first when B1[5] is clear.
int h_nk_dir(I& i, C& c) { return ordered(i, b(i, 1, 5, 5) == 0, nk(c), d_b0); }
int h_d_nk(I& i, C& c) { return ordered(i, false, nk(c), d_b0); }
int h_nk_d(I& i, C& c) { return ordered(i, true, nk(c), d_b0); }
int h_indexed(I& i, C&) {
  const Build x = [](I& in) {
    // Operand kind 6 pairs the address register from B1[5:3] with the one from B1[2:0]; the second
    // carries no bank tag. B1[7] set puts this operand before the register.
    dnc_add_operand(in, 6).elements = {dnc_register(r(b(in, 1, 5, 3)), kDncBankAddress), dnc_register(r(b(in, 1, 2, 0)))};
    return 1;
  };
  return ordered(i, b(i, 1, 7, 7) != 0, x, add_dr_register);
}
// i.id must be a valid descriptor index; the mnemonic text is compared with "move.l" on each call.
bool is_long(const I& i) { return std::string(kDncMnemonicNames[kDncInstructionDescriptors[i.id].mnemonic]) == "move.l"; }
int h_scaled(I& i, C&) {
  const Build x = [](I& in) {
    const bool l = is_long(in);
    dnc_add_operand(in, 3).elements = {dnc_register(r(b(in, 1, 5, 3)), kDncBankAddress), dnc_token(kDncTokenPlus),
                                       dnc_address(b(in, 1, 2, 0) * (l ? 4 : 2), l ? 5 : 4)};
    return 1;
  };
  return ordered(i, b(i, 1, 7, 7) != 0, x, add_dr_register);
}
int h_bnm(I& i, C&) {
  const Build x = [](I& in) {
    dnc_add_operand(in, 2).elements = {rn(in)};
    return 1;
  };
  const Build y = [](I& in) {
    // f 0-7 picks b0-b7, 8-11 picks n0-n3, 12-15 picks m0-m3; e.g. 13 gives m1.
    const std::uint32_t f = b(in, 0, 3, 0);
    dnc_add_register(in, f < 8 ? kDncRegisterB0 + static_cast<std::int32_t>(f)
                               : f < 12 ? kDncRegisterN0 + static_cast<std::int32_t>(f - 8)
                                        : kDncRegisterM0 + static_cast<std::int32_t>(f - 12));
    return 1;
  };
  return ordered(i, b(i, 1, 3, 3) != 0, x, y);
}
int h_sp_scaled(I& i, C&) {
  const Build x = [](I& in) {
    const bool l = is_long(in);
    dnc_add_operand(in, 3).elements = {dnc_register(kDncRegisterSp), dnc_token(kDncTokenMinus),
                                       dnc_immediate(b(in, 1, 5, 0) * (l ? 4 : 2), l ? 8 : 7)};
    return 1;
  };
  return ordered(i, b(i, 1, 7, 7) != 0, x, add_dr_register);
}
// B1[5] set puts the memory operand first.
int h_disp13_dir(I& i, C&) { return ordered(i, b(i, 1, 5, 5) != 0, add_rn_disp13_operand, add_dr_register); }
int h_disp13_ee(I& i, C&) { return ordered(i, true, add_rn_disp13_operand, dext_even); }
int h_disp13_eo(I& i, C&) { return ordered(i, true, add_rn_disp13_operand, dext_odd); }
int h_ep_disp13(I& i, C&) { return ordered(i, false, add_rn_disp13_operand, dext_pair); }
int h_dr_d15(I& i, C&) { return ordered(i, false, add_rn_disp15_operand, add_dr_register); }
int h_d15_dr(I& i, C&) { return ordered(i, true, add_rn_disp15_operand, add_dr_register); }
int h_d15_d(I& i, C&) { return ordered(i, true, add_rn_disp15_operand, d_b0); }
int h_d_d15(I& i, C&) { return ordered(i, false, add_rn_disp15_operand, d_b0); }
// The direction bit is B0[4] here rather than B1[5] as in h_disp13_dir.
int h_d15_dir(I& i, C&) { return ordered(i, b(i, 0, 4, 4) != 0, add_rn_disp15_operand, add_dr_register); }
int h_sp_dr(I& i, C&) { return ordered(i, true, sp15, add_dr_register); }
int h_dr_sp(I& i, C&) { return ordered(i, false, sp15, add_dr_register); }
int h_sp_d(I& i, C&) { return ordered(i, true, sp15, d_b0); }
int h_d_sp(I& i, C&) { return ordered(i, false, sp15, d_b0); }
// The three sp15 forms with a direction bit use B0[4] and a 5-bit dbrnm register.
int h_sp_dbrnm_dir(I& i, C&) { return ordered(i, b(i, 0, 4, 4) != 0, sp15, add_dbrnm_register); }
int h_sp_ee(I& i, C&) { return ordered(i, true, sp15, dext_even); }
int h_sp_eo(I& i, C&) { return ordered(i, true, sp15, dext_odd); }
int h_ep_sp(I& i, C&) { return ordered(i, false, sp15, dext_pair); }
int h_simm16_spneg(I& i, C&) {
  add_simm16_operand(i);
  // The decrement is twice B1[4:0], e.g. 31 gives 62, which fits the 6-bit width.
  dnc_add_operand(i, 3).elements = {dnc_register(kDncRegisterSp), dnc_token(kDncTokenMinus),
                                    dnc_immediate(2 * b(i, 1, 4, 0), 6)};
  return 1;
}
int h_e16_sp_i16(I& i, C&) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_e16(i), 16, true)};
  // The dnc_e16 value comes first as its own immediate, then sp plus the signed dnc_i16 value.
  dnc_add_operand(i, 3).elements = {dnc_register(kDncRegisterSp), dnc_token(kDncTokenPlus),
                                    dnc_immediate(dnc_i16(i), 16, true)};
  return 1;
}
int h_abs16_dr(I& i, C&) { return ordered(i, true, add_abs16_operand, add_dr_register); }
int h_abs16_d(I& i, C&) { return ordered(i, true, add_abs16_operand, d_b0); }
int h_dr_abs16(I& i, C&) { return ordered(i, false, add_abs16_operand, add_dr_register); }
int h_d_abs16(I& i, C&) { return ordered(i, false, add_abs16_operand, d_b0); }
// B0[4] again decides whether the absolute address comes first.
int h_abs16_dbrnm_dir(I& i, C&) { return ordered(i, b(i, 0, 4, 4) != 0, add_abs16_operand, add_dbrnm_register); }
int h_e16_abs16(I& i, C&) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_e16(i), 16, true)};
  return add_abs16_operand(i);
}
int h_dr_abs32(I& i, C&) { return ordered(i, false, add_abs32_operand, add_dr_register); }
int h_abs32_dr(I& i, C&) { return ordered(i, true, add_abs32_operand, add_dr_register); }
int h_abs32_d(I& i, C&) { return ordered(i, true, add_abs32_operand, d_b0); }
int h_d_abs32(I& i, C&) { return ordered(i, false, add_abs32_operand, d_b0); }
// B1[2] decides the order in this form.
int h_abs32_dir(I& i, C&) { return ordered(i, b(i, 1, 2, 2) != 0, add_abs32_operand, add_dr_register); }
int h_abs32_ee(I& i, C&) { return ordered(i, true, add_abs32_operand, dext_even); }
int h_abs32_eo(I& i, C&) { return ordered(i, true, add_abs32_operand, dext_odd); }
int h_ep_abs32(I& i, C&) { return ordered(i, false, add_abs32_operand, dext_pair); }
int h_abs32_btr(I& i, C&) {
  const Build btr = [](I& in) {
    // B0[2] picks kBtr1 over kBtr0, and B0[1] set puts the absolute address first.
    dnc_add_register(in, b(in, 0, 2, 2) ? kBtr1 : kBtr0);
    return 1;
  };
  return ordered(i, b(i, 0, 1, 1) != 0, add_abs32_operand, btr);
}
int h_imm7_dr(I& i, C&) {
  // B1[6:0] is marked signed at 7 bits.
  dnc_add_operand(i).elements = {dnc_immediate(b(i, 1, 6, 0), 7, true)};
  return add_dr_register(i);
}
int h_imm16_d(I& i, C&) {
  add_simm16_operand(i);
  return d_b0(i);
}
int h_imm16_dbrnm(I& i, C&) {
  add_simm16_operand(i);
  return add_dbrnm_register(i);
}
// The 32-bit value from dnc_a32 is marked signed here but unsigned in h_uimm32_d.
int h_imm32_dbrnm(I& i, C&) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_a32(i), 32, true)};
  return add_dbrnm_register(i);
}
int h_uimm32_d(I& i, C&) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_a32(i), 32)};
  return d_b0(i);
}
int h_uimm32_creg(I& i, C& c) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_a32(i), 32)};
  // B0[2:0] goes through decode_creg8, which takes the context as well.
  dnc_add_register(i, decode_creg8(b(i, 0, 2, 0), c));
  return 1;
}
int h_moveu_half(I& i, C&) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_i16(i), 16)};
  const std::uint32_t x = b(i, 1, 2, 0);
  // B1[3] set makes the target r0-r7; otherwise a data half register, B1[4] picking .h over .l.
  if (b(i, 1, 3, 3))
    dnc_add_register(i, r(x), kDncBankAddress);
  else
    dnc_add_register(i, (b(i, 1, 4, 4) ? kDncRegisterD0H : kDncRegisterD0L) + static_cast<std::int32_t>(x),
                     kDncBankData);
  return 1;
}
int h_simm16_rn(I& i, C&) {
  add_simm16_operand(i);
  dnc_add_operand(i, 2).elements = {rn(i)};
  return 1;
}
int h_dbrnm_d(I& i, C&) {
  const Build x = [](I& in) {
    // The dbrnm index takes B1[4] as its low bit, unlike add_dbrnm_register, which takes B1[1];
    // the other operand is d0-d7 from B1[2:0] tagged address bank.
    dnc_add_register(in, decode_dbrnm(b(in, 0, 3, 0) << 1 | b(in, 1, 4, 4)), kDncBankData);
    return 1;
  };
  const Build y = [](I& in) { return add_d_register(in, 1, kDncBankAddress); };
  return ordered(i, b(i, 1, 3, 3) != 0, x, y);
}
int h_creg16_d(I& i, C& c) {
  const Build x = [&c](I& in) {
    dnc_add_register(in, decode_creg16(b(in, 0, 3, 0), c));
    return 1;
  };
  const Build y = [](I& in) { return add_d_register(in, 1, kDncBankData); };
  // B1[3] set puts the control register first.
  return ordered(i, b(i, 1, 3, 3) != 0, x, y);
}
int h_tfra(I& i, C&) {
  const Build x = [](I& in) {
    dnc_add_register(in, r(b(in, 1, 2, 0)), kDncBankAddress);
    return 1;
  };
  const Build y = [](I& in) {
    dnc_add_register(in, kOsp);
    return 1;
  };
  // B1[3] set puts the address register before the fixed register.
  return ordered(i, b(i, 1, 3, 3) != 0, x, y);
}
int h_movef(I& i, C&) {
  // Both operands go through r, so B1[2:0] and B0[2:0] both map into r0-r7, with different bank
  // tags.
  dnc_add_register(i, r(b(i, 1, 2, 0)), kDncBankData);
  dnc_add_register(i, r(b(i, 0, 2, 0)), kDncBankAddress);
  return 1;
}
int h_setalign(I& i, C&) {
  dnc_add_register(i, r(b(i, 1, 2, 0)), kDncBankAddress);
  dnc_add_register(i, kGcr);
  return 1;
}
int h_unpack(I& i, C&) {
  static const std::uint8_t even[8] = {0, 2, 4, 6, 1, 3, 5, 7};
  static const std::uint8_t odd[8] = {1, 3, 5, 7, 0, 2, 4, 6};
  dnc_add_register(i, dnc_d(b(i, 1, 2, 0)), kDncBankData);
  // s = B1[5:3] picks a pair from the tables, e.g. 6 gives d5 : d4.
  const std::uint32_t s = b(i, 1, 5, 3);
  joined(i, {dnc_d(even[s]), dnc_d(odd[s])}, kDncBankAddress);
  return 1;
}
int h_vsl(I& i, std::initializer_list<std::int32_t> regs) {
  joined(i, regs, kDncBankData);
  // The registers come first, then an operand of kind 5 pairing rn with n0.
  dnc_add_operand(i, 5).elements = {rn(i), dnc_register(kDncRegisterN0)};
  return 1;
}
int h_vsl4(I& i, C&) { return h_vsl(i, {dnc_d(2), dnc_d(6), dnc_d(1), dnc_d(3)}); }
int h_vsl2(I& i, C&) { return h_vsl(i, {dnc_d(1), dnc_d(3)}); }
int h_move2l_424(I& i, C&) {
  // p joins B1[4] and B1[2] and q is B1[1:0], both 0-3; the second pair carries the address bank
  // tag.
  const std::uint32_t p = b(i, 1, 4, 4) << 1 | b(i, 1, 2, 2), q = b(i, 1, 1, 0);
  joined(i, {dnc_de(p), dnc_do(p)}, kDncBankData);
  joined(i, {dnc_de(q), dnc_do(q)}, kDncBankAddress);
  return 1;
}
// Five bits, 0-31: B0[3:1] on top, then B1[4], then B1[1].
std::uint32_t stack_field(const I& i) { return b(i, 0, 3, 1) << 2 | b(i, 1, 4, 4) << 1 | b(i, 1, 1, 1); }
int h_push_even(I& i, C& c) {
  const std::uint32_t x = stack_field(i);
  const std::int32_t odd = decode_ext_odd(x);
  // A zero from decode_ext_odd leaves a single register; any other value joins it after the even
  // one.
  if (odd == 0)
    joined(i, {decode_sreg_even(x, c)}, kDncBankData);
  else
    joined(i, {decode_sreg_even(x, c), odd}, kDncBankData);
  return 1;
}
int h_push_odd(I& i, C& c) {
  dnc_add_register(i, decode_sreg_odd(stack_field(i), c), kDncBankData);
  return 1;
}
int h_push_pair(I& i, C&) {
  // x joins B0[2], B0[0] and B1[2:0] into 0-31; values 19 and 27 select four extension registers
  // starting at D0E or D0E + 4, every other value a pair.
  const std::uint32_t x = b(i, 0, 2, 2) << 4 | b(i, 0, 0, 0) << 3 | b(i, 1, 2, 0);
  if (x == 19 || x == 27) {
    const std::int32_t e = kDncRegisterD0E + (x == 19 ? 0 : 4);
    joined(i, {e, e + 1, e + 2, e + 3}, kDncBankData);
  } else {
    joined(i, {decode_spair_lo(x), decode_spair_hi(x)}, kDncBankData);
  }
  return 1;
}
int nrs(I& i) {
  dnc_add_register(i, decode_nrs(b(i, 0, 3, 0)), kDncBankAddress);
  return 1;
}
int h_nrs(I& i, C&) { return nrs(i); }
int h_nrps_nrs(I& i, C&) {
  // decode_nrps reads B1[3:0] and decode_nrs reads B0[3:0], with different bank tags.
  dnc_add_register(i, decode_nrps(b(i, 1, 3, 0)), kDncBankData);
  dnc_add_register(i, decode_nrs(b(i, 0, 3, 0)), kDncBankAddress);
  return 1;
}
int h_uimm5_nrs(I& i, C&) {
  dnc_add_operand(i).elements = {dnc_immediate(b(i, 1, 4, 0), 5)};
  return nrs(i);
}
int h_adda16(I& i, C&) {
  add_simm16_operand(i);
  dnc_add_register(i, decode_nrps(b(i, 0, 3, 0)), kDncBankData);
  dnc_add_register(i, r(b(i, 1, 2, 0)), kDncBankAddress);
  return 1;
}
int h_cmpa5(I& i, C&) {
  // The 5-bit immediate puts B0[0] above B1[3:0]; the register is r0-r7 from B0[3:1].
  dnc_add_operand(i).elements = {dnc_immediate(b(i, 0, 0, 0) << 4 | b(i, 1, 3, 0), 5)};
  dnc_add_register(i, r(b(i, 0, 3, 1)), kDncBankAddress);
  return 1;
}
int h_cmpa16(I& i, C&) {
  add_simm16_operand(i);
  dnc_add_register(i, r(b(i, 0, 2, 0)), kDncBankAddress);
  return 1;
}
int h_rn(I& i, C&) {
  dnc_add_register(i, r(b(i, 1, 2, 0)), kDncBankAddress);
  return 1;
}
// T = (address AND 0xFFFF0) + F, F with bits 19-16 B1[2:0]·B3[0], 15-13 B1[7:5], 12-8 B2[4:0], 7-4 B3[7:4].
int h_prefetch(I& i, C&) {
  // The target adds F to the address with its low 4 bits cleared, e.g. address 0x12345 and only
  // B3[7:4] = 1 give 0x12340 + 0x10 = 0x12350.
  const std::uint32_t f = (b(i, 1, 2, 0) << 1 | b(i, 3, 0, 0)) << 16 | b(i, 1, 7, 5) << 13 | b(i, 2, 4, 0) << 8 |
                          b(i, 3, 7, 4) << 4;
  DncOperand& o = dnc_add_operand(i);
  o.elements = {dnc_address((i.address & 0xFFFF0u) + f, 20, true)};
  dnc_name_later(o, (i.address & 0xFFFF0u) + f);
  return 1;
}

// Pairs each data move handler with the instruction ids it serves.
DncHandlerTable bind() {
  return dnc_bind_handlers({
      {h_mmm_quad, {349, 350, 352, 548, 441}},
      {h_quad_mmm, {337, 353, 569, 547, 549}},
      {h_pairb1_mmm, {364}},
      {h_mmm_pairb1, {365}},
      {h_mmm_pair, {93, 499, 543, 545, 546, 434}},
      {h_pair_mmm, {92, 498, 541, 542, 544, 570}},
      {h_quad_dir_b0_0, {435, 351}},
      {h_pair_dir_b0_0, {354}},
      {h_pair_dir_b0_4, {91}},
      {h_move2l_423, {423}},
      {h_move2_2b, {433}},
      {h_d_mmm, {89, 95, 537, 538, 540, 582, 583}},
      {h_mmm_d, {90, 500, 539, 440}},
      {h_dr_dir_b0_4, {87, 88, 94}},
      {h_mmm_dlh, {439}},
      {h_btr_pair, {425}},
      {h_btr1, {426}},
      {h_btr1h, {427}},
      {h_btr1hh, {428}},
      {h_moverq, {632, 633}},
      {h_mmm, {393, 550, 551, 552, 553, 554, 555, 556, 557, 558}},
      {h_dr_mm, {133}},
      {h_mm_dr, {134, 135}},
      {h_move_f_144, {144}},
      {h_nk_dir, {436}},
      {h_d_nk, {437}},
      {h_nk_d, {438}},
      {h_indexed, {96, 97}},
      {h_scaled, {98, 99}},
      {h_bnm, {138, 139}},
      {h_sp_scaled, {123, 124}},
      {h_disp13_dir, {628, 629, 630, 631}},
      {h_disp13_ee, {679}},
      {h_disp13_eo, {680}},
      {h_ep_disp13, {678}},
      {h_dr_d15, {170}},
      {h_d15_dr, {275}},
      {h_d15_d, {173}},
      {h_d_d15, {174, 576}},
      {h_d15_dir, {169, 171, 172}},
      {h_sp_dr, {177, 178}},
      {h_dr_sp, {176}},
      {h_sp_d, {180}},
      {h_d_sp, {181, 585}},
      {h_sp_dbrnm_dir, {175, 179, 182}},
      {h_sp_ee, {316}},
      {h_sp_eo, {318}},
      {h_ep_sp, {317}},
      {h_simm16_spneg, {247}},
      {h_e16_sp_i16, {314}},
      {h_abs16_dr, {185, 186}},
      {h_abs16_d, {188}},
      {h_dr_abs16, {184}},
      {h_d_abs16, {189, 584}},
      {h_abs16_dbrnm_dir, {183, 187, 190}},
      {h_e16_abs16, {264}},
      {h_dr_abs32, {252}},
      {h_abs32_dr, {274, 254}},
      {h_abs32_d, {255}},
      {h_d_abs32, {256, 577}},
      {h_abs32_dir, {251, 253}},
      {h_abs32_ee, {319}},
      {h_abs32_eo, {321}},
      {h_ep_abs32, {320}},
      {h_abs32_btr, {429, 430, 431, 432}},
      {h_imm7_dr, {80}},
      {h_imm16_d, {192}},
      {h_imm16_dbrnm, {191}},
      {h_imm32_dbrnm, {257}},
      {h_uimm32_d, {258}},
      {h_uimm32_creg, {277}},
      {h_moveu_half, {248, 249, 334}},
      {h_simm16_rn, {250}},
      {h_dbrnm_d, {79}},
      {h_creg16_d, {294}},
      {h_tfra, {154, 155}},
      {h_movef, {331, 332}},
      {h_setalign, {465}},
      {h_unpack, {481}},
      {h_vsl4, {322, 323}},
      {h_vsl2, {324, 325}},
      {h_move2l_424, {424}},
      {h_push_even, {140, 141, 142, 143}},
      {h_push_odd, {300, 301, 302, 303}},
      {h_push_pair, {459, 460, 461, 462}},
      {h_nrs, {112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 292}},
      {h_nrps_nrs, {100, 101, 102, 103, 106, 107, 108, 109, 110, 111, 573, 574, 575}},
      {h_uimm5_nrs, {104, 105}},
      {h_adda16, {193}},
      {h_cmpa5, {389, 390}},
      {h_cmpa16, {391, 392}},
      {h_rn, {457, 559, 560, 561, 562, 563}},
      {h_prefetch, {458, 564, 565, 566, 567, 568}},
  });
}

}  // namespace

// The table is built on the first call as a function-local static; later calls only look up id.
DncOperandHandler dnc_data_move_handler(std::int32_t id) {
  static const DncHandlerTable table = bind();
  return dnc_look_up(table, id);
}

}  // namespace DNCDisasmLib
