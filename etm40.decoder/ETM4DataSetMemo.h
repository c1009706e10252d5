#pragma once
// What the decoder asks its trace data set again and again. A data set never replaces nor removes a configuration
// or trace source once registered, so its answers are kept for as long as it lives: configuration 0 (with the
// executables it holds, and so the straight runs found in them) and the last trace source asked for.
#include <cstdint>
#include <memory>

#include "etm40.decoder/ETM4StraightRuns.h"

namespace vexaov {
class TraceConfiguration;
class TraceDataSet;
class TraceSource;
}  // namespace vexaov

namespace ETM4_0 {

class DataSetMemo {
 public:
  // Configuration 0 of `set`, or null.
  const vexaov::TraceConfiguration* configuration(const std::shared_ptr<vexaov::TraceDataSet>& set) {
    if (sameSet(set) && m_Configuration) return m_Configuration;
    return lookUpConfiguration(set);
  }
  // The trace source `id` of `set`, or null.
  const vexaov::TraceSource* source(const std::shared_ptr<vexaov::TraceDataSet>& set, std::uint32_t id) {
    if (sameSet(set) && m_Source && m_SourceId == id) return m_Source;
    return lookUpSource(set, id);
  }
  // Straight runs in the executables of configuration 0 of the data set last asked about.
  StraightRuns& runs() { return m_Runs; }

 private:
  // The data set the answers came from: the same object and owner (a kept weak reference keeps the owner's
  // control block, so no other data set can have it).
  bool sameSet(const std::shared_ptr<vexaov::TraceDataSet>& set) const {
    return set.get() == m_Raw && !m_Set.owner_before(set) && !set.owner_before(m_Set);
  }
  // Forgets everything when `set` is not the data set the answers came from.
  void adopt(const std::shared_ptr<vexaov::TraceDataSet>& set);
  const vexaov::TraceConfiguration* lookUpConfiguration(const std::shared_ptr<vexaov::TraceDataSet>& set);
  const vexaov::TraceSource* lookUpSource(const std::shared_ptr<vexaov::TraceDataSet>& set, std::uint32_t id);

  std::weak_ptr<vexaov::TraceDataSet> m_Set;
  const vexaov::TraceDataSet* m_Raw = nullptr;
  const vexaov::TraceConfiguration* m_Configuration = nullptr;
  const vexaov::TraceSource* m_Source = nullptr;
  std::uint32_t m_SourceId = 0;
  StraightRuns m_Runs;
};

}  // namespace ETM4_0
