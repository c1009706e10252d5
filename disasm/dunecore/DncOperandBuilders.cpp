/*
 * Makes the operand elements Dunecore handlers use, reads the common immediate fields out of an
 * instruction's bytes, and builds the operand shapes that several handlers share. Every builder
 * appends operands through dnc_add_operand in operand order, many ending with the Dn register that
 * add_dn_register adds and returns 1 for. Fields are read from instruction.bytes without a length
 * check, so the instruction must hold every byte a builder reads, up to byte 5 for dnc_e16 and
 * dnc_a32.
 */
#include "disasm/dunecore/DncOperandBuilders.h"

#include <string>

#include "disasm/dunecore/DncFieldDecoders.h"
#include "disasm/dunecore/DncListing.h"

namespace DNCDisasmLib {

// The constructors fill the element's fields as kind, value, width, sign flag and bank tag.
DncOperandElement dnc_register(std::int32_t reg, std::uint32_t bank_tag) {
  return {kDncElementRegister, reg, 0, 0, bank_tag};
}
DncOperandElement dnc_immediate(std::uint32_t value, std::uint32_t width, bool is_signed) {
  // The unsigned value keeps its 32 bits in the signed value field; width and sign flag travel
  // with it.
  return {kDncElementImmediate, static_cast<std::int32_t>(value), width, is_signed ? 1u : 0u, 0};
}
DncOperandElement dnc_address(std::uint32_t value, std::uint32_t width, bool is_signed) {
  return {kDncElementAddress, static_cast<std::int32_t>(value), width, is_signed ? 1u : 0u, 0};
}
DncOperandElement dnc_decimal(std::uint32_t value, std::uint32_t width) {
  return {kDncElementDecimal, static_cast<std::int32_t>(value), width, 0, 0};
}
DncOperandElement dnc_token(std::int32_t token) { return {kDncElementOperator, token, 0, 0, 0}; }
DncOperandElement dnc_character(std::int32_t character) { return {kDncElementCharacter, character, 0, 0, 0}; }

// The returned reference points into the operands vector and is invalidated by the next operand
// added, so each builder finishes one operand before starting another.
DncOperand& dnc_add_operand(DncDecodedInstruction& instruction, std::uint32_t mode, std::uint32_t flags) {
  instruction.operands.emplace_back();
  DncOperand& operand = instruction.operands.back();
  operand.mode = mode;
  operand.flags = flags;
  return operand;
}

std::uint32_t dnc_i16(const DncDecodedInstruction& i) {
  // E.g. B1[7:5] = 7, B2[4:0] = 0x1F and B3 = 0xFF give 0xE000 | 0x1F00 | 0xFF = 0xFFFF.
  return dnc_bits(i, 1, 7, 5) << 13 | dnc_bits(i, 2, 4, 0) << 8 | i.bytes[3];
}
std::uint32_t dnc_e16(const DncDecodedInstruction& i) {
  return dnc_bits(i, 1, 4, 3) << 14 | dnc_bits(i, 4, 5, 0) << 8 | i.bytes[5];
}
// dnc_e16 forms the high half and dnc_i16 the low half.
std::uint32_t dnc_a32(const DncDecodedInstruction& i) { return dnc_e16(i) << 16 | dnc_i16(i); }

std::int32_t dnc_dr_register(std::uint32_t field) {
  // Only the low four bits count: field 3 gives d3, field 0xA gives r2.
  field &= 0xF;
  return field < 8 ? kDncRegisterD0 + static_cast<std::int32_t>(field)
                   : kDncRegisterR0 + static_cast<std::int32_t>(field - 8);
}

std::int32_t dnc_sign_extend(std::uint32_t value, int width) {
  // Valid for widths 1 to 32; e.g. value 0x1F, width 5: sign 0x10, (0xF - 0x10) gives -1.
  const std::uint32_t sign = 1u << (width - 1);
  value &= (sign << 1) - 1u;
  return static_cast<std::int32_t>((value ^ sign) - sign);
}

// B0[1:0] become the high two bits and B1[7] the low bit: B0[1:0] = 2 and B1[7] = 1 select d5.
std::int32_t dnc_dn(const DncDecodedInstruction& i) { return dnc_d(dnc_bits(i, 0, 1, 0) << 1 | dnc_bits(i, 1, 7, 7)); }

void dnc_add_register(DncDecodedInstruction& i, std::int32_t reg, std::uint32_t bank_tag) {
  dnc_add_operand(i).elements = {dnc_register(reg, bank_tag)};
}

void dnc_front_token(DncDecodedInstruction& i, std::int32_t token) {
  // Without operands nothing is changed.
  if (i.operands.empty()) return;
  auto& e = i.operands.front().elements;
  e.insert(e.begin(), dnc_token(token));
}

void dnc_append_half(DncDecodedInstruction& i, char half) {
  if (i.operands.empty()) return;
  i.operands.front().elements.push_back(dnc_character('.'));
  i.operands.front().elements.push_back(dnc_character(half));
}

// Adds Dn last and returns 1, so builders can end with its result.
int add_dn_register(DncDecodedInstruction& i) {
  dnc_add_register(i, dnc_dn(i));
  return 1;
}

int build_da_dn(DncDecodedInstruction& i) {
  dnc_add_register(i, dnc_d(dnc_bits(i, 1, 2, 0)));
  return add_dn_register(i);
}

int build_d03_d47(DncDecodedInstruction& i) {
  const std::uint32_t x = dnc_bits(i, 0, 1, 0);
  dnc_add_register(i, dnc_d(x));
  dnc_add_register(i, dnc_d(4 + x));
  return 1;
}

int build_pair_sources(DncDecodedInstruction& i) {
  const std::uint32_t f = dnc_bits(i, 1, 4, 0);
  // Only a "sub" with B1[5] set lists the high register of the pair before the low one.
  const bool swap = std::string(kDncMnemonicNames[kDncInstructionDescriptors[i.id].mnemonic]) == "sub" &&
                    dnc_bits(i, 1, 5, 5) != 0;
  dnc_add_register(i, swap ? decode_pair_hi(f) : decode_pair_lo(f));
  dnc_add_register(i, swap ? decode_pair_lo(f) : decode_pair_hi(f));
  return add_dn_register(i);
}

int build_pair_halves(DncDecodedInstruction& i, char c1, char c2) {
  const std::uint32_t f = dnc_bits(i, 1, 4, 0);
  dnc_add_operand(i).elements = {dnc_register(decode_pair_lo(f)), dnc_character('.'), dnc_character(c1)};
  dnc_add_operand(i).elements = {dnc_register(decode_pair_hi(f)), dnc_character('.'), dnc_character(c2)};
  return add_dn_register(i);
}

int build_same_pair_sources(DncDecodedInstruction& i) {
  // The same odd register is used as both sources.
  const std::int32_t r = dnc_do(dnc_bits(i, 1, 1, 0));
  dnc_add_register(i, r);
  dnc_add_register(i, r);
  return add_dn_register(i);
}

int build_same_halves(DncDecodedInstruction& i, char c1, char c2) {
  const std::int32_t r = dnc_do(dnc_bits(i, 1, 1, 0));
  dnc_add_operand(i).elements = {dnc_register(r), dnc_character('.'), dnc_character(c1)};
  dnc_add_operand(i).elements = {dnc_register(r), dnc_character('.'), dnc_character(c2)};
  return add_dn_register(i);
}

int build_simm16_da_db(DncDecodedInstruction& i) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_i16(i), 16, true)};
  // The two registers come from B0[3:1] and B1[2:0].
  dnc_add_register(i, dnc_d(dnc_bits(i, 0, 3, 1)));
  dnc_add_register(i, dnc_d(dnc_bits(i, 1, 2, 0)));
  return 1;
}

int add_sp_disp15_operand(DncDecodedInstruction& i) {
  // Unlike dnc_i16 this takes only B1[6:5], so the field is 15 bits and B1[6] is its sign bit; it
  // is printed as sp + the signed value in a mode-3 operand.
  const std::uint32_t disp = dnc_bits(i, 1, 6, 5) << 13 | dnc_bits(i, 2, 4, 0) << 8 | i.bytes[3];
  DncOperand& o = dnc_add_operand(i, 3);
  o.elements = {dnc_register(kDncRegisterSp), dnc_token(kDncTokenPlus), dnc_immediate(disp, 15, true)};
  return 1;
}

int build_imm16_dr(DncDecodedInstruction& i) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_i16(i), 16)};
  // The register is tagged with the data bank.
  dnc_add_operand(i).elements = {dnc_register(dnc_dr_register(dnc_bits(i, 1, 3, 0)), kDncBankData)};
  return 1;
}

int build_imm16_creg(DncDecodedInstruction& i, const DncLibraryContext& context) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_i16(i), 16)};
  // The control register comes from B1[2:0] through decode_creg8, which also reads the context.
  dnc_add_operand(i).elements = {dnc_register(decode_creg8(dnc_bits(i, 1, 2, 0), context))};
  return 1;
}

}  // namespace DNCDisasmLib
