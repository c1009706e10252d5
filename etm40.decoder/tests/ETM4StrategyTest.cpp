// Event creation, statistics and the hand-over of temporary events to the events list.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "analysisdata/TraceEvents.h"
#include "etm40.decoder/ETM4Config.h"
#include "etm40.decoder/ETM4EventCollection.h"
#include "etm40.decoder/ETM4Strategy.h"
#include "etm40.decoder/ETM4Tables.h"
#include "etm40.decoder/tests/EtmTestSupport.h"

namespace ETM4_0 {
namespace {

using testing::configuredContext;
using testing::kAtbId;

struct TextRow {
  const char* name;
  std::function<void(ETM4Strategy&, const ContextPtr&, EventList&)> call;
  int kind;
  std::string text;
  int key;
};

class CreatorTexts : public ::testing::TestWithParam<TextRow> {};

// The key is set to 77 beforehand so each row shows whether its slot overwrites the key with -1 or
// leaves it as it was; only the plain createInfoEvent and the unknown-packet slot keep the 77.
// Every slot must also clear suppressed and stamp the trace source kAtbId and hardware context 0.
TEST_P(CreatorTexts, PreparesKindTextAndKey) {
  auto context = configuredContext();
  context->tmpEvent->key = 77;
  ETM4TraceEventCreator creator;
  EventList events;
  GetParam().call(creator, context, events);
  const TmpTraceEvent& e = *context->tmpEvent;
  EXPECT_FALSE(e.suppressed);
  EXPECT_EQ(e.kind, GetParam().kind);
  // Rows of kind 3 carry their message in errorText, all other kinds in text, so the expected
  // string is compared with whichever field that kind fills.
  EXPECT_EQ(e.kind == 3 ? e.errorText : e.text, GetParam().text);
  EXPECT_EQ(e.key, GetParam().key);
  EXPECT_EQ(e.sourceId, kAtbId);
  EXPECT_EQ(e.hardwareContextId, 0u);
}

// The last lambda names each generated test after the row's name field, so a failure points at the
// slot it exercised.
INSTANTIATE_TEST_SUITE_P(
    Slots, CreatorTexts,
    ::testing::Values(
        TextRow{"drop_instruction",
                [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforDrop(c, 0x5A, e, false); },
                1, "Drop packet due to missing SYNC before it - ETM Instruction Trace - val=0x5a", -1},
        TextRow{"drop_data",
                [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforDrop(c, 0x05, e, true); },
                1, "Drop packet due to missing SYNC before it - ETM Data Trace - val=0x5", -1},
        TextRow{"event_ff",
                [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforEvent(c, e, 0xFF); }, 1,
                "Data Trace Event number 0 occured", -1},
        TextRow{"event_mask",
                [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforEvent(c, e, 0x03); }, 1,
                "Event packet - ETM -> event mask = 0x3", -1},
        TextRow{"numbered_marker",
                [](ETM4Strategy& s, const ContextPtr& c, EventList& e) {
                  // The boolean picks the wording: true gives the Data Trace text, false the
                  // Instruction Trace text, as the drop rows and the unnumbered marker row also
                  // show; an event mask of 0xFF gives a data trace event text instead of the mask
                  // text.
                  s.createInfoEventforNDataSyncMarker(c, e, 12, true);
                },
                1, "Data Trace Numbered Data SYNC Marker - NUM: 12", -1},
        TextRow{
            "unnumbered_marker",
            [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforDataSyncMarker(c, e, false); },
            1, "Instruction Trace Unnumbered Data SYNC Marker ", -1},
        TextRow{"sync", [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforETMSync(c, e); },
                1, "SYNC packet - ETM", -1},
        TextRow{"discard",
                [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforDiscard(c, e); }, 1,
                "Discard packet - ETM -> trace becomes inactive", -1},
        TextRow{"overflow",
                [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforOverflow(c, e); }, 1,
                "Overflow packet - ETM -> trace gap", -1},
        TextRow{"trace_on",
                [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforTraceOn(c, e); }, 1,
                "Trace On packet - ETM -> start tracing after a (possible) trace gap", -1},
        TextRow{"function_return",
                [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforFunctionReturn(c, e); }, 1,
                "Function return", -1},
        TextRow{"info_keeps_key",
                [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEvent(c, e, "chunk"); }, 1,
                "chunk", 77},
        TextRow{
            "unknown",
            [](ETM4Strategy& s, const ContextPtr& c, EventList& e) { s.createInfoEventforUnknown(c, 0x40, e, false); },
            3, "UNKNOWN packet found while decoding - ETM Instruction Trace - val=0x40", 77}),
    [](const ::testing::TestParamInfo<TextRow>& info) { return std::string(info.param.name); });

// Runs 33 exceptions once with keys on and once with keys off, so the counter's wrap and its
// behaviour when keys are off are both seen.
TEST(Creator, ExceptionKeysRotateByTheModulus) {
  for (bool enabled : {true, false}) {
    auto context = configuredContext();
    context->exceptionKeysEnabled = enabled;
    ETM4TraceEventCreator creator;
    EventList events;
    for (int i = 0; i < 33; ++i) {
      creator.createInfoEventforException(context, events, "Exception IRQ");
      // With keys on the key is the counter before the call modulo 32: calls 0 to 31 get keys 0 to
      // 31, and the 33rd call (i = 32) gets 0 again; with keys off every key is -1.
      EXPECT_EQ(context->tmpEvent->key, enabled ? i % 32 : -1) << i;
    }
    // 33 calls leave the counter at 33 mod 32 = 1 in both runs, so the counter advances even when
    // keys are off.
    EXPECT_EQ(context->exceptionKeyCounter, 1u);
  }
}

// Core kinds 1 and 4 take the current counter 5 as the return's key and advance it to 6; core kind
// 0 leaves the key at -1 and the counter untouched.
TEST(Creator, ExceptionReturnKeyOnlyOnMicrocontrollers) {
  struct Row {
    std::int32_t coreKind;
    int key;
    std::uint32_t counterAfter;
  };
  for (const Row& row : {Row{0, -1, 5}, Row{1, 5, 6}, Row{4, 5, 6}}) {
    auto context = configuredContext();
    context->coreKind = row.coreKind;
    context->exceptionKeysEnabled = true;
    context->exceptionKeyCounter = 5;
    ETM4TraceEventCreator creator;
    EventList events;
    creator.createInfoEventforExceptionReturn(context, events);
    EXPECT_EQ(context->tmpEvent->text, "Exception Return - ETM");
    EXPECT_EQ(context->tmpEvent->key, row.key);
    EXPECT_EQ(context->exceptionKeyCounter, row.counterAfter);
  }
}

// The function-return slot neither logs nor fails when the context is built with
// configuredContext(false), while the discard slot logs the invalid configuration under its own
// name.
TEST(Creator, MissingSourceConfigurationIsReportedBySlotsThatSayIt) {
  auto context = configuredContext(false);
  ETM4TraceEventCreator creator;
  EventList events;
  testing::LogCapture log;
  creator.createInfoEventforFunctionReturn(context, events);
  EXPECT_EQ(context->tmpEvent->hardwareContextId, 0u);
  EXPECT_EQ(log.text(), "");
  creator.createInfoEventforDiscard(context, events);
  EXPECT_NE(log.text().find("[createInfoEventforDiscard] Invalid TraceConfiguration"), std::string::npos);
}

// The first call's event is moved into the list when the second call prepares its own, so the list
// holds one event and the second stays in tmpEvent with kind 8 and software context 298.
TEST(Creator, ContextIdAddsItsSoftwareContextOnce) {
  auto context = configuredContext();
  context->currentContextId = 298;
  ETM4TraceEventCreator creator;
  EventList events;
  creator.createSoftwareContextEventforETMContextID(context, events);
  creator.createSoftwareContextEventforETMContextID(context, events);
  ASSERT_TRUE(context->traceDataSet->getSoftwareContext(298));
  EXPECT_EQ(context->tmpEvent->kind, 8);
  EXPECT_EQ(context->tmpEvent->softwareContextId, 298u);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->getSoftwareContextId(), 298);
}

// Five packets are fed; each takes its length in bytes from the buffer.
TEST(Statistics, CountsPacketsAndDroppedBytes) {
  PacketCounters counters;
  ETM4Statistics statistics(&counters);
  auto context = configuredContext();
  // Seven buffered bytes cover the 3 + 2 + 1 + 1 bytes the packets take out.
  context->byteBuffer->assign(7, 0x5A);
  statistics.packetDecoded(context, 3, KindDrop);
  statistics.packetDecoded(context, 2, KindDrop);
  statistics.packetDecoded(context, 1, KindAtomFormat1);
  statistics.packetDecoded(context, 1, KindAtomFormat1);
  statistics.packetDecoded(context, 0, KindTraceOn);
  // For the drop kind the count grows by the packet's byte length: 3 + 2 gives a count of 5, the
  // same as its bytes, while atom packets count one per packet.
  EXPECT_EQ(counters[KindDrop].count, 5);
  EXPECT_EQ(counters[KindDrop].bytes, 5);
  EXPECT_EQ(counters[KindAtomFormat1].count, 2);
  EXPECT_EQ(counters[KindAtomFormat1].bytes, 2);
  EXPECT_EQ(counters[KindTraceOn].count, 1);
  EXPECT_EQ(counters[KindTraceOn].bytes, 0);
  // Only the three kinds that were decoded have entries.
  EXPECT_EQ(counters.size(), 3u);
}

// packetDecoded takes the packet's bytes from the front of the buffered bytes (pending zeros first); a packet longer
// than what is buffered empties the buffer and is not counted.
TEST(Statistics, PacketDecodedTakesTheBytesOut) {
  // One case: pending zeros and buffered bytes before the call, the packet length, and the
  // expected leftovers and count.
  struct Row {
    const char* name;
    std::size_t zeros;
    std::vector<std::uint8_t> bytes;
    std::uint32_t length;
    const char* left;  // the buffered bytes afterwards
    int count;         // the kind's count afterwards; -1: no entry
  };
  // Worked case for pending zeros: three zeros plus 0x80 and 0x04, length 4, takes the three zeros
  // and 0x80 and leaves 04.
  const Row rows[] = {
      {"front_bytes_go", 0, {1, 2, 3, 4, 5}, 2, "03 04 05", 1},
      {"length_0_counts_and_keeps", 0, {1, 2, 3}, 0, "01 02 03", 1},
      {"all_bytes", 0, {1, 2, 3}, 3, "", 1},
      {"longer_than_buffered_empties_uncounted", 0, {1, 2, 3}, 4, "", -1},
      {"pending_zeros_go_first", 3, {0x80, 0x04}, 4, "04", 1},
      {"empty_buffer_uncounted", 0, {}, 1, "", -1},
  };
  for (const Row& row : rows) {
    PacketCounters counters;
    ETM4Statistics statistics(&counters);
    auto context = configuredContext();
    context->pendingZeros = row.zeros;
    *context->byteBuffer = row.bytes;
    statistics.packetDecoded(context, row.length, KindTraceOn);
    // The leftovers are read only after compactByteBuffer, the state the rows' left column
    // describes.
    compactByteBuffer(*context);
    std::string left;
    // Remaining pending zeros print as 00 ahead of the buffered bytes, the order in which
    // packetDecoded takes them.
    for (std::size_t i = 0; i < context->pendingZeros; ++i) left += left.empty() ? "00" : " 00";
    for (std::uint8_t b : *context->byteBuffer) {
      char text[4];
      std::snprintf(text, sizeof text, "%02x", b);
      left += (left.empty() ? "" : " ") + std::string(text);
    }
    EXPECT_EQ(left, row.left) << row.name;
    // A kind with no entry reads as -1, which the two uncounted rows expect.
    EXPECT_EQ(counters.count(KindTraceOn) ? counters[KindTraceOn].count : -1, row.count) << row.name;
    // For counted rows the bytes equal the length, so the length 0 row records a count of 1 with 0
    // bytes.
    if (row.count > 0) {
      EXPECT_EQ(counters[KindTraceOn].bytes, static_cast<int>(row.length)) << row.name;
    }
  }
}

// The statistics strategy's sync, exception and unknown slots leave the temporary event
// suppressed, do not move the exception key counter and add no events.
TEST(Statistics, StatisticsOnlySlotsPrepareNothing) {
  PacketCounters counters;
  ETM4Statistics statistics(&counters);
  auto context = configuredContext();
  EventList events;
  statistics.createInfoEventforETMSync(context, events);
  statistics.createInfoEventforException(context, events, "Exception IRQ");
  statistics.createInfoEventforUnknown(context, 0x40, events, false);
  EXPECT_TRUE(context->tmpEvent->suppressed);
  EXPECT_EQ(context->exceptionKeyCounter, 0u);
  EXPECT_TRUE(events.empty());
}

// The default strategy does both jobs: it prepares the trace on text and counts the packet.
TEST(DefaultStrategy, CountsAndCreates) {
  PacketCounters counters;
  ETM4DefaultStrategy strategy(&counters);
  auto context = configuredContext();
  EventList events;
  // One buffered byte lets the length 1 packet be taken out and counted.
  context->byteBuffer->assign(1, 0x04);
  strategy.createInfoEventforTraceOn(context, events);
  strategy.packetDecoded(context, 1, KindTraceOn);
  EXPECT_EQ(counters[KindTraceOn].count, 1);
  EXPECT_EQ(context->tmpEvent->text, "Trace On packet - ETM -> start tracing after a (possible) trace gap");
}

// Non-info events give a fixed placeholder, so a wrong event type shows in the assertion text
// rather than crashing the cast.
std::string infoText(const std::shared_ptr<vexaov::TraceEvent>& event) {
  auto info = std::dynamic_pointer_cast<vexaov::InfoEvent>(event);
  return info ? info->getText() : std::string("<not info>");
}

// A prepared event stays in the context until the next one is prepared or putTraceEventInVector is
// called; the trace on event enters the list only when the sync is prepared.
TEST(EventCollection, PreparedEventLeavesWhenTheNextIsPrepared) {
  auto context = configuredContext();
  ETM4TraceEventCreator creator;
  EventList events;
  creator.createInfoEventforTraceOn(context, events);
  EXPECT_TRUE(events.empty());
  creator.createInfoEventforETMSync(context, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(infoText(events[0]), "Trace On packet - ETM -> start tracing after a (possible) trace gap");
  EXPECT_EQ(events[0]->getTraceSourceId(), static_cast<int>(kAtbId));
  putTraceEventInVector(context.get(), events);
  // The second call adds nothing, since the sync was already handed over by the first.
  putTraceEventInVector(context.get(), events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(infoText(events[1]), "SYNC packet - ETM");
}

// The total grows by the rise of each raw value over the previous one: 1000 gives 0, 1500 adds
// 500, 1400 adds nothing yet becomes the reference, so 2000 adds 600 for 1100.
TEST(EventCollection, ElapsedTimeOnlyGrows) {
  auto context = configuredContext();
  std::vector<std::uint64_t> totals;
  for (std::uint64_t raw : {1000u, 1500u, 1400u, 2000u}) {
    advanceTimestamp(raw, *context);
    totals.push_back(context->timestampTotal);
  }
  EXPECT_EQ(totals, (std::vector<std::uint64_t>{0, 500, 500, 1100}));
}

// The trace on event is prepared at total 0, then the raw 1500 raises the total to 500; adding the
// timestamp sets that pending event's index to 500, and the sync prepared afterwards also gets
// 500.
TEST(EventCollection, TimestampGoesToTheEventPreparedBeforeIt) {
  auto context = configuredContext();
  ETM4TraceEventCreator creator;
  EventList events;
  advanceTimestamp(1000, *context);
  creator.createInfoEventforTraceOn(context, events);
  advanceTimestamp(1500, *context);
  addTimestampToETMTraceEvent(context->timestampTotal, context.get(), events);
  creator.createInfoEventforETMSync(context, events);
  putTraceEventInVector(context.get(), events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->getIndex(), 500u);
  EXPECT_EQ(events[1]->getIndex(), 500u);
  // The index carries the elapsed total; the event's own timestamp stays all ones.
  EXPECT_EQ(events[0]->getTimestamp(), ~std::uint64_t(0));
}

// With the trace on event already in the list and the temporary event's source changed, the
// timestamp has no prepared event of this decoder and re-indexes the list's newest one instead,
// keeping its text.
TEST(EventCollection, TimestampBeforeAnyOwnEventReindexesTheNewestOwnEvent) {
  auto context = configuredContext();
  ETM4TraceEventCreator creator;
  EventList events;
  creator.createInfoEventforTraceOn(context, events);
  putTraceEventInVector(context.get(), events);
  context->tmpEvent->sourceId = 0xFFFFFFFFu;  // the data set's "Unknown" source, not of this decoder's type
  addTimestampToETMTraceEvent(700, context.get(), events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->getIndex(), 700u);
  EXPECT_EQ(infoText(events[0]), "Trace On packet - ETM -> start tracing after a (possible) trace gap");
}

// With no event of its own prepared, a timestamp re-indexes the newest event of this decoder of any kind that
// carries an index, keeping everything else.
TEST(EventCollection, TimestampBeforeAnyOwnEventReindexesEveryKind) {
  // An event kind and the type name the list entry must report before and after re-indexing.
  struct Row {
    int kind;
    const char* typeName;
  };
  // Info, linear, branch, data address and data value kinds are each put into the list and then
  // re-indexed.
  for (const Row& row : {Row{1, "Info"}, Row{6, "Linear"}, Row{7, "Branch"}, Row{9, "Data Address"},
                         Row{10, "Data Value"}}) {
    auto context = configuredContext();
    EventList events;
    // Kind 7 is prepared in the branch slot, every other kind in the general temporary event.
    TmpTraceEvent& e = *(row.kind == 7 ? context->tmpBranchEvent : context->tmpEvent);
    e.kind = row.kind;
    e.sourceId = kAtbId;
    e.text = "Trace On packet";
    e.key = 5;
    e.startAddress = 0x1000;
    e.endAddress = 0x1008;
    e.targetAddress = 0x2000;
    // Every field is filled whatever the kind, so each kind finds the fields it reads when its
    // event is built.
    e.execHistory.pushBack(true, 0, nullptr);
    e.dataAddress = 0x4000;
    e.bigEndian = true;
    e.dataIndex = 3;
    e.dataWord = 1;
    e.dataValue = 0x1234;
    e.suppressed = false;
    putTraceEventInVector(context.get(), events);
    ASSERT_EQ(events.size(), 1u) << row.typeName;
    // The pre-timestamp entry is kept so its keys and text can be compared with the re-indexed
    // one.
    const std::shared_ptr<vexaov::TraceEvent> before = events[0];
    context->tmpEvent->sourceId = 0xFFFFFFFFu;  // the data set's "Unknown" source, not of this decoder's type
    addTimestampToETMTraceEvent(700, context.get(), events);
    ASSERT_EQ(events.size(), 1u) << row.typeName;
    const auto& after = events[0];
    EXPECT_EQ(after->getIndex(), 700u) << row.typeName;
    EXPECT_EQ(after->getTypeName(), row.typeName);
    EXPECT_EQ(after->getLeftHandKey(), before->getLeftHandKey()) << row.typeName;
    EXPECT_EQ(after->getRightHandKey(), before->getRightHandKey()) << row.typeName;
    EXPECT_EQ(after->getTraceSourceId(), static_cast<int>(kAtbId)) << row.typeName;
    if (auto linear = std::dynamic_pointer_cast<vexaov::AsmLinearProgramTraceEvent>(after)) {
      EXPECT_EQ(linear->getAddress(), 0x1000u);
      EXPECT_EQ(linear->getExecHistory().size(), 1u);
    }
    if (auto branch = std::dynamic_pointer_cast<vexaov::AsmBranchEvent>(after)) {
      EXPECT_EQ(branch->getSourceAddress(), 0x1008u);
      EXPECT_EQ(branch->getTargetAddress(), 0x2000u);
    }
    // Info and data kinds are compared by their whole string; linear and branch events are checked
    // by address and history above.
    if (row.kind == 1 || row.kind >= 9) {
      EXPECT_EQ(after->toString(), before->toString()) << row.typeName;
    }
  }
}

// With the data set reset, handing over the prepared event logs the invalid data set and adds
// nothing to the list.
TEST(EventCollection, NoDataSetNoEvents) {
  auto context = configuredContext();
  ETM4TraceEventCreator creator;
  EventList events;
  creator.createInfoEventforTraceOn(context, events);
  context->traceDataSet.reset();
  testing::LogCapture log;
  putTraceEventInVector(context.get(), events);
  EXPECT_TRUE(events.empty());
  EXPECT_NE(log.text().find("[putTraceEventInVector] Invalid TraceDataSet"), std::string::npos);
}

// Kind names exist for 0 to 64 and 65 gives nullptr; exception names depend on the first argument:
// 0 with 14 gives IRQ, 1 with 23 gives IRQ7, 4 runs to IRQ495 at 1007, unlisted numbers give the
// unknown-type text and 2 gives an empty name.
TEST(Tables, PacketKindsAndExceptionNames) {
  EXPECT_STREQ(packetKindName(0), "ASync");
  EXPECT_STREQ(packetKindName(40), "Q");
  EXPECT_STREQ(packetKindName(63), "Drop");
  EXPECT_STREQ(packetKindName(64), "Unknown");
  EXPECT_EQ(packetKindName(65), nullptr);
  EXPECT_EQ(exceptionName(0, 14), "IRQ");
  EXPECT_EQ(exceptionName(0, 5), " - unknown type");
  EXPECT_EQ(exceptionName(1, 23), "IRQ7");
  EXPECT_EQ(exceptionName(4, 1007), "IRQ495");
  EXPECT_EQ(exceptionName(4, 1008), " - unknown type");
  EXPECT_EQ(exceptionName(2, 14), "");
}

}  // namespace
}  // namespace ETM4_0
