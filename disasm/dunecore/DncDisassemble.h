#pragma once
#include <cstdint>

#include "disasm/dunecore/DncLibraryContext.h"

// One handler-library call: decode and list the set at an address, and read back what the front end reports of
// its instructions (properties and branch destinations).
namespace DNCDisasmLib {

constexpr std::uint32_t kDncWindow = 18;

// The architecture version that core flags ask for: the highest of bits 5 down to 0, or 5 when none is set.
int dnc_version_from_flags(std::uint64_t flags);
// Resets the context, decodes the set at `address` from `length` bytes and lists it into context.output.
// Returns the bytes consumed; 0 when an error is pending.
std::uint32_t dnc_disassemble_one(const std::uint8_t* bytes, DncLibraryContext& context, std::uint32_t address,
                                  std::uint32_t length);
// The property word of an instruction: its descriptor flags, loop marks of its set and its conditions.
std::uint32_t dnc_insn_properties(const DncDecodedInstruction& instruction, const DncExecutionSet& set);
inline bool dnc_insn_has(const DncDecodedInstruction& instruction, const DncExecutionSet& set, std::uint32_t bits) {
  return (dnc_insn_properties(instruction, set) & bits) != 0;
}
// The destination that a branch's first operand gives, from the set's address.
bool dnc_insn_target(const DncDecodedInstruction& instruction, std::uint32_t address, std::uint32_t* out_target);

}  // namespace DNCDisasmLib
