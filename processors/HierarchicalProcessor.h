#pragma once
// The hierarchical profiler: follows the executed instructions of every software context of every trace source
// through calls and returns, attributes time (and counter metrics) to functions and call pairs, and writes the
// call tree (".calltree") and the function profile (".perf") when the trace ends.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysisdata/TraceDataSet.h"
#include "processors/ExecutionUnit.h"
#include "processors/HPStatistics.h"
#include "processors/ITraceEventProcessor.h"
#include "processors/InstructionProvider.h"
#include "processors/PerfMetrics.h"
#include "processors/RepeatedMessageLog.h"

namespace vexaov {

class HierarchicalProcessor : public ITraceEventProcessor {
 public:
  // The repeating messages of the profiler and of its statistics, counted per processor.
  struct Messages {
    Messages() : processor(hierarchicalProcessorLog()), statistics(traceProfilerLog()) {}
    RepeatedMessageLog processor;
    RepeatedMessageLog statistics;
  };

  // A conditional return waiting for the context's next instruction.
  struct PendingReturn {
    bool done = true;
    std::uint64_t address = 0;
    std::shared_ptr<MetricsInfo> metrics;
    std::uint64_t time = 0;
    std::shared_ptr<TraceEvent> event;
  };

  class CoreContext : public SoftwareContext {
   public:
    CoreContext(std::uint32_t id, Messages* messages);
    void createInstructionProvider(std::shared_ptr<TraceConfiguration> configuration, const TraceEvent& event);

    PendingReturn m_PendingReturn;
    std::string m_Name = "Unknown PID";
    std::shared_ptr<InstructionProvider> m_InstructionProvider;
    HPStatistics m_Statistics;
    PerfValue m_Elapsed;
    PerfValue m_TotalExclusive;
    std::uint32_t m_TotalCalls = 0;

   private:
    Messages* m_Messages;
  };

  class InternalData : public ExecutionUnit<CoreContext> {
   public:
    InternalData(std::string name, Messages* messages);
    std::shared_ptr<CoreContext> createContext(std::uint32_t contextId) override;
    bool hasInstructionProvider() const;
    // The contexts in ascending id: the order in which they are finished and written.
    std::vector<std::shared_ptr<CoreContext>> contextsById() const;

    std::uint64_t m_LastTime = 0;
    PerfMetrics m_LastMetrics;
    int m_MetricCount = 1;
    bool m_FirstInstruction = true;
    MetricKinds m_MetricKinds;
    bool m_MetricsTracked = false;  // some kind of m_MetricKinds is true

   private:
    Messages* m_Messages;
  };

  HierarchicalProcessor(std::string outputPath, TraceGeneratorTimestamps timestampSources, int osKind);
  virtual ~HierarchicalProcessor() = default;

  void processTraceEvent(std::shared_ptr<TraceEvent> event) override;
  void processingFinished() override;

  const std::map<std::uint32_t, std::shared_ptr<InternalData>>& sources() const { return m_Sources; }

 private:
  // The instructions of one program event; `changeOfFlow` is the same event for a change of flow, else null.
  void processAsmTraceEvent(const std::shared_ptr<TraceEvent>& event, std::uint64_t kind, AsmProgramTraceEvent& program,
                            const AsmCOFProgramTraceEvent* changeOfFlow);
  void processContextEvent(TraceEvent& event);
  void prepareAndProcessInstruction(std::uint64_t address, const std::shared_ptr<MetricsInfo>& metrics,
                                    std::uint64_t time, const std::shared_ptr<TraceEvent>& event, InternalData& source);
  void processInstruction(InstructionSample& sample, const std::shared_ptr<MetricsInfo>& metrics, std::uint64_t time,
                          TraceEvent* event, InternalData& source, CoreContext& context);
  // Processes the context's held-back return: Return when `nextAddress` is not the instruction after it nor
  // below it, else Plain; Plain without a next address.
  void resolvePendingReturn(InternalData& source, CoreContext& context, const std::uint64_t* nextAddress);
  std::shared_ptr<InternalData> createInternalData(std::uint32_t sourceId, const std::string& sourceName,
                                                   std::int32_t contextId);
  // The state of the event's source, created on first sight; null (logged once per id) when the event's data set
  // does not hold its source.
  InternalData* sourceFor(const TraceEvent& event);

  std::map<std::uint32_t, std::shared_ptr<InternalData>> m_Sources;
  std::string m_OutputPath;
  int m_OsKind;
  TraceGeneratorTimestamps m_TimestampSources;
  std::unique_ptr<Messages> m_Messages;
  std::set<std::uint32_t> m_MissingSources;
};

}  // namespace vexaov
