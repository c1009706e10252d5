/*
 * Builds and answers for instruction objects. Each decoded record becomes one object of a
 * kind-specific class, placed by make_in in an InstructionArena whose 64 KiB blocks are freed only
 * together. Each object turns link addresses into runtime addresses by adding its executable's
 * relocation offset for the procedure's image. Disassembly and opcode text come from the
 * executable on demand. Disassembly text and call or branch targets are computed once and then
 * read without a lock through acquire/release atomics. Target resolution takes the executable's
 * data lock only to publish its answer, so the first published answer is the one every later
 * caller sees.
 */
#include "sym.services/MrexInstruction.h"

#include <mutex>
#include <new>
#include <utility>

#include "sym.services/MrexExecutable.h"
#include "sym.services/MrexProcedure.h"

namespace ov_sym_service {

// An instruction without a procedure uses the relocation offset of image index 0.
std::uint64_t MrexInstruction_Impl::get_runtime_address() {
  return m_Owner->get_relocation_offset(m_Procedure ? m_Procedure->get_image_index() : 0) + m_Address;
}

SourceLocation MrexInstruction_Impl::source_location() {
  // Code of an unknown procedure has no debug information, so it gets an empty location, as does
  // an instruction without a procedure.
  if (!m_Procedure || m_Procedure->is_unknown()) return SourceLocation();
  return location_of(*m_Owner, m_Address);
}

std::string MrexInstruction_Impl::get_disassembly() {
  // Acquire pairs with the release store below, so a non-null pointer always comes with its
  // finished interned text.
  if (const std::string* kept = m_Text.load(std::memory_order_acquire)) return *kept;
  std::string text, opcode;
  std::int32_t reserved = 0;
  bool flow = false, conditional = false;
  // Without a procedure nothing is decoded or kept, so the empty answer is given again on every
  // call.
  if (!m_Procedure) return std::string();
  // A failed decode is not kept: it is asked (and logged) again, as before.
  if (m_Owner->DisassembleInstructionAtAddress(m_Address, text, opcode, reserved, flow, conditional))
    m_Text.store(&m_Owner->intern_text(text), std::memory_order_release);
  // Two threads may both decode on a first visit; each returns its own local text, and the later
  // store just replaces the pointer.
  return text;
}

std::string MrexInstruction_Impl::get_opcode_hex() {
  std::string text, opcode;
  std::int32_t reserved = 0;
  bool flow = false, conditional = false;
  if (!m_Procedure) return std::string();
  // Unlike the disassembly, the opcode is decoded again on every call.
  m_Owner->DisassembleInstructionAtAddress(m_Address, text, opcode, reserved, flow, conditional);
  return opcode;
}

std::uint64_t MrexInstruction_Impl::target_address() {
  if (!m_Info.hasTarget) return 0;
  return m_Owner->get_relocation_offset(m_Procedure ? m_Procedure->get_image_index() : 0) + m_Info.target;
}

Instruction MrexInstruction_Impl::resolve_target(TargetHolder& holder, bool askProcedure) {
  // Fast path: once an answer is published, no lock is taken, and acquire pairs with the release
  // store below.
  if (holder.resolved.load(std::memory_order_acquire)) return Instruction(holder.target);
  // Looked up before the lock is taken: asking the procedure makes and drops an executable handle, whose release
  // may take the cache lock, which is never taken under the executable's lock.
  Instruction target;
  // A direct target may be address 0; only the record's has_target says whether there is one.
  if (m_Info.hasTarget) {
    const std::uint64_t address = target_address();
    if (askProcedure && m_Procedure) target = m_Procedure->get_instruction_at_address(address);
    if (!target) target = m_Owner->populate_instruction(address, false);
  }
  std::lock_guard<std::recursive_mutex> guard(m_Owner->data_lock());
  // Re-checked under the lock. When another thread published first, this thread's answer is
  // dropped, so every caller gets the same object.
  if (!holder.resolved.load(std::memory_order_relaxed)) {
    // An instruction without a target publishes its empty answer too, so it is not looked up
    // again.
    holder.target = target.get_impl();
    holder.resolved.store(true, std::memory_order_release);
  }
  return Instruction(holder.target);
}

void* InstructionArena::allocate(std::size_t size, std::size_t alignment) {
  // Rounds the fill point up to the alignment, which must be non-zero; for example, m_Used 13 with
  // alignment 8 gives start 16.
  std::size_t start = (m_Used + alignment - 1) / alignment * alignment;
  // The starting m_Used of kBlock makes the first call open a block. A request that would overrun
  // also opens a fresh block, and the rest of the old block stays unused. make_in's static_assert
  // keeps sizes far below kBlock.
  if (start + size > kBlock) {
    m_Blocks.emplace_back(new unsigned char[kBlock]);
    start = 0;
  }
  m_Used = start + size;
  return m_Blocks.back().get() + start;
}

void InstructionArena::release() {
  m_Blocks.clear();
  // Resetting to kBlock makes the next allocate open a new block instead of writing into freed
  // storage. Objects placed in the blocks are not destroyed here; only their storage goes.
  m_Used = kBlock;
}

namespace {
template <class T, class... Args>
T* make_in(InstructionArena& arena, Args&&... args) {
  static_assert(sizeof(T) < 4096, "instruction objects are small");
  // Constructs in arena storage with placement new; the result is never passed to delete, since
  // the arena owns the memory.
  return new (arena.allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
}
}  // namespace

Instruction_Impl* make_decoded_instruction(InstructionArena& arena, MrexExecutable_Impl* owner, Procedure procedure,
                                           std::uint64_t address, const InstructionInfo& info) {
  switch (info.kind) {
    case vexaov::disasm::kInstructionBranch: return make_in<MrexBranch_Impl>(arena, owner, procedure, address, info);
    case vexaov::disasm::kInstructionReturn: return make_in<MrexReturn_Impl>(arena, owner, procedure, address, info);
    case vexaov::disasm::kInstructionCall: return make_in<MrexCall_Impl>(arena, owner, procedure, address, info);
    case vexaov::disasm::kInstructionLoad: return make_in<MrexLoad_Impl>(arena, owner, procedure, address, info);
    case vexaov::disasm::kInstructionStore: return make_in<MrexStore_Impl>(arena, owner, procedure, address, info);
    default: return make_in<MrexInstruction_Impl>(arena, owner, procedure, address, info);
  }
}

Instruction_Impl* make_void_instruction(InstructionArena& arena, std::uint64_t address, Procedure procedure) {
  return make_in<Void_Instruction_Impl>(arena, address, procedure);
}

}  // namespace ov_sym_service
