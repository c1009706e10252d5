#pragma once

#include "disasm/dunecore/DncLibraryContext.h"

// Operand handlers of the Dunecore instructions: one per instruction form, bound to the instruction ids.
namespace DNCDisasmLib {

// Builds the instruction's operands; 1 when they were built, 0 when not.
using DncOperandHandler = int (*)(DncDecodedInstruction& instruction, DncLibraryContext& context);

// The handler bound to an id, or null for an id whose handler this library does not have yet.
DncOperandHandler dnc_handler_for(std::int32_t id);
// The handlers of the branches, jumps, loops and bit-mask operations; null for other ids.
DncOperandHandler dnc_program_control_handler(std::int32_t id);
// The handlers of the data arithmetic unit; null for other ids.
DncOperandHandler dnc_arithmetic_handler(std::int32_t id);
// Runs the bound handler; 0 when there is none.
int dnc_run_handler(DncDecodedInstruction& instruction, DncLibraryContext& context);

}  // namespace DNCDisasmLib
