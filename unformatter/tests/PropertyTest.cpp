// Random payload streams of several sources, packed into frames by a small formatter of the test's own, must come
// back byte-exact per ATB ID, fed in random pieces, with and without synchronisation packets.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "TestBytes.h"
#include "unformatter/UnformatterOvPlugin.h"

namespace vexaov {
namespace {

using namespace testing_bytes;
using Item = std::pair<std::uint8_t, std::uint8_t>;  // (ATB ID, payload byte)

// Packs (ID, byte) items into 16-byte formatter frames the way a CoreSight formatter does: an ID change takes an
// even slot; when the byte after the next belongs to another source, the change is written one slot early with its
// delay bit, so that the odd slot still carries the last byte of the old source. The last frame is filled with
// null-source bytes.
class LittleFormatter {
 public:
  Bytes format(std::vector<Item> items) {
    const std::size_t real = items.size();
    items.insert(items.end(), 40, Item{0, 0});
    Bytes out;
    std::size_t i = 0;
    while (i < real || m_Slot != 0) {
      const Item& next = items[i];
      if (m_Slot % 2 == 0) {
        if (next.first != m_Current) {
          putChange(next.first, false);
        } else if (m_Slot < 14 && items[i + 1].first != m_Current) {
          putChange(items[i + 1].first, true);
          putData(next.second);  // odd slot: last byte of the old source
          ++i;
        } else {
          putData(next.second);
          ++i;
        }
      } else {
        EXPECT_EQ(next.first, m_Current) << "formatter error";
        putData(next.second);
        ++i;
      }
      if (m_Slot == 15) {
        out.insert(out.end(), m_Frame, m_Frame + 16);
        std::memset(m_Frame, 0, sizeof m_Frame);
        m_Slot = 0;
      }
    }
    return out;
  }

 private:
  void putChange(std::uint8_t id, bool delayed) {
    m_Frame[m_Slot] = static_cast<std::uint8_t>(id << 1 | 1);
    if (delayed) m_Frame[15] |= static_cast<std::uint8_t>(1 << (m_Slot / 2));
    m_Current = id;
    ++m_Slot;
  }
  void putData(std::uint8_t byte) {
    if (m_Slot % 2 == 0) {
      m_Frame[m_Slot] = byte & 0xFE;
      if (byte & 1) m_Frame[15] |= static_cast<std::uint8_t>(1 << (m_Slot / 2));
    } else {
      m_Frame[m_Slot] = byte;
    }
    ++m_Slot;
  }

  std::uint8_t m_Frame[16] = {};
  int m_Slot = 0;
  int m_Current = -1;
};

TEST(UnformatterProperty, RandomStreamsComeBackPerId) {
  std::mt19937 random(424242);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Sources 1..0x6f (no trigger ID, no reserved IDs) and the null source, whose bytes must vanish.
    std::vector<std::uint8_t> ids;
    const int sourceCount = 1 + static_cast<int>(random() % 5);
    for (int k = 0; k < sourceCount; ++k) ids.push_back(static_cast<std::uint8_t>(1 + random() % 0x6F));
    ids.push_back(0);
    std::vector<Item> items;
    AtbPayloadMap expected;
    const int runCount = 1 + static_cast<int>(random() % 80);
    for (int r = 0; r < runCount; ++r) {
      const std::uint8_t id = ids[random() % ids.size()];
      const int length = 1 + static_cast<int>(random() % (random() % 4 == 0 ? 200 : 12));
      for (int k = 0; k < length; ++k) {
        const auto byte = static_cast<std::uint8_t>(random());
        items.emplace_back(id, byte);
        if (id != 0) expected[id].push_back(byte);
      }
    }
    const Bytes frames = LittleFormatter().format(items);
    ASSERT_EQ(frames.size() % 16, 0u);

    // Synchronisation variant: leading garbage (no 0xFF, so it cannot hide a packet), then packets before random
    // frames, some doubled.
    Bytes synced;
    const int garbage = static_cast<int>(random() % 40);
    for (int k = 0; k < garbage; ++k) synced.push_back(static_cast<std::uint8_t>(random() % 0xFF));
    for (std::size_t pos = 0; pos < frames.size(); pos += 16) {
      if (pos == 0 || random() % 3 == 0) {
        for (unsigned k = 0; k <= random() % 2; ++k) synced.insert(synced.end(), {0xFF, 0xFF, 0xFF, 0x7F});
      }
      const auto frame = frames.begin() + static_cast<long>(pos);
      synced.insert(synced.end(), frame, frame + 16);
    }

    for (bool sync : {false, true}) {
      SCOPED_TRACE(sync ? "with packets" : "plain");
      const Bytes& input = sync ? synced : frames;
      const std::uint32_t flags = sync ? kUnformatSyncPackets : 0;
      const std::size_t maxPiece = 1 + random() % (random() % 2 ? 20 : 700);
      UnformatterOvPlugin mapUnformatter, listUnformatter;
      AtbPayloadMap map;
      AtbPayloadRuns runs;
      std::uint32_t seen = 0;
      for (std::size_t pos = 0; pos < input.size();) {
        const std::size_t n = std::min<std::size_t>(random() % maxPiece + 1, input.size() - pos);
        const auto length = static_cast<std::uint32_t>(n);
        seen |= mapUnformatter.unformat(input.data() + pos, length, flags, map);
        seen |= listUnformatter.unformat(input.data() + pos, length, flags, runs);
        pos += n;
      }
      // A well-formed stream raises no frame warning.
      EXPECT_EQ(seen & ~(kUnformatSyncUndecided | kUnformatPartialKept), 0u);
      EXPECT_EQ(map, expected);
      EXPECT_EQ(mergeRuns(runs), expected);
      for (const auto& run : runs) EXPECT_FALSE(run.second.empty());
    }
  }
}

TEST(UnformatterProperty, LongStreamsOfManyOrFewSourcesComeBackPerId) {
  // Long streams in large pieces: more sources than are gathered at once, changing in nearly every frame; and a few
  // sources with runs of many kilobytes each.
  struct Case {
    const char* name;
    int sources;
    int longestRun;
  };
  const Case cases[] = {{"twelve sources, short runs", 12, 14}, {"three sources, long runs", 3, 40000}};
  std::mt19937 random(7331);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Item> items;
    AtbPayloadMap expected;
    while (items.size() < 300000) {
      const auto id = static_cast<std::uint8_t>(0x20 + random() % c.sources);
      const int length = 1 + static_cast<int>(random() % c.longestRun);
      for (int k = 0; k < length; ++k) {
        const auto byte = static_cast<std::uint8_t>(random());
        items.emplace_back(id, byte);
        expected[id].push_back(byte);
      }
    }
    const Bytes frames = LittleFormatter().format(items);
    UnformatterOvPlugin mapUnformatter, listUnformatter;
    AtbPayloadMap map;
    AtbPayloadRuns runs;
    std::uint32_t seen = 0;
    for (std::size_t pos = 0; pos < frames.size();) {
      const std::size_t n = std::min<std::size_t>(1 + random() % 70000, frames.size() - pos);
      seen |= mapUnformatter.unformat(frames.data() + pos, static_cast<std::uint32_t>(n), 0, map);
      seen |= listUnformatter.unformat(frames.data() + pos, static_cast<std::uint32_t>(n), 0, runs);
      pos += n;
    }
    EXPECT_EQ(seen & ~kUnformatPartialKept, 0u);
    EXPECT_EQ(map, expected);
    EXPECT_EQ(mergeRuns(runs), expected);
  }
}

}  // namespace
}  // namespace vexaov
