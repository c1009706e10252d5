/*
 * Builds, merges and adds the per-kind counter vectors the profiler attaches to times.
 * makePerfMetrics fixes the kinds and their lengths, and every merge keeps only kinds present on
 * both sides, so values built from it stay aligned.
 */
#include "processors/PerfMetrics.h"

#include <algorithm>

namespace vexaov {

PerfMetrics makePerfMetrics() {
  PerfMetrics fresh;
  fresh['d'].assign(3, 0);
  fresh['e'].assign(5, 0);
  fresh['f'].assign(5, 0);
  fresh['o'].assign(3, 0);
  fresh['p'].assign(3, 0);
  return fresh;
}

PerfValue makePerfValue() { return PerfValue{0, makePerfMetrics()}; }

namespace {

// Min and Max treat a stored 0 as unset: Min(0,5)=5 and Min(7,5)=5. Divide ignores v and returns
// w/divisor, or 0 when divisor is 0.
std::uint32_t mergeValue(std::uint32_t v, std::uint32_t w, std::uint64_t divisor, int op) {
  switch (op) {
    case Min:
      return v == 0 || v > w ? w : v;
    case Max:
      return v == 0 || v < w ? w : v;
    case Divide:
      return divisor == 0 ? 0 : static_cast<std::uint32_t>(w / divisor);
    case Subtract:
      return v - w;
    case Add:
      return v + w;
    default:
      return v;
  }
}

}  // namespace

// Kinds present on only one side are dropped; vectors are merged over the shorter length and keep
// a's extra tail.
PerfMetrics mergePerfMetrics(const PerfMetrics& a, const PerfMetrics& b, std::uint64_t divisor, int op) {
  PerfMetrics result;
  auto hint = result.end();
  for (const auto& entry : a) {
    const auto other = b.find(entry.first);
    if (other == b.end()) continue;
    std::vector<std::uint32_t> v = entry.second;
    const std::vector<std::uint32_t>& w = other->second;
    const std::size_t n = std::min(v.size(), w.size());
    for (std::size_t i = 0; i < n; ++i) v[i] = mergeValue(v[i], w[i], divisor, op);
    hint = result.emplace_hint(hint, entry.first, std::move(v));
  }
  return result;
}

// Adds to count the lengths of the non-empty kinds except 'e': fresh metrics add 3+5+3+3=14.
MetricKinds collectMetricKinds(const PerfMetrics& m, int& count) {
  MetricKinds kinds{{'d', false}, {'e', false}, {'f', false}, {'o', false}, {'p', false}};
  for (const auto& entry : m) {
    if (entry.second.empty()) continue;
    kinds[entry.first] = true;
    if (entry.first != 'e') count += static_cast<int>(entry.second.size());
  }
  return kinds;
}

void addPerfValue(PerfValue& v, const PerfValue& o) {
  v.time += o.time;
  if (v.metrics.empty()) return;  // nothing can survive the merge: its kinds are those of both sides
  v.metrics = mergePerfMetrics(v.metrics, o.metrics, 0, Add);
}

}  // namespace vexaov
