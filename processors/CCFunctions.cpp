/*
 * Builds and updates the functions of the coverage model. A covered function's populate walks the
 * procedure's own instructions through the context's instruction cache, counts conditional
 * branches and groups the records into source lines that point back at the function. The increment
 * and addExecution methods then add each event to both the function and its file, and release
 * breaks those back links. A never-run function's populate instead walks the executable from the
 * entry address with walkFromEntry. It counts instructions, optionally conditional branches, and
 * the distinct nonzero source lines.
 */
#include "processors/CCFunctions.h"

#include <cstdio>

#include "processors/CCFiles.h"
#include "processors/CCInstructions.h"
#include "processors/CCLogs.h"
#include "processors/CCMetrics.h"
#include "processors/CCSourceLine.h"

namespace vexaov {

std::uint32_t CCCoveredFunction::getLinesCount() const {
  const std::uint32_t count = static_cast<std::uint32_t>(m_Lines.size());
  return m_Lines.count(0) != 0 ? count - 1 : count;
}

void CCCoveredFunction::populate() {
  const std::uint32_t id = getId();
  for (CCInstructionIterator it(m_Procedure), end; it != end; ++it) {
    const ov_sym_service::Instruction& instruction = *it;
    // The iterator also yields the entry instruction of each procedure inlined here. Its procedure
    // id differs, so it is skipped here and counted by that procedure's own function.
    if (instruction->get_procedure()->get_id() != id) continue;
    ++m_InstructionCount;
    bool cached = false;
    // The record is built on first request. A null record, meaning no instruction at the address,
    // is still counted in m_InstructionCount.
    const std::shared_ptr<CCAsmInstruction> record = m_Instructions->getInstruction(instruction->get_address(), cached);
    if (!record) {
      ccFunctionLog().Get("[CCCoveredFunction::populate] Invalid instruction", logERROR);
      continue;
    }
    // A cached record that already has a line was attached earlier, so it is not counted again in
    // lines or branches. A cached record with no line yet is attached here.
    if (cached && record->m_SourceLine) continue;
    if (record->getType() == CCAsmInstruction::Branch) {
      const auto* branch = dynamic_cast<const CCBranchInstruction*>(record.get());
      if (!branch) {
        ccFunctionLog().Get("[CCCoveredFunction::populate] Invalid branch instruction", logERROR);
        continue;
      }
      // Calls, returns and unconditional jumps are branch records too, but only conditional
      // branches add to the count.
      if (branch->isConditional()) ++m_BranchCount;
    }
    const std::uint32_t number = record->getSourceLine();
    std::shared_ptr<CCSourceLine>& line = m_Lines[number];
    if (!line) {
      line = std::make_shared<CCSourceLine>(number, m_Instructions);
      // shared_from_this requires the function to be owned by a std::shared_ptr, as
      // CCFile::addFunction makes it.
      line->m_Function = shared_from_this();
    }
    line->addInstruction(record);
  }
}

void CCCoveredFunction::incrementExecutedInstructions() {
  ++m_ExecutedInstructions;
  // m_File is null before setFile and after release, and then the count stays in the function
  // alone.
  if (m_File) ++m_File->m_ExecutedInstructions;
}

void CCCoveredFunction::incrementCoveredLines() {
  ++m_CoveredLines;
  if (m_File) ++m_File->m_CoveredLines;
}

void CCCoveredFunction::incrementPartiallyCoveredLines() {
  ++m_PartiallyCoveredLines;
  if (m_File) ++m_File->m_PartiallyCoveredLines;
}

void CCCoveredFunction::decrementPartiallyCoveredLines() {
  --m_PartiallyCoveredLines;
  if (m_File) --m_File->m_PartiallyCoveredLines;
}

void CCCoveredFunction::incrementCoveredBranches() {
  ++m_CoveredBranches;
  if (m_File) ++m_File->m_CoveredBranches;
}

void CCCoveredFunction::addExecution(std::uint64_t time, const PerfMetrics& metrics) {
  m_Time += time;
  mergeCoverageMetrics(m_Metrics, metrics);
  if (m_File) {
    m_File->m_Time += time;
    mergeCoverageMetrics(m_File->m_Metrics, metrics);
  }
}

void CCCoveredFunction::release() {
  for (auto& entry : m_Lines) {
    // Each line holds the function through m_Function, and the function holds its file, which
    // holds the function. Resetting these links frees the cycles.
    if (entry.second) entry.second->m_Function.reset();
  }
  m_Lines.clear();
  m_File.reset();
}

void CCNotCoveredFunction::populate() {
  const std::shared_ptr<ov_sym_service::Executable> executable = m_Procedure->get_executable();
  if (!executable || executable->is_null()) {
    ccFunctionLog().Get("[CCNotCoveredFunction::populate] Invalid executable", logERROR);
    return;
  }
  ov_sym_service::Executable_Impl& image = *executable->get_impl();
  std::string text, opcode, file;
  walkFromEntry(image, m_Procedure, [&](std::uint64_t address, ov_sym_service::Procedure inlined) {
    if (!inlined.is_null()) return;  // the inlined procedure's own function counts it
    ++m_InstructionCount;
    // Only the with-branches variant disassembles, so a plain never-run function never counts
    // branches.
    if (hasBranches()) {
      std::int32_t kind = 0;
      bool changesFlow = false, conditional = false;
      image.DisassembleInstructionAtAddress(address, text, opcode, kind, changesFlow, conditional);
      if (changesFlow && conditional) incrementBranches();
    }
    std::uint64_t line = 0;
    image.get_source_for_address(address, line, file);
    if (line != 0) m_Lines.insert(static_cast<std::uint32_t>(line));
  });
}

void walkFromEntry(ov_sym_service::Executable_Impl& image, ov_sym_service::Procedure procedure,
                   const std::function<void(std::uint64_t, ov_sym_service::Procedure)>& visit) {
  const std::uint32_t id = procedure->get_id();
  // For example, take an entry at 100 with size 40 and a procedure inlined at 110 with size 10.
  // Address 110 is visited with that procedure, 111 to 119 are passed over, and 120 onward are
  // visited with an empty handle.
  const std::uint64_t entry = procedure->get_entry_address();
  bool skipping = false;
  std::uint64_t skipEnd = 0;
  for (const std::uint64_t address : image.instruction_addresses(entry, entry + procedure->get_size())) {
    // The first address at or past skipEnd ends the skip, and it is itself checked for an inline
    // entry.
    if (skipping && address < skipEnd) continue;
    skipping = false;
    ov_sym_service::Procedure inlined;
    if (image.is_inline_entry_address(address)) {
      inlined = image.get_innermost_procedure_at_address(address);
      if (!inlined.is_null() && inlined->get_id() != id) {
        skipping = true;
        skipEnd = inlined->get_address() + inlined->get_size();
      } else {
        // An inline entry of the procedure itself, or one with no innermost procedure, is visited
        // as plain code.
        inlined = ov_sym_service::Procedure();
      }
    }
    visit(address, inlined);
  }
}

bool compareFunctionsByName(std::shared_ptr<CCFunctionBase> a, std::shared_ptr<CCFunctionBase> b) {
  // When either pointer is null both orders give false, so a null function sorts as equivalent to
  // any other.
  if (!a || !b) return false;
  return a->m_Procedure->get_name() < b->m_Procedure->get_name();
}

}  // namespace vexaov
