/*
 * Implements the hand-built test executable. addProcedure and addInstruction fill owned tables
 * keyed by id and by address, and each symbol-service query is answered by looking those tables
 * up. An instruction's procedure and inline-entry flag are not stored when it is added.
 * populate_instruction recomputes both from the procedure table on each call, so procedures may be
 * added before or after the code they cover. A procedure's parent must already be added for the
 * parent to list it among its inlined ids.
 */
#include "processors/tests/CCTestImage.h"

namespace vexaov {
namespace cctest {

// An entry of 0 means the start. The instruction range spans the half-open byte range from start
// to start + size.
TestProcedure::TestProcedure(TestImage* image, std::uint32_t id, std::string name, std::uint64_t start,
                             std::uint32_t size, std::string file, std::int32_t line, std::int32_t parentId,
                             std::uint64_t entry)
    : m_Image(image), m_Id(id), m_Name(std::move(name)), m_Start(start), m_Size(size), m_File(std::move(file)),
      m_Line(line), m_ParentId(parentId), m_Entry(entry == 0 ? start : entry),
      m_Range(image, start, start + size, false) {}

// Each call makes a fresh handle over the owning image rather than returning a stored one.
std::shared_ptr<ov_sym_service::Executable> TestProcedure::get_executable() { return m_Image->handle(); }

TestProcedure* TestImage::addProcedure(std::uint32_t id, const std::string& name, std::uint64_t start,
                                       std::uint32_t size, const std::string& file, std::int32_t line,
                                       std::int32_t parentId, std::uint64_t entry) {
  // Procedures are held by unique_ptr, so the raw pointers kept in m_Ids and returned here stay
  // valid when the vector grows.
  m_Procedures.push_back(
      std::make_unique<TestProcedure>(this, id, name, start, size, file, line, parentId, entry));
  TestProcedure* procedure = m_Procedures.back().get();
  // A repeated id replaces the earlier entry in the id map, while both procedures stay in
  // m_Procedures and both still take part in covering.
  m_Ids[static_cast<std::int32_t>(id)] = procedure;
  // Only procedures already added are searched, so a child added before its parent is not listed
  // in the parent's inlined ids. Every procedure with a matching id gets the child.
  if (parentId != -1) {
    for (auto& other : m_Procedures) {
      if (other->get_id() == static_cast<std::uint32_t>(parentId)) other->m_Inlined.push_back(static_cast<std::int32_t>(id));
    }
  }
  return procedure;
}

TestInstruction* TestImage::addInstruction(std::uint64_t address, const std::string& file, std::int32_t line,
                                           const std::string& text, Kind kind, std::uint32_t size) {
  // Adding twice at one address replaces the earlier instruction, which frees it.
  auto& slot = m_Instructions[address];
  slot = std::make_unique<TestInstruction>(address, size, file, line, text, kind);
  return slot.get();
}

void TestImage::addCode(std::uint64_t start, const std::string& file, const std::vector<std::int32_t>& lines) {
  // Addresses step by 4 whatever the sizes: start 0x100 with lines {1, 2, 3} gives 0x100, 0x104
  // and 0x108.
  for (std::size_t i = 0; i < lines.size(); ++i) addInstruction(start + 4 * i, file, lines[i]);
}

TestInstruction* TestImage::instructionAt(std::uint64_t address) {
  const auto found = m_Instructions.find(address);
  return found == m_Instructions.end() ? nullptr : found->second.get();
}

// A half-open test in insertion order, so a procedure of size 0 covers nothing and nesting is seen
// only as overlap.
std::vector<TestProcedure*> TestImage::covering(std::uint64_t address) {
  std::vector<TestProcedure*> result;
  for (auto& procedure : m_Procedures) {
    if (address >= procedure->get_address() && address < procedure->get_address() + procedure->get_size()) {
      result.push_back(procedure.get());
    }
  }
  return result;
}

ov_sym_service::Procedure TestImage::get_innermost_procedure_at_address(std::uint64_t address) {
  TestProcedure* innermost = nullptr;
  for (TestProcedure* procedure : covering(address)) {
    // The greatest id wins and ties keep the earlier one. With parent id 1 at 0x100 size 0x20 and
    // inlined id 2 at 0x108 size 8, address 0x10c gives 2 and 0x104 gives 1. When nothing covers
    // the address, a null pointer is passed on.
    if (!innermost || procedure->get_id() > innermost->get_id()) innermost = procedure;
  }
  return ov_sym_service::Procedure(innermost);
}

bool TestImage::is_inline_entry_address(std::uint64_t address) {
  const ov_sym_service::Procedure innermost = get_innermost_procedure_at_address(address);
  // True only inside an overlap at the innermost procedure's entry. In the example above, 0x108 is
  // an inline entry and 0x10c is not; 0x100 is not one either, because only one procedure covers
  // it.
  return !innermost.is_null() && covering(address).size() > 1 && innermost->get_entry_address() == address;
}

// The second argument is ignored.
ov_sym_service::Instruction TestImage::populate_instruction(std::uint64_t address, bool) {
  TestInstruction* instruction = instructionAt(address);
  if (!instruction) return ov_sym_service::Instruction();
  // Both are written on every call, so an instruction returned earlier reflects procedures added
  // since.
  instruction->set_procedure(get_innermost_procedure_at_address(address));
  instruction->set_inline_entry(is_inline_entry_address(address));
  return ov_sym_service::Instruction(instruction);
}

ov_sym_service::Procedure TestImage::get_procedure_by_id(std::int32_t id) {
  const auto found = m_Ids.find(id);
  return found == m_Ids.end() ? ov_sym_service::Procedure() : ov_sym_service::Procedure(found->second);
}

void TestImage::get_source_for_address(std::uint64_t address, std::uint64_t& line, std::string& file) {
  if (TestInstruction* instruction = instructionAt(address)) {
    if (instruction->m_Line == 0 && instruction->m_File.empty()) return;
    line = static_cast<std::uint64_t>(instruction->m_Line);
    file = instruction->m_File;
  }
}

void TestImage::getInstructionInfo(std::uint64_t address, std::uint32_t& length, bool& conditional) {
  TestInstruction* instruction = instructionAt(address);
  // A missing instruction reports length 0 and not conditional.
  length = instruction ? instruction->get_size() : 0;
  conditional = instruction && instruction->is_conditional();
}

bool TestImage::DisassembleInstructionAtAddress(std::uint64_t address, std::string& text, std::string& opcode,
                                                std::int32_t& reserved, bool& changesFlow, bool& conditional) {
  // Outputs are cleared first, so a false return leaves them empty; opcode and reserved are never
  // set beyond this.
  text.clear();
  opcode.clear();
  reserved = 0;
  changesFlow = conditional = false;
  TestInstruction* instruction = instructionAt(address);
  if (!instruction) return false;
  text = instruction->m_Text;
  // Every kind but Linear changes flow, so calls and returns count too.
  changesFlow = instruction->m_Kind != Kind::Linear;
  conditional = instruction->is_conditional();
  return true;
}

}  // namespace cctest
}  // namespace vexaov
