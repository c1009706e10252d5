// The instruction factory and cache: one object per address, its procedure set once, under the executable's lock;
// cache hits take no lock.
#include "sym.services/MrexExecutable.h"
#include "sym.services/MrexInstruction.h"
#include "sym.services/MrexProcedure.h"
#include "sym.services/StatusText.h"

namespace ov_sym_service {

Instruction_Impl* MrexExecutable_Impl::make_instruction(std::uint64_t address) {
  std::int32_t isCode = 0;
  const std::int32_t status = QmvIsMrexCodeAddress(m_Loader, address, &isCode);
  if (status < 0) status_line("get_instructions_at_address", status);
  // Addresses that are not code, or that cannot be checked, get a void instruction that points at
  // the unknown procedure.
  if (status < 0 || isCode == 0) return new Void_Instruction_Impl(address, Procedure(m_Unknown.get()));
  // Builds the procedures map if needed; the recursive data lock held by the caller lets this call
  // take it again.
  procedures_map();
  InstructionInfo info{};
  if (!decode(address, info, nullptr, nullptr)) {
    status_line("DisassembleInstructionAtAddress", 0);
    return new Void_Instruction_Impl(address, Procedure(m_Unknown.get()));
  }
  // The procedure starts as unknown; populate_instruction attaches the real one.
  return make_decoded_instruction(this, Procedure(m_Unknown.get()), address, info);
}

Instruction MrexExecutable_Impl::get_instructions_at_address(std::uint64_t address, bool) {
  if (Instruction_Impl* hit = m_Instructions.find(address)) return Instruction(hit);
  std::lock_guard<std::recursive_mutex> guard(m_DataLock);
  // Checked again under the lock, so two threads racing on the same address create only one
  // object.
  if (Instruction_Impl* hit = m_Instructions.find(address)) return Instruction(hit);
  Instruction_Impl* made = make_instruction(address);
  m_Instructions.insert(address, made);
  return Instruction(made);
}

Instruction MrexExecutable_Impl::populate_instruction(std::uint64_t address, bool) {
  if (Instruction_Impl* hit = m_Instructions.find(address)) return Instruction(hit);
  std::lock_guard<std::recursive_mutex> guard(m_DataLock);
  if (Instruction_Impl* hit = m_Instructions.find(address)) return Instruction(hit);
  // The object is complete (procedure and mark set) before other threads can find it in the cache.
  Instruction_Impl* made = make_instruction(address);
  if (const ProcedureSet* set = segment_at(address)) {
    Procedure_Impl* innermost = greatest_id(*set, "[populate_instruction] Invalid procedure");
    if (innermost == nullptr) {
      if (sym_impl_log().isEnabled(vexaov::logERROR))
        sym_impl_log().Get("[populate_instruction] Invalid procedure (instrProc)", vexaov::logERROR);
    } else {
      // The instruction is marked as an inline entry only when it sits exactly at the innermost
      // procedure's entry and other procedures cover it too.
      if (address == innermost->get_entry_address() && set->size() > 1) made->set_inline_entry(true);
      made->set_procedure(Procedure(innermost));
    }
  }
  m_Instructions.insert(address, made);
  return Instruction(made);
}

}  // namespace ov_sym_service
