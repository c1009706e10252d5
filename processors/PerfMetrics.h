#pragma once
// Time and performance-counter values of the hierarchical profiler, and the one element-wise merge from which
// differences, sums, minima, maxima and averages are built.
#include <cstdint>
#include <map>

#include "analysisdata/ExecHistory.h"

namespace vexaov {

// Time (in the profiler's unit) with the counter values attributed along with it.
struct PerfValue {
  std::uint64_t time = 0;
  PerfMetrics metrics;
};

// Operation codes of mergePerfMetrics.
enum MergeOp : int { Min = 1000, Max = 2000, Divide = 3000, Subtract = 4000, Add = 5000 };

// Which metric kinds a source carries.
using MetricKinds = std::map<char, bool>;

// The five kinds the profiler knows, all zero: "d", "o", "p" with three values, "e" and "f" with five.
PerfMetrics makePerfMetrics();
// Time 0 with makePerfMetrics.
PerfValue makePerfValue();

// Kinds present in both operands; each of a's vectors merged position by position with b's over the shorter of the
// two (the result keeps a's lengths). Min and Max treat a zero of `a` as not yet set; Divide gives b / divisor, 0
// for a divisor of 0; Subtract and Add wrap modulo 2^32; any other code leaves a's values.
PerfMetrics mergePerfMetrics(const PerfMetrics& a, const PerfMetrics& b, std::uint64_t divisor, int op);

// True when the map marks the kind.
inline bool isMarked(const MetricKinds& kinds, char kind) {
  const auto found = kinds.find(kind);
  return found != kinds.end() && found->second;
}

// The five known kinds, each true when `m` holds values of it, plus every other kind of `m` with values; `count`
// grows by the number of values of every kind but "e".
MetricKinds collectMetricKinds(const PerfMetrics& m, int& count);

// v.time += o.time and v.metrics Add o.metrics. Without metrics on either side only the time is touched.
void addPerfValue(PerfValue& v, const PerfValue& o);

}  // namespace vexaov
