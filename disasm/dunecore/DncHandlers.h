#pragma once
#include <array>
#include <initializer_list>

#include "disasm/dunecore/DncLibraryContext.h"

// Operand handlers of the Dunecore instructions: one per instruction form, bound to the instruction ids.
namespace DNCDisasmLib {

// Builds the instruction's operands; 1 when they were built, 0 when not.
using DncOperandHandler = int (*)(DncDecodedInstruction& instruction, DncLibraryContext& context);

// A handler table by instruction id, filled from (handler, ids) rows; unbound ids hold null.
struct DncHandlerBinding {
  DncOperandHandler handler;
  std::initializer_list<int> ids;
};
using DncHandlerTable = std::array<DncOperandHandler, kDncInstructionCount>;
DncHandlerTable dnc_bind_handlers(std::initializer_list<DncHandlerBinding> bindings);
inline DncOperandHandler dnc_look_up(const DncHandlerTable& table, std::int32_t id) {
  return id >= 0 && id < kDncInstructionCount ? table[static_cast<std::size_t>(id)] : nullptr;
}

// The handler bound to an id, or null for an id whose handler this library does not have yet.
DncOperandHandler dnc_handler_for(std::int32_t id);
// The handlers of the branches, jumps, loops and bit-mask operations; null for other ids.
DncOperandHandler dnc_program_control_handler(std::int32_t id);
// The handlers of the data arithmetic unit; null for other ids.
DncOperandHandler dnc_arithmetic_handler(std::int32_t id);
// The handlers of the data moves, address unit and cache operations; null for other ids.
DncOperandHandler dnc_data_move_handler(std::int32_t id);
// Runs the bound handler; 0 when there is none.
int dnc_run_handler(DncDecodedInstruction& instruction, DncLibraryContext& context);

}  // namespace DNCDisasmLib
