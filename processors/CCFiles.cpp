/*
 * Builds the per-file function tables of the coverage model and their totals. Entering a procedure
 * first enters every procedure inlined into it, recursively through the virtual addFunction. A
 * covered file then makes a covered or a never-run function, links it back to the file and adds
 * its size, lines, branches and instruction count to the file's totals. The set that
 * m_AddedFunctionIds points at lets each inlined procedure be entered only once across every file
 * given that set. The file–function–line links are shared pointers, and release breaks them.
 */
#include "processors/CCFiles.h"

#include "processors/CCFunctions.h"
#include "processors/CCInstructions.h"
#include "processors/CCLogs.h"

namespace vexaov {

void CCFileBase::addFunction(ov_sym_service::Procedure procedure, bool covered) {
  // A procedure with id 0 is skipped here, so the procedures inlined into it are not entered
  // either.
  if (procedure.is_null() || procedure->get_id() == 0) return;
  const std::vector<std::int32_t> inlined = procedure->get_inlined_ids();
  const std::shared_ptr<ov_sym_service::Executable> executable = procedure->get_executable();
  if (!executable || executable->is_null()) {
    ccFileLog().Get("Invalid executable", logERROR);
    return;
  }
  // The call is virtual, so each inlined procedure goes through the derived addFunction, which
  // enters its own inlined procedures in turn.
  for (const std::int32_t id : inlined) {
    const ov_sym_service::Procedure child = (*executable)->get_procedure_by_id(id);
    // An id the executable does not know has nothing to add.
    if (!child.is_null()) addFunction(child, covered);
  }
}

CCFile::CCFile(std::string name, std::shared_ptr<CCInstructionCollection> instructions,
               std::set<std::uint32_t>* addedFunctionIds)
    : CCFileBase(std::move(name)), m_Instructions(std::move(instructions)), m_AddedFunctionIds(addedFunctionIds) {
  m_Functions.max_load_factor(1.0f);
}

void CCFile::addInstruction(const std::shared_ptr<CCAsmInstruction>& instruction) {
  if (!instruction) {
    ccFileLog().Get("[addInstruction] Invalid instruction", logERROR);
    return;
  }
  const ov_sym_service::Procedure procedure = instruction->m_Instruction->get_procedure();
  if (!procedure.is_null() && procedure->get_id() != 0) addFunction(procedure, true);
}

void CCFile::addFunction(ov_sym_service::Procedure procedure, bool covered) {
  if (procedure.is_null()) return;
  CCFileBase::addFunction(procedure, covered);
  const std::uint32_t id = procedure->get_id();
  const bool inlined = procedure->is_inlined();
  // An inlined procedure already entered through the shared set is not entered again. A
  // non-inlined one always is, and it replaces the earlier function of its id.
  if (inlined && m_AddedFunctionIds->count(id) != 0) return;
  std::shared_ptr<CCFunctionBase> function;
  if (covered) {
    function = std::make_shared<CCCoveredFunction>(procedure, m_Instructions);
  } else {
    function = std::make_shared<CCNotCoveredFunctionWithBranches>(procedure);
  }
  std::shared_ptr<CCFunctionBase>& slot = m_Functions[id];
  // A function replaced here keeps counting into this file through the lines that still point at it.
  if (slot) m_Replaced.push_back(std::move(slot));
  slot = function;
  m_AddedFunctionIds->insert(id);
  // shared_from_this requires the file to be owned by a std::shared_ptr already.
  function->setFile(shared_from_this());
  function->populate();
  // An inlined procedure's bytes lie inside its container's range (see walkFromEntry), so only a
  // non-inlined procedure adds its size.
  if (!inlined) m_Size += procedure->get_size();
  m_LineCount += function->getLinesCount();
  m_BranchCount += function->getBranchesCount();
  m_InstructionCount += function->m_InstructionCount;
}

void CCFile::release() {
  // Only covered functions hold links back, through their file and lines. Never-run functions hold
  // none, so nothing else needs releasing.
  const auto releaseOne = [](const std::shared_ptr<CCFunctionBase>& function) {
    if (auto covered = std::dynamic_pointer_cast<CCCoveredFunction>(function)) covered->release();
  };
  for (auto& entry : m_Functions) releaseOne(entry.second);
  for (auto& function : m_Replaced) releaseOne(function);
  m_Functions.clear();
  m_Replaced.clear();
}

CCNotCoveredFile::CCNotCoveredFile(std::string name) : CCFileBase(std::move(name)) {
  m_Functions.max_load_factor(1.0f);
}

void CCNotCoveredFile::addFunction(ov_sym_service::Procedure procedure, bool covered) {
  // A procedure already in this file is ignored before its inlined procedures are visited, so a
  // duplicate adds nothing.
  if (procedure.is_null() || m_Functions.count(procedure->get_id()) != 0) return;
  CCFileBase::addFunction(procedure, covered);
  // A never-run file always gets the branch-less function, which is given no file and counts no
  // branches.
  auto function = std::make_shared<CCNotCoveredFunction>(procedure);
  m_Functions[procedure->get_id()] = function;
  function->populate();
  if (!procedure->is_inlined()) m_Size += procedure->get_size();
  m_LineCount += function->getLinesCount();
  m_InstructionCount += function->m_InstructionCount;
}

}  // namespace vexaov
