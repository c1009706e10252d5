#pragma once
#include <cstdint>

#include "disasm/dunecore/DncLibraryContext.h"

// Prefix words of a Dunecore execution set: slot assignment, register extension, condition codes and loop marks.
namespace DNCDisasmLib {

// Runs every instruction's operand handler (when run_handlers), assigns the slots and applies the first word's
// prefix. Failures are left in the context's error state.
void dnc_apply_prefixes(DncExecutionSet& set, DncLibraryContext& context, bool run_handlers = true);
void dnc_extend_agu(DncDecodedInstruction& instruction, std::uint32_t bits, const DncLibraryContext& context);
void dnc_extend_dalu(DncDecodedInstruction& instruction, std::uint32_t bits);
void dnc_apply_ccc(DncExecutionSet& set, std::uint32_t ccc, DncLibraryContext& context);
void dnc_apply_ccc_alt(DncExecutionSet& set, std::uint32_t ccc);

}  // namespace DNCDisasmLib
