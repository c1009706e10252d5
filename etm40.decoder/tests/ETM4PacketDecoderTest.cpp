// The packet decoder's calls of the strategy and the P0 queue, packet by packet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysisdata/TraceEvents.h"
#include "etm40.decoder/ETM4PacketDecoder.h"
#include "etm40.decoder/ETM4Tables.h"
#include "etm40.decoder/tests/EtmTestSupport.h"

namespace ETM4_0 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Starting state for one decode. The defaults are synced, async required, core kind 0, commit
// option 1, speculation depth 0, history entry 0 at zero, timestamp zero, a 1-byte VMID and a
// 4-byte context ID. The helper functions below each change one or two of these for a row.
struct Start {
  bool synced = true;
  bool hasASync = true;
  // Rows show it matters: kind 4 names exceptions as IRQ numbers, and kind 1 queues an exception
  // return instead of reporting it.
  std::int32_t coreKind = 0;
  bool commitOption1 = true;
  std::uint32_t maxSpeculationDepth = 0;
  // The first address-history entry. Short and long address packets replace only its low bits, so
  // this sets the high bits the rows expect.
  std::uint64_t entry0 = 0;
  std::uint64_t rawTimestamp = 0;
  // Field widths in bytes, not bits; widths() below converts from bits.
  std::uint8_t vmidBytes = 1;
  std::uint8_t contextIdBytes = 4;
};

// Builds a fresh decoder context from a Start. Every decode gets its own context, so no history,
// sync state or buffered bytes carry over between rows.
ContextPtr makeContext(const Start& setup) {
  auto context = std::make_shared<ETM4_0DecoderContext>("core", nullptr);
  // Gives the context a trace data set to work on.
  context->traceDataSet = vexaov::createTraceDataSet(0);
  context->isSynced = setup.synced;
  context->hasASync = setup.hasASync;
  context->coreKind = setup.coreKind;
  context->commitOption1 = setup.commitOption1;
  context->maxSpeculationDepth = setup.maxSpeculationDepth;
  // Three history entries, each a pair with its second number as given. Rows rely on entry 1 being
  // 0x1000 (exact match 0x91) and entry 2 being 0x2000 (Q packet 0xA2).
  context->addressHistory = {{setup.entry0, 0}, {0x1000, 0}, {0x2000, 1}};
  context->rawTimestamp = setup.rawTimestamp;
  context->vmidBytes = setup.vmidBytes;
  context->contextIdBytes = setup.contextIdBytes;
  return context;
}

// Decodes `bytes` in chunks of `chunk` bytes and returns every call, joined by "; ".
std::string decode(const Bytes& bytes, const Start& setup = Start(), std::size_t chunk = 0) {
  // Held for the whole decode and released when decode returns.
  testing::DebugLevel debug;
  auto context = makeContext(setup);
  testing::RecordingStrategy strategy;
  // The queue writes into the strategy's list, so strategy calls and q.* queue calls interleave in
  // the true order.
  testing::RecordingQueue queue(strategy.calls);
  EventList events;
  // Zero means the whole stream in one call. With empty bytes, chunk stays 0, but the loop
  // condition fails at once, so there is no endless loop.
  if (chunk == 0) chunk = bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    const std::size_t end = std::min(bytes.size(), at + chunk);
    // Bytes are appended after whatever the last call left unconsumed. A packet cut by a chunk end
    // stays buffered, and the "waits" rows show it yields no calls until completed.
    context->byteBuffer->insert(context->byteBuffer->end(), bytes.begin() + at, bytes.begin() + end);
    decodeInstructionTrace(context, strategy, queue, events);
  }
  std::string text;
  // Joins with "; " and adds no separator before the first call, so an empty run gives "".
  for (const auto& call : strategy.calls) text += (text.empty() ? "" : "; ") + call;
  return text;
}

// Puts "; " after every copy, the last included, so a caller can append the next call directly.
// For example, repeat("atoms 0x1 1", 4) + "atoms 0x0 1" gives four E atoms, then the N atom.
std::string repeat(const std::string& item, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += item + "; ";
  return text;
}

// count zero bytes. zeros(11) + {0x80} is the 12-byte async the rows expect as "packet 12 0".
Bytes zeros(int count) { return Bytes(count, 0x00); }
// Takes the left side by value, so the caller's vector is untouched and the result is a fresh
// concatenation.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One table row. name becomes the gtest name through the lambda at the end of the table, so each
// name must be unique and usable as an identifier.
struct Row {
  const char* name;
  Bytes bytes;
  Start setup;
  std::string expected;
};

// Shared prefix of the IS0 short-address reports. Rows append the hex digits without repeating
// "0x".
const std::string kShort = "test Test only - Short Address packet - IS0 short - address=0x";

class PacketTable : public ::testing::TestWithParam<Row> {};

// Decodes each row in one chunk. Chunk-size independence is checked separately below.
TEST_P(PacketTable, CallsInOrder) { EXPECT_EQ(decode(GetParam().bytes, GetParam().setup), GetParam().expected); }

// Not yet synced, but an async is still required. The rows show every byte dropped singly until 11
// or more zeros and 0x80 arrive.
Start unsynced() {
  Start s;
  s.synced = false;
  return s;
}
// Neither synced nor waiting for async. The no_async_needed row shows 0x04 decoding at once as
// trace-on.
Start noASync() {
  Start s;
  s.synced = false;
  s.hasASync = false;
  return s;
}
Start core(std::int32_t kind) {
  Start s;
  s.coreKind = kind;
  return s;
}
// Example from short_is0_one_byte: with entry 0xFFFFFFC000060000, byte 0x12 becomes 0x12 << 2 =
// 0x48, giving 0xffffffc000060048. With two bytes 0x92 0x01, the field is 0x12 | 0x01 << 7 = 0x92,
// and << 2 gives 0x248.
Start entry0(std::uint64_t address) {
  Start s;
  s.entry0 = address;
  return s;
}
// Turns off commit option 1. Cycle-count packets then also queue commits; with depth 20 the row
// cc_f2_commopt0_f_set commits 8 instead of 4.
Start commitOption0(std::uint32_t depth = 0) {
  Start s;
  s.commitOption1 = false;
  s.maxSpeculationDepth = depth;
  return s;
}
// Takes bit widths and stores byte counts, truncating. widths(16, 32) gives 2 and 4 bytes;
// widths(0, 0) gives none, so in that row the trailing 0x04 is read as its own trace-on packet.
Start widths(std::uint8_t vmidBits, std::uint8_t contextIdBits) {
  Start s;
  s.vmidBytes = vmidBits / 8;
  s.contextIdBytes = contextIdBits / 8;
  return s;
}
// Timestamp packets update this value. With 0x1000 and byte 0x05, the row expects 0x1005.
Start timestampAt(std::uint64_t raw) {
  Start s;
  s.rawTimestamp = raw;
  return s;
}

// Each row lists the full ordered calls: strategy reports, q.* queue calls, and "packet <length>
// <kind>" for each packet consumed.
INSTANTIATE_TEST_SUITE_P(
    Packets, PacketTable,
    ::testing::Values(
        Row{"async", zeros(11) + Bytes{0x80}, unsynced(), "sync; packet 12 0"},
        Row{"async_after_more_zeros", zeros(13) + Bytes{0x80}, unsynced(), "sync; packet 14 0"},
        Row{"ten_zeros_and_0x80_dropped_then_next_byte", zeros(10) + Bytes{0x80, 0x04}, unsynced(),
            repeat("drop 0x0", 10) + "drop 0x80; packet 11 63; drop 0x4; packet 1 63"},
        Row{"zero_run_closed_by_other_byte_is_one_drop", Bytes{0x00, 0x00, 0x00, 0x95, 0x04}, Start(),
            "drop 0x0; drop 0x0; drop 0x0; drop 0x95; packet 4 63; traceon; packet 1 2; q.traceon"},
        Row{"unsynced_bytes_dropped_singly", Bytes{0x95, 0x12}, unsynced(),
            "drop 0x95; packet 1 63; drop 0x12; packet 1 63"},
        Row{"no_async_needed", Bytes{0x04}, noASync(), "traceon; packet 1 2; q.traceon"},
        Row{"discard_clears_queue", Bytes{0x00, 0x03}, Start(), "discard; packet 2 3; q.clear"},
        Row{"overflow", Bytes{0x00, 0x05}, unsynced(), "overflow; packet 2 4; q.clear"},
        Row{"lone_zero_goes_with_the_next_packet", Bytes{0x00, 0x04}, Start(), "traceon; packet 2 2; q.traceon"},
        Row{"lone_zero_before_a_cut_packet_waits", Bytes{0x04, 0x00, 0x9A, 0x01}, Start(),
            "traceon; packet 1 2; q.traceon"},
        Row{"lone_zero_before_sync_is_dropped", Bytes{0x00, 0x04}, unsynced(),
            "drop 0x0; packet 1 63; drop 0x4; packet 1 63"},
        Row{"short_is0_one_byte", Bytes{0x95, 0x12}, entry0(0xFFFFFFC000060000ull),
            kShort + "ffffffc000060048; q.address 0xffffffc000060048; packet 2 29"},
        Row{"short_is0_two_bytes", Bytes{0x95, 0x92, 0x01}, entry0(0xFFFFFFC000060000ull),
            kShort + "ffffffc000060248; q.address 0xffffffc000060248; packet 3 29"},
        Row{"short_is1", Bytes{0x96, 0x81, 0x02}, entry0(0x12345678ull),
            "test Test only - Short Address packet - IS1 short - address=0x12340202; q.address 0x12340202; "
            "packet 3 29"},
        Row{"long_32_is0", Bytes{0x9A, 0x32, 0x62, 0x5A, 0x00}, entry0(0xFFFFFFC000000000ull),
            "test Test only - Long Address packet - 32-bit IS0 long - address=0xffffffc0005ac4c8; "
            "q.address 0xffffffc0005ac4c8; packet 5 30"},
        Row{"long_64_is0", Bytes{0x9D, 0x00, 0x35, 0x09, 0x00, 0xC0, 0xFF, 0xFF, 0xFF}, Start(),
            "test Test only - Long Address packet - 64-bit IS0 long - address=0xffffffc000096a00; "
            "q.address 0xffffffc000096a00; packet 9 30"},
        Row{"address_with_context",
            Bytes{0x85, 0x00, 0x35, 0x09, 0x00, 0xC0, 0xFF, 0xFF, 0xFF, 0xF1, 0x07, 0x2A, 0x01, 0x00, 0x00}, Start(),
            "test Test only - Address with Context packet - 64-bit IS0 long - address=0xffffffc000096a00; "
            "q.address 0xffffffc000096a00; context Context packet - ETM; exception level: 1; state: 64-bit; "
            "security state: non-secure; VMID: 7; ContextID: 298; contextid; packet 15 33"},
        Row{"context_without_payload", Bytes{0x80}, Start(),
            "context Context packet - ETM; VMID: 0; ContextID: 0; packet 1 32"},
        Row{"context_el_only", Bytes{0x81, 0x02}, Start(),
            "context Context packet - ETM; exception level: 2; state: 32-bit; security state: secure; packet 2 32"},
        Row{"context_no_vmid_no_cid", Bytes{0x81, 0xC1, 0x04}, widths(0, 0),
            "context Context packet - ETM; exception level: 1; state: 32-bit; security state: secure; packet 2 32; "
            "traceon; packet 1 2; q.traceon"},
        Row{"context_vmid_16_cid_32", Bytes{0x81, 0xC0, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12}, widths(16, 32),
            "context Context packet - ETM; exception level: 0; state: 32-bit; security state: secure; VMID: 4660; "
            "ContextID: 305419896; contextid; packet 8 32"},
        Row{"context_vmid_32_cid_0", Bytes{0x81, 0xC0, 0x78, 0x56, 0x34, 0x12, 0x04}, widths(32, 0),
            "context Context packet - ETM; exception level: 0; state: 32-bit; security state: secure; "
            "VMID: 305419896; packet 6 32; traceon; packet 1 2; q.traceon"},
        Row{"context_vmid_0_cid_32", Bytes{0x81, 0xC0, 0x2A, 0x00, 0x00, 0x00}, widths(0, 32),
            "context Context packet - ETM; exception level: 0; state: 32-bit; security state: secure; "
            "ContextID: 42; contextid; packet 6 32"},
        Row{"address_with_context_vmid_32", Bytes{0x82, 0x01, 0x00, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF},
            widths(32, 32),
            "test Test only - Address with Context packet - 32-bit IS0 long - address=0x4; q.address 0x4; "
            "context Context packet - ETM; exception level: 0; state: 32-bit; security state: secure; "
            "VMID: 4294967295; packet 10 33"},
        Row{"exact_match_entry_1", Bytes{0x91}, Start(),
            "test Test only - Exact Match Address packet - address=0x1000; q.address 0x1000; packet 1 31"},
        Row{"exact_match_0x93_unknown", Bytes{0x93}, Start(),
            "test Test only - ERROR - unknown packet in ETM stream - byte=0x93; unknown 0x93; packet 1 64"},
        Row{"header_0x40_unknown", Bytes{0x40}, Start(),
            "test Test only - ERROR - unknown packet in ETM stream - byte=0x40; unknown 0x40; packet 1 64"},
        Row{"atom_f1", Bytes{0xF7}, Start(), "test Test only - Atom Format 1 - status E; atoms 0x1 1; packet 1 34"},
        Row{"atom_f2", Bytes{0xDA}, Start(),
            "test Test only - Atom Format 2 - status(LSB is oldest) EN; atoms 0x2 2; packet 1 35"},
        Row{"atom_f3", Bytes{0xF9}, Start(),
            "test Test only - Atom Format 3 - status(LSB is oldest) NNE; atoms 0x1 3; packet 1 36"},
        Row{"atom_f4", Bytes{0xDC}, Start(),
            "test Test only - Atom Format 4 - status(LSB is oldest) EEEN; atoms 0xe 4; packet 1 37"},
        Row{"atom_f5", Bytes{0xF5}, Start(),
            "test Test only - Atom Format 5 - status(LSB is oldest) EEEEN; atoms 0x1e 5; packet 1 38"},
        Row{"atom_f5_bad_code_is_f6", Bytes{0xD4}, Start(),
            "test Test only - Atom Format 6 - 24 E atoms were generated; " + repeat("atoms 0x1 1", 24) + "packet 1 39"},
        Row{"atom_f6", Bytes{0xE1}, Start(),
            "test Test only - Atom Format 6 - 4 E atoms were generated followed by an N atom; " +
                repeat("atoms 0x1 1", 4) + "atoms 0x0 1; packet 1 39"},
        Row{"exception_trap", Bytes{0x06, 0x06}, Start(),
            "test Test only - Exception Exception Trap; q.exception Exception Trap; packet 2 7"},
        Row{"exception_irq3_m33", Bytes{0x06, 0x26}, core(4),
            "test Test only - Exception Exception IRQ3; q.exception Exception IRQ3; packet 2 7"},
        Row{"exception_type_600_m33", Bytes{0x06, 0xB0, 0x12}, core(4),
            "test Test only - Exception Exception IRQ88; q.exception Exception IRQ88; packet 3 7"},
        Row{"exception_unknown_type", Bytes{0x06, 0x0A}, Start(),
            "test Test only - Exception Exception  - unknown type; q.exception Exception  - unknown type; packet 2 7"},
        Row{"exception_return_a_profile", Bytes{0x07}, Start(), "exceptionreturn; packet 1 8"},
        Row{"exception_return_m7_queued", Bytes{0x07}, core(1), "q.exceptionreturn; packet 1 8"},
        Row{"timestamp_low_bits", Bytes{0x02, 0x05}, timestampAt(0x1000),
            "test Test only - Timestamp packet - timestamp=0x1005; no cyclecount; packet 2 5"},
        Row{"timestamp_with_cycles", Bytes{0x03, 0x81, 0x01, 0x85, 0x01}, timestampAt(0xFFFFFFFF),
            "test Test only - Timestamp packet - timestamp=0xffffc081; cyclecount=0x85; packet 5 5"},
        Row{"trace_info_spec_queues_placeholders", Bytes{0x01, 0x04, 0x03}, Start(),
            "test Test only - Trace Info packet - info=0x0; key=0x0; spec=0x1; cyct=0x0; q.speculative 3; packet 3 1"},
        Row{"trace_info_continued_fields", Bytes{0x01, 0x0B, 0x81, 0x00, 0x82, 0x01, 0x84, 0x01}, Start(),
            "test Test only - Trace Info packet - info=0x1; key=0x1; spec=0x0; cyct=0x84; packet 8 1"},
        Row{"commit_continued", Bytes{0x2D, 0x81, 0x01}, Start(),
            "test Test only - Commit packet - commit=0x81; q.commit 129; packet 3 14"},
        Row{"cancel_f1_mispredict", Bytes{0x2F, 0x02}, Start(),
            "test Test only - Cancel Format 1 packet - cancel=0x2; mispredict; q.cancel 2; q.mispredict; packet 2 15"},
        Row{"mispredict_two_e", Bytes{0x32}, Start(), "atoms 0x3 2; q.mispredict; packet 1 18"},
        Row{"cancel_f2", Bytes{0x37}, Start(), "atoms 0x2 1; q.cancel 1; q.mispredict; packet 1 16"},
        Row{"cancel_f3", Bytes{0x3B}, Start(), "atoms 0x1 1; q.cancel 3; q.mispredict; packet 1 17"},
        Row{"cc_f1_commopt1_no_commit", Bytes{0x0F, 0x04}, Start(),
            "test Test only - Cycle Count 1 packet - cyclecount=0x0; cyclecount_total=0x0; packet 1 9; traceon; packet "
            "1 2; q.traceon"},
        Row{"cc_f1_commopt0_unknown_count", Bytes{0x0F, 0x01}, commitOption0(),
            "test Test only - Cycle Count 1 packet - cyclecount=0x0; cyclecount_total=0x0; committed elements=1; "
            "q.commit 1; packet 2 9"},
        Row{"cc_f1_commopt0_with_count", Bytes{0x0E, 0x82, 0x01, 0x05}, commitOption0(),
            "test Test only - Cycle Count 1 packet - cyclecount=0x5; cyclecount_total=0x5; committed elements=130; "
            "q.commit 130; packet 4 9"},
        Row{"cc_f2_commopt0", Bytes{0x0C, 0x35}, commitOption0(),
            "test Test only - Cycle Count 2 packet - cyclecount=0x5; cyclecount_total=0x5; committed elements=4; "
            "q.commit 4; packet 2 10"},
        Row{"cc_f2_commopt0_f_set", Bytes{0x0D, 0x35}, commitOption0(20),
            "test Test only - Cycle Count 2 packet - cyclecount=0x5; cyclecount_total=0x5; committed elements=8; "
            "q.commit 8; packet 2 10"},
        Row{"cc_f2_commopt1", Bytes{0x0C, 0x35}, Start(),
            "test Test only - Cycle Count 2 packet - cyclecount=0x5; cyclecount_total=0x5; committed elements=4; "
            "packet 2 10"},
        Row{"cc_f3_commopt0", Bytes{0x1B}, commitOption0(),
            "test Test only - Cycle Count 3 packet - cyclecount=0x3; cyclecount_total=0x3; committed elements=3; "
            "q.commit 3; packet 1 11"},
        Row{"event", Bytes{0x73}, Start(), "event 0x3; packet 1 27"},
        Row{"numbered_marker", Bytes{0x25}, Start(), "marker 5; packet 1 46"},
        Row{"unnumbered_marker_pushes_no_atoms", Bytes{0x2A}, Start(), "marker; packet 1 46"},
        Row{"function_return", Bytes{0x05}, Start(), "functionreturn; packet 1 6"},
        Row{"q_count", Bytes{0xAC, 0x85, 0x01}, Start(), "test Test only - Q packet - count=133; q.q 133; packet 3 40"},
        Row{"q_no_count", Bytes{0xAF}, Start(), "test Test only - Q packet - no count; q.q -; packet 1 40"},
        Row{"q_exact_match_entry_2", Bytes{0xA2, 0x04}, Start(),
            "test Test only - Q packet - count=4; address=0x2000; q.q 4; q.address 0x2000; packet 2 40"},
        Row{"q_short_address", Bytes{0xA5, 0x12, 0x03}, entry0(0x40000),
            "test Test only - Q packet - count=3; address=0x40048; q.q 3; q.address 0x40048; packet 3 40"},
        Row{"q_long_address", Bytes{0xAA, 0x32, 0x62, 0x5A, 0x00, 0x00}, entry0(0x100000000ull),
            "test Test only - Q packet - count=0; address=0x1005ac4c8; q.q 0; q.address 0x1005ac4c8; packet 6 40"},
        Row{"q_type_3_unknown", Bytes{0xA3}, Start(),
            "test Test only - ERROR - unknown packet in ETM stream - byte=0xa3; unknown 0xa3; packet 1 64"},
        Row{"incomplete_waits", Bytes{0x04, 0x9A, 0x01, 0x02}, Start(), "traceon; packet 1 2; q.traceon"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A stream touching every kind of packet, cut into chunks of every size: the calls never depend on the cut.
TEST(PacketDecoder, ChunkSizeNeverChangesTheCalls) {
  // Starts with a short-address header and zeros before the async, then a mix of trace info,
  // addresses, atoms, timestamps, exceptions, cycle counts, context, commit, Q, discard, overflow
  // and trace-on packets, so most decoder paths are crossed by some chunk boundary.
  const Bytes stream = Bytes{0x95, 0x00, 0x00} + zeros(11) +
                       Bytes{0x80, 0x01, 0x0B, 0x81, 0x00, 0x82, 0x01, 0x84, 0x01} +
                       Bytes{0x9D, 0x00, 0x35, 0x09, 0x00, 0xC0, 0xFF, 0xFF, 0xFF, 0x04, 0xF7, 0x95, 0x92, 0x01, 0xD4} +
                       Bytes{0x03, 0x81, 0x01, 0x85, 0x01, 0x06, 0xB0, 0x12, 0x00, 0x00, 0x00, 0x12, 0x0E, 0x82, 0x01} +
                       Bytes{0x85, 0x00, 0x35, 0x09, 0x00, 0xC0, 0xFF, 0xFF, 0xFF, 0xF1, 0x07, 0x2A, 0x01, 0x00, 0x00} +
                       Bytes{0x2D, 0x81, 0x01, 0xAA, 0x32, 0x62, 0x5A, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0x00, 0x04};
  // Unsynced, so the leading bytes go through the drop path. Commit option 0 also exercises the
  // commit branch of cycle-count packets.
  Start setup = unsynced();
  setup.commitOption1 = false;
  const std::string whole = decode(stream, setup);
  // Tries every chunk size from 1 to one short of the whole. Streaming the chunk size into the
  // message names the size that failed.
  for (std::size_t chunk = 1; chunk < stream.size(); ++chunk) EXPECT_EQ(decode(stream, setup, chunk), whole) << chunk;
}

// A zero fill far longer than a chunk is neither kept in the buffer nor scanned again by every call; its report
// comes when the fill ends.
TEST(PacketDecoder, LongZeroFillIsCountedNotBuffered) {
  // Unsynced, so the zeros are an async candidate and report nothing until something ends the run.
  auto context = makeContext(unsynced());
  testing::RecordingStrategy strategy;
  strategy.recordTests = false;
  testing::RecordingQueue queue(strategy.calls);
  EventList events;
  // 256 chunks of 4096 zeros, 1,048,576 in all, far longer than any packet.
  const Bytes chunk(4096, 0x00);
  for (int i = 0; i < 256; ++i) {
    context->byteBuffer->insert(context->byteBuffer->end(), chunk.begin(), chunk.end());
    decodeInstructionTrace(context, strategy, queue, events);
    // After every call, almost nothing of the fill stays buffered, so the zeros must be counted
    // rather than stored and rescanned.
    ASSERT_LT(context->byteBuffer->size(), 2u);
  }
  // A fill that has not ended yet produces no packet report.
  EXPECT_TRUE(strategy.packets.empty());
  // 0x80 closes the zero run as an async, and 0x04 then decodes as trace-on.
  context->byteBuffer->insert(context->byteBuffer->end(), {0x80, 0x04});
  decodeInstructionTrace(context, strategy, queue, events);
  ASSERT_EQ(strategy.packets.size(), 2u);
  EXPECT_EQ(strategy.packets[0].kind, KindASync);
  // The async length is every counted zero plus the 0x80: 256 * 4096 + 1 = 1,048,577.
  EXPECT_EQ(strategy.packets[0].length, 256u * 4096 + 1);
  EXPECT_EQ(strategy.calls.back(), "q.traceon");
}

// Every byte is reported exactly once and in order, whatever the bytes.
TEST(PacketDecoder, EveryByteReportedOnce) {
  // Fixed seed with a linear congruential step, so the same 20000 bytes come on every run.
  std::uint32_t seed = 12345;
  Bytes stream;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23 of the state as the byte.
    const std::uint8_t b = static_cast<std::uint8_t>(seed >> 16);
    // Maps every value below 40 to zero, about 16% of bytes, so zero runs and zero-led packets
    // appear often among the random headers.
    stream.push_back(b < 40 ? 0x00 : b);
  }
  // A leading async syncs the unsynced context, and the trailing 0x04 adds one more complete
  // packet at the end.
  stream = zeros(11) + Bytes{0x80} + stream + Bytes{0x04};
  auto context = makeContext(unsynced());
  testing::RecordingStrategy strategy;
  strategy.recordTests = false;
  testing::RecordingQueue queue(strategy.calls);
  EventList events;
  // Seven-byte chunks, so packet boundaries fall at varied offsets within chunks.
  for (std::size_t at = 0; at < stream.size(); at += 7) {
    context->byteBuffer->insert(context->byteBuffer->end(), stream.begin() + at,
                                stream.begin() + std::min(stream.size(), at + 7));
    decodeInstructionTrace(context, strategy, queue, events);
  }
  std::size_t total = 0;
  for (const auto& packet : strategy.packets) {
    // Each report must consume at least one byte and carry a kind inside the packet-kind range.
    EXPECT_GT(packet.length, 0u);
    EXPECT_LT(packet.kind, kPacketKindCount);
    total += packet.length;
  }
  // Accounting check: reported packet lengths, bytes still buffered and zeros still counted
  // together equal the input. A byte lost or reported twice would break the equality.
  EXPECT_EQ(total + context->byteBuffer->size() + context->pendingZeros, stream.size());
  // Whatever is left buffered at the end must stay small.
  EXPECT_LT(context->byteBuffer->size(), 64u);
}

}  // namespace
}  // namespace ETM4_0
