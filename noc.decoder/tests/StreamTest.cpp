// The stream loop: SYNC search, dropped bytes, cells, packets across pieces, and the per-packet guards.
#include <gtest/gtest.h>

#include "noc.decoder/NoCLog.h"
#include "noc.decoder/NoC_DecoderContext.h"
#include "noc.decoder/tests/NoCTestSupport.h"

namespace NOC {
namespace testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;

// The per-byte drop text is this prefix followed by the byte in lowercase hex without a leading
// zero, as in "c3" or "0".
const std::string kSync = "I:SYNC packet - NoC";
const std::string kDrop = "I:Drop packet due to missing SYNC before it - NoC - val=0x";
const std::string kProbe10Row = "I:Statistics packet; probeId = cpu; counters values are on 8 bits; no counters values found";

// A statistics packet of probe 10 without counters, spread over `cells` cells.
std::vector<std::uint64_t> statPacket(std::size_t cells = 1) {
  // The fields are written in order with the given bit widths and spread over `cells` 8-byte
  // cells; each stream test expects kProbe10Row for this packet.
  return CellWriter().put(1, 2).put(10, 4).put(0, 1).put(0, 2).cells(cells);
}

// Joins the parts in order; an empty list gives no bytes.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(StreamTest, SyncSearchAndCells) {
  const Bytes packet = bytesOf(statPacket());
  const struct {
    const char* what;
    bool cellSync;
    Bytes input;
    Texts expected;
  } table[] = {
      {"bytes before the SYNC", true, concat({{0x00, 0x11}, kSyncBytes, packet}),
       {kDrop + "0", kDrop + "11", kSync, kProbe10Row}},
      {"a C3 whose successor breaks the match is dropped alone", true, concat({{0xC3}, kSyncBytes, packet}),
       {kDrop + "c3", kSync, kProbe10Row}},
      {"matched bytes are dropped, the mismatching one is tried again", true,
       concat({{0xC3, 0xF0, 0x15, 0x00}, kSyncBytes, packet}),
       {kDrop + "c3", kDrop + "f0", kDrop + "15", kDrop + "0", kSync, kProbe10Row}},
      {"no SYNC at all", true, packet, Texts(packet.size(), "")},
      {"cell sync off: a SYNC cell is still a SYNC", false, concat({kSyncBytes, packet}), {kSync, kProbe10Row}},
      {"cell sync off: cells from the first byte", false, packet, {kProbe10Row}},
      {"a SYNC cell inside a packet", false,
       concat({bytesOf({statPacket(2)[0]}), kSyncBytes, bytesOf({statPacket(2)[1]})}), {kSync, kProbe10Row}},
      {"SYNC cells after the first SYNC", true, concat({kSyncBytes, kSyncBytes, packet}), {kSync, kSync, kProbe10Row}},
  };
  // Each row gets a fresh fixture, so SYNC state and partial cells cannot carry over from one row
  // to the next.
  for (const auto& row : table) {
    DecoderFixture fixture(row.cellSync);
    Texts expected = row.expected;
    // A row of packet.size() empty strings is a marker for one drop text per packet byte; the
    // marker is replaced here by the real texts.
    if (expected.size() == packet.size() && expected[0].empty()) {
      expected.clear();
      for (std::uint8_t byte : packet) {
        static const char digits[] = "0123456789abcdef";
        // Bytes from 16 upward give two digits and smaller ones give one; for example, 0xC3 gives
        // "c3" and 0x05 gives "5", which matches the drop texts written out in the other rows.
        std::string hex = byte >= 16 ? std::string{digits[byte >> 4], digits[byte & 15]} : std::string{digits[byte]};
        expected.push_back(kDrop + hex);
      }
    }
    // Adding row.what to the message names the failing row.
    EXPECT_EQ(fixture.decode(row.input), expected) << row.what;
  }
}

TEST(StreamTest, PiecesKeepUnfinishedCellsAndPackets) {
  // A three-cell packet in pieces of 5, 9 and 10 bytes.
  DecoderFixture fixture(false);
  const Bytes packet = bytesOf(statPacket(3));
  auto& context = *fixture.decoder().getContext();
  // Five bytes do not complete an 8-byte cell, so nothing is decoded yet.
  EXPECT_EQ(fixture.decode(Bytes(packet.begin(), packet.begin() + 5)), Texts{});
  EXPECT_EQ(fixture.decode(Bytes(packet.begin() + 5, packet.begin() + 14)), Texts{});
  // After 14 bytes there is one complete cell and six leftover bytes (14 = 8 + 6).
  EXPECT_EQ(context.m_cells.size(), 1u);
  EXPECT_EQ(context.pendingSize(), 6u);
  // The last 10 bytes join the 6 pending ones to complete cells two and three (16 bytes), which
  // ends the packet and clears both stores.
  EXPECT_EQ(fixture.decode(Bytes(packet.begin() + 14, packet.end())), Texts{kProbe10Row});
  EXPECT_EQ(context.m_cells.size(), 0u);
  EXPECT_EQ(context.pendingSize(), 0u);

  // Pending bytes that end exactly after a middle cell; then an empty piece.
  EXPECT_EQ(fixture.decode(Bytes(packet.begin(), packet.begin() + 16)), Texts{});
  // Sixteen bytes are exactly two cells, so the cells are held with no partial bytes pending.
  EXPECT_EQ(context.m_cells.size(), 2u);
  EXPECT_EQ(context.pendingSize(), 0u);
  // An empty piece leaves the held cells untouched.
  EXPECT_EQ(fixture.decode({}), Texts{});
  EXPECT_EQ(fixture.decode(Bytes(packet.begin() + 16, packet.end())), Texts{kProbe10Row});

  // A SYNC split over two pieces is found.
  DecoderFixture synced(true);
  // Three SYNC bytes produce no drop text: a partial match is held across calls.
  EXPECT_EQ(synced.decode(Bytes(kSyncBytes.begin(), kSyncBytes.begin() + 3)), Texts{});
  EXPECT_EQ(synced.decode(concat({Bytes(kSyncBytes.begin() + 3, kSyncBytes.end()), packet})),
            (Texts{kSync, kProbe10Row}));
}

TEST(StreamTest, DroppedBytesBeyondTheFirst64AreCountedPerCall) {
  DecoderFixture fixture(true);
  // With cell sync on and no SYNC, every byte is dropped.
  const Texts first = fixture.decode(Bytes(100, 0x00));
  ASSERT_EQ(first.size(), 65u);
  for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(first[i], kDrop + "0");
  // Only the first 64 drops are reported one by one; the remaining 36 of the 100 bytes are
  // reported as one count.
  EXPECT_EQ(first[64], "I:Dropped 36 bytes due to missing SYNC - NoC");
  // This call reports no single bytes, so the limit of 64 is not reset by a new call, while the
  // summary counts only this call's bytes.
  EXPECT_EQ(fixture.decode(Bytes(1000, 0x55)), Texts{"I:Dropped 1000 bytes due to missing SYNC - NoC"});
  // The summary comes before the SYNC found in the same call; the possible SYNC start at the end waits.
  EXPECT_EQ(fixture.decode(concat({Bytes(7, 0x01), kSyncBytes, bytesOf(statPacket()), {0xC3}})),
            (Texts{"I:Dropped 7 bytes due to missing SYNC - NoC", kSync, kProbe10Row}));
  EXPECT_EQ(fixture.decode({}), Texts{});
}

TEST(StreamTest, OverlongPacketIsDroppedOnce) {
  DecoderFixture fixture(false);
  // 16,384 cells without the last-cell flag, then a good packet.
  std::vector<std::uint64_t> cells(16384, 0x1234);
  // The packet is reported once rather than once per cell beyond the limit.
  EXPECT_EQ(fixture.decode(bytesOf(cells)), Texts{"E:Packet longer than 16384 cells dropped - NoC"});
  // Decoding of the next packet starts cleanly after the overlong one.
  EXPECT_EQ(fixture.decode(bytesOf(statPacket())), Texts{kProbe10Row});
  // A packet of exactly 16,384 cells is a packet.
  EXPECT_EQ(fixture.decode(bytesOf(statPacket(16384))), Texts{kProbe10Row});
}

TEST(StreamTest, FailingPacketBecomesAnErrorEventAndDecodingGoesOn) {
  // InitFlow 40 bits wide: a flow of 2^32 cannot be read by the local-address lookup.
  const std::string description =
      "<NoC><observers type=\"t\"><routeId wRouteId=\"1\"><apertures><aperture initLocalAddress=\"1\" "
      "initMappingName=\"\" initSecurityLabel=\"\" routeId_initFlow=\"1a\" routeId_rangeNb=\"0\" "
      "routeId_targFlow=\"0\" targLocalAddress=\"2\" targMappingName=\"\" targSecurityLabel=\"\"/></apertures>"
      "</routeId><debugOutput name=\"NOC_A\" type=\"\"><tracePacket wHeader=\"\">" +
      fieldXml("PacketType", 2) + fieldXml("InitFlow", 40) + "</tracePacket></debugOutput></observers></NoC>";
  DecoderFixture fixture(false, description);
  // A flow of 2^32 is one more than fits in 32 bits, so the local-address lookup fails.
  const Bytes bad = bytesOf(CellWriter().put(0, 2).put(std::uint64_t(1) << 32, 40).cells(2));
  // 26 is 0x1a, the aperture's routeId_initFlow, so the lookup yields initiator address 1 and
  // target address 2.
  const Bytes good = bytesOf(CellWriter().put(0, 2).put(26, 40).cells(2));
  const Texts texts = fixture.decode(concat({bad, good}));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "E:Error decoding NoC packet: number above 32 bits: '4294967296'");
  EXPECT_EQ(texts[1].rfind("I:NOC_A Trace packet; probeId = ; lockBit = 0x0;", 0), 0u) << texts[1];
  EXPECT_NE(texts[1].find("; initiator addr = 0x1; target addr = 0x2;"), std::string::npos) << texts[1];
  // The failed packet's cells are not kept after the error.
  EXPECT_EQ(fixture.decoder().getContext()->m_cells.size(), 0u);
}

TEST(StreamTest, UnknownPacketTypes) {
  // Bit 63 is set, 3 is placed in bits 62 and 61, and 0xABC is in the low bits, which gives
  // 0xe000000000000abc as printed in the debug text.
  const std::uint64_t cell = (std::uint64_t(1) << 63) | (std::uint64_t(3) << 61) | 0xABC;
  DecoderFixture fixture(false);
  EXPECT_EQ(fixture.decode(bytesOf({cell})), Texts{"E:UNKNOWN packet found while decoding - NoC"});
  EXPECT_EQ(fixture.decode(bytesOf({(std::uint64_t(1) << 63) | (std::uint64_t(2) << 61)})),
            Texts{"E:UNKNOWN packet found while decoding - NoC"});

  // At exactly DEBUG the first cell is shown in an information event first.
  TempFolder folder;
  // The log is raised to DEBUG, writing to a file in the temporary folder.
  decoderLog().ReadConfiguration(folder.write("debug.cfg", "level=DEBUG\ndestination=" + folder.file("log") + "\n"));
  const Texts debugTexts = fixture.decode(bytesOf({cell}));
  // ERROR is restored before any check, so a failing expectation does not leave DEBUG on for later
  // tests.
  decoderLog().ReadConfiguration(folder.write("error.cfg", "level=ERROR\ndestination=stdout\n"));
  EXPECT_EQ(debugTexts, (Texts{"I:Test only - ERROR - unknown packet in NoC stream - cell#0=0xe000000000000abc",
                               "E:UNKNOWN packet found while decoding - NoC"}));
}

TEST(StreamTest, TwoSourcesDecodeIntoTheirOwnDataSets) {
  TempFolder folder;
  const std::string spec = folder.write("spec.xml", descriptionXml("NOC_B"));
  const std::string config =
      folder.write("config.xml", configurationXml(spec, {{"NOC_A", 9, "false"}, {"NOC_B", 12, "true"}}));
  auto a = makeDecoder(config, "NOC_A");
  auto b = makeDecoder(config, "NOC_B");
  zelkor::EventList eventsA, eventsB;
  const Bytes packet = bytesOf(statPacket());
  a->decode(packet, eventsA);
  // Only NOC_B's stream starts with a SYNC; NOC_A's row shows it decodes the bare packet.
  b->decode(concat({kSyncBytes, packet}), eventsB);
  // NOC_A is not an observer of this description: its probe has no name.
  EXPECT_EQ(texts(eventsA),
            Texts{"I:Statistics packet; probeId = ; counters values are on 8 bits; no counters values found"});
  EXPECT_EQ(texts(eventsB), (Texts{kSync, kProbe10Row}));
  ASSERT_EQ(eventsA.size(), 1u);
  EXPECT_EQ(eventsA[0]->getTraceSourceId(), 9);
  EXPECT_EQ(eventsA[0]->getTraceSource()->getName(), "NOC_A");
  EXPECT_EQ(eventsB[1]->getTraceSourceId(), 12);
  EXPECT_EQ(eventsB[1]->getTraceSource()->getName(), "NOC_B");
  // The two decoders get consecutive data set ids, with NOC_A's made first.
  EXPECT_EQ(eventsA[0]->getTraceDataSet()->getId() + 1, eventsB[0]->getTraceDataSet()->getId());
  // An event decoded with no timestamp carries the largest 64-bit value.
  EXPECT_EQ(eventsA[0]->getTimestamp(), ~std::uint64_t(0));
}

}  // namespace
}  // namespace testing
}  // namespace NOC
