/*
 * Wraps one decode-and-list call for a front end and reads back facts about each instruction.
 * Properties combine descriptor flags with the set's flags, and branch targets come from the
 * elements of the first operand.
 */
#include "disasm/dunecore/DncDisassemble.h"

#include "disasm/dunecore/DncDecodeDriver.h"
#include "disasm/dunecore/DncListing.h"

namespace DNCDisasmLib {

int dnc_version_from_flags(std::uint64_t flags) {
  // Takes the highest set bit among bits 0-5, so flags 0b1010 give 3.
  for (int version = 5; version >= 0; --version)
    if (flags & (std::uint64_t{1} << version)) return version;
  return 5;
}

std::uint32_t dnc_disassemble_one(const std::uint8_t* bytes, DncLibraryContext& context, std::uint32_t address,
                                  std::uint32_t length) {
  dnc_reset_call(context);
  context.pc = address;
  const std::uint32_t consumed = dunecore_decode_driver(bytes, length, context);
  if (dnc_error(context) != 0) return 0;
  // A listing failure also yields 0.
  if (!dnc_list_sets(context, address + length)) return 0;
  return consumed;
}

std::uint32_t dnc_insn_properties(const DncDecodedInstruction& instruction, const DncExecutionSet& set) {
  if (instruction.id < 0 || instruction.id >= kDncInstructionCount) return 0;
  std::uint32_t word = kDncInstructionDescriptors[instruction.id].flags;
  if (set.flags & 0x1) word |= 0x400;
  if (set.flags & 0x2) word |= 0x800;
  if (set.flags & 0x10000) word |= 0x4000;
  if (set.flags & 0x4000) word |= 0x2000;
  if (set.flags & 0x8000) word |= 0x1000;
  // A condition code of 1 or 2 marks the instruction conditional even without the descriptor flag.
  if ((word & kDncFlagConditional) == 0)
    for (std::int32_t code : instruction.conditions)
      if (code == 1 || code == 2) word |= kDncFlagConditional;
  return word;
}

bool dnc_insn_target(const DncDecodedInstruction& instruction, std::uint32_t address, std::uint32_t* out_target) {
  if (instruction.id < 0 || instruction.id >= kDncInstructionCount) return false;
  if ((kDncInstructionDescriptors[instruction.id].flags & (kDncFlagCall | kDncFlagJump)) == 0) return false;
  if (instruction.operands.empty()) return false;
  const auto& e = instruction.operands.front().elements;
  if (e.empty()) return false;
  if (e[0].kind == kDncElementAddress) {
    *out_target = static_cast<std::uint32_t>(e[0].value);
    return true;
  }
  if (e[0].kind != kDncElementOperator) return false;
  // Operator values 3 and 4 put the sign element at index 2, and other values put it at index 1;
  // the address element follows it.
  std::size_t next = (e[0].value == 3 || e[0].value == 4) ? 2 : 1;
  if (next + 1 >= e.size() || e[next + 1].kind != kDncElementAddress) return false;
  const std::uint32_t value = static_cast<std::uint32_t>(e[next + 1].value);
  *out_target = e[next].value == 2 ? address - value : address + value;
  return true;
}

}  // namespace DNCDisasmLib
