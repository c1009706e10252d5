#pragma once
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/IZelkor.h"
#include "pipeline/KeptProgramRows.h"
#include "pipeline/OrderedTasks.h"

namespace zelkor {

// Formats the rows (and their further lines) of a run of consecutive events of one batch on a worker thread. The
// batch must outlive the task; the first event's row carries `rowIndex`, each further event the next index. The
// rows are appended to `text` (emptied first, its room kept), which run hands back: the layer passes the same
// buffers from batch to batch, so that workers do not ask the heap for fresh pages on every batch. Program rows are
// kept in a set taken from `kept` (where given, which must outlive the task) for the run and given back.
class DecoderLayerTask : public VXTask<std::string, DecoderLayerTask> {
 public:
  DecoderLayerTask(const EventList& events, std::size_t begin, std::size_t end, std::string separator,
                   std::uint64_t rowIndex, std::string text = std::string(), KeptProgramRowsShelf* kept = nullptr)
      : m_Events(&events),
        m_Begin(begin),
        m_End(end),
        m_Separator(std::move(separator)),
        m_RowIndex(rowIndex),
        m_Text(std::move(text)),
        m_Kept(kept) {}
  std::string run() override;

 private:
  const EventList* m_Events;
  std::size_t m_Begin;
  std::size_t m_End;
  std::string m_Separator;
  std::uint64_t m_RowIndex;
  std::string m_Text;
  KeptProgramRowsShelf* m_Kept;
};

// Writes each batch of events as rows formatted in parallel on the worker pool, in event order. exportEvents gathers
// the events of consecutive calls into a batch, hands a batch of some thousand events to the workers and returns
// while they format it, so that the decoding thread goes on with the next batch; the rows of a batch are written by
// a later call once it is done (the oldest first, a few batches in flight at most) and by flushRows, which hands
// over what is gathered first. The layer keeps the events of a batch, taken from the caller's list, until its rows are
// written. The data set must then be safe to read while the decoding thread adds to it (TraceDataSetImpl is).
class Ov2ZelkorDecoderLayer : public ZelkorDecorator {
 public:
  explicit Ov2ZelkorDecoderLayer(std::shared_ptr<IZelkor> inner) : ZelkorDecorator(std::move(inner)) {}
  // Waits for the batches still being formatted; their rows are dropped (the streams may be gone).
  ~Ov2ZelkorDecoderLayer() override;

  bool isParsedSource(std::uint8_t atbId, std::string configurationPath) override;
  // Writes the rows still pending first: the inner stage may write to the same stream.
  bool exportCustom(EventList& events, std::string format, std::uint32_t mode, std::ostream& out,
                    SourceInfo info) override;
  void exportEvents(EventList& events, std::string format, std::ostream& out) override;
  void flushRows() override;

 private:
  // A batch handed to the workers: its events, the stream for its rows, and the rows of each task to come (or,
  // for a batch formatted here, its rows already made).
  struct Batch {
    EventList events;
    std::ostream* out = nullptr;
    std::string separator;
    std::uint64_t firstIndex = 0;  // of the first event's row
    std::vector<std::future<std::string>> taskRows;
    std::string rows;
  };

  // Hands the gathered batch to the workers (or formats a small one here) and puts it in flight.
  void handOver();
  // Writes the oldest batch's rows once its tasks are done, and keeps its texts and event list for later batches.
  void writeOldest();
  std::unique_ptr<Batch> newBatch();

  KeptProgramRowsShelf m_KeptRows;  // program rows kept from batch to batch, a set per formatting thread
  std::map<std::uint8_t, bool> m_ParsedSources;
  bool m_HeaderPending = true;
  std::unique_ptr<Batch> m_Gathered;  // events taken and not yet handed over, if any
  std::deque<std::unique_ptr<Batch>> m_InFlight;  // oldest first
  std::vector<std::unique_ptr<Batch>> m_SpareBatches;  // written batches, kept for the room of their lists
  std::vector<std::string> m_SpareTexts;  // task texts of earlier batches, written out and kept for their room
};

}  // namespace zelkor
