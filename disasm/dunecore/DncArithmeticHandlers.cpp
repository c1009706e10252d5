// Handlers of the data arithmetic unit: register and immediate forms, compares, bit fields, and the multiply and
// multiply-accumulate families with their pairs, half registers and signs.
#include <array>
#include <initializer_list>

#include "disasm/dunecore/DncFieldDecoders.h"
#include "disasm/dunecore/DncHandlers.h"
#include "disasm/dunecore/DncOperandBuilders.h"

namespace DNCDisasmLib {
namespace {

using I = DncDecodedInstruction;
using C = DncLibraryContext;

// Reads a bit field of one instruction byte, b(i, k, h, l) being byte k bits h down to l, written
// Bk[h:l] in the comments here; every handler below takes its register numbers and immediates
// through it.
std::uint32_t b(const I& i, int k, int h, int l) { return dnc_bits(i, k, h, l); }
// Appends one operand holding a single immediate; width is the field width in bits, and is_signed
// marks the value for signed display.
void imm(I& i, std::uint32_t value, std::uint32_t width, bool is_signed = false) {
  dnc_add_operand(i).elements = {dnc_immediate(value, width, is_signed)};
}
// Appends data register d<x> as its own operand; tag defaults to 0, and a few handlers pass a bank
// tag instead.
void d(I& i, std::uint32_t x, std::uint32_t tag = 0) { dnc_add_register(i, dnc_d(x), tag); }
// front '-' if bit (minus_only), or '-' for 1 and '+' for 0 (plus_minus), or the opposite (minus_plus).
void sign_if(I& i, bool bit) {
  if (bit) dnc_front_token(i, kDncTokenMinus);
}
// Always places a sign in front, minus when the flag is true and plus when it is false, unlike
// sign_if, which adds nothing for a clear bit.
void sign_either(I& i, bool minus) { dnc_front_token(i, minus ? kDncTokenMinus : kDncTokenPlus); }

// Returns the builder's own status, so a failure inside build_da_dn reaches the caller.
int da_dn(I& i, C&) { return build_da_dn(i); }
int dn_only(I& i, C&) { return add_dn_register(i); }
// Takes the 5-bit immediate from B1[4:0] (0-31) before Dn, and returns add_dn_register's status
// rather than a fixed 1.
int uimm5_dn(I& i, C&) {
  imm(i, b(i, 1, 4, 0), 5);
  return add_dn_register(i);
}
// Same as uimm5_dn but with the 4-bit field B1[3:0], range 0-15.
int uimm4_dn(I& i, C&) {
  imm(i, b(i, 1, 3, 0), 4);
  return add_dn_register(i);
}
// Masks byte 1 instead of slicing a contiguous field, so only the bits set in the mask pass and
// the others read as zero.
int uimm5_masked_dn(I& i, C&) {
  imm(i, i.bytes[1] & 0x13u, 5);
  return add_dn_register(i);
}
// Signed 16-bit immediate from dnc_i16, then d0-d7 from B1[2:0]; always reports success.
int simm16_db(I& i, C&) {
  imm(i, dnc_i16(i), 16, true);
  d(i, b(i, 1, 2, 0));
  return 1;
}
int simm16_da_db(I& i, C&) { return build_simm16_da_db(i); }
// Keeps the operands of build_simm16_da_db but overwrites the first element of the first operand,
// so it relies on that builder putting the immediate there; the 16-bit value moves to the top half
// of a 32-bit unsigned immediate, e.g. 0x1234 becomes 0x12340000.
int and_high(I& i, C&) {
  build_simm16_da_db(i);
  i.operands[0].elements[0] = dnc_immediate(dnc_i16(i) << 16, 32);
  return 1;
}
// Same layout as simm16_da_db, with the immediate's signed flag cleared after the build so it
// prints unsigned.
int and_unsigned(I& i, C&) {
  build_simm16_da_db(i);
  i.operands[0].elements[0].is_signed = 0;
  return 1;
}
// One field, B0[1:0], picks both halves of a register pair: dnc_de gives its even member and
// dnc_do its odd member.
int de_do(I& i, C&) {
  dnc_add_register(i, dnc_de(b(i, 0, 1, 0)));
  dnc_add_register(i, dnc_do(b(i, 0, 1, 0)));
  return 1;
}
int d03_d47(I& i, C&) { return build_d03_d47(i); }
// Adds a third register, d0-d7 from B1[2:0], after the two that build_d03_d47 adds.
int avgu4(I& i, C&) {
  build_d03_d47(i);
  d(i, b(i, 1, 2, 0));
  return 1;
}
int sad4(I& i, C&) {
  // s joins B1[2] as the high bit and B1[0] as the low bit, range 0-3; the second register is four
  // higher, e.g. s = 3 gives d3 and d7.
  const std::uint32_t s = b(i, 1, 2, 2) << 1 | b(i, 1, 0, 0);
  d(i, s);
  d(i, 4 + s);
  return add_dn_register(i);
}
// The second register is the next one, wrapping modulo 8: B1[2:0] = 7 gives d7 then d0.
int doalign(I& i, C&) {
  d(i, b(i, 1, 2, 0));
  d(i, (b(i, 1, 2, 0) + 1) % 8);
  return add_dn_register(i);
}
// Same consecutive wrapped pair as doalign, then a third register from B0[3:1] in place of Dn.
int pack4b(I& i, C&) {
  d(i, b(i, 1, 2, 0));
  d(i, (b(i, 1, 2, 0) + 1) % 8);
  d(i, b(i, 0, 3, 1));
  return 1;
}
int pack2(I& i, C&) {
  // The two tables give the pair's order: for s 0-3 ascending neighbours, for s 4-7 the same
  // neighbours swapped, e.g. s = 1 gives d2, d3 and s = 5 gives d3, d2.
  static const std::uint8_t even[8] = {0, 2, 4, 6, 1, 3, 5, 7};
  static const std::uint8_t odd[8] = {1, 3, 5, 7, 0, 2, 4, 6};
  // s is B0[1:0] shifted up one with B1[5] as the low bit, range 0-7, so it always indexes inside
  // the tables.
  const std::uint32_t s = b(i, 0, 1, 0) << 1 | b(i, 1, 5, 5);
  d(i, even[s]);
  d(i, odd[s]);
  d(i, b(i, 1, 2, 0));
  return 1;
}
int half_words(I& i, C&) {
  const std::uint32_t lh = b(i, 1, 3, 0);  // d0.l-d7.l then d0.h-d7.h
  dnc_add_register(i, lh < 8 ? kDncRegisterD0L + static_cast<std::int32_t>(lh)
                             : kDncRegisterD0H + static_cast<std::int32_t>(lh - 8));
  // x is 0-15; its low bit picks .h over .l and the remaining bits the register, e.g. x = 5 gives
  // d2.h, unlike the first operand where 5 means d5.l.
  const std::uint32_t x = b(i, 0, 1, 0) << 2 | b(i, 1, 7, 6);  // d0.l, d0.h, d1.l, ...
  dnc_add_register(i, ((x & 1u) ? kDncRegisterD0H : kDncRegisterD0L) + static_cast<std::int32_t>(x >> 1));
  return 1;
}
// B1[3] set appends the 'l' half suffix, clear appends 'h'.
int cast_f(I& i, C&) {
  build_da_dn(i);
  dnc_append_half(i, b(i, 1, 3, 3) ? 'l' : 'h');
  return 1;
}
// All three data registers carry the data bank tag, in the order B1[2:0], B1[7:5], B0[3:1].
int sod2(I& i, C&) {
  d(i, b(i, 1, 2, 0), kDncBankData);
  d(i, b(i, 1, 7, 5), kDncBankData);
  d(i, b(i, 0, 3, 1), kDncBankData);
  return 1;
}
int acs2(I& i, C&) {
  // f = B1[6:3], range 0-15, chooses both half registers of the first operand through
  // decode_half_a and decode_half_b.
  const std::uint32_t f = b(i, 1, 6, 3);
  DncOperand& o = dnc_add_operand(i);
  // The two halves are separated by a token numbered 29, with a minus token inserted before the
  // second when B0[4] is set.
  o.elements = {dnc_register(decode_half_a(f)), dnc_token(29)};
  if (b(i, 0, 4, 4)) o.elements.push_back(dnc_token(kDncTokenMinus));
  o.elements.push_back(dnc_register(decode_half_b(f)));
  d(i, b(i, 1, 2, 0));
  d(i, b(i, 0, 3, 1));
  // A leading minus on the whole instruction comes from a separate bit, B0[5].
  sign_if(i, b(i, 0, 5, 5) != 0);
  return 1;
}
int max2vit(I& i, C&) {
  // B1[0] set selects d0 and d6, clear selects d4 and d2; the first operand carries the address
  // bank tag, the second the data bank tag.
  dnc_add_register(i, dnc_d(b(i, 1, 0, 0) ? 0 : 4), kDncBankAddress);
  dnc_add_register(i, dnc_d(b(i, 1, 0, 0) ? 6 : 2), kDncBankData);
  return 1;
}
int three_d(I& i, C&) {  // D(B3[2:0]) D(B0[3:1]) D(B1[2:0])
  d(i, b(i, 3, 2, 0));
  d(i, b(i, 0, 3, 1));
  d(i, b(i, 1, 2, 0));
  return 1;
}
int cmpd_uimm12(I& i, C&) {
  // Unsigned 12-bit immediate: B1[6:5] as bits 11-10, B2[1:0] as 9-8, B3 as 7-0; e.g. B1[6:5] = 2,
  // B2[1:0] = 1, B3 = 0x34 gives 0x934.
  imm(i, b(i, 1, 6, 5) << 10 | b(i, 2, 1, 0) << 8 | i.bytes[3], 12);
  d(i, b(i, 0, 3, 1));
  d(i, b(i, 1, 2, 0));
  return 1;
}
int cmpd_simm16(I& i, C&) {
  // Signed 16-bit immediate spread over four bytes: bit 15 B0[0], bit 14 B1[7], bits 13-12
  // B1[4:3], 11-10 B1[6:5], 9-8 B2[1:0], 7-0 B3; the field bits are not in the order of their byte
  // positions.
  const std::uint32_t v = b(i, 0, 0, 0) << 15 | b(i, 1, 7, 7) << 14 | b(i, 1, 4, 3) << 12 | b(i, 1, 6, 5) << 10 |
                          b(i, 2, 1, 0) << 8 | i.bytes[3];
  imm(i, v, 16, true);
  d(i, b(i, 0, 3, 1));
  d(i, b(i, 1, 2, 0));
  return 1;
}
int bit_field(I& i, C&) {
  // Two 6-bit immediates, 0-63: the first joins B2[3:0] above B3[7:6], the second is B3[5:0].
  imm(i, b(i, 2, 3, 0) << 2 | b(i, 3, 7, 6), 6);
  imm(i, b(i, 3, 5, 0), 6);
  d(i, b(i, 0, 3, 1));
  d(i, b(i, 1, 2, 0));
  return 1;
}
int packw(I& i, C&) {
  d(i, b(i, 3, 2, 0));
  d(i, b(i, 1, 7, 5));
  d(i, b(i, 1, 2, 0));
  return 1;
}
int vtrace(I& i, C&) {
  // Entries of -1 mark values of f that form no valid operand list; only the first table is
  // checked, and second is -1 at the same positions.
  static const std::int8_t first[16] = {-1, -1, -1, -1, 0, 0, 0, 1, -1, -1, -1, -1, 2, 3, 4, 5};
  static const std::int8_t second[16] = {-1, -1, -1, -1, 2, 3, 4, 4, -1, -1, -1, -1, 4, 4, 4, 4};
  const std::uint32_t f = b(i, 1, 6, 3);
  // f in 0-3 or 8-11 rejects the instruction with 0 before any operand is added; e.g. f = 13 adds
  // the immediates 3 and 4.
  if (first[f] < 0) return 0;
  imm(i, static_cast<std::uint32_t>(first[f]), 16);
  imm(i, static_cast<std::uint32_t>(second[f]), 16);
  return build_da_dn(i);
}

int pair(I& i, C&) { return build_pair_sources(i); }
// The pair sources plus a leading minus only when B1[6] is set.
int pair_neg_b1_6(I& i, C&) {
  build_pair_sources(i);
  sign_if(i, b(i, 1, 6, 6) != 0);
  return 1;
}
// Minus when B1[5] is set, plus when clear; pair_rsign_b1_5 below inverts this mapping.
int pair_sign_b1_5(I& i, C&) {
  build_pair_sources(i);
  sign_either(i, b(i, 1, 5, 5) != 0);
  return 1;
}
int pair_rsign_b1_5(I& i, C&) {
  build_pair_sources(i);
  sign_either(i, b(i, 1, 5, 5) == 0);
  return 1;
}
int same(I& i, C&) { return build_same_pair_sources(i); }
// The same-register pair sources with the optional minus on B1[3]; the next three handlers use
// B1[2] instead.
int same_neg_b1_3(I& i, C&) {
  build_same_pair_sources(i);
  sign_if(i, b(i, 1, 3, 3) != 0);
  return 1;
}
int same_neg_b1_2(I& i, C&) {
  build_same_pair_sources(i);
  sign_if(i, b(i, 1, 2, 2) != 0);
  return 1;
}
int same_sign_b1_2(I& i, C&) {
  build_same_pair_sources(i);
  sign_either(i, b(i, 1, 2, 2) != 0);
  return 1;
}
int same_rsign_b1_2(I& i, C&) {
  build_same_pair_sources(i);
  sign_either(i, b(i, 1, 2, 2) == 0);
  return 1;
}
int de_do_dn(I& i, C&) {
  // Both members of the pair come from B1[1:0], then Dn, whose status is returned.
  dnc_add_register(i, dnc_de(b(i, 1, 1, 0)));
  dnc_add_register(i, dnc_do(b(i, 1, 1, 0)));
  return add_dn_register(i);
}
int pair2_dn(I& i, C&) {
  // One 5-bit field, B1[4:0], feeds both decode_pair2_lo and decode_pair2_hi.
  dnc_add_register(i, decode_pair2_lo(b(i, 1, 4, 0)));
  dnc_add_register(i, decode_pair2_hi(b(i, 1, 4, 0)));
  return add_dn_register(i);
}
int su2_low(I& i, C&) {
  // Only two bits here, so the first source is limited to d0-d3, while su2 uses the full B1[2:0].
  d(i, b(i, 1, 1, 0));
  d(i, b(i, 1, 5, 3));
  return add_dn_register(i);
}
int su2(I& i, C&) {
  d(i, b(i, 1, 2, 0));
  d(i, b(i, 1, 5, 3));
  return add_dn_register(i);
}
// Three data registers, the destination from B0[3:1] last, with no Dn builder.
int cim(I& i, C&) {
  d(i, b(i, 1, 2, 0));
  d(i, b(i, 1, 5, 3));
  d(i, b(i, 0, 3, 1));
  return 1;
}
int dmpy(I& i, C& c) {
  // Builds su2's operands, then appends the 'h' half suffix; su2's status is dropped and 1
  // returned.
  su2(i, c);
  dnc_append_half(i, 'h');
  return 1;
}
int dmac(I& i, C& c) {
  dmpy(i, c);
  // The multiply form of dmpy plus a sign that is always shown, minus when B0[2] is set.
  sign_either(i, b(i, 0, 2, 2) != 0);
  return 1;
}
int pair_to_da(I& i, C&) {
  // Both pair members come from the same B1[4:0] field; the destination d0-d7 from B0[3:1]
  // follows.
  dnc_add_register(i, decode_pair_lo(b(i, 1, 4, 0)));
  dnc_add_register(i, decode_pair_hi(b(i, 1, 4, 0)));
  d(i, b(i, 0, 3, 1));
  return 1;
}
int pair_to_da_neg(I& i, C& c) {
  pair_to_da(i, c);
  sign_if(i, b(i, 1, 5, 5) != 0);
  return 1;
}
int same_to_da(I& i, C&) {
  // The odd pair member selected by B1[1:0] is added twice, as both sources, before the
  // destination.
  const std::int32_t r = dnc_do(b(i, 1, 1, 0));
  dnc_add_register(i, r);
  dnc_add_register(i, r);
  d(i, b(i, 0, 3, 1));
  return 1;
}
int same_to_da_sign(I& i, C& c) {
  same_to_da(i, c);
  sign_either(i, b(i, 1, 2, 2) != 0);
  return 1;
}
int integer_mac(I& i, C&) {
  // Order B1[7:5], B3[2:0], B1[2:0], so the four-byte field comes between the two byte-1 fields.
  d(i, b(i, 1, 7, 5));
  d(i, b(i, 3, 2, 0));
  d(i, b(i, 1, 2, 0));
  return 1;
}
// Signed 16-bit immediate, then a data register from B0[3:1] spelled with a literal ".l" suffix as
// characters, then d0-d7 from B1[2:0].
int mac_imm_low(I& i, std::uint32_t value) {
  imm(i, value, 16, true);
  dnc_add_operand(i).elements = {dnc_register(dnc_d(b(i, 0, 3, 1))), dnc_character('.'), dnc_character('l')};
  d(i, b(i, 1, 2, 0));
  return 1;
}
int mac398(I& i, C&) {
  // Bit 15 from B1[4], bits 14-13 B1[6:5], 12-8 B2[4:0], 7-0 B3, read as signed 16 bits.
  return mac_imm_low(i, b(i, 1, 4, 4) << 15 | b(i, 1, 6, 5) << 13 | b(i, 2, 4, 0) << 8 | i.bytes[3]);
}
// B3 in bits 7-0, B2[4:0] in bits 12-8, B1[6:5] ORed into bits 10-9.
int mac607(I& i, C&) { return mac_imm_low(i, b(i, 2, 4, 0) << 8 | i.bytes[3] | b(i, 1, 6, 5) << 9); }

// C1 and C2 are the half suffixes passed to build_pair_halves; a negative NegByte turns the sign
// bit off entirely, otherwise Bn[NegBit] adds a leading minus.
template <char C1, char C2, int NegByte, int NegBit>
int halves_pair(I& i, C&) {
  build_pair_halves(i, C1, C2);
  if (NegByte >= 0) sign_if(i, b(i, NegByte, NegBit, NegBit) != 0);
  return 1;
}
template <char C1, char C2, int NegByte, int NegBit>
int halves_same(I& i, C&) {
  build_same_halves(i, C1, C2);
  if (NegByte >= 0) sign_if(i, b(i, NegByte, NegBit, NegBit) != 0);
  return 1;
}

// B1[5] set picks the high half 'h', clear the low half 'l'.
char half_of_b1_5(const I& i) { return b(i, 1, 5, 5) ? 'h' : 'l'; }
void selected_pair(I& i) {
  // B1[1] picks d1 over d0 and B1[0] picks d3 over d2, each tagged data bank.
  d(i, b(i, 1, 1, 1) ? 1 : 0, kDncBankData);
  d(i, b(i, 1, 0, 0) ? 3 : 2, kDncBankData);
}
int mac2_fixed_d0(I& i, C&) {
  selected_pair(i);
  // The third operand is always d0, with only its half taken from B1[5]; the last register is
  // d4-d7 from B0[2:1].
  dnc_add_operand(i).elements = {dnc_register(dnc_d(0), kDncBankData), dnc_character('.'),
                                 dnc_character(half_of_b1_5(i))};
  d(i, 4 + b(i, 0, 2, 1), kDncBankData);
  return 1;
}
int mac2_fixed_d8(I& i, C&) {
  // Registers 8 and 10 above d0 are fixed, then d4-d7 from B1[1:0] with a half from B1[5], then
  // d4-d7 from B0[2:1].
  dnc_add_register(i, kDncRegisterD0 + 8, kDncBankData);
  dnc_add_register(i, kDncRegisterD0 + 10, kDncBankData);
  dnc_add_operand(i).elements = {dnc_register(dnc_d(4 + b(i, 1, 1, 0)), kDncBankData), dnc_character('.'),
                                 dnc_character(half_of_b1_5(i))};
  d(i, 4 + b(i, 0, 2, 1), kDncBankData);
  return 1;
}
int mac2_short(I& i, C&) {
  selected_pair(i);
  d(i, 4 + b(i, 0, 2, 1), kDncBankData);
  return 1;
}

// Pairs each handler with the instruction ids it serves; the ids need not be in order, and the
// halves templates appear as separate entries per suffix and sign combination.
DncHandlerTable bind() {
  return dnc_bind_handlers({
      {da_dn, {16,  25,  44,  45,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,
               67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  293, 326, 329, 330, 346, 348, 360,
               362, 367, 379, 383, 385, 386, 387, 396, 397, 454, 464, 475, 476, 477, 495, 501, 502, 503, 504,
               529, 530, 531, 532, 588, 589, 590, 614}},
      {dn_only, {13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 327}},
      {uimm5_dn, {81, 82, 83, 84, 85, 86, 291, 333, 341, 342, 345, 347, 363}},
      {uimm4_dn, {382, 384, 388, 494, 624}},
      {uimm5_masked_dn, {533, 591, 592, 593}},
      {simm16_db, {202, 203, 204, 205, 343, 581}},
      {simm16_da_db, {206, 207}},
      {and_high, {219}},
      {and_unsigned, {221}},
      {de_do, {48, 49}},
      {d03_d47, {46, 47, 50, 51, 344}},
      {avgu4, {361}},
      {sad4, {366}},
      {doalign, {381}},
      {pack4b, {594}},
      {pack2, {455, 456}},
      {half_words, {380, 474, 480}},
      {cast_f, {524, 525}},
      {sod2, {466, 467, 468, 469, 470, 471, 472, 473}},
      {acs2, {371, 372, 373, 374, 375, 376, 377, 378}},
      {max2vit, {328}},
      {three_d, {595, 596, 597, 598, 213, 214, 215}},
      {cmpd_uimm12, {599, 600, 601, 602, 603, 604, 605, 606}},
      {cmpd_simm16, {608, 609, 610, 611, 612, 613}},
      {bit_field, {216, 217, 218}},
      {packw, {677}},
      {vtrace, {482, 483, 484, 485, 486, 487, 488, 489}},
      {pair, {1, 4, 7, 9, 10, 11, 526, 618, 625}},
      {pair_neg_b1_6, {0, 2, 3, 5, 6, 8}},
      {pair_sign_b1_5, {527, 528, 626, 627}},
      {pair_rsign_b1_5, {619, 620}},
      {same, {34, 35, 288, 289, 290, 521, 615, 621}},
      {same_neg_b1_3, {30, 32, 31, 33}},
      {same_neg_b1_2, {36, 37}},
      {same_sign_b1_2, {522, 523, 622, 623}},
      {same_rsign_b1_2, {616, 617}},
      {de_do_dn, {12, 40, 41, 38, 39, 42, 43, 297}},
      {pair2_dn, {674, 675, 676}},
      {su2_low, {394, 395}},
      {su2, {571, 572}},
      {cim, {505, 506}},
      {dmpy, {534}},
      {dmac, {535, 536}},
      {pair_to_da, {509, 510, 513, 514}},
      {pair_to_da_neg, {507, 508, 511, 512}},
      {same_to_da, {517, 518, 519, 520}},
      {same_to_da_sign, {496, 497, 515, 516}},
      {integer_mac, {208, 209, 210, 211, 212, 578, 579, 580}},
      {mac398, {398}},
      {mac607, {607}},
      {halves_pair<'h', 'l', 1, 5>, {399, 400, 411, 412}},
      {halves_pair<'l', 'h', 1, 5>, {403, 404, 415, 416}},
      {halves_pair<'l', 'l', 1, 5>, {407, 408, 419, 420}},
      {halves_same<'h', 'l', 1, 2>, {401, 402, 413, 414}},
      {halves_same<'l', 'h', 1, 2>, {405, 406, 417, 418}},
      {halves_same<'l', 'l', 1, 2>, {409, 410, 421, 422}},
      {halves_pair<'h', 'l', -1, 0>, {442, 448}},
      {halves_pair<'l', 'h', -1, 0>, {444, 450}},
      {halves_pair<'l', 'l', -1, 0>, {446, 452}},
      {halves_same<'h', 'l', -1, 0>, {443, 449}},
      {halves_same<'l', 'h', -1, 0>, {445, 451}},
      {halves_same<'l', 'l', -1, 0>, {447, 453}},
      {mac2_fixed_d0, {634, 635, 636, 637, 638, 639, 640, 641, 642, 643, 644, 645, 646, 647, 648, 649}},
      {mac2_fixed_d8, {650, 651, 652, 653, 654, 655, 656, 657, 658, 659, 660, 661, 662, 663, 664, 665}},
      {mac2_short, {666, 667, 668, 669, 670, 671, 672, 673}},
  });
}

}  // namespace

// The table is built once, on the first call, as a function-local static, and later calls only
// look ids up in it.
DncOperandHandler dnc_arithmetic_handler(std::int32_t id) {
  static const DncHandlerTable table = bind();
  return dnc_look_up(table, id);
}

}  // namespace DNCDisasmLib
