/*
 * Builds the fake executable's contents and answers the symbol-service lookups from them.
 * addFunction fills a function's range with one instruction object per step, place retypes an
 * instruction that already exists, and lookups go through the address and id maps. An instruction
 * resolves its target by calling back into its owning executable, so a target resolves only when
 * some added function has an instruction starting exactly at that address.
 */
#include "processors/tests/HPFakeExecutable.h"

#include <algorithm>

namespace vexaov {
namespace processortest {

ov_sym_service::Instruction ProfiledInstruction::get_target() {
  // A target left at kNoAddress gives an empty Instruction without any lookup.
  if (m_Target == ov_sym_service::kNoAddress) return ov_sym_service::Instruction();
  return m_Owner->populate_instruction(m_Target, false);
}

ProfiledFunction* ProfiledExecutable::addFunction(const std::string& name, std::uint64_t start, std::uint32_t size,
                                                  std::uint32_t id, std::uint32_t instructionSize,
                                                  std::int32_t parentId, bool unknown) {
  m_Functions.push_back(std::make_unique<ProfiledFunction>(name, start, size, id, parentId, unknown));
  ProfiledFunction* function = m_Functions.back().get();
  // With start 0x1000, size 0x20 and the default step of 4, this makes eight instructions, 0x1000
  // to 0x101c.
  for (std::uint64_t address = start; address < start + size; address += instructionSize) {
    // An address already filled by an earlier function is overwritten, so the later function owns
    // that instruction.
    m_Instructions[address] = std::make_unique<ProfiledInstruction>(this, address, instructionSize, function);
  }
  // A repeated id points at the latest function, while the earlier one stays owned in m_Functions.
  m_ById[static_cast<std::int32_t>(id)] = function;
  return function;
}

void ProfiledExecutable::place(std::uint64_t address, FakeOp op, std::uint64_t target, bool conditional) {
  // at throws std::out_of_range unless addFunction made an instruction starting at exactly this
  // address.
  m_Instructions.at(address)->set(op, target, conditional);
}

ov_sym_service::Instruction ProfiledExecutable::populate_instruction(std::uint64_t address, bool) {
  const auto found = m_Instructions.find(address);
  return found == m_Instructions.end() ? ov_sym_service::Instruction()
                                       : ov_sym_service::Instruction(found->second.get());
}

ov_sym_service::Procedure ProfiledExecutable::get_procedure_by_id(std::int32_t id) {
  const auto found = m_ById.find(id);
  return found == m_ById.end() ? ov_sym_service::Procedure() : ov_sym_service::Procedure(found->second);
}

bool ProfiledExecutable::is_valid_code_address(std::uint64_t address) {
  // An address inside an instruction fails the first test, and the deny list is scanned linearly.
  return m_Instructions.count(address) != 0 && std::find(m_Denied.begin(), m_Denied.end(), address) == m_Denied.end();
}

}  // namespace processortest
}  // namespace vexaov
