#include "pipeline/Ov2ZelkorDecoderLayer.h"

#include "pipeline/PrintVisitors.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorProperty.h"
#include "pipeline/ZelkorStatus.h"

namespace zelkor {

std::string DecoderLayerTask::run() {
  return formatEventRow(RowStyle::Ov2, m_Event, m_Separator, m_RowIndex, nullptr);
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
  std::vector<std::shared_ptr<VXTask<std::string, DecoderLayerTask>>> tasks;
  tasks.reserve(events.size());
  for (const auto& event : events) tasks.push_back(std::make_shared<DecoderLayerTask>(event, separator, index++));
  std::vector<std::string> rows;
  runTasksInOrder(tasks, rows);
  for (const auto& row : rows) out.write(row.data(), static_cast<std::streamsize>(row.size()));
  setUIntProperty(ZelkorProperty::NextEventIndex, index);
}

}  // namespace zelkor
