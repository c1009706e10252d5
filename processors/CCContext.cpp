/*
 * Gathers code coverage for one software context. Each traced address is looked up in an
 * instruction collection tied to the bound executable, cache first. A new instruction is filed
 * under its source file, and every instruction records one execution with its elapsed time and
 * metrics. bindExecutable must come before processInstruction, which otherwise logs an error and
 * drops the sample. processingFinished then files each procedure not yet added: under its covered
 * source file when one exists, otherwise under a not-covered file.
 */
#include "processors/CCContext.h"

#include <map>

#include "processors/CCFiles.h"
#include "processors/CCFunctions.h"
#include "processors/CCInstructions.h"
#include "processors/ITraceEventProcessor.h"

namespace vexaov {

CCContext::CCContext(std::int32_t id, std::shared_ptr<CCMessages> messages)
    : SoftwareContext(id), m_Messages(std::move(messages)) {
  m_Files.max_load_factor(1.0f);
  m_NotCoveredFiles.max_load_factor(1.0f);
}

CCContext::~CCContext() {
  // Functions, their lines, their files and the instruction records point at each other; unlink them so that
  // they are freed.
  for (auto& entry : m_Files) {
    if (entry.second) entry.second->release();
  }
  if (m_Instructions) m_Instructions->release();
}

void CCContext::writeRepeated(const char* message, TLogLevel level) {
  // Uses the shared message set's context channel when one was given, and the context log
  // otherwise.
  if (m_Messages) {
    m_Messages->context.write(message, level);
  } else {
    ccContextLog().Get(message, level);
  }
}

void CCContext::bindExecutable(std::shared_ptr<ov_sym_service::Executable> executable) {
  if (m_Instructions) m_Instructions->release();
  m_Executable = std::move(executable);
  // The previous collection is released before being replaced; the new one gets the instructions
  // channel, or null when there is no message set.
  m_Instructions = std::make_shared<CCInstructionCollection>(m_Executable,
                                                             m_Messages ? &m_Messages->instructions : nullptr);
}

void CCContext::processInstruction(std::uint64_t address, std::uint64_t time, const PerfMetrics& metrics,
                                   const TraceEvent& event) {
  // Time is taken relative to the context: for time 1000 with 200 inactive, contextTime is 800,
  // and a previous m_LastTime of 500 gives an elapsed time of 300.
  const std::int64_t contextTime = static_cast<std::int64_t>(time - m_InactiveTime);
  const std::int64_t previous = m_LastTime;
  // m_LastTime moves only for positive times, so a contextTime of 0 after 500 gives -500, which is
  // logged and clamped to 0.
  if (contextTime > 0) m_LastTime = contextTime;
  std::int64_t elapsed = contextTime - previous;
  if (elapsed < 0) {
    writeRepeated("Negative timestamp", logERROR);
    elapsed = 0;
  }
  if (!m_Instructions) {
    writeRepeated("[processInstruction] Invalid instruction container", logERROR);
    return;
  }
  bool cached = false;
  // findCached reports through `cached` whether it hit; on a miss the instruction is fetched and
  // filed under its source file by addInstruction.
  CCAsmInstruction* instruction = m_Instructions->findCached(address, cached);
  if (!cached) instruction = addInstruction(m_Instructions->getInstruction(address, cached)).get();
  if (!instruction) {
    writeRepeated("[processInstruction] Invalid instruction", logERROR);
    return;
  }
  instruction->execute(1, static_cast<std::uint64_t>(elapsed), metrics);
  // A branch counts as taken only when it is conditional and the event's kind mask is a change of
  // flow; every other branch is marked not taken.
  if (instruction->getType() == CCAsmInstruction::Branch) {
    auto& branch = static_cast<CCBranchInstruction&>(*instruction);
    if (isChangeOfFlowEvent(event.getKindMask()) && branch.isConditional()) {
      branch.markTaken();
    } else {
      branch.markNotTaken();
    }
  }
}

std::shared_ptr<CCAsmInstruction> CCContext::addInstruction(std::shared_ptr<CCAsmInstruction> instruction) {
  if (!instruction) {
    ccContextLog().Get("[addInstruction] Invalid instruction", logERROR);
    return nullptr;
  }
  std::string name = instruction->getSourceFile();
  // An empty name is still filed, under kNoSourceInfo, by getOrCreateFile.
  if (name.empty()) writeRepeated("Empty filename", logWARNING);
  getOrCreateFile(std::move(name))->addInstruction(instruction);
  return instruction;
}

std::shared_ptr<CCFile> CCContext::getOrCreateFile(std::string name) {
  if (name.empty()) name = kNoSourceInfo;
  // operator[] inserts an empty pointer on first lookup, which is filled below; each file shares
  // the instruction collection and the set of added function ids.
  std::shared_ptr<CCFile>& file = m_Files[name];
  if (!file) file = std::make_shared<CCFile>(name, m_Instructions, &m_AddedFunctionIds);
  return file;
}

std::shared_ptr<CCNotCoveredFile> CCContext::getOrCreateNotCoveredFile(std::string name) {
  if (name.empty()) name = kNoSourceInfo;
  std::shared_ptr<CCNotCoveredFile>& file = m_NotCoveredFiles[name];
  if (!file) file = std::make_shared<CCNotCoveredFile>(name);
  return file;
}

void CCContext::processingFinished(bool bigExecutable) {
  if (!m_Executable || m_Executable->is_null()) {
    ccContextLog().Get("[CCContext::processingFinished] Invalid executable", logERROR);
    return;
  }
  // For a big executable, procedures that never ran are not filed at all.
  if (bigExecutable) return;
  // By id, so that the file an inlined procedure joins does not depend on the table's order.
  std::map<std::int32_t, ov_sym_service::Procedure_Impl*> procedures((*m_Executable)->procedures().begin(),
                                                                      (*m_Executable)->procedures().end());
  for (const auto& entry : procedures) {
    const ov_sym_service::Procedure procedure(entry.second);
    // Procedures that are null, unknown, or whose ids are already in m_AddedFunctionIds (the set
    // every file receives) are skipped.
    if (procedure.is_null() || procedure->is_unknown() || m_AddedFunctionIds.count(procedure->get_id()) != 0) {
      continue;
    }
    std::string name = procedure->source_location().file;
    if (name.empty()) name = kNoSourceInfo;
    // A procedure joins a covered file only when some executed instruction already created that
    // file; otherwise it goes to a not-covered file of the same name.
    if (m_Files.count(name) != 0) {
      getOrCreateFile(name)->addFunction(procedure, false);
    } else {
      getOrCreateNotCoveredFile(name)->addFunction(procedure, false);
    }
  }
}

bool CCContext::isUsingMetrics() const {
  // Null entries are logged and skipped; the result is true as soon as any file uses metrics.
  for (const auto& entry : m_Files) {
    if (!entry.second) {
      ccContextLog().Get("[isUsingMetrics] Invalid file", logERROR);
      continue;
    }
    if (entry.second->isUsingMetrics()) return true;
  }
  return false;
}

}  // namespace vexaov
