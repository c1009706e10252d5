#pragma once
// The timeline report: per trace source, the runs of instructions through functions, the software context
// switches, errors and the end-of-buffer marker, written to "<output>.timeline" when the input ends.
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "processors/ITraceEventProcessor.h"
#include "processors/RepeatedMessageLog.h"
#include "processors/TimelineSourceInfo.h"

namespace vexaov {

class TimelineProcessor : public ITraceEventProcessor {
 public:
  TimelineProcessor(std::string outputPath, int osKind);

  void processTraceEvent(std::shared_ptr<TraceEvent> event) override;
  void processingFinished() override;
  virtual ~TimelineProcessor() = default;
  virtual std::shared_ptr<TimelineSourceInfo> createSourceInfo(std::uint32_t sourceId, std::string name);
  // Written between the table of contents and the source blocks; nothing here.
  virtual void saveAdditionalInfo() {}

  // Writes the whole report.
  void saveTimelineInfo();
  const std::string& outputName() const { return m_OutputName; }

 private:
  // The record of the event's source, created on first sight; null (logged once per id) when the event's source
  // is not in its data set.
  TimelineSourceInfo* sourceFor(TraceEvent& event, std::uint32_t sourceId);
  void noteMissingSource(std::uint32_t sourceId);

  std::ofstream m_Stream;
  std::string m_OutputName;
  int m_OsKind;
  std::map<std::uint32_t, std::shared_ptr<TimelineSourceInfo>> m_Sources;
  RepeatedMessageLog m_Messages;
  std::set<std::uint32_t> m_MissingSources;
  std::string m_Description;  // reused for info event texts
};

}  // namespace vexaov
