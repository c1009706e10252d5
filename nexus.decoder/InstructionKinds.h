#pragma once
// How the program-flow analyzers read an instruction handle: its kind, condition and static target.
#include <cstdint>

#include "analysisdata/SymbolServicesInterface.h"

namespace Nexus {

using ov_sym_service::Instruction;

inline bool isCall(const Instruction& i) { return i && i.get_impl()->as_call() != nullptr; }
inline bool isReturn(const Instruction& i) { return i && i.get_impl()->as_return() != nullptr; }
inline bool isBranch(const Instruction& i) { return i && i.get_impl()->as_branch() != nullptr; }

// A call, a return or a branch.
inline bool isChangeOfFlow(const Instruction& i) { return isCall(i) || isReturn(i) || isBranch(i); }

// A change of flow answers with its own conditional flag; any other instruction counts only while conditional
// history is on.
inline bool isConditionalInstruction(const Instruction& i, bool conditionalHistory) {
  if (!i) return false;
  if (isChangeOfFlow(i)) return i.get_impl()->is_conditional();
  return conditionalHistory && i.get_impl()->is_conditional();
}

// The target instruction of a call or branch; empty for anything else or an unknown target.
inline Instruction staticTarget(const Instruction& i) {
  if (!i) return Instruction();
  if (auto* call = i.get_impl()->as_call()) return call->get_target();
  if (auto* branch = i.get_impl()->as_branch()) return branch->get_target();
  return Instruction();
}

inline bool hasStaticTarget(const Instruction& i) { return !staticTarget(i).is_null(); }

// Runtime address of the static target; 0 when there is none.
inline std::uint64_t staticTargetAddress(const Instruction& i) {
  const Instruction target = staticTarget(i);
  return target ? target.get_runtime_address() : 0;
}

// Image index of the instruction's procedure; 0 without a procedure. An empty instruction throws the symbol
// services' empty-handle error.
inline int imageIndexOf(const Instruction& i) {
  const ov_sym_service::Procedure procedure = i.get_procedure();
  return procedure ? procedure.get_impl()->get_image_index() : 0;
}

}  // namespace Nexus
