#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/IZelkor.h"
#include "pipeline/OrderedTasks.h"

namespace zelkor {

// Formats the rows (and their further lines) of a run of consecutive events of one batch on a worker thread. The
// batch must outlive the task; the first event's row carries `rowIndex`, each further event the next index. The
// rows are appended to `text` (emptied first, its room kept), which run hands back: the layer passes the same
// buffers from batch to batch, so that workers do not ask the heap for fresh pages on every batch.
class DecoderLayerTask : public VXTask<std::string, DecoderLayerTask> {
 public:
  DecoderLayerTask(const EventList& events, std::size_t begin, std::size_t end, std::string separator,
                   std::uint64_t rowIndex, std::string text = std::string())
      : m_Events(&events),
        m_Begin(begin),
        m_End(end),
        m_Separator(std::move(separator)),
        m_RowIndex(rowIndex),
        m_Text(std::move(text)) {}
  std::string run() override;

 private:
  const EventList* m_Events;
  std::size_t m_Begin;
  std::size_t m_End;
  std::string m_Separator;
  std::uint64_t m_RowIndex;
  std::string m_Text;
};

// Writes each batch of events as rows formatted in parallel on the worker pool and written in event order.
class Ov2ZelkorDecoderLayer : public ZelkorDecorator {
 public:
  explicit Ov2ZelkorDecoderLayer(std::shared_ptr<IZelkor> inner) : ZelkorDecorator(std::move(inner)) {}

  bool isParsedSource(std::uint8_t atbId, std::string configurationPath) override;
  void exportEvents(EventList& events, std::string format, std::ostream& out) override;

 private:
  std::map<std::uint8_t, bool> m_ParsedSources;
  bool m_HeaderPending = true;
  std::string m_Rows;  // rows of a batch too small for the workers
  std::vector<std::string> m_SpareTexts;  // task texts of earlier batches, written out and kept for their room
};

}  // namespace zelkor
