// The forms the row path uses: lookups by id that hand out plain pointers, descriptions appended to a caller's
// text, and event storage from the pool, also when events are made on one thread and dropped on another.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "analysisdata/EventPool.h"
#include "analysisdata/STMEvents.h"
#include "analysisdata/TQPUEvents.h"
#include "analysisdata/TextAppend.h"
#include "analysisdata/TraceEvents.h"
#include "analysisdata/tests/EventTestSupport.h"

namespace vexaov {
namespace {

using testsupport::makeEvent;

// Ids that land in neighbouring slots and force the index to grow several times, the default id among them.
std::vector<std::uint32_t> manyIds() {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t master = 0; master < 8; ++master) {
    for (std::uint32_t channel = 0; channel < 300; ++channel) ids.push_back(master << 16 | channel);
  }
  ids.push_back(0x7FFFFFFFu);
  ids.push_back(0x80000000u);
  return ids;
}

TEST(RowPathLookups, FindAnswersWhatTheSharedLookupAnswers) {
  auto set = createTraceDataSet(0);
  for (std::uint32_t id : manyIds()) {
    set->addTraceSource(createTraceSource(static_cast<int>(id), "s" + std::to_string(id), 5));
    set->addSoftwareContext(createTraceSoftwareContext(static_cast<int>(id), "", 0, -1));
    set->addHardwareContext(createTraceHardwareContext(static_cast<int>(id), "", 0));
    if (id != 0xFFFFFFFFu) set->addTraceConfiguration(createTraceConfiguration(static_cast<int>(id)));
  }
  // A second registration of an id keeps the first.
  set->addTraceSource(createTraceSource(3, "again", 5));
  std::vector<std::uint32_t> probes = manyIds();
  probes.push_back(0xFFFFFFFFu);
  probes.push_back(300);         // never registered
  probes.push_back(0x00080000);  // never registered
  for (std::uint32_t id : probes) {
    SCOPED_TRACE(id);
    EXPECT_EQ(set->findTraceSource(id), set->getTraceSource(id).get());
    EXPECT_EQ(set->findSoftwareContext(id), set->getSoftwareContext(id).get());
    EXPECT_EQ(set->findHardwareContext(id), set->getHardwareContext(id).get());
    EXPECT_EQ(set->findTraceConfiguration(id), set->getTraceConfiguration(id).get());
  }
  EXPECT_EQ(set->findTraceSource(3)->getName(), "s3");
  EXPECT_EQ(set->findTraceSource(0xFFFFFFFFu)->getName(), "Unknown");
  EXPECT_EQ(set->findTraceSource(300), nullptr);
}

// Row workers look sources up while the decoding thread registers more (and the index grows several times): every
// source registered before a reader asks is found with its name, an id never registered (asked of the map) is not.
TEST(RowPathLookups, LookupsWhileAnotherThreadAdds) {
  auto set = createTraceDataSet(0);
  const std::vector<std::uint32_t> ids = manyIds();
  std::atomic<std::size_t> published{0};
  std::atomic<bool> wrong{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&, r] {
      for (std::size_t seen = 0; seen < ids.size();) {
        seen = published.load(std::memory_order_acquire);
        for (std::size_t i = seen > 8 ? seen - 8 : 0; i < seen; ++i) {
          const TraceSource* found = set->findTraceSource(ids[i]);
          const auto shared = set->getTraceSource(ids[(i * 7 + r) % seen]);
          if (!found || found->getName() != "s" + std::to_string(ids[i]) || !shared) wrong = true;
        }
        if (set->findTraceSource(0x00080000) || set->getTraceSource(0x00080000)) wrong = true;
      }
    });
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    set->addTraceSource(createTraceSource(static_cast<int>(ids[i]), "s" + std::to_string(ids[i]), 5));
    published.store(i + 1, std::memory_order_release);
  }
  for (auto& reader : readers) reader.join();
  EXPECT_FALSE(wrong);
}

TEST(RowPathLookups, EntryPutIntoTheMapDirectlyIsStillFound) {
  TraceDataSetImpl set(0);
  auto source = createTraceSource(42, "direct", 5);
  set.getTraceSources()[42] = source;
  EXPECT_EQ(set.findTraceSource(42), source.get());
  EXPECT_EQ(set.getTraceSource(42), source);
}

TEST(RowPathLookups, SourceNameOfTheRowCell) {
  auto set = createTraceDataSet(0);
  set->addTraceSource(createTraceSource(9, "core9", 1));
  const struct {
    TraceDataSetPtr dataSet;
    int sourceId;
    std::string name;
    std::vector<std::string> log;
  } cases[] = {
      {set, 9, "core9", {}},
      {set, -1, "Unknown", {}},
      {set, 10, "", {}},
      {nullptr, 9, "", {"ERROR: null trace data set"}},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log("ERROR");
    auto event = createInfoEvent(c.dataSet, -1, c.sourceId, -1, -1, 0, 0, "x", -1);
    std::string cell = "prefix:";
    event->appendTraceSourceName(cell);
    EXPECT_EQ(cell, "prefix:" + c.name);
    EXPECT_EQ(log.lines(), c.log);
  }
}

// Every kind appends the text toString gives, after what the caller's text already holds; a kind that puts its
// description into a buffer puts that text too (one rows may write as it stands: no ",", ";" or quote), and
// nothing where the buffer is too small for it.
TEST(RowPathDescriptions, AppendedTextIsTheDescription) {
  auto set = createTraceDataSet(0);
  set->addSoftwareContext(createTraceSoftwareContext(1, "task", 0, -1));
  std::vector<std::shared_ptr<TraceEvent>> events;
  for (const char* kind : {"AsmLinearProgramTraceEvent", "AsmBranchEvent", "AsmFunctionCallEvent",
                           "AsmFunctionReturnEvent", "AsmInterruptEvent", "HardwareContextEvent",
                           "SoftwareContextEvent", "AsmDataAddressEvent", "AsmDataValueEvent", "AsmDataReadEvent",
                           "AsmDataWriteEvent", "CustomEvent", "InfoEvent", "SignalEvent", "ErrorEvent"}) {
    events.push_back(makeEvent(kind, set));
  }
  const auto stmData = createSTMDataEvent(set, -1, 5, -1, -1, 0, 0, "Data", 0xABCD, 16, true, 5);
  events.push_back(stmData);
  for (std::uint8_t size : {4, 8, 16, 32, 64, 255}) {
    for (bool marker : {false, true}) {
      const std::uint64_t value = size >= 64 ? ~0ull : (1ull << size) - 1;
      events.push_back(createSTMDataEvent(set, -1, 5, -1, -1, 0, 0, "Data", value, size, marker, 5));
    }
  }
  events.push_back(createSTMUserEvent(set, -1, 5, -1, -1, 0, 0, "User Data", 0x12, 0xF02));
  events.push_back(createErrorEvent(set, -1, -1, -1, -1, 0, 0, 0xF2, 0x1C, ""));
  events.push_back(createAsmDataReadEvent(set, -1, -1, -1, -1, 0, 0, ~std::uint64_t(0), 12, {1, 2, 3}));
  events.push_back(createCustomEvent(set, -1, -1, -1, -1, 0, 0, {{1, 2}, {3}}, ""));
  events.push_back(createTQPUTaskStateEvent(set, -1, -1, -1, -1, 0, 0, {0, 1, 2}));
  for (const auto& event : events) {
    SCOPED_TRACE(event->getTypeName());
    const std::string text = event->toString();
    std::string appended = "row so far|";
    event->appendDescription(appended);
    EXPECT_EQ(appended, "row so far|" + text);
    char buffer[512];
    if (const char* end = event->putDescription(buffer, sizeof buffer)) {
      EXPECT_EQ(std::string(static_cast<const char*>(buffer), end), text);
      EXPECT_EQ(text.find_first_of(",;\""), std::string::npos);
      std::fill(buffer, buffer + sizeof buffer, '#');
      EXPECT_EQ(event->putDescription(buffer, text.size() - 1), nullptr);
      EXPECT_EQ(std::string(buffer, text.size()), std::string(text.size(), '#'));
    }
  }
  // STM data rows are written from the put form.
  char buffer[512];
  const char* end = stmData->putDescription(buffer, sizeof buffer);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(buffer), end), "0xabcd (43981). Size = 16 bit. Marker = true.");
}

// Events made on several threads and dropped on others keep their contents, and their storage is reused.
// Padded hexadecimal against the C library's %0*llx, at the widths descriptions use and beyond the longest number.
TEST(RowPathDescriptions, PaddedHexMatchesPrintf) {
  const std::uint64_t values[] = {0, 1, 0xF, 0x10, 0xABC, 0x7FFFFFFF, 0x100000000ull, ~0ull};
  for (std::uint64_t value : values) {
    for (std::size_t width : {0u, 1u, 2u, 4u, 8u, 16u, 17u, 63u, 70u}) {
      char expected[128];
      std::snprintf(expected, sizeof expected, "%0*llx", static_cast<int>(width), static_cast<unsigned long long>(value));
      std::string text = "x";
      text::appendHexPadded(text, value, width);
      EXPECT_EQ(text, std::string("x") + expected) << value << " width " << width;
      char buffer[80];
      EXPECT_EQ(std::string(buffer, text::putHexPadded(buffer, value, width)), expected) << value << " width " << width;
    }
  }
}

// Decimal against the C library's %llu on both sides of every power of ten and of two, where the digit count and
// the switch to 32-bit arithmetic change, and at random values of every length, whose digits take every value in
// every place.
TEST(RowPathDescriptions, DecimalMatchesPrintf) {
  std::vector<std::uint64_t> values = {0, ~0ull, ~0ull - 1};
  std::uint64_t power = 1;
  for (int digits = 0; digits < 20; ++digits, power *= 10) {
    for (std::uint64_t near : {power - 1, power, power + 1}) values.push_back(near);
  }
  for (int bit = 0; bit < 64; ++bit) {
    for (std::uint64_t near : {(1ull << bit) - 1, 1ull << bit, (1ull << bit) + 1}) values.push_back(near);
  }
  std::mt19937_64 random(3);
  for (int i = 0; i < 20000; ++i) values.push_back(random() >> (random() % 64));
  for (std::uint64_t value : values) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%llu", static_cast<unsigned long long>(value));
    std::string text = "x";
    text::appendDecimal(text, value);
    EXPECT_EQ(text, std::string("x") + expected);
    char buffer[24];
    EXPECT_EQ(std::string(buffer, text::putDecimal(buffer, value)), expected);
  }
}

TEST(EventPool, EventsCrossThreads) {
  auto set = createTraceDataSet(0);
  constexpr int kThreads = 4, kEvents = 20000;
  std::vector<std::vector<std::shared_ptr<TraceEvent>>> made(kThreads);
  std::vector<std::thread> makers;
  for (int t = 0; t < kThreads; ++t) {
    makers.emplace_back([&, t] {
      for (int i = 0; i < kEvents; ++i) {
        const std::uint64_t value = std::uint64_t(t) << 32 | std::uint64_t(i);
        if (i % 3 == 0) {
          made[t].push_back(createSTMDataEvent(set, -1, t, -1, -1, 0, value, "Data", value, 64, false, 7));
        } else if (i % 3 == 1) {
          made[t].push_back(createInfoEvent(set, -1, t, -1, -1, 0, value, std::string(40, 'a' + t), -1));
        } else {
          made[t].push_back(createAsmDataWriteEvent(set, -1, t, -1, -1, 0, value, value, 8, {1, 2, 3, 4}));
        }
      }
    });
  }
  for (auto& thread : makers) thread.join();
  // Each thread drops the events another one made, then makes new ones from what it got back.
  std::vector<std::thread> droppers;
  for (int t = 0; t < kThreads; ++t) {
    droppers.emplace_back([&, t] {
      auto& theirs = made[(t + 1) % kThreads];
      for (std::size_t i = 0; i < theirs.size(); ++i) {
        ASSERT_EQ(theirs[i]->getIndex() & 0xFFFFFFFFu, i);
        if (i % 3 == 1) {
          ASSERT_EQ(theirs[i]->toString(), std::string(40, 'a' + (t + 1) % kThreads));
        }
      }
      theirs.clear();
      for (int i = 0; i < kEvents; ++i) {
        auto event = createInfoEvent(set, -1, t, -1, -1, 0, i, "again", -1);
        ASSERT_EQ(event->toString(), "again");
      }
    });
  }
  for (auto& thread : droppers) thread.join();
}

TEST(EventPool, LiveBlocksStayDistinctAcrossBatchBoundaries) {
  // Numbers of live blocks around the batch a thread moves to and from its spare list and the shared depot; each
  // live block carries its own stamp, which a block handed out twice, or still on a free list, loses.
  constexpr std::size_t kBytes = 100;
  constexpr std::size_t kBatch = detail::kEventBatch;
  const std::size_t counts[] = {1, kBatch - 1, kBatch, kBatch + 1, 2 * kBatch - 1, 2 * kBatch, 2 * kBatch + 1,
                                5 * kBatch + 7};
  for (std::size_t count : counts) {
    std::vector<unsigned char*> live;
    std::mt19937 random(static_cast<unsigned>(count));
    for (int round = 0; round < 6; ++round) {
      while (live.size() < count) {
        auto* block = static_cast<unsigned char*>(detail::allocateEventBlock(kBytes));
        std::fill(block, block + kBytes, static_cast<unsigned char>(live.size()));
        live.push_back(block);
      }
      for (std::size_t i = 0; i < live.size(); ++i) {
        const auto stamp = static_cast<unsigned char>(i);
        ASSERT_TRUE(std::all_of(live[i], live[i] + kBytes, [stamp](unsigned char b) { return b == stamp; }))
            << count << " blocks, round " << round << ", block " << i;
      }
      // Drops a random part from the end, so the next round takes some back and makes some anew.
      const std::size_t keep = random() % (count + 1);
      for (std::size_t i = keep; i < live.size(); ++i) detail::releaseEventBlock(live[i], kBytes);
      live.resize(keep);
    }
    for (auto* block : live) detail::releaseEventBlock(block, kBytes);
  }
}

}  // namespace
}  // namespace vexaov
