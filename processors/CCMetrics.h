#pragma once
// The performance metrics of the code coverage model and its merge rule: a target takes the whole first
// non-empty source; after that only the stall counters (kind 'f') are summed, element by element over the
// shorter vector, keeping the target's length.
#include <cstdint>

#include "analysisdata/ExecHistory.h"

namespace vexaov {

constexpr char kStallMetricKind = 'f';

void mergeNonEmptyMetrics(PerfMetrics& target, const PerfMetrics& source);

// Inline: most executions carry no metrics.
inline void mergeCoverageMetrics(PerfMetrics& target, const PerfMetrics& source) {
  if (!source.empty()) mergeNonEmptyMetrics(target, source);
}

}  // namespace vexaov
