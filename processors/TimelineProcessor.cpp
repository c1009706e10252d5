/*
 * Routes each trace event to a per-source TimelineSourceInfo, creating that record the first time
 * an id is seen and skipping events whose source record is missing. Context switches, program
 * events, errors and the end-of-buffer info event are kept; all other events are dropped. At the
 * end of the input the report is written in one pass: header, tables of contents, the
 * additional-info hook, the source blocks, and a closing total of records.
 */
#include "processors/TimelineProcessor.h"

#include "processors/ReportNames.h"

namespace vexaov {

TimelineProcessor::TimelineProcessor(std::string outputPath, int osKind)
    : m_OutputName(reportFileName(outputPath, ".timeline")), m_OsKind(osKind), m_Messages(timelineLog()) {}

std::shared_ptr<TimelineSourceInfo> TimelineProcessor::createSourceInfo(std::uint32_t sourceId, std::string name) {
  return std::make_shared<TimelineSourceInfo>(static_cast<std::int32_t>(sourceId), std::move(name), m_Messages);
}

void TimelineProcessor::noteMissingSource(std::uint32_t sourceId) {
  // insert reports true only for a new id, so each missing source is logged once.
  if (m_MissingSources.insert(sourceId).second) {
    timelineLog().Get("[TimelineProcessor] Trace source not in the event's data set, its events are skipped : " +
                          std::to_string(sourceId),
                      logERROR);
  }
}

TimelineSourceInfo* TimelineProcessor::sourceFor(TraceEvent& event, std::uint32_t sourceId) {
  const auto found = m_Sources.find(sourceId);
  if (found != m_Sources.end()) return found->second.get();
  const std::shared_ptr<TraceSource> source = event.getTraceSource();
  if (!source) {
    noteMissingSource(sourceId);
    return nullptr;
  }
  std::shared_ptr<TimelineSourceInfo> created = createSourceInfo(sourceId, timelineSourceName(source->getName()));
  TimelineSourceInfo* record = created.get();
  // The map owns the record; the raw pointer stays valid while the map holds the shared_ptr.
  m_Sources.emplace(sourceId, std::move(created));
  return record;
}

void TimelineProcessor::processTraceEvent(std::shared_ptr<TraceEvent> event) {
  if (!event) {
    timelineLog().Get("Invalid trace event", logERROR);
    return;
  }
  const std::uint64_t kind = event->getKindMask();
  if (isSoftwareContextSwitch(kind)) {
    // Switches are keyed by the event's own source id, other events by the id of their source
    // record.
    if (TimelineSourceInfo* source = sourceFor(*event, static_cast<std::uint32_t>(event->getTraceSourceId()))) {
      source->switchContext(*event);
    }
    return;
  }
  if (!isProgramEvent(kind) && !isErrorEvent(kind)) {
    if (!isInfoEvent(kind)) return;
    // Of the info events only the end-of-buffer marker is wanted; the others make no source.
    m_Description.clear();
    event->appendDescription(m_Description);
    if (m_Description != kTraceEndText) return;
  }
  // The source id comes from the event's source record; an event without one has no place in the report.
  const std::shared_ptr<TraceSource> record = event->getTraceSource();
  if (!record) {
    noteMissingSource(static_cast<std::uint32_t>(event->getTraceSourceId()));
    return;
  }
  if (TimelineSourceInfo* source = sourceFor(*event, static_cast<std::uint32_t>(record->getId()))) {
    source->addEventToList(*event);
  }
}

void TimelineProcessor::processingFinished() {
  // The report is written before the message summary, so the left-out counts reach the log only
  // after the file is complete.
  saveTimelineInfo();
  m_Stream.close();
  m_Messages.finish();
}

void TimelineProcessor::saveTimelineInfo() {
  m_Stream.open(m_OutputName, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!m_Stream.is_open()) {
    timelineLog().Get("[saveTimelineInfo] Could not open file for saving timeline!", logERROR);
    return;
  }
  m_Stream << "***Version 3\n";
  if (const char* traceType = osAwarenessText(m_OsKind)) m_Stream << "***TraceType: " << traceType << '\n';
  for (const auto& entry : m_Sources) {
    // Only sources with records get a table-of-contents entry, while every source gets a block
    // below.
    if (entry.second->recordCount() != 0) entry.second->saveTOC(m_Stream);
  }
  saveAdditionalInfo();
  std::uint64_t records = 0;
  for (const auto& entry : m_Sources) records += entry.second->saveSourceInfo(m_Stream);
  // The closing line carries the total of record lines over all sources and has no trailing
  // newline.
  m_Stream << "3 " << records;
}

}  // namespace vexaov
