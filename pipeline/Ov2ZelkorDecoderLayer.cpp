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
// worker) costs as much as formatting some dozens of program events, so a run is never shorter than this.
constexpr std::size_t kMinEventsPerTask = 128;
constexpr std::size_t kTasksPerWorker = 4;
// Events gathered per task of a batch before it is handed over: each hand-over wakes the workers.
constexpr std::size_t kGatheredEventsPerTask = 16 * kMinEventsPerTask;
// Room reserved per event for its row, so that a task's text seldom grows.
constexpr std::size_t kRowBytesGuess = 96;
// Batches handed to the workers and not yet written: while the oldest is formatted the next ones wait in the pool's
// queue, so a worker that finishes its part of one batch goes on with the next instead of waiting for the others.
constexpr std::size_t kBatchesInFlight = 3;

}  // namespace

std::string DecoderLayerTask::run() {
  std::string text;
  text.swap(m_Text);
  text.clear();
  text.reserve((m_End - m_Begin) * kRowBytesGuess);
  std::unique_ptr<KeptProgramRows> kept = m_Kept ? m_Kept->take() : nullptr;
  appendEventRows(RowStyle::Ov2, m_Events->data() + m_Begin, m_Events->data() + m_End, m_Separator, m_RowIndex,
                  RowNumbering::PerEvent, text, nullptr, kept.get());
  if (kept) m_Kept->give(std::move(kept));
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

Ov2ZelkorDecoderLayer::~Ov2ZelkorDecoderLayer() {
  // Workers read the events of these batches: they must be done before the events go.
  for (auto& batch : m_InFlight) {
    for (auto& rows : batch->taskRows) rows.wait();
  }
}

bool Ov2ZelkorDecoderLayer::exportCustom(EventList& events, std::string format, std::uint32_t mode,
                                         std::ostream& out, SourceInfo info) {
  flushRows();
  return ZelkorDecorator::exportCustom(events, std::move(format), mode, out, std::move(info));
}

void Ov2ZelkorDecoderLayer::flushRows() {
  handOver();
  while (!m_InFlight.empty()) writeOldest();
  ZelkorDecorator::flushRows();
}

std::unique_ptr<Ov2ZelkorDecoderLayer::Batch> Ov2ZelkorDecoderLayer::newBatch() {
  if (m_SpareBatches.empty()) return std::make_unique<Batch>();
  auto batch = std::move(m_SpareBatches.back());
  m_SpareBatches.pop_back();
  return batch;
}

void Ov2ZelkorDecoderLayer::writeOldest() {
  std::unique_ptr<Batch> batch = std::move(m_InFlight.front());
  m_InFlight.pop_front();
  std::ostream& out = *batch->out;
  if (batch->taskRows.empty()) out.write(batch->rows.data(), static_cast<std::streamsize>(batch->rows.size()));
  for (auto& future : batch->taskRows) {
    std::string rows = future.get();
    out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
    m_SpareTexts.push_back(std::move(rows));
  }
  batch->taskRows.clear();
  batch->events.clear();  // the events go here, on the decoding thread, once their rows are written
  m_SpareBatches.push_back(std::move(batch));
}

void Ov2ZelkorDecoderLayer::exportEvents(EventList& events, std::string format, std::ostream& out) {
  const std::string separator = separatorForFormat(format);
  if (!isRowFormat(format)) return;
  std::uint64_t index = 0;
  getUIntProperty(ZelkorProperty::NextEventIndex, index);
  if (m_HeaderPending) {
    m_HeaderPending = false;
    flushRows();
    Ov2PrintVisitor(out, separator, index).printHeader();
  }
  // Events are gathered from call to call into one batch: a decoder hands over a few events per piece of trace, and
  // a hand-over to the workers (waking them) costs as much as formatting some dozens of rows.
  Batch* gathered = m_Gathered.get();
  if (gathered && (gathered->out != &out || gathered->separator != separator ||
                   gathered->firstIndex + gathered->events.size() != index)) {
    handOver();
    gathered = nullptr;
  }
  if (!gathered) {
    m_Gathered = newBatch();
    gathered = m_Gathered.get();
    gathered->out = &out;
    gathered->separator = separator;
    gathered->firstIndex = index;
    // The caller's list is taken, and an empty one of the same room given back.
    gathered->events.swap(events);
  } else {
    gathered->events.insert(gathered->events.end(), std::make_move_iterator(events.begin()),
                            std::make_move_iterator(events.end()));
    events.clear();
  }
  index = gathered->firstIndex + gathered->events.size();
  const std::size_t workers = std::max<std::size_t>(1, TaskThreadPool::instance().workerCount());
  if (gathered->events.size() >= workers * kTasksPerWorker * kGatheredEventsPerTask) handOver();
  setUIntProperty(ZelkorProperty::NextEventIndex, index);
}

void Ov2ZelkorDecoderLayer::handOver() {
  if (!m_Gathered) return;
  std::unique_ptr<Batch> batch = std::move(m_Gathered);
  const EventList& taken = batch->events;
  const std::string& separator = batch->separator;
  std::uint64_t index = batch->firstIndex;
  if (taken.size() < 2 * kMinEventsPerTask) {
    // Too few rows to pay for handing them to a worker: the same rows, made here and written in their turn.
    batch->rows.clear();
    std::unique_ptr<KeptProgramRows> kept = m_KeptRows.take();
    appendEventRows(RowStyle::Ov2, taken.data(), taken.data() + taken.size(), separator, index,
                    RowNumbering::PerEvent, batch->rows, nullptr, kept.get());
    m_KeptRows.give(std::move(kept));
  } else {
    const std::size_t workers = std::max<std::size_t>(1, TaskThreadPool::instance().workerCount());
    const std::size_t perTask =
        std::max(kMinEventsPerTask, (taken.size() + workers * kTasksPerWorker - 1) / (workers * kTasksPerWorker));
    std::vector<std::shared_ptr<VXTask<std::string, DecoderLayerTask>>> tasks;
    tasks.reserve(taken.size() / perTask + 1);
    for (std::size_t begin = 0; begin < taken.size(); begin += perTask) {
      const std::size_t end = std::min(taken.size(), begin + perTask);
      std::string text;
      if (!m_SpareTexts.empty()) {
        text.swap(m_SpareTexts.back());
        m_SpareTexts.pop_back();
      }
      tasks.push_back(
          std::make_shared<DecoderLayerTask>(taken, begin, end, separator, index, std::move(text), &m_KeptRows));
      index += end - begin;
    }
    batch->taskRows = postTasks(tasks);
  }
  m_InFlight.push_back(std::move(batch));
  while (m_InFlight.size() > kBatchesInFlight) writeOldest();
}

}  // namespace zelkor
