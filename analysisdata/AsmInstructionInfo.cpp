/*
 * Wraps the symbol service's instruction and procedure handles as the model's descriptions of an
 * executed instruction and its procedure, with the history flag, value and metrics the caller
 * passes in. Each accessor except isNull checks its handle first and throws on a null one. Source
 * locations are fetched on first request and cached in a mutable member. Instruction infos are
 * allocated from the event pool.
 */
#include "analysisdata/AsmInstructionInfo.h"

#include "analysisdata/EventPool.h"
#include "common/Exception.h"

namespace vexaov {

// Each accessor calls this first, so a null function info fails when it is read, not when it is
// made.
void AsmFunctionInfoImpl::checkNotNull() const {
  if (m_Procedure.is_null()) throw Exception("TraceEvents", __LINE__, "Nil AsmFunctionInfo object");
}

std::string AsmFunctionInfoImpl::getName() const {
  checkNotNull();
  return m_Procedure.get_name();
}

std::uint64_t AsmFunctionInfoImpl::getAddress() const {
  checkNotNull();
  return m_Procedure.get_address();
}

const ov_sym_service::SourceLocation& AsmFunctionInfoImpl::getSourceLocation() const {
  checkNotNull();
  // The cache counts as empty while the file name is empty, so a location without a file is asked
  // of the procedure again on every call.
  if (m_Location.file.empty()) m_Location = m_Procedure.source_location();
  return m_Location;
}

// The procedure is taken from the instruction only when one exists; a null instruction gets a null
// function info.
AsmInstructionInfoImpl::AsmInstructionInfoImpl(const ov_sym_service::Instruction& instruction, bool flag,
                                               std::uint64_t value, std::shared_ptr<MetricsInfo> metrics)
    : m_Instruction(instruction),
      m_FunctionInfo(instruction.is_null() ? ov_sym_service::Procedure() : instruction.get_procedure()),
      m_HistoryFlag(flag),
      m_HistoryValue(value),
      m_Metrics(std::move(metrics)) {}

void AsmInstructionInfoImpl::checkNotNull() const {
  if (m_Instruction.is_null()) throw Exception("TraceEvents", __LINE__, "Nil AsmInstructionInfo object");
}

bool AsmInstructionInfoImpl::getHistoryFlag() const {
  checkNotNull();
  return m_HistoryFlag;
}

std::string AsmInstructionInfoImpl::getDisassembly() const {
  checkNotNull();
  return m_Instruction.get_size() != 0 ? m_Instruction.get_disassembly() : std::string("?");
}

std::string AsmInstructionInfoImpl::getComment() const {
  checkNotNull();
  return m_Instruction.get_size() != 0 ? m_Instruction.get_comment() : std::string("?");
}

std::uint32_t AsmInstructionInfoImpl::getSize() const {
  checkNotNull();
  return m_Instruction.get_size();
}

std::uint64_t AsmInstructionInfoImpl::getRuntimeAddress() const {
  checkNotNull();
  return m_Instruction.get_runtime_address();
}

const ov_sym_service::SourceLocation& AsmInstructionInfoImpl::getSourceLocation() const {
  checkNotNull();
  // Same caching as the function info: an empty file name means the location is fetched again.
  if (m_Location.file.empty()) m_Location = m_Instruction.source_location();
  return m_Location;
}

// A reference into this info, valid while the info lives; it may itself be null, so check its
// isNull before reading it.
const AsmFunctionInfo& AsmInstructionInfoImpl::getFunctionInfo() const {
  checkNotNull();
  return m_FunctionInfo;
}

std::uint64_t AsmInstructionInfoImpl::getHistoryValue() const {
  checkNotNull();
  return m_HistoryValue;
}

std::shared_ptr<MetricsInfo> AsmInstructionInfoImpl::getMetrics() const {
  checkNotNull();
  return m_Metrics;
}

std::shared_ptr<AsmInstructionInfo> createAsmInstructionInfo(const ov_sym_service::Instruction& instruction,
                                                             bool flag, std::uint64_t value,
                                                             std::shared_ptr<MetricsInfo> metrics) {
  // Program events make one per executed instruction, often on the row-formatting workers: they come from the
  // event pool like the events themselves.
  return detail::makePooledEvent<AsmInstructionInfoImpl>(instruction, flag, value, std::move(metrics));
}

std::shared_ptr<AsmInstructionInfo> createNullAsmInstructionInfo() {
  return detail::makePooledEvent<AsmInstructionInfoImpl>();
}

}  // namespace vexaov
