/*
 * Caches lookups into one trace data set. adopt drops every kept answer, straight runs included,
 * whenever another set is passed, and the lookups then ask the set again and keep what they find.
 */
#include "etm40.decoder/ETM4DataSetMemo.h"

#include "analysisdata/TraceDataSet.h"

namespace ETM4_0 {

void DataSetMemo::adopt(const std::shared_ptr<vexaov::TraceDataSet>& set) {
  if (sameSet(set)) return;
  m_Set = set;
  m_Raw = set.get();
  m_Configuration = nullptr;
  m_Source = nullptr;
  m_Runs.clear();
}

const vexaov::TraceConfiguration* DataSetMemo::lookUpConfiguration(const std::shared_ptr<vexaov::TraceDataSet>& set) {
  adopt(set);
  // A configuration still missing may be added later: only a found one is kept.
  if (!m_Configuration && set) m_Configuration = set->getTraceConfiguration(0).get();
  return m_Configuration;
}

const vexaov::TraceSource* DataSetMemo::lookUpSource(const std::shared_ptr<vexaov::TraceDataSet>& set,
                                                     std::uint32_t id) {
  adopt(set);
  // Always replaced, even by null, so a missing source is asked for again on the next call.
  m_Source = set ? set->findTraceSource(id) : nullptr;
  m_SourceId = id;
  return m_Source;
}

}  // namespace ETM4_0
