#pragma once
#include <map>
#include <memory>
#include <string>

#include "pipeline/IZelkor.h"
#include "pipeline/OrderedTasks.h"

namespace zelkor {

// Formats one event's row (and its further lines) on a worker thread.
class DecoderLayerTask : public VXTask<std::string, DecoderLayerTask> {
 public:
  DecoderLayerTask(std::shared_ptr<vexaov::TraceEvent> event, std::string separator, std::uint64_t rowIndex)
      : m_Event(std::move(event)), m_Separator(std::move(separator)), m_RowIndex(rowIndex) {}
  std::string run() override;

 private:
  std::shared_ptr<vexaov::TraceEvent> m_Event;
  std::string m_Separator;
  std::uint64_t m_RowIndex;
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
};

}  // namespace zelkor
