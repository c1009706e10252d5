// The profile metrics: the element-wise merge and the scan of metric kinds.
#include <gtest/gtest.h>

#include "processors/PerfMetrics.h"

namespace vexaov {
namespace {

// op is an int rather than the enum so that an unknown code such as 1234 can be passed.
struct MergeCase {
  const char* name;
  PerfMetrics a, b;
  std::uint64_t divisor;
  int op;
  PerfMetrics expected;
};

// The result keeps only kinds present in both operands. Min treats a zero in a as unset and takes
// b's value. Divide ignores a: 10/4 = 2 and 21/4 = 5. Subtract and add wrap at 32 bits: 1 - 2 =
// 4294967295 and 4294967295 + 2 = 1.
TEST(PerfMetricsTest, MergeTable) {
  const PerfMetrics fresh = makePerfMetrics();
  const MergeCase cases[] = {
      {"fresh with empty", fresh, {}, 0, Add, {}},
      {"empty with fresh", {}, fresh, 0, Add, {}},
      {"add drops kinds missing in b",
       {{'d', {1, 2, 3}}, {'x', {7}}},
       {{'d', {10, 10, 10}}},
       0,
       Add,
       {{'d', {11, 12, 13}}}},
      {"min: a zero is unset, a zero of b is real", {{'p', {0, 5, 5}}}, {{'p', {3, 0, 7}}}, 0, Min, {{'p', {3, 0, 5}}}},
      {"max", {{'p', {0, 5, 5}}}, {{'p', {3, 0, 7}}}, 0, Max, {{'p', {3, 5, 7}}}},
      {"divide uses b only", {{'o', {9, 9}}}, {{'o', {10, 21}}}, 4, Divide, {{'o', {2, 5}}}},
      {"divide by zero gives zero", {{'o', {9, 9}}}, {{'o', {10, 21}}}, 0, Divide, {{'o', {0, 0}}}},
      {"subtract wraps", {{'p', {1}}}, {{'p', {2}}}, 0, Subtract, {{'p', {4294967295u}}}},
      {"add wraps", {{'p', {4294967295u}}}, {{'p', {2}}}, 0, Add, {{'p', {1}}}},
      {"an empty vector in b copies a", {{'d', {1, 2}}}, {{'d', {}}}, 0, Add, {{'d', {1, 2}}}},
      {"an empty vector in a stays empty", {{'d', {}}}, {{'d', {1, 2}}}, 0, Add, {{'d', {}}}},
      {"unknown code leaves a", {{'f', {4, 5}}}, {{'f', {1, 1}}}, 0, 1234, {{'f', {4, 5}}}},
      {"shorter a: merged over its length", {{'p', {1, 1}}}, {{'p', {5, 6, 7, 8}}}, 0, Add, {{'p', {6, 7}}}},
      {"shorter b: the rest of a unchanged", {{'p', {1, 1, 1, 1}}}, {{'p', {5, 6}}}, 0, Add, {{'p', {6, 7, 1, 1}}}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PerfMetrics a = c.a, b = c.b;
    EXPECT_EQ(mergePerfMetrics(c.a, c.b, c.divisor, c.op), c.expected);
    EXPECT_EQ(c.a, a);  // operands unchanged
    EXPECT_EQ(c.b, b);
  }
}

// A fresh value has time 0 and the five kinds d, e, f, o and p with lengths 3, 5, 5, 3 and 3, all
// zero.
TEST(PerfMetricsTest, FreshValues) {
  const PerfMetrics expected{
      {'d', {0, 0, 0}}, {'e', {0, 0, 0, 0, 0}}, {'f', {0, 0, 0, 0, 0}}, {'o', {0, 0, 0}}, {'p', {0, 0, 0}}};
  EXPECT_EQ(makePerfMetrics(), expected);
  EXPECT_EQ(makePerfValue().time, 0u);
  EXPECT_EQ(makePerfValue().metrics, expected);
}

struct KindsCase {
  const char* name;
  PerfMetrics m;
  MetricKinds expected;
  int count;  // starting from 1
};

// The five standard kinds are always listed, others only when present; a kind is true when its
// vector is non-empty, and count grows by each length except e's: 1 + 3 (d) + 5 (f) + 3 (o) + 3
// (p) = 15 for fresh metrics.
TEST(PerfMetricsTest, CollectMetricKindsTable) {
  const KindsCase cases[] = {
      {"empty", {}, {{'d', false}, {'e', false}, {'f', false}, {'o', false}, {'p', false}}, 1},
      {"e is marked, not counted",
       {{'e', {1, 2, 3, 4, 5}}, {'p', {1, 2, 3}}},
       {{'d', false}, {'e', true}, {'f', false}, {'o', false}, {'p', true}},
       4},
      {"all five in fresh lengths",
       makePerfMetrics(),
       {{'d', true}, {'e', true}, {'f', true}, {'o', true}, {'p', true}},
       15},
      {"empty vectors stay false, other kinds are added",
       {{'d', {}}, {'x', {1, 2}}},
       {{'d', false}, {'e', false}, {'f', false}, {'o', false}, {'p', false}, {'x', true}},
       3},
  };
  for (const KindsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // collectMetricKinds adds to count in place, so every case starts it at 1.
    int count = 1;
    EXPECT_EQ(collectMetricKinds(c.m, count), c.expected);
    EXPECT_EQ(count, c.count);
  }
}

}  // namespace
}  // namespace vexaov
