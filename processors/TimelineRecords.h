#pragma once
// The records of the timeline report: functions of a context, the contexts of a source, and one line per event
// record. Lines end with "\n".
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/TraceConfiguration.h"
#include "common/Log.h"

namespace vexaov {

// The timeline's log channel, "vexa.timeline".
Log& timelineLog();

// The text of the info event that ends a trace buffer.
constexpr const char* kTraceEndText = "Trace buffer read finished.";

enum TimelineEventType : std::int32_t { FunctionBlock = 0, TraceEnd = 1, Error = 2, ContextSwitch = 3 };

struct TimelineEventInfo {
  std::uint64_t m_Address = 0;
  std::uint64_t m_Index = 0;
  std::int32_t m_Count = 0;
  std::int32_t m_ContextId = 0;
  std::int32_t m_Type = FunctionBlock;
  std::string m_Text;

  // Appends the record's line.
  void saveEventInfo(std::string& out) const;
};

class TimelineFunctionInfo {
 public:
  virtual ~TimelineFunctionInfo() = default;
  void saveFunctionInfo(std::ofstream& out) const;

  std::uint64_t m_Start = 0;
  std::uint64_t m_Size = 0;
  std::string m_Name;
  bool m_Inlined = false;
};

class TimelineContextInfo {
 public:
  explicit TimelineContextInfo(std::int32_t id) : m_Id(id) {}
  virtual ~TimelineContextInfo() = default;

  // Lists the functions of the configuration's executables: one per procedure-map segment with a known
  // procedure, up to the first empty executable entry.
  void collectFunctions(const std::shared_ptr<TraceConfiguration>& configuration);
  void saveContextInfo(std::ofstream& out) const;

  std::int32_t m_Id;
  std::vector<std::shared_ptr<TimelineFunctionInfo>> m_Functions;
};

// The record lines of one source, kept in a temporary file (in memory only when none can be made) so that memory
// does not grow with the trace.
class TimelineRecordSpool {
 public:
  TimelineRecordSpool() = default;
  TimelineRecordSpool(const TimelineRecordSpool&) = delete;
  TimelineRecordSpool& operator=(const TimelineRecordSpool&) = delete;
  ~TimelineRecordSpool();

  void add(const TimelineEventInfo& record);
  std::uint64_t size() const { return m_Count; }
  bool empty() const { return m_Count == 0; }
  // Writes every line in arrival order.
  void copyTo(std::ofstream& out);

 private:
  static constexpr std::size_t kFlushSize = 1 << 16;
  void flush();

  std::string m_Pending;
  std::FILE* m_File = nullptr;
  bool m_FileFailed = false;
  std::uint64_t m_FileBytes = 0;  // lines written to the file
  std::uint64_t m_Count = 0;
};

}  // namespace vexaov
