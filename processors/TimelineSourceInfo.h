#pragma once
// One trace source of the timeline: its contexts and its event records.
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "analysisdata/TraceEvents.h"
#include "processors/RepeatedMessageLog.h"
#include "processors/TimelineRecords.h"

namespace vexaov {

class TimelineSourceInfo {
 public:
  // `messages` is the processor's and outlives the source.
  TimelineSourceInfo(std::int32_t sourceId, std::string name, RepeatedMessageLog& messages);
  virtual ~TimelineSourceInfo() = default;

  // Records a program, end-of-buffer or error event.
  virtual void addEventToList(TraceEvent& event);
  // Makes the event's software context current (created on first sight) and records the switch.
  void switchContext(TraceEvent& event);

  void saveTOC(std::ofstream& out) const;
  // Writes the source block; the number of event records.
  std::uint64_t saveSourceInfo(std::ofstream& out);

  std::uint64_t recordCount() const { return m_Events.size(); }
  std::int32_t sourceId() const { return m_SourceId; }

 private:
  void addProgramEvent(AsmProgramTraceEvent& event, std::uint64_t kind);
  std::shared_ptr<TimelineContextInfo> addContext(TraceEvent& event);
  void addRecord(TimelineEventType type, std::uint64_t index, std::uint64_t address, std::int32_t count,
                 std::int32_t contextId);

  TimelineRecordSpool m_Events;
  std::int32_t m_SourceId;
  std::string m_Name;
  std::shared_ptr<TimelineContextInfo> m_CurrentContext;
  std::map<std::uint32_t, std::shared_ptr<TimelineContextInfo>> m_Contexts;
  RepeatedMessageLog& m_Messages;
  TimelineEventInfo m_Scratch;   // reused for every record
  std::string m_Description;     // reused for info event texts
};

}  // namespace vexaov
