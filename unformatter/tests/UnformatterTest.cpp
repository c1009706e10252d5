/*
 * Tests a plugin that takes a stream of 16-byte frames and splits the payload into runs, each
 * tagged with an ID, in one or more calls. It checks two output forms: a list of runs in stream
 * order, and a map that gathers all bytes of each ID. Tables of frame streams are checked when fed
 * whole, then in pieces of fixed and random sizes, with the result flags of each call. Other tests
 * cover empty calls, the three ways to reset, synchronisation mode where 4-byte packets must be
 * found and skipped, and the plugin's identity and defaults.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "unformatter/UnformatterOvPlugin.h"

namespace vexaov {
namespace {

using namespace testing_bytes;

// One expected run: the ID and its payload as hex text, turned into bytes by runsOf.
struct Run {
  std::uint8_t id;
  const char* bytes;
};

// Keeps the table order and repeated IDs, because the list form reports each change as its own
// run, even a change back to the same ID.
AtbPayloadRuns runsOf(const std::vector<Run>& runs) {
  AtbPayloadRuns out;
  for (const Run& r : runs) out.emplace_back(r.id, hex(r.bytes));
  return out;
}

// Printed after a failed comparison so the message shows the runs the plugin actually produced, in
// the same hex form as the table.
std::string describe(const AtbPayloadRuns& runs) {
  std::string text;
  for (const auto& run : runs) text += "[" + std::to_string(run.first) + ": " + toHex(run.second) + "] ";
  return text;
}

// One table of frame streams through the ID machine: expected runs (the map form must hold the same bytes per ID)
// and the result flags of the call.
struct IdMachineCase {
  // Label passed to SCOPED_TRACE so a failure names its row.
  const char* name;
  // Hex text of whole 16-byte frames; every row's length is a multiple of 16, so one call ends
  // exactly on a frame boundary.
  const char* frames;
  // Runs in stream order; the map form is checked against these merged per ID with mergeRuns.
  std::vector<Run> runs;
  // All flags the stream must raise, ORed together; zero means a quiet stream.
  std::uint32_t result;
};

// Built once on first use and shared by the whole-frame test and the piece tests, so each row is
// checked both ways.
const std::vector<IdMachineCase>& idMachineCases() {
  static const std::vector<IdMachineCase> cases = {
      {"immediate change, even data bytes take bit 0 from byte 15",
       "03 11 22 33 44 55 66 77 88 99 aa bb cc dd ee aa",
       {{1, "11 23 33 44 55 67 77 88 99 ab bb cc dd ef"}},
       0},
      {"delayed change at byte 2 leaves byte 3 to the previous ID",
       "03 10 05 11 12 13 14 15 16 17 18 19 1a 1b 1c 02",
       {{1, "10 11"}, {2, "12 13 14 15 16 17 18 19 1a 1b 1c"}},
       0},
      {"auxiliary bit on a change at byte 14 is illegal and the change is immediate",
       "03 10 12 11 14 13 16 15 18 17 1a 19 1c 1b 05 80 "
       "20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e 00",
       {{1, "10 12 11 14 13 16 15 18 17 1a 19 1c 1b"}, {2, "20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e"}},
       kUnformatIllegalAuxBit},
      {"the same while payload flows",
       "03 10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 00 "
       "20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 05 80 "
       "30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 00",
       {{1, "10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d"},
        {2, "30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e"}},
       kUnformatIllegalAuxBit},
      {"delayed change at byte 0 then a change at byte 2: the first new ID gets no payload",
       "03 10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 00 "
       "05 20 07 30 32 31 34 33 36 35 38 37 3a 39 3c 01",
       {{1, "10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 20"}, {3, "30 32 31 34 33 36 35 38 37 3a 39 3c"}},
       kUnformatNoPayload},
      {"the same with the first change to the null source raises no flag",
       "03 10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 00 "
       "01 20 07 30 32 31 34 33 36 35 38 37 3a 39 3c 01",
       {{1, "10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 20"}, {3, "30 32 31 34 33 36 35 38 37 3a 39 3c"}},
       0},
      {"immediate change at byte 14 then a change at byte 0 of the next frame",
       "03 10 12 11 14 13 16 15 18 17 1a 19 1c 1b 05 00 "
       "07 30 32 31 34 33 36 35 38 37 3a 39 3c 3b 3e 00",
       {{1, "10 12 11 14 13 16 15 18 17 1a 19 1c 1b"}, {3, "30 32 31 34 33 36 35 38 37 3a 39 3c 3b 3e"}},
       kUnformatNoPayload},
      {"trigger ID with three bytes: all stored, flagged",
       "fb 01 02 03 03 40 42 41 44 43 46 45 48 47 4a 00",
       {{0x7d, "01 02 03"}, {1, "40 42 41 44 43 46 45 48 47 4a"}},
       kUnformatTriggerData},
      {"trigger ID with one byte is quiet",
       "fb 01 03 40 42 41 44 43 46 45 48 47 4a 49 4c 00",
       {{0x7d, "01"}, {1, "40 42 41 44 43 46 45 48 47 4a 49 4c"}},
       0},
      {"null source data is dropped until the next change",
       "01 aa bc cc de ee 03 50 52 51 54 53 56 55 58 00",
       {{1, "50 52 51 54 53 56 55 58"}},
       0},
      {"null source keeps nothing through a delayed change",
       "01 aa 03 bb 60 61 62 63 64 65 66 67 68 69 6a 02",
       {{1, "60 61 62 63 64 65 66 67 68 69 6a"}},
       0},
      {"bytes before the first ID are dropped",
       "10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e ff "
       "03 20 22 21 24 23 26 25 28 27 2a 29 2c 2b 2e 00",
       {{1, "20 22 21 24 23 26 25 28 27 2a 29 2c 2b 2e"}},
       0},
      {"delayed first change: the byte for no ID is dropped",
       "03 10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 01",
       {{1, "12 11 14 13 16 15 18 17 1a 19 1c 1b 1e"}},
       0},
      {"a change back to the same ID starts a new run",
       "03 10 03 11 12 13 14 15 16 17 18 19 1a 1b 1c 00",
       {{1, "10"}, {1, "11 12 13 14 15 16 17 18 19 1a 1b 1c"}},
       0},
      {"frames without changes continue the current ID",
       "03 10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 00 "
       "20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e ff "
       "fb 70 03 71 72 73 74 75 76 77 78 79 7a 7b 7c 00 "
       "80 81 82 83 84 85 86 87 88 89 8a 8b 8c 8d 8e 00",
       {{1, "10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 21 21 23 23 25 25 27 27 29 29 2b 2b 2d 2d 2f"},
        {0x7d, "70"},
        {1, "71 72 73 74 75 76 77 78 79 7a 7b 7c 80 81 82 83 84 85 86 87 88 89 8a 8b 8c 8d 8e"}},
       0},
      {"one change per frame while payload flows: delayed, at byte 0, at byte 14, then to the null source",
       "03 10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 00 "
       "20 21 22 23 24 25 05 27 28 29 2a 2b 2c 2d 2e 2a "
       "07 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 00 "
       "03 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 01 "
       "50 51 52 53 54 55 56 57 58 59 5a 5b 5c 5d 05 00 "
       "60 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 00 "
       "70 71 72 73 74 75 76 77 01 79 7a 7b 7c 7d 7e 00 "
       "80 81 82 83 84 85 86 87 88 89 8a 8b 03 8d 8e 40",
       {{1, "10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 20 21 23 23 24 25 27"},
        {2, "28 29 2b 2b 2c 2d 2e"},
        {3, "31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 41"},
        {1, "42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 50 51 52 53 54 55 56 57 58 59 5a 5b 5c 5d"},
        {2, "60 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 70 71 72 73 74 75 76 77"},
        {1, "8e"}},
       0},
      {"several changes per frame, delayed and not, after payload and after a change at byte 14",
       "03 10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 00 "
       "20 21 05 23 24 25 07 27 28 29 03 2b 2c 2d 2e b2 "
       "05 31 32 33 07 35 36 37 38 39 3a 3b 3c 3d 3e 01 "
       "40 41 42 43 03 45 46 47 48 49 4a 4b 4c 4d 05 00 "
       "07 51 52 53 54 55 56 57 58 59 5a 5b 5c 5d 5e 01",
       {{1, "10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 20 21 23"},
        {2, "24 25"},
        {3, "27 29 29 2b"},
        {1, "2c 2d 2f 31"},
        {2, "32 33"},
        {3, "35 36 37 38 39 3a 3b 3c 3d 3e 40 41 42 43"},
        {1, "45 46 47 48 49 4a 4b 4c 4d"},
        {2, "51"},
        {3, "52 53 54 55 56 57 58 59 5a 5b 5c 5d 5e"}},
       0},
  };
  return cases;
}

// The first example row shows the data bytes of a frame after the ID byte, with some even
// positions changed: 22 becomes 23 and aa becomes ab, while 44 stays 44.
TEST(UnformatterIdMachine, WholeFramesGiveTheExpectedRunsAndFlags) {
  for (const IdMachineCase& c : idMachineCases()) {
    SCOPED_TRACE(c.name);
    const Bytes input = hex(c.frames);
    // A new instance per case and per output form, because partial frames and the current ID
    // persist between calls.
    UnformatterOvPlugin listUnformatter;
    AtbPayloadRuns runs;
    EXPECT_EQ(listUnformatter.unformat(input.data(), static_cast<std::uint32_t>(input.size()), 0, runs), c.result);
    EXPECT_EQ(runs, runsOf(c.runs)) << describe(runs);

    UnformatterOvPlugin mapUnformatter;
    AtbPayloadMap map;
    // Same bytes, same flags 0: both output forms must agree on the result flags.
    EXPECT_EQ(mapUnformatter.unformat(input.data(), static_cast<std::uint32_t>(input.size()), 0, map), c.result);
    EXPECT_EQ(map, mergeRuns(runsOf(c.runs)));
    // ID 0 never gets an entry, not even from bytes that come before any ID change.
    EXPECT_EQ(map.count(0), 0u);
  }
}

// Feeds `input` in pieces whose sizes come from `nextSize`, both output forms, and checks that the result equals
// the whole-frame output; the 0x2 flag belongs to the pieces only.
template <class NextSize>
void expectSameInPieces(const IdMachineCase& c, NextSize nextSize) {
  const Bytes input = hex(c.frames);
  // Two separate instances fed the same pieces; each keeps its own partial frame between calls.
  UnformatterOvPlugin listUnformatter, mapUnformatter;
  AtbPayloadRuns runs;
  AtbPayloadMap map;
  // Flags from every call are ORed, because a flag can be raised by whichever call completes the
  // frame that causes it.
  std::uint32_t listFlags = 0, mapFlags = 0;
  for (std::size_t pos = 0; pos < input.size();) {
    // Clamps the last piece to the bytes left, so a size of 33 on a 16-byte row becomes one call
    // of 16.
    const std::size_t size = std::min(nextSize(), input.size() - pos);
    const std::uint32_t r1 = listUnformatter.unformat(input.data() + pos, static_cast<std::uint32_t>(size), 0, runs);
    const std::uint32_t r2 = mapUnformatter.unformat(input.data() + pos, static_cast<std::uint32_t>(size), 0, map);
    EXPECT_EQ(r1, r2);
    pos += size;
    // A call that ends inside a frame says so, and only then.
    EXPECT_EQ((r1 & kUnformatPartialKept) != 0, pos % 16 != 0) << "at " << pos;
    listFlags |= r1;
    mapFlags |= r2;
  }
  // kUnformatPartialKept is masked out because it depends only on where the pieces end; what
  // remains must match the whole-frame result.
  EXPECT_EQ(listFlags & ~kUnformatPartialKept, c.result);
  EXPECT_EQ(mapFlags & ~kUnformatPartialKept, c.result);
  EXPECT_EQ(runs, runsOf(c.runs)) << describe(runs);
  EXPECT_EQ(map, mergeRuns(runsOf(c.runs)));
}

TEST(UnformatterIdMachine, PiecesOfAnySizeGiveTheSameOutputAsWholeFrames) {
  // Fixed seed, so a failing random split can be reproduced.
  std::mt19937 random(20261216);
  for (const IdMachineCase& c : idMachineCases()) {
    // Sizes 1 to 33 cover pieces shorter than a frame, exactly one frame (16), exactly two (32),
    // and sizes that cross frame boundaries at changing offsets.
    for (std::size_t size = 1; size <= 33; ++size) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(size));
      expectSameInPieces(c, [size] { return size; });
    }
    SCOPED_TRACE(std::string(c.name) + ", random pieces");
    // Twenty random splits per row, each piece 1 to 40 bytes long.
    for (int round = 0; round < 20; ++round) expectSameInPieces(c, [&random] { return random() % 40 + 1u; });
  }
}

// 5 + 7 + 4 = 16, so the frame arrives in three pieces and only the last one completes it.
TEST(UnformatterIdMachine, FrameInPiecesOfFiveSevenAndFour) {
  const Bytes frame = hex("03 11 22 33 44 55 66 77 88 99 aa bb cc dd ee aa");
  UnformatterOvPlugin unformatter;
  AtbPayloadMap map;
  // Five bytes end inside the frame, so the bytes are kept and the call reports
  // kUnformatPartialKept but produces no output yet.
  EXPECT_EQ(unformatter.unformat(frame.data(), 5, 0, map), kUnformatPartialKept);
  EXPECT_EQ(unformatter.unformat(frame.data() + 5, 7, 0, map), kUnformatPartialKept);
  // This call completes the frame, so it returns 0 and the full run appears, the same as the first
  // whole-frame row.
  EXPECT_EQ(unformatter.unformat(frame.data() + 12, 4, 0, map), 0u);
  EXPECT_EQ(map, (AtbPayloadMap{{1, hex("11 23 33 44 55 67 77 88 99 ab bb cc dd ef")}}));
}

TEST(UnformatterIdMachine, EmptyCallReturnsZeroAndChangesNothing) {
  const Bytes frame = hex("03 11 22 33 44 55 66 77 88 99 aa bb cc dd ee aa");
  // Runs once in plain mode and once in sync mode; in sync mode a packet is put before the frame,
  // so the 9-byte first call holds the packet plus 5 frame bytes.
  for (std::uint32_t flags : {0u, kUnformatSyncPackets}) {
    UnformatterOvPlugin unformatter;
    AtbPayloadRuns runs;
    const Bytes input = flags ? concat({hex("ff ff ff 7f"), frame}) : frame;
    EXPECT_EQ(unformatter.unformat(input.data(), 9, flags, runs), kUnformatPartialKept);
    // A zero-length call returns 0 even with a partial frame pending; the call after it shows the
    // pending bytes were kept.
    EXPECT_EQ(unformatter.unformat(input.data(), 0, flags, runs), 0u);
    // A null pointer with length 0 is accepted and returns 0 as well.
    EXPECT_EQ(unformatter.unformat(nullptr, 0, flags, runs), 0u);
    // The rest of the input completes the frame, and the single expected run proves that neither
    // empty call dropped or repeated a byte.
    EXPECT_EQ(unformatter.unformat(input.data() + 9, static_cast<std::uint32_t>(input.size() - 9), flags, runs), 0u);
    EXPECT_EQ(runs, runsOf({{1, "11 23 33 44 55 67 77 88 99 ab bb cc dd ef"}}));
  }
}

TEST(UnformatterIdMachine, ResetForgetsTheStream) {
  // Ten bytes: the change to ID 1 plus the start of its frame.
  const Bytes start = hex("03 10 12 11 14 13 16 15 18 17");  // an incomplete frame of ID 1
  const Bytes frame = hex("20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e 00");
  const Bytes fresh = hex("05 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 00");
  // Without a reset the old partial frame and the current ID carry over.
  {
    UnformatterOvPlugin unformatter;
    AtbPayloadMap map;
    unformatter.unformat(start.data(), static_cast<std::uint32_t>(start.size()), 0, map);
    // The next frame has no change, so its bytes continue the pending frame and the ID set by the
    // old change.
    unformatter.unformat(frame.data(), static_cast<std::uint32_t>(frame.size()), 0, map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, 1);
  }
  // Three ways to reset: kUnformatReset passed with the next call, reset(), or init(); each must
  // give the same result.
  enum class Way { Flag, Reset, Init };
  for (Way way : {Way::Flag, Way::Reset, Way::Init}) {
    SCOPED_TRACE(static_cast<int>(way));
    UnformatterOvPlugin unformatter;
    AtbPayloadMap map;
    unformatter.unformat(start.data(), static_cast<std::uint32_t>(start.size()), 0, map);
    // Clears anything the first call wrote, so only output produced after the reset is checked.
    map.clear();
    std::uint32_t flags = 0;
    if (way == Way::Flag) flags = kUnformatReset;
    if (way == Way::Reset) unformatter.reset();
    if (way == Way::Init) unformatter.init();
    // After the reset no ID is known: the frame without a change is dropped, the next one starts ID 2.
    EXPECT_EQ(unformatter.unformat(frame.data(), static_cast<std::uint32_t>(frame.size()), flags, map), 0u);
    EXPECT_TRUE(map.empty());
    // This frame changes the ID at byte 0, so every data byte goes to ID 2.
    EXPECT_EQ(unformatter.unformat(fresh.data(), static_cast<std::uint32_t>(fresh.size()), 0, map), 0u);
    EXPECT_EQ(map, (AtbPayloadMap{{2, hex("31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e")}}));
  }
}

// Synchronisation mode: each row is a list of calls with their expected results.
struct SyncCase {
  // Label for SCOPED_TRACE.
  const char* name;
  // Hex text for each call, in order; a packet or a frame may be split across entries.
  std::vector<std::string> pieces;
  // Expected return value of each call, one for each piece; the ASSERT below checks that the
  // counts match.
  std::vector<std::uint32_t> results;
  std::vector<Run> runs;
  // Expected isSynchronized() after all pieces; it is checked on the list instance only.
  bool synchronized;
};

// The synchronisation packet; the trailing space lets these strings be joined into one hex text.
const std::string kSync = "ff ff ff 7f ";
// A frame that changes to ID 1 at byte 0, followed by 14 data bytes.
const std::string kF1 = "03 10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 00 ";
const std::string kF2 = "20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e 00 ";
// Expected payload of kF1 followed by kF2 under ID 1: the same 29 bytes in every row whose frames
// reach the plugin.
const char* const kF1F2 = "10 12 11 14 13 16 15 18 17 1a 19 1c 1b 1e 20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e";

// In the "no packet" row no packet is ever seen, so the call returns kUnformatSyncUndecided,
// produces nothing, and the plugin stays unsynchronized.
TEST(UnformatterSyncMode, PacketsAreFoundSkippedAndSplitPacketsKept) {
  const std::vector<SyncCase> cases = {
      {"bytes before the first packet are skipped", {"00 00 " + kSync + kF1 + kF2}, {0}, {{1, kF1F2}}, true},
      {"byte-by-byte search over garbage", {"7f ff 01 ff ff 00 ff ff ff 7e " + kSync + kF1 + kF2}, {0},
       {{1, kF1F2}}, true},
      {"a packet at a later frame boundary is skipped", {kSync + kF1 + kSync + kF2}, {0}, {{1, kF1F2}}, true},
      {"packets in a row are all skipped", {kSync + kSync + kF1 + kSync + kSync + kSync + kF2}, {0}, {{1, kF1F2}},
       true},
      {"no packet: nothing is unformatted", {kF1 + kF2}, {kUnformatSyncUndecided}, {}, false},
      {"only packets", {kSync + kSync + kSync + kSync + kSync}, {kUnformatPartialKept}, {}, true},
      {"a packet split over two calls is kept and found",
       {kSync + kF1 + "ff ff", "ff 7f " + kF2}, {kUnformatSyncUndecided, 0}, {{1, kF1F2}}, true},
      {"the first packet split over calls", {"00 ff", "ff", "ff 7f " + kF1 + kF2},
       {kUnformatSyncUndecided, kUnformatSyncUndecided, 0}, {{1, kF1F2}}, true},
      {"a frame whose first bytes end a call is kept, not dropped",
       {kSync + kF1 + "20 21", "22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e 00"}, {kUnformatSyncUndecided, 0},
       {{1, kF1F2}}, true},
      {"a call ending inside a frame", {kSync + kF1 + "20 21 22 23 24 25", "26 27 28 29 2a 2b 2c 2d 2e 00"},
       {kUnformatPartialKept, 0}, {{1, kF1F2}}, true},
      {"a call ending right after a packet", {kSync + kF1 + kSync, kF2}, {kUnformatPartialKept, 0}, {{1, kF1F2}},
       true},
      {"a packet at the start of a call with a frame pending",
       {kSync + "03 10 12 11 14 13 16 15", kSync + "18 17 1a 19 1c 1b 1e 00 " + kF2}, {kUnformatPartialKept, 0},
       {{1, kF1F2}}, true},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    UnformatterOvPlugin listUnformatter, mapUnformatter;
    AtbPayloadRuns runs;
    AtbPayloadMap map;
    // Stops the row if its table is malformed, so the loop below cannot read past results.
    ASSERT_EQ(c.pieces.size(), c.results.size());
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      const Bytes piece = hex(c.pieces[i]);
      const auto length = static_cast<std::uint32_t>(piece.size());
      // Every call passes kUnformatSyncPackets, so each piece is searched for packets.
      EXPECT_EQ(listUnformatter.unformat(piece.data(), length, kUnformatSyncPackets, runs), c.results[i]) << i;
      EXPECT_EQ(mapUnformatter.unformat(piece.data(), length, kUnformatSyncPackets, map), c.results[i]) << i;
    }
    EXPECT_EQ(runs, runsOf(c.runs)) << describe(runs);
    EXPECT_EQ(map, mergeRuns(runsOf(c.runs)));
    EXPECT_EQ(listUnformatter.isSynchronized(), c.synchronized);
  }
}

TEST(UnformatterSyncMode, AnyPieceSizeGivesTheSameOutput) {
  // Garbage at the start, including three ff bytes that do not form a packet, then packets at
  // frame boundaries and two packets in a row before the second kF1.
  const Bytes input = hex("00 13 ff ff ff " + kSync + kF1 + kSync + kF2 + kSync + kSync + kF1 + kF2);
  // Both frame pairs end up under ID 1, so the map holds kF1F2 twice in a row.
  const AtbPayloadMap expected{{1, concat({hex(kF1F2), hex(kF1F2)})}};
  std::mt19937 random(7);
  for (std::size_t size = 1; size <= input.size(); ++size) {
    for (bool randomSizes : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (randomSizes ? " random" : ""));
      UnformatterOvPlugin unformatter;
      AtbPayloadMap map;
      for (std::size_t pos = 0; pos < input.size();) {
        // With randomSizes, each piece is 1 to size bytes long; otherwise every piece is exactly
        // size, and the last one is clamped.
        const std::size_t n = std::min(randomSizes ? random() % size + 1 : size, input.size() - pos);
        unformatter.unformat(input.data() + pos, static_cast<std::uint32_t>(n), kUnformatSyncPackets, map);
        pos += n;
      }
      EXPECT_EQ(map, expected);
    }
  }
}

// Checks the static identity strings and what a default-built plugin reports.
TEST(UnformatterPlugin, IdentityAndDefaults) {
  UnformatterOvPlugin plugin;
  EXPECT_EQ(UnformatterOvPlugin::pluginId(), "vexa.ov.unformatter");
  EXPECT_EQ(UnformatterOvPlugin::k_PluginName, "Ordovan CoreSight v2 Trace Unformatter");
  EXPECT_EQ(UnformatterOvPlugin::k_GeneralCb, "General config");
  EXPECT_EQ(UnformatterOvPlugin::k_AtbVersionAttr, "ATB Version");
  EXPECT_EQ(plugin.getAtbVersion(), "2.0");
  EXPECT_EQ(plugin.getName(), "Default plugin");
  EXPECT_EQ(plugin.getVersion(), "0.0");
  // The default UUID is a 36-character string, the length of the hyphenated textual form.
  EXPECT_EQ(plugin.getUUID().size(), 36u);
  EXPECT_FALSE(plugin.isSynchronized());

  // A version-4 style UUID, with the version and name passed through unchanged.
  std::string uuid = "01234567-89ab-4cde-8f01-23456789abcd", version = "1.2", path = "missing.txt", name = "unf";
  UnformatterOvPlugin named(uuid, version, path, name);
  EXPECT_EQ(named.getUUID(), uuid);
  EXPECT_EQ(named.getName(), "unf");
  EXPECT_EQ(named.getVersion(), "1.2");
  // This path gives the plugin no configuration.
  EXPECT_FALSE(named.getConfig());
  // Without a configuration there is no ATB version setting.
  EXPECT_EQ(named.getAtbVersion(), "");
}

}  // namespace
}  // namespace vexaov
