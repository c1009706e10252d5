#pragma once
#include <cstdint>

#include "disasm/dunecore/DncLibraryContext.h"

// The operand shapes that several Dunecore handlers share, and the small helpers that handlers build operands
// with. Each builder appends its operand(s) to the instruction and returns 1, or 0 when a field decoder failed.
namespace DNCDisasmLib {

// Bank tags: the first and the second extension bit of a slot (data and address bank).
constexpr std::uint32_t kDncBankData = 0x2;
constexpr std::uint32_t kDncBankAddress = 0x1;

// Operator tokens that handlers use.
constexpr std::int32_t kDncTokenPlus = 1;
constexpr std::int32_t kDncTokenMinus = 2;
constexpr std::int32_t kDncTokenLess = 3;
constexpr std::int32_t kDncTokenGreater = 4;
constexpr std::int32_t kDncTokenStar = 5;
constexpr std::int32_t kDncTokenColon = 6;
// The character that makes the listing drop the character it wrote last.
constexpr std::int32_t kDncBackspace = 8;

DncOperandElement dnc_register(std::int32_t reg, std::uint32_t bank_tag = 0);
DncOperandElement dnc_immediate(std::uint32_t value, std::uint32_t width, bool is_signed = false);
DncOperandElement dnc_address(std::uint32_t value, std::uint32_t width, bool is_signed = false);
DncOperandElement dnc_decimal(std::uint32_t value, std::uint32_t width);
DncOperandElement dnc_token(std::int32_t token);
DncOperandElement dnc_character(std::int32_t character);
DncOperand& dnc_add_operand(DncDecodedInstruction& instruction, std::uint32_t mode = 1, std::uint32_t flags = 0);

// Bits h..l of byte k of the instruction.
inline std::uint32_t dnc_bits(const DncDecodedInstruction& i, int k, int high, int low) {
  return (static_cast<std::uint32_t>(i.bytes[k]) >> low) & ((1u << (high - low + 1)) - 1u);
}
// The 16-bit field B1[7:5]·B2[4:0]·B3.
std::uint32_t dnc_i16(const DncDecodedInstruction& i);
// The 16-bit field B1[4:3]·B4[5:0]·B5.
std::uint32_t dnc_e16(const DncDecodedInstruction& i);
// The 32-bit absolute field: B1[4:3]·B4[5:0]·B5·B1[7:5]·B2[4:0]·B3.
std::uint32_t dnc_a32(const DncDecodedInstruction& i);
// DR(x): d0-d7 then r0-r7 for a 4-bit field.
std::int32_t dnc_dr_register(std::uint32_t field);
// value read as a two's-complement number of `width` bits.
std::int32_t dnc_sign_extend(std::uint32_t value, int width);

// Registers by field: D(x) d0-d7; Dn = D(B0[1:0]·B1[7]); DE(x) d0, d2, d4, d6; DO(x) d1, d3, d5, d7.
inline std::int32_t dnc_d(std::uint32_t x) { return 9 + static_cast<std::int32_t>(x & 7u); }
std::int32_t dnc_dn(const DncDecodedInstruction& i);
inline std::int32_t dnc_de(std::uint32_t x) { return dnc_d(2 * (x & 3u)); }
inline std::int32_t dnc_do(std::uint32_t x) { return dnc_d(2 * (x & 3u) + 1); }
// A mode-1 operand of one register.
void dnc_add_register(DncDecodedInstruction& i, std::int32_t reg, std::uint32_t bank_tag = 0);
// Marks the operand as referring to `address`, whose name becomes its symbol once the set is assembled.
inline void dnc_name_later(DncOperand& operand, std::uint32_t address) {
  operand.names_address = true;
  operand.named_address = address;
}
// Inserts a token before the first element of the first operand.
void dnc_front_token(DncDecodedInstruction& i, std::int32_t token);
// Appends "." and a half letter to the first operand.
void dnc_append_half(DncDecodedInstruction& i, char half);

int add_sp_disp15_operand(DncDecodedInstruction& i);
int add_dn_register(DncDecodedInstruction& i);
int build_da_dn(DncDecodedInstruction& i);
int build_d03_d47(DncDecodedInstruction& i);
int build_pair_sources(DncDecodedInstruction& i);
int build_pair_halves(DncDecodedInstruction& i, char c1, char c2);
int build_same_pair_sources(DncDecodedInstruction& i);
int build_same_halves(DncDecodedInstruction& i, char c1, char c2);
int build_simm16_da_db(DncDecodedInstruction& i);
int build_imm16_dr(DncDecodedInstruction& i);
int build_imm16_creg(DncDecodedInstruction& i, const DncLibraryContext& context);

}  // namespace DNCDisasmLib
