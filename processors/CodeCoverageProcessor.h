#pragma once
// The code coverage processor: counts every executed instruction of the program events into the coverage model of
// its trace source and software context, and writes the ".flatprofiler" report when the input ends.
#include <cstdint>
#include <memory>
#include <string>

#include <boost/unordered_map.hpp>

#include "processors/CCContext.h"
#include "processors/ExecutionUnit.h"
#include "processors/ITraceEventProcessor.h"

namespace vexaov {

// One trace source: its contexts, the active one, and the time of its latest instruction.
class CCSource : public ExecutionUnit<CCContext> {
 public:
  CCSource(std::string name, std::uint32_t contextId, std::shared_ptr<CCMessages> messages = nullptr);

  std::shared_ptr<CCContext> createContext(std::uint32_t contextId) override;
  // Counts one executed instruction into `context`; `findExecutable` gives the instruction's executable, asked
  // only when the context has none bound yet.
  template <typename FindExecutable>
  void processAddress(FindExecutable findExecutable, std::uint64_t address, std::uint64_t historyValue,
                      const PerfMetrics& metrics, const std::shared_ptr<CCContext>& context, const TraceEvent& event);
  bool isUsingMetrics() const;
  void processingFinished(bool bigExecutable);

  bool m_HasTimestamps = false;

 private:
  std::shared_ptr<CCMessages> m_Messages;
};

class CodeCoverageProcessor : public ITraceEventProcessor,
                              public std::enable_shared_from_this<CodeCoverageProcessor> {
 public:
  using SourceMap = boost::unordered_map<std::uint32_t, std::shared_ptr<CCSource>>;

  CodeCoverageProcessor(const std::string& outputPath, const TraceGeneratorTimestamps& timestamps, int osKind);
  virtual ~CodeCoverageProcessor() = default;

  void setBigExecutablesOptimization(bool on) { m_BigExecutables = on; }
  void setSeparateCoverage(bool on) { m_SeparateCoverage = on; }

  void processTraceEvent(std::shared_ptr<TraceEvent> event) override;
  // Completes every context's model and writes the report. The processor must be owned by a shared pointer.
  void processingFinished() override;
  // The source of the id, made on first use from the name of the event's trace source; empty (logged once per id)
  // when the event's data set does not know the source.
  virtual std::shared_ptr<CCSource> getSource(std::uint32_t sourceId, std::uint32_t contextId, TraceEvent& event);
  bool isUsingMetrics() const;

  const SourceMap& sources() const { return m_Sources; }
  const std::string& reportName() const { return m_ReportName; }
  int osKind() const { return m_OsKind; }
  bool m_BigExecutables = false;
  bool separateCoverage() const { return m_SeparateCoverage; }

 private:
  void handleContextSwitch(TraceEvent& event);
  // Program events; `branchSource` is the source address of a change-of-flow event.
  void handleInstructions(AsmProgramTraceEvent& event, bool changeOfFlow, std::uint64_t branchSource);

  SourceMap m_Sources;
  bool m_SeparateCoverage = false;
  std::string m_ReportName;
  int m_OsKind;
  TraceGeneratorTimestamps m_TimestampSources;
  std::shared_ptr<CCMessages> m_Messages;
  std::set<std::uint32_t> m_MissingSources;
};

}  // namespace vexaov
