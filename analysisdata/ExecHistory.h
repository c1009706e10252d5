#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "analysisdata/FixedBitset.h"

namespace vexaov {

// Performance counters of one executed instruction, by metric kind.
using PerfMetrics = std::map<char, std::vector<std::uint32_t>>;

// Per-instruction performance metrics carried by an execution history. The model only holds and hands it on.
struct MetricsInfo {
  PerfMetrics m_Metrics;
};

// One entry of an execution history, as `ExecHistory::popBack` returns it.
struct ExecHistoryEntry {
  bool flag = false;
  std::uint64_t value = 0;
  std::shared_ptr<MetricsInfo> metrics;
};

// The run of executed instructions behind a program event: one entry per instruction, each a flag bit, an
// optional 64-bit value and optional metrics. The value and metrics lists exist only once an entry needed them;
// entries beyond a list's length read as 0 and no metrics.
//
// Copies share the two lists. A decoder hands its history to an event factory and then calls `clear`, which
// drops its own references. Should a history change while its lists are shared, it first takes a private copy,
// so an event's history never changes behind it.
class ExecHistory {
 public:
  using ValueList = std::vector<std::uint64_t>;
  using MetricsList = std::vector<std::shared_ptr<MetricsInfo>>;

  void clear();
  // Appends one entry; amortised constant time.
  void pushBack(bool flag, std::uint64_t value, std::shared_ptr<MetricsInfo> metrics);
  // Appends `count` equal entries without metrics: the same as `count` calls of pushBack, in one step.
  void pushBackRun(std::uint32_t count, bool flag, std::uint64_t value);
  // Removes the last entry and returns it; an empty history returns flag false, value 0, no metrics.
  ExecHistoryEntry popBack();
  // Number of entries.
  std::uint32_t size() const { return m_Flags.size(); }

  bool getFlag(std::uint32_t index) const { return m_Flags.test(index); }
  std::uint64_t getValue(std::uint32_t index) const;
  std::shared_ptr<MetricsInfo> getMetrics(std::uint32_t index) const;

  const FixedBitset& getFlags() const { return m_Flags; }
  // Empty pointers until an entry needed the list.
  const std::shared_ptr<ValueList>& getValues() const { return m_Values; }
  const std::shared_ptr<MetricsList>& getMetricsList() const { return m_Metrics; }

 private:
  FixedBitset m_Flags;
  std::shared_ptr<ValueList> m_Values;
  std::shared_ptr<MetricsList> m_Metrics;
};

}  // namespace vexaov
