#pragma once
// The code coverage model of one software context: its executable and instruction cache, the files in which
// code ran and, after the trace, the files and functions that never ran.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <boost/unordered_map.hpp>

#include "analysisdata/ExecHistory.h"
#include "analysisdata/TraceConfiguration.h"
#include "analysisdata/TraceEvents.h"
#include "processors/CCLogs.h"

namespace vexaov {

class CCAsmInstruction;
class CCFile;
class CCInstructionCollection;
class CCNotCoveredFile;

class CCContext : public SoftwareContext {
 public:
  // `messages` (kept, may be null) takes the messages that can come once per instruction.
  explicit CCContext(std::int32_t id, std::shared_ptr<CCMessages> messages = nullptr);
  ~CCContext() override;

  // Counts one execution of the instruction at the address at the source's time `time`.
  void processInstruction(std::uint64_t address, std::uint64_t time, const PerfMetrics& metrics,
                          const TraceEvent& event);
  // Adds every procedure of the executable that never ran, unless `bigExecutable` is set.
  void processingFinished(bool bigExecutable);
  bool isUsingMetrics() const;
  // Enters the function of a newly built instruction record; returns the record.
  std::shared_ptr<CCAsmInstruction> addInstruction(std::shared_ptr<CCAsmInstruction> instruction);
  std::shared_ptr<CCFile> getOrCreateFile(std::string name);
  std::shared_ptr<CCNotCoveredFile> getOrCreateNotCoveredFile(std::string name);
  // The executable whose code runs here and a new, empty instruction cache over it.
  void bindExecutable(std::shared_ptr<ov_sym_service::Executable> executable);

  std::shared_ptr<ov_sym_service::Executable> m_Executable;
  std::string m_Name;
  std::int64_t m_LastTime = 0;
  std::shared_ptr<CCInstructionCollection> m_Instructions;
  std::set<std::uint32_t> m_AddedFunctionIds;
  boost::unordered_map<std::string, std::shared_ptr<CCFile>> m_Files;
  boost::unordered_map<std::string, std::shared_ptr<CCNotCoveredFile>> m_NotCoveredFiles;

 private:
  void writeRepeated(const char* message, TLogLevel level);
  std::shared_ptr<CCMessages> m_Messages;
};

// The file name of code without source information.
constexpr const char* kNoSourceInfo = "_No source info";

}  // namespace vexaov
