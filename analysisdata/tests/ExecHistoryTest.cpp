// Execution history: push, pop, copy and clear.
#include <gtest/gtest.h>

#include "analysisdata/ExecHistory.h"

namespace vexaov {
namespace {

// Values and metrics live in lists made only when an entry needs them: three pushes of value 0
// without metrics leave both null, the first nonzero value creates the value list with zeros for
// earlier entries, and the first non-null metrics creates a list as long as the history, null for
// earlier entries. Flags are kept for every entry regardless.
TEST(ExecHistory, ListsAppearOnlyWhenAnEntryNeedsThem) {
  ExecHistory history;
  history.pushBack(false, 0, nullptr);
  history.pushBack(false, 0, nullptr);
  history.pushBack(true, 0, nullptr);
  EXPECT_FALSE(history.getValues());
  EXPECT_FALSE(history.getMetricsList());
  history.pushBack(true, 7, nullptr);
  ASSERT_TRUE(history.getValues());
  EXPECT_EQ(*history.getValues(), (std::vector<std::uint64_t>{0, 0, 0, 7}));
  history.pushBack(false, 0, nullptr);  // a zero value is appended once the list exists
  EXPECT_EQ(*history.getValues(), (std::vector<std::uint64_t>{0, 0, 0, 7, 0}));
  auto metrics = std::make_shared<MetricsInfo>();
  history.pushBack(false, 0, metrics);
  ASSERT_TRUE(history.getMetricsList());
  EXPECT_EQ(history.getMetricsList()->size(), 6u);
  EXPECT_EQ(history.getMetrics(5), metrics);
  EXPECT_FALSE(history.getMetrics(0));
  EXPECT_EQ(history.size(), 6u);
  const bool flags[] = {false, false, true, true, false, false};
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(history.getFlag(i), flags[i]) << i;
}

TEST(ExecHistory, PopBackRemovesTheLastEntry) {
  ExecHistory history;
  const bool flags[] = {true, false, true, true, false};
  for (std::uint64_t i = 0; i < 5; ++i) history.pushBack(flags[i], 10 + i, nullptr);
  // Values run 10 to 14, so the last entry is flag false, value 14; popping also shortens the
  // value list along with the size.
  ExecHistoryEntry last = history.popBack();
  EXPECT_FALSE(last.flag);
  EXPECT_EQ(last.value, 14u);
  EXPECT_EQ(history.size(), 4u);
  EXPECT_EQ(*history.getValues(), (std::vector<std::uint64_t>{10, 11, 12, 13}));
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(history.getFlag(i), flags[i]) << i;
  last = history.popBack();
  EXPECT_TRUE(last.flag);
  EXPECT_EQ(last.value, 13u);
  // The next push lands where the popped entry was.
  history.pushBack(false, 99, nullptr);
  // Index 3 now holds the new push, 99 with flag false, in place of the popped 13.
  EXPECT_EQ(*history.getValues(), (std::vector<std::uint64_t>{10, 11, 12, 99}));
  EXPECT_FALSE(history.getFlag(3));

  ExecHistory empty;
  // Popping an empty history must return a default entry of false, 0 and null and leave the size
  // at 0.
  const ExecHistoryEntry none = empty.popBack();
  EXPECT_FALSE(none.flag);
  EXPECT_EQ(none.value, 0u);
  EXPECT_FALSE(none.metrics);
  EXPECT_EQ(empty.size(), 0u);
}

TEST(ExecHistory, EntriesBeyondAShortListReadAsZero) {
  ExecHistory history;
  history.pushBack(true, 5, nullptr);
  history.pushBack(true, 0, nullptr);
  history.popBack();
  history.popBack();
  history.pushBack(true, 0, nullptr);  // the emptied list stays empty
  // After both pops the value list is emptied and the zero push leaves it so, so getValue must
  // answer 0 for any index past the list's end, here 0 and 9 although the history has one entry.
  EXPECT_EQ(history.getValue(0), 0u);
  EXPECT_EQ(history.getValue(9), 0u);
}

TEST(ExecHistory, LongHistoriesKeepEveryFlag) {
  ExecHistory history;
  // Every third entry is flagged and each value equals its index, so any entry read back can be
  // checked against its position.
  for (std::uint32_t i = 0; i < 1000; ++i) history.pushBack(i % 3 == 0, i, nullptr);
  EXPECT_EQ(history.size(), 1000u);
  for (std::uint32_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(history.getFlag(i), i % 3 == 0) << i;
    ASSERT_EQ(history.getValue(i), i);
  }
  // i-- > 900 runs i from 999 down to 900, popping 100 entries in reverse push order.
  for (std::uint32_t i = 1000; i-- > 900;) {
    const ExecHistoryEntry entry = history.popBack();
    ASSERT_EQ(entry.flag, i % 3 == 0);
    ASSERT_EQ(entry.value, i);
  }
  EXPECT_EQ(history.size(), 900u);
}

TEST(ExecHistory, CopiesShareListsUntilOneChanges) {
  ExecHistory decoder;
  // Entry i - 1 holds value i and is flagged when i is even, so index 69 holds 70 with its flag
  // set.
  for (std::uint64_t i = 1; i <= 70; ++i) decoder.pushBack(i % 2 == 0, i, nullptr);
  const ExecHistory event(decoder);
  // Copying shares the lists rather than duplicating them: the value list pointers compare equal.
  EXPECT_EQ(event.getValues(), decoder.getValues());  // shared
  EXPECT_EQ(event.size(), 70u);
  EXPECT_TRUE(event.getFlag(69));

  // The usual protocol: clear, then push again; the event keeps its entries.
  ExecHistory cleared(decoder);
  // clear detaches this copy from the shared lists and leaves it with no value list, so the push
  // that follows cannot reach event.
  cleared.clear();
  EXPECT_EQ(cleared.size(), 0u);
  EXPECT_FALSE(cleared.getValues());
  cleared.pushBack(true, 5, nullptr);
  EXPECT_EQ(event.getValue(0), 1u);

  // Changing a history that still shares its lists leaves the other copy as it was.
  decoder.popBack();
  // decoder still shares lists with event when it pops and pushes, so event must keep value 70, 70
  // values and a set flag at index 69 while decoder reads 1234 there.
  decoder.pushBack(false, 1234, nullptr);
  EXPECT_EQ(event.getValue(69), 70u);
  EXPECT_EQ(event.getValues()->size(), 70u);
  EXPECT_EQ(decoder.getValue(69), 1234u);
  EXPECT_TRUE(event.getFlag(69));
}

TEST(ExecHistory, RunOfEqualEntries) {
  ExecHistory history;
  history.pushBack(true, 0, nullptr);
  // pushBackRun(count, flag, value) appends count equal entries; a value of 9 creates the value
  // list with a leading 0 for the first entry.
  history.pushBackRun(3, false, 9);
  EXPECT_EQ(history.size(), 4u);
  ASSERT_TRUE(history.getValues());
  EXPECT_EQ(*history.getValues(), (std::vector<std::uint64_t>{0, 9, 9, 9}));
  // A run of value 0 still appends zeros once the list exists, runs never create a metrics list,
  // and a count of 0 changes nothing.
  history.pushBackRun(2, true, 0);
  EXPECT_EQ(*history.getValues(), (std::vector<std::uint64_t>{0, 9, 9, 9, 0, 0}));
  const bool flags[] = {true, false, false, false, true, true};
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(history.getFlag(i), flags[i]) << i;
  EXPECT_FALSE(history.getMetricsList());
  history.pushBackRun(0, true, 5);
  EXPECT_EQ(history.size(), 6u);
}

// A run of n entries leaves the history exactly as n single pushes do, whatever lists it had and whoever shares
// them.
TEST(ExecHistory, RunMatchesSinglePushes) {
  // start names one of the setups built in the loop; any other name, here "empty", leaves the
  // history empty.
  struct Case {
    const char* start;  // how the history looks before the run
    std::uint32_t count;
    bool flag;
    std::uint64_t value;
  };
  // Cases cover value 0 against no list, an existing list and an emptied list, nonzero values that
  // must create a list, an existing metrics list, and runs longer than the base history.
  const Case cases[] = {
      {"empty", 5, false, 0},     {"empty", 5, false, 77},     {"values", 3, true, 0},
      {"values", 70, false, 4},   {"metrics", 2, false, 0},    {"emptied values", 4, true, 0},
      {"emptied values", 4, true, 8}, {"long", 100, true, 0},  {"long", 30, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " +" + std::to_string(c.count));
    ExecHistory base;
    const std::string start = c.start;
    if (start == "values") {
      base.pushBack(true, 3, nullptr);
      base.pushBack(false, 0, nullptr);
    } else if (start == "metrics") {
      base.pushBack(false, 0, std::make_shared<MetricsInfo>());
    } else if (start == "emptied values") {
      base.pushBack(true, 5, nullptr);
      base.popBack();
    } else if (start == "long") {
      for (std::uint64_t i = 0; i < 60; ++i) base.pushBack(i % 2 == 0, i, nullptr);
    }
    // Snapshots of base taken before either copy changes.
    const std::vector<std::uint64_t> valuesBefore = base.getValues() ? *base.getValues() : std::vector<std::uint64_t>();
    const std::size_t metricsBefore = base.getMetricsList() ? base.getMetricsList()->size() : 0;
    // Both copies start out sharing base's lists, so the run and the single pushes must each
    // detach before writing; the checks at the end confirm base is unchanged.
    ExecHistory run(base), single(base);
    run.pushBackRun(c.count, c.flag, c.value);
    for (std::uint32_t i = 0; i < c.count; ++i) single.pushBack(c.flag, c.value, nullptr);
    ASSERT_EQ(run.size(), single.size());
    for (std::uint32_t i = 0; i < run.size(); ++i) {
      ASSERT_EQ(run.getFlag(i), single.getFlag(i)) << i;
      ASSERT_EQ(run.getValue(i), single.getValue(i)) << i;
      ASSERT_EQ(run.getMetrics(i), single.getMetrics(i)) << i;
    }
    // Equal entries are not enough: both histories must also agree on whether each list exists and
    // on its length.
    EXPECT_EQ(static_cast<bool>(run.getValues()), static_cast<bool>(single.getValues()));
    if (run.getValues()) {
      EXPECT_EQ(*run.getValues(), *single.getValues());
    }
    EXPECT_EQ(static_cast<bool>(run.getMetricsList()), static_cast<bool>(single.getMetricsList()));
    if (run.getMetricsList()) {
      EXPECT_EQ(run.getMetricsList()->size(), single.getMetricsList()->size());
    }
    // The history whose lists the run's history shared is untouched.
    EXPECT_EQ(base.getValues() ? *base.getValues() : std::vector<std::uint64_t>(), valuesBefore);
    EXPECT_EQ(base.getMetricsList() ? base.getMetricsList()->size() : 0u, metricsBefore);
  }
}

}  // namespace
}  // namespace vexaov
