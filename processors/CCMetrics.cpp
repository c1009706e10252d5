/*
 * Merges one execution's metrics into a running total.
 */
#include "processors/CCMetrics.h"

#include <algorithm>

namespace vexaov {

void mergeNonEmptyMetrics(PerfMetrics& target, const PerfMetrics& source) {
  // A self-merge returns at once; summing would double the stall counters.
  if (&source == &target) return;
  if (target.empty()) {
    // The first copy takes every kind, not only stalls.
    target = source;
    return;
  }
  const auto stalls = source.find(kStallMetricKind);
  if (stalls == source.end()) return;
  const auto found = target.find(kStallMetricKind);
  if (found == target.end()) {
    target.emplace(kStallMetricKind, stalls->second);
    return;
  }
  std::vector<std::uint32_t>& sum = found->second;
  // A target of [3,4] with a source of [1,1,1] gives [4,5].
  const std::size_t common = std::min(sum.size(), stalls->second.size());
  for (std::size_t i = 0; i < common; ++i) sum[i] += stalls->second[i];
}

}  // namespace vexaov
