#include "pipeline/Ov2ZelkorDecoderLayer.h"

#include <algorithm>

#include "pipeline/PrintVisitors.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorProperty.h"
#include "pipeline/ZelkorStatus.h"

namespace zelkor {

namespace {

// A task per event costs more in hand-over between threads than formatting a plain row; each task takes a run of
// events instead, a few runs per worker so that uneven rows still spread over the workers. A hand-over (waking a
// worker, and the caller waiting for it) costs as much as formatting some dozens of program events, so a run is
// never shorter than this, and the calling thread formats the first run itself.
constexpr std::size_t kMinEventsPerTask = 128;
constexpr std::size_t kTasksPerWorker = 4;
// Room reserved per event for its row, so that a task's text seldom grows.
constexpr std::size_t kRowBytesGuess = 96;

}  // namespace

std::string DecoderLayerTask::run() {
  std::string text;
  text.swap(m_Text);
  text.clear();
  text.reserve((m_End - m_Begin) * kRowBytesGuess);
  appendEventRows(RowStyle::Ov2, m_Events->data() + m_Begin, m_Events->data() + m_End, m_Separator, m_RowIndex,
                  RowNumbering::PerEvent, text);
  return text;
}

bool Ov2ZelkorDecoderLayer::isParsedSource(std::uint8_t atbId, std::string) {
  auto cached = m_ParsedSources.find(atbId);
  if (cached != m_ParsedSources.end()) return cached->second;
  int status = StatusOk;
  const SourceInfo info = getSourceInfo(atbId, status);
  if (status != StatusOk) return false;
  const bool parsed = !info.decoderIds.empty() &&
                      (info.decoderIds.front() == DecoderNxc || info.decoderIds.front() == DecoderQuorV);
  m_ParsedSources[atbId] = parsed;
  return parsed;
}

void Ov2ZelkorDecoderLayer::exportEvents(EventList& events, std::string format, std::ostream& out) {
  const std::string separator = separatorForFormat(format);
  if (!isRowFormat(format)) return;
  std::uint64_t index = 0;
  getUIntProperty(ZelkorProperty::NextEventIndex, index);
  if (m_HeaderPending) {
    m_HeaderPending = false;
    Ov2PrintVisitor(out, separator, index).printHeader();
  }
  if (events.size() <= kMinEventsPerTask) {
    // Too few rows to pay for handing them to a worker and waiting for it: the same rows, written here.
    m_Rows.clear();
    index = appendEventRows(RowStyle::Ov2, events.data(), events.data() + events.size(), separator, index,
                            RowNumbering::PerEvent, m_Rows);
    out.write(m_Rows.data(), static_cast<std::streamsize>(m_Rows.size()));
    setUIntProperty(ZelkorProperty::NextEventIndex, index);
    return;
  }
  const std::size_t workers = std::max<std::size_t>(1, TaskThreadPool::instance().workerCount());
  const std::size_t perTask =
      std::max(kMinEventsPerTask, (events.size() + workers * kTasksPerWorker - 1) / (workers * kTasksPerWorker));
  std::vector<std::shared_ptr<VXTask<std::string, DecoderLayerTask>>> tasks;
  tasks.reserve(events.size() / perTask + 1);
  for (std::size_t begin = 0; begin < events.size(); begin += perTask) {
    const std::size_t end = std::min(events.size(), begin + perTask);
    std::string text;
    if (!m_SpareTexts.empty()) {
      text.swap(m_SpareTexts.back());
      m_SpareTexts.pop_back();
    }
    tasks.push_back(std::make_shared<DecoderLayerTask>(events, begin, end, separator, index, std::move(text)));
    index += end - begin;
  }
  std::vector<std::string> rows;
  runTasksInOrder(tasks, rows, true);
  for (auto& row : rows) {
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
    m_SpareTexts.push_back(std::move(row));
  }
  setUIntProperty(ZelkorProperty::NextEventIndex, index);
}

}  // namespace zelkor
