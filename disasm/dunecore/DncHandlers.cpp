/*
 * Finds the operand handler of each instruction id and runs it. Ids in the fixed no-operand list
 * get a handler that builds nothing and reports success. Any other id is offered to the
 * arithmetic, data-move and program-control lookups in that order, and the first non-null answer
 * wins. dnc_run_handler fills a table of every id's handler on its first call and dispatches
 * through that table afterwards.
 */
#include "disasm/dunecore/DncHandlers.h"

namespace DNCDisasmLib {
namespace {

// The instructions without operands: prefixes, "nop", traps, returns and the like.
int no_operands(DncDecodedInstruction&, DncLibraryContext&) { return 1; }

bool has_no_operands(std::int32_t id) {
  // A linear scan over a short fixed list, run only while the lookup table is being built.
  static const std::int16_t ids[] = {145, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168,
                                     220, 298, 299, 335, 336, 338, 355, 357, 358, 359, 368, 369, 370, 463,
                                     478, 479, 490, 491, 492, 493, 586, 587};
  for (std::int16_t i : ids)
    if (i == id) return true;
  return false;
}

}  // namespace

DncHandlerTable dnc_bind_handlers(std::initializer_list<DncHandlerBinding> bindings) {
  DncHandlerTable table{};
  for (const DncHandlerBinding& binding : bindings)
    for (int id : binding.ids)
      if (id >= 0 && id < kDncInstructionCount) table[static_cast<std::size_t>(id)] = binding.handler;
  return table;
}

DncOperandHandler dnc_handler_for(std::int32_t id) {
  if (id < 0 || id >= kDncInstructionCount) return nullptr;
  // Checked before the unit lookups, so these ids never reach them.
  if (has_no_operands(id)) return no_operands;
  if (const DncOperandHandler handler = dnc_arithmetic_handler(id)) return handler;
  if (const DncOperandHandler handler = dnc_data_move_handler(id)) return handler;
  return dnc_program_control_handler(id);
}

int dnc_run_handler(DncDecodedInstruction& instruction, DncLibraryContext& context) {
  // Every id's handler, looked up once.
  static const DncHandlerTable table = [] {
    DncHandlerTable all{};
    for (int id = 0; id < kDncInstructionCount; ++id) all[static_cast<std::size_t>(id)] = dnc_handler_for(id);
    return all;
  }();
  const DncOperandHandler handler = dnc_look_up(table, instruction.id);
  // A missing handler returns 0, the same result as a handler that failed to build the operands.
  return handler != nullptr ? handler(instruction, context) : 0;
}

}  // namespace DNCDisasmLib
