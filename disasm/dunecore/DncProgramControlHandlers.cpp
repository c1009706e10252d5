// Handlers of the branches, calls, jumps, hardware loops and bit-mask operations. A branch's first operand holds
// its destination as the front end reads it back: a kind-3 address, or '*', '+' and a kind-3 offset from the
// instruction's address, optionally after one '>' token.
#include "disasm/dunecore/DncFieldDecoders.h"
#include "disasm/dunecore/DncHandlers.h"
#include "disasm/dunecore/DncOperandBuilders.h"

namespace DNCDisasmLib {
namespace {

// The relative destination operand: L is the field read as a signed number and doubled.
void add_offset(DncDecodedInstruction& i, std::uint32_t field, int width, bool long_form, bool short_form) {
  // The field is sign-extended and doubled, so an 8-bit field 0xFF gives -1 and an offset of -2.
  // The destination wraps as unsigned arithmetic on the instruction's address.
  const std::int32_t offset = dnc_sign_extend(field, width) * 2;
  DncOperand& o = dnc_add_operand(i, 1, short_form ? 0x2u : 0u);
  // Only the long form puts the '>' token before the relative destination.
  if (long_form) o.elements.push_back(dnc_token(kDncTokenGreater));
  o.elements.push_back(dnc_token(kDncTokenStar));
  o.elements.push_back(dnc_token(kDncTokenPlus));
  o.elements.push_back(dnc_address(static_cast<std::uint32_t>(offset), 32, true));
  dnc_name_later(o, i.address + static_cast<std::uint32_t>(offset));
}

std::uint32_t field16(const DncDecodedInstruction& i) {
  // The four pieces are 1, 3, 5 and 7 bits wide, which the shifts place into one 16-bit field.
  return dnc_bits(i, 3, 0, 0) << 15 | dnc_bits(i, 1, 7, 5) << 12 | dnc_bits(i, 2, 4, 0) << 7 | dnc_bits(i, 3, 7, 1);
}

int short_branch(DncDecodedInstruction& i, DncLibraryContext&) {
  // One bit from byte 0 above seven from byte 1 makes the 8-bit field.
  add_offset(i, dnc_bits(i, 0, 0, 0) << 7 | dnc_bits(i, 1, 7, 1), 8, false, true);
  return 1;
}

int short_bra(DncDecodedInstruction& i, DncLibraryContext&) {
  // Three bits from byte 0 above seven from byte 1 make the 10-bit field.
  add_offset(i, dnc_bits(i, 0, 2, 0) << 7 | dnc_bits(i, 1, 7, 1), 10, false, true);
  return 1;
}

int long_branch(DncDecodedInstruction& i, DncLibraryContext&) {
  // The six pieces add up to the 20 bits passed as the width.
  const std::uint32_t field = dnc_bits(i, 0, 3, 3) << 19 | dnc_bits(i, 1, 2, 0) << 16 | dnc_bits(i, 3, 0, 0) << 15 |
                              dnc_bits(i, 1, 7, 5) << 12 | dnc_bits(i, 2, 4, 0) << 7 | dnc_bits(i, 3, 7, 1);
  add_offset(i, field, 20, true, false);
  return 1;
}

int register_jump(DncDecodedInstruction& i, DncLibraryContext&) {
  dnc_add_operand(i).elements = {
      dnc_register(kDncRegisterR0 + static_cast<std::int32_t>(dnc_bits(i, 0, 2, 0)), kDncBankAddress)};
  return 1;
}

int absolute_jump(DncDecodedInstruction& i, DncLibraryContext&) {
  DncOperand& o = dnc_add_operand(i);
  o.elements = {dnc_address(dnc_a32(i), 32)};
  dnc_name_later(o, dnc_a32(i));
  return 1;
}

int loop_branch(DncDecodedInstruction& i, DncLibraryContext&) {
  add_offset(i, field16(i), 16, false, false);
  return 1;
}

// The loop number right behind the mnemonic, then the second operand in place of the comma.
DncOperand& loop_operands(DncDecodedInstruction& i) {
  // Both operands open with a backspace, so the loop number follows the mnemonic directly and the
  // second operand replaces the comma with a blank.
  dnc_add_operand(i).elements = {dnc_character(kDncBackspace), dnc_decimal(dnc_bits(i, 0, 1, 0), 2)};
  DncOperand& second = dnc_add_operand(i);
  second.elements = {dnc_character(kDncBackspace), dnc_character(' ')};
  return second;
}

int loop_register(DncDecodedInstruction& i, DncLibraryContext&) {
  loop_operands(i).elements.push_back(dnc_register(dnc_dr_register(dnc_bits(i, 1, 3, 0)), kDncBankData));
  return 1;
}

int loop_count6(DncDecodedInstruction& i, DncLibraryContext&) {
  loop_operands(i).elements.push_back(dnc_immediate(dnc_bits(i, 1, 5, 0), 6));
  return 1;
}

int loop_count16(DncDecodedInstruction& i, DncLibraryContext&) {
  loop_operands(i).elements.push_back(dnc_immediate(dnc_i16(i), 16));
  return 1;
}

int loop_setup(DncDecodedInstruction& i, DncLibraryContext&) {
  // Same doubled, sign-extended 16-bit offset as loop_branch, but this destination sits in the
  // second operand.
  const std::int32_t offset = dnc_sign_extend(field16(i), 16) * 2;
  DncOperand& second = loop_operands(i);
  second.elements.push_back(dnc_token(kDncTokenStar));
  second.elements.push_back(dnc_token(kDncTokenPlus));
  second.elements.push_back(dnc_address(static_cast<std::uint32_t>(offset), 32, true));
  // Unlike the other relative destinations, this one also records the computed address in the
  // operand's target.
  second.target = i.address + static_cast<std::uint32_t>(offset);
  dnc_name_later(second, second.target);
  return 1;
}

int loop_mark_word(DncDecodedInstruction& i, DncLibraryContext&) {
  // 0x4 is the loop-mark flag that the prefix code tests, so this word still takes condition codes
  // in a prefix slot.
  i.flags |= 0x4;
  return 1;
}

int mask_stack(DncDecodedInstruction& i, DncLibraryContext&) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_i16(i), 16)};
  dnc_add_operand(i, 3).elements = {dnc_register(kDncRegisterSp), dnc_token(kDncTokenMinus),
                                    dnc_immediate(2 * dnc_bits(i, 1, 4, 0), 6)};
  return 1;
}

int mask_indirect(DncDecodedInstruction& i, DncLibraryContext&) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_i16(i), 16)};
  dnc_add_operand(i, 2).elements = {
      dnc_register(kDncRegisterR0 + static_cast<std::int32_t>(dnc_bits(i, 1, 2, 0)), kDncBankAddress)};
  return 1;
}

int mask_stack_disp(DncDecodedInstruction& i, DncLibraryContext&) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_e16(i), 16)};
  return add_sp_disp15_operand(i);
}

int mask_absolute(DncDecodedInstruction& i, DncLibraryContext&) {
  dnc_add_operand(i).elements = {dnc_immediate(dnc_e16(i), 16)};
  DncOperand& address = dnc_add_operand(i, 2);
  address.elements = {dnc_immediate(dnc_i16(i), 16)};
  dnc_name_later(address, dnc_i16(i));
  return 1;
}

int mask_register_high(DncDecodedInstruction& i, DncLibraryContext&) {
  build_imm16_dr(i);
  i.operands.back().elements[0].value += 32;  // d0-d7 to d0.h-d7.h, r0-r7 to r0.h-r7.h
  return 1;
}

int mask_register_low(DncDecodedInstruction& i, DncLibraryContext&) {
  build_imm16_dr(i);
  // Like mask_register_high, but the register id moves by 16 instead of 32.
  i.operands.back().elements[0].value += 16;
  return 1;
}

// The half of a control register, or 0 when it has none.
std::int32_t control_half(std::int32_t reg, bool high) {
  // Each row maps a register id to its high and low ids; ids outside the table return 0.
  static const struct {
    std::int32_t whole, high, low;
  } halves[] = {{135, 136, 137}, {142, 143, 144}, {147, 149, 148}, {150, 152, 151}, {153, 155, 154},
                {156, 158, 157}, {168, 172, 170}, {169, 173, 171}};
  for (const auto& h : halves)
    if (h.whole == reg) return high ? h.high : h.low;
  return 0;
}

int mask_control(DncDecodedInstruction& i, DncLibraryContext& context, bool high) {
  build_imm16_creg(i, context);
  DncOperandElement& reg = i.operands.back().elements[0];
  const std::int32_t half = control_half(reg.value, high);
  // An id without halves sets error code 3 and returns 0, leaving the operand as built.
  if (half == 0) {
    dnc_set_error(context, 3, "Error processing bm* opcode\n");
    return 0;
  }
  reg.value = half;
  return 1;
}

int mask_control_high(DncDecodedInstruction& i, DncLibraryContext& c) { return mask_control(i, c, true); }
int mask_control_low(DncDecodedInstruction& i, DncLibraryContext& c) { return mask_control(i, c, false); }

struct Binding {
  // Up to eight instruction ids share one handler; -1 fills unused places.
  std::int16_t ids[8];
  DncOperandHandler handler;
};

const Binding kBindings[] = {
    {{125, 126, 127, 128, 129, 130, -1, -1}, short_branch},
    {{131, 132, -1, -1, -1, -1, -1, -1}, short_bra},
    {{194, 195, 196, 197, 198, 199, 200, 201}, long_branch},
    {{146, 147, 148, 149, 150, 151, 152, 153}, register_jump},
    {{265, 266, 267, 268, 269, 270, 271, 272}, absolute_jump},
    {{276, 283, 284, 285, -1, -1, -1, -1}, loop_branch},
    {{137, 339, 287, 340, -1, -1, -1, -1}, loop_register},
    {{136, 286, -1, -1, -1, -1, -1, -1}, loop_count6},
    {{295, 296, -1, -1, -1, -1, -1, -1}, loop_count16},
    {{273, -1, -1, -1, -1, -1, -1, -1}, loop_setup},
    {{356, -1, -1, -1, -1, -1, -1, -1}, loop_mark_word},
    {{222, 223, 224, 237, 238, 310, -1, -1}, mask_stack},
    {{234, 235, 236, 245, 246, 313, -1, -1}, mask_indirect},
    {{304, 305, 306, 307, 308, 309, -1, -1}, mask_stack_disp},
    {{259, 260, 261, 262, 263, 315, -1, -1}, mask_absolute},
    {{225, 227, 229, 239, 241, 311, -1, -1}, mask_register_high},
    {{226, 228, 230, 240, 242, 312, -1, -1}, mask_register_low},
    {{278, 279, 280, 281, 282, -1, -1, -1}, mask_control_high},
    {{231, 232, 233, 243, 244, -1, -1, -1}, mask_control_low},
};

}  // namespace

DncOperandHandler dnc_program_control_handler(std::int32_t id) {
  // Linear search: the first binding listing the id wins, and an id listed nowhere yields nullptr.
  for (const Binding& b : kBindings)
    for (std::int16_t bound : b.ids)
      if (bound == id) return b.handler;
  return nullptr;
}

}  // namespace DNCDisasmLib
