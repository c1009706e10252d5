/*
 * Implements the instruction records, the per-context instruction cache and the walk over a
 * procedure's instructions. getInstruction builds a record with buildInstruction on the first
 * request for an address and keeps it, empty results included. findCached serves later lookups
 * through a small direct-mapped array in front of the table. Executing a record or marking a
 * branch direction passes the change on to its source line. release cuts the record-to-line links
 * before the table is cleared.
 */
#include "processors/CCInstructions.h"

#include "processors/CCMetrics.h"
#include "processors/CCSourceLine.h"

namespace vexaov {

void CCAsmInstruction::execute(int count, std::uint64_t time, const PerfMetrics& metrics) {
  // Only the first nonzero count reports the line as covered. Time and metrics are added on every
  // call, including one with a count of 0.
  if (m_ExecutionCount == 0 && count != 0 && m_SourceLine) m_SourceLine->incrementCovered();
  m_ExecutionCount += static_cast<std::uint32_t>(count);
  m_Time += time;
  mergeCoverageMetrics(m_Metrics, metrics);
  if (m_SourceLine) m_SourceLine->addExecution(time, metrics);
}

void CCBranchInstruction::mark(bool& direction) {
  // Each direction is counted once and an unconditional branch never, so a conditional branch adds
  // at most two covered directions.
  if (direction || !isConditional()) return;
  if (m_SourceLine) m_SourceLine->incrementCoveredBranches();
  direction = true;
}

CCInlineCall::CCInlineCall(ov_sym_service::Instruction instruction, ov_sym_service::Procedure procedure,
                           std::uint32_t line, std::shared_ptr<CCSourceLine> sourceLine)
    : CCAsmInstruction(instruction), m_Procedure(procedure), m_Line(line) {
  // m_SourceLine is a base-class member, so it is set in the body rather than in the initializer
  // list.
  m_SourceLine = std::move(sourceLine);
}

std::shared_ptr<CCAsmInstruction> buildInstruction(const std::shared_ptr<ov_sym_service::Executable>& executable,
                                                   std::uint64_t address, RepeatedMessageLog* messages) {
  if (!executable || executable->is_null()) {
    // The caller's repeated-message log takes the error when one is given; otherwise the shared
    // instructions log does.
    if (messages) {
      messages->write("[buildInstruction] Invalid executable", logERROR);
    } else {
      ccInstructionsLog().Get("[buildInstruction] Invalid executable", logERROR);
    }
    return nullptr;
  }
  const ov_sym_service::Instruction instruction = (*executable)->populate_instruction(address, false);
  // No instruction there (a trace outside the image's code): no record, so nothing dereferences the empty handle.
  if (instruction.is_null()) return nullptr;
  // Calls and returns get branch records too, although only conditional branches are counted
  // later.
  if (instruction->is_branch() || instruction->is_call() || instruction->is_return()) {
    return std::make_shared<CCBranchInstruction>(instruction);
  }
  return std::make_shared<CCLinearInstruction>(instruction);
}

CCInstructionCollection::CCInstructionCollection(std::shared_ptr<ov_sym_service::Executable> executable,
                                                 RepeatedMessageLog* messages)
    : m_Executable(std::move(executable)), m_Messages(messages) {
  m_Instructions.max_load_factor(1.0f);
}

std::shared_ptr<CCAsmInstruction> CCInstructionCollection::getInstruction(std::uint64_t address, bool& cached) {
  const auto found = m_Instructions.find(address);
  if (found != m_Instructions.end()) {
    cached = true;
    return found->second;
  }
  cached = false;
  std::shared_ptr<CCAsmInstruction> built = buildInstruction(m_Executable, address, m_Messages);
  // The record is stored even when null, so an address without an instruction is not built again
  // and findCached reports it as cached.
  m_Instructions.emplace(address, built);
  return built;
}

void CCInstructionCollection::release() {
  for (auto& entry : m_Instructions) {
    if (entry.second) entry.second->m_SourceLine.reset();
  }
  // The recent array holds raw pointers into the table, so it is emptied before the records are
  // dropped.
  m_Recent.fill(RecentEntry());
  m_Instructions.clear();
}

CCInstructionIterator::CCInstructionIterator(ov_sym_service::Procedure procedure)
    : InstructionIterator(procedure->instructions().begin()), m_Container(procedure) {}

void CCInstructionIterator::increment() {
  // The end iterator stays at the end.
  if (m_Address == kEnd) return;
  if (!m_Container.is_null()) InstructionIterator::increment();
  // Passes over the body of the inlined procedure whose entry the previous step yielded.
  while (m_Skipping) {
    if (m_Address < m_SkipEnd) {
      InstructionIterator::increment();
    } else {
      m_Skipping = false;
    }
  }
  if (m_Container.is_null()) {
    ccInstructionsLog().Get("[increment] Invalid container", logERROR);
    return;
  }
  // The entry of another procedure's inlined body is yielded now, and skipping starts on the next
  // increment. For example, a procedure inlined at 16 with size 8 yields 16, and the next step
  // resumes at the first address from 24.
  if (!m_Current.is_null() && m_Current->is_inline_entry()) {
    const ov_sym_service::Procedure inlined = m_Current->get_procedure();
    if (!inlined.is_null() && inlined->get_id() != m_Container->get_id()) {
      m_Skipping = true;
      m_SkipEnd = inlined->get_address() + inlined->get_size();
    }
  }
}

}  // namespace vexaov
