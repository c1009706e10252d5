#include "sym.services/MrexInstruction.h"

#include <mutex>

#include "sym.services/MrexExecutable.h"
#include "sym.services/MrexProcedure.h"

namespace ov_sym_service {

std::uint64_t MrexInstruction_Impl::get_runtime_address() {
  return m_Owner->get_relocation_offset(m_Procedure ? m_Procedure->get_image_index() : 0) + m_Address;
}

SourceLocation MrexInstruction_Impl::source_location() {
  if (!m_Procedure || m_Procedure->is_unknown()) return SourceLocation();
  return location_of(*m_Owner, m_Address);
}

std::string MrexInstruction_Impl::get_disassembly() {
  std::string text, opcode;
  std::int32_t reserved = 0;
  bool flow = false, conditional = false;
  if (!m_Procedure) return std::string();
  m_Owner->DisassembleInstructionAtAddress(m_Address, text, opcode, reserved, flow, conditional);
  return text;
}

std::string MrexInstruction_Impl::get_opcode_hex() {
  std::string text, opcode;
  std::int32_t reserved = 0;
  bool flow = false, conditional = false;
  if (!m_Procedure) return std::string();
  m_Owner->DisassembleInstructionAtAddress(m_Address, text, opcode, reserved, flow, conditional);
  return opcode;
}

std::uint64_t MrexInstruction_Impl::target_address() {
  if (m_Info.has_target == 0) return 0;
  return m_Owner->get_relocation_offset(m_Procedure ? m_Procedure->get_image_index() : 0) + m_Info.target;
}

Instruction MrexInstruction_Impl::resolve_target(bool askProcedure) {
  if (m_TargetResolved.load(std::memory_order_acquire)) return Instruction(m_Target);
  // Looked up before the lock is taken: asking the procedure makes and drops an executable handle, whose release
  // may take the cache lock, which is never taken under the executable's lock.
  Instruction target;
  // A direct target may be address 0; only the record's has_target says whether there is one.
  if (m_Info.has_target != 0) {
    const std::uint64_t address = target_address();
    if (askProcedure && m_Procedure) target = m_Procedure->get_instruction_at_address(address);
    if (!target) target = m_Owner->populate_instruction(address, false);
  }
  std::lock_guard<std::recursive_mutex> guard(m_Owner->data_lock());
  if (!m_TargetResolved.load(std::memory_order_relaxed)) {
    m_Target = target.get_impl();
    m_TargetResolved.store(true, std::memory_order_release);
  }
  return Instruction(m_Target);
}

Instruction_Impl* make_decoded_instruction(MrexExecutable_Impl* owner, Procedure procedure, std::uint64_t address,
                                           const InstructionInfo& info) {
  switch (info.kind) {
    case vexaov::disasm::kInstructionBranch: return new MrexBranch_Impl(owner, procedure, address, info);
    case vexaov::disasm::kInstructionReturn: return new MrexReturn_Impl(owner, procedure, address, info);
    case vexaov::disasm::kInstructionCall: return new MrexCall_Impl(owner, procedure, address, info);
    case vexaov::disasm::kInstructionLoad: return new MrexLoad_Impl(owner, procedure, address, info);
    case vexaov::disasm::kInstructionStore: return new MrexStore_Impl(owner, procedure, address, info);
    default: return new MrexInstruction_Impl(owner, procedure, address, info);
  }
}

}  // namespace ov_sym_service
