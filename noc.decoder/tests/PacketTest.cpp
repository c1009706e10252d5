// Rows of trace and statistics packets, decoded through the stream with the test description.
#include <gtest/gtest.h>

#include <functional>

#include "noc.decoder/NoCLog.h"
#include "noc.decoder/PacketTexts.h"
#include "noc.decoder/tests/LogCapture.h"
#include "noc.decoder/tests/NoCTestSupport.h"

namespace NOC {
namespace testing {
namespace {

using Texts = std::vector<std::string>;

// The default fields and items decode to kBaseRow. Each table row edits a fresh copy, so its
// expected text is kBaseRow with only the changed parts replaced.
struct TracePacket {
  // Keys must match the traceLayout names, because write() looks them up with at(). With the
  // description's aperture (initiator 26, target 5, range 2), Addr 0x8001 gives an initiator
  // address of 0x8001 | 0x1000 = 0x9001 and a target address of 0x8001 | 0x20 = 0x8021. Len1 3 is
  // shown as 4 bytes.
  std::map<std::string, std::uint64_t> fields = {
      {"PacketType", 0}, {"ProbeId", 10}, {"Lock", 1},      {"Urgency", 5},  {"InitFlow", 26},
      {"TargFlow", 5},   {"Targ SubRange", 2}, {"SeqId", 0xAB}, {"Opc", 4},      {"Status", 0},
      {"Len1", 3},       {"Addr", 0x8001}, {"User", 0x123456789A}, {"ErrCode", 6}, {"Debug", 0xBEEF}};
  // Each pair is a valid flag and a byte, written as one 9-bit item.
  std::vector<std::pair<bool, std::uint8_t>> items = {{true, 0x11}, {true, 0x22}, {true, 0x33}, {true, 0x44}};
  // This is the number of cells the packet is padded to. The header fills the first two, so 3
  // leaves one 63-bit cell, which has room for seven items.
  std::size_t cells = 3;

  std::vector<std::uint64_t> write() const {
    CellWriter writer;
    // The header widths add up to 63 + 63: Addr ends cell 0 exactly and Debug ends cell 1 exactly.
    for (const auto& field : traceLayout()) writer.put(fields.at(field.first), field.second);
    // With this layout nothing is pending after Debug, so this adds no cell and the items start
    // the third cell.
    writer.nextCell();
    for (const auto& item : items) writer.item(item.first, item.second);
    return writer.cells(cells);
  }
};

// Debug shows its low 8 bits only.
const std::string kBaseRow =
    "I:NOC_A Trace packet; probeId = cpu; lockBit = 0x1; urgency = 5; initFlow = dma; targFlow = ddr; "
    "targSubRange = 0x2; seqId = 0xab; opcode = Write; status = Request; payload length = 4 bytes; addr = 0x8001; "
    "initiator addr = 0x9001; target addr = 0x8021; user = 0x123456789a; errCode = no error; debug = 0xef; "
    "(valid)payload: 0x11 0x22 0x33 0x44";

// Each change applies to the first match, in order. An absent search text returns "missing: " plus
// that text, so the failing comparison names the change that did not apply.
std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
  for (const auto& change : changes) {
    const auto at = text.find(change.first);
    if (at == std::string::npos) return "missing: " + change.first;
    text.replace(at, change.first.size(), change.second);
  }
  return text;
}

TEST(PacketTest, TracePacketRows) {
  const struct {
    const char* what;
    std::function<void(TracePacket&)> change;
    std::vector<std::pair<std::string, std::string>> rowChanges;
  } table[] = {
      {"write request with four valid items", [](TracePacket&) {}, {}},
      {"an item without its valid flag is counted, not shown", [](TracePacket& p) { p.items[1].first = false; },
       {{"0x11 0x22 0x33", "0x11 0x33"}}},
      {"a response has no payload whatever Len1 holds", [](TracePacket& p) { p.fields["Status"] = 2; },
       {{"status = Request; payload length = 4", "status = Response; payload length = 0"},
        {"; (valid)payload: 0x11 0x22 0x33 0x44", "; no (valid) payload"}}},
      {"a read request has no payload", [](TracePacket& p) { p.fields["Opc"] = 0; },
       {{"opcode = Write; status = Request; payload length = 4", "opcode = Read; status = Request; payload length = 0"},
        {"; (valid)payload: 0x11 0x22 0x33 0x44", "; no (valid) payload"}}},
      {"a read that failed or continues keeps its payload",
       [](TracePacket& p) {
         // Opcode 3 with status 3 is neither a read request nor a response, so the four items
         // still show.
         p.fields["Opc"] = 3;
         p.fields["Status"] = 3;
       },
       {{"opcode = Write; status = Request", "opcode = Exclusive read; status = Fail or Continue(only if Opcode is Read)"}}},
      {"Len1 beyond the packet's cells: the payload stops at the last cell",
       [](TracePacket& p) {
         p.fields["Len1"] = 200;
         // Len1 200 announces 201 bytes. Seven 9-bit items fill the third cell's 63 bits exactly
         // and the packet ends there, so only seven bytes show.
         p.items.assign(7, {true, 0x5A});
       },
       {{"payload length = 4", "payload length = 201"},
        {"0x11 0x22 0x33 0x44", "0x5a 0x5a 0x5a 0x5a 0x5a 0x5a 0x5a"}}},
      {"opcode without a table text and an error status with its code",
       [](TracePacket& p) {
         // Opcode 12 has no text in the table. Status 1 is Error, and with it ErrCode 6 reads
         // Time-out where status 0 shows no error.
         p.fields["Opc"] = 12;
         p.fields["Status"] = 1;
       },
       {{"opcode = Write; status = Request", "opcode = unknown; status = Error"},
        {"errCode = no error", "errCode = Time-out"}}},
      {"probe and flows without names, no aperture for the triple",
       [](TracePacket& p) {
         // None of these values is named in the description, and the triple (2, 9, 2) matches no
         // aperture. So names print empty and both local addresses equal Addr.
         p.fields["ProbeId"] = 7;
         p.fields["InitFlow"] = 2;
         p.fields["TargFlow"] = 9;
       },
       {{"probeId = cpu", "probeId = "},
        {"initFlow = dma; targFlow = ddr", "initFlow = ; targFlow = "},
        {"initiator addr = 0x9001; target addr = 0x8021", "initiator addr = 0x8001; target addr = 0x8001"}}},
      {"local addresses are the base ORed with the aperture's, not added",
       [](TracePacket& p) { p.fields["Addr"] = 0x1021; },
       {{"addr = 0x8001; initiator addr = 0x9001; target addr = 0x8021",
         "addr = 0x1021; initiator addr = 0x1021; target addr = 0x1021"}}},
  };
  for (const auto& row : table) {
    // A new fixture per row keeps one row's decoder state out of the next.
    DecoderFixture fixture(false);
    TracePacket packet;
    row.change(packet);
    EXPECT_EQ(fixture.decode(bytesOf(packet.write())), Texts{replaced(kBaseRow, row.rowChanges)}) << row.what;
  }
}

TEST(PacketTest, OneCellTracePacketMakesNoEvent) {
  DecoderFixture fixture(false);
  // PacketType 0 and probe 10 in a single cell are too short for a trace packet.
  EXPECT_EQ(fixture.decode(bytesOf(CellWriter().put(0, 2).put(10, 4).cells())), Texts{});
  // The previous packet's event is not held back by it.
  TracePacket packet;
  EXPECT_EQ(fixture.decode(bytesOf(packet.write())), Texts{kBaseRow});
}

// The header is PacketType 1, ProbeId 3 (gpu), the counter-width flag and 2 pad bits, 9 bits in
// all. Items follow in the same cell, and cells() uses as many cells as the bits need; for
// example, 9 + 11 * 9 = 108 bits make two.
std::vector<std::uint64_t> statPacket(bool wide, const std::vector<std::pair<bool, std::uint8_t>>& items) {
  CellWriter writer;
  writer.put(1, 2).put(3, 4).put(wide ? 1 : 0, 1).put(0, 2);
  for (const auto& item : items) writer.item(item.first, item.second);
  return writer.cells();
}

TEST(PacketTest, StatisticsPacketRows) {
  std::vector<std::pair<bool, std::uint8_t>> eleven;
  // These eleven valid bytes spill into a second cell. Counter indexes print in hex, so the
  // eleventh is counter#a.
  for (std::uint8_t i = 1; i <= 11; ++i) eleven.emplace_back(true, i);
  const struct {
    bool wide;
    std::vector<std::pair<bool, std::uint8_t>> items;
    // Items without their valid flag are skipped. On 16 bits, each two valid bytes make one
    // counter, high byte first, and an odd last byte is dropped: 0x01 0x02 0x03 gives only 0x102.
    std::string counters;
  } table[] = {
      {false, {}, "; counters values are on 8 bits; no counters values found"},
      {false, {{false, 0x12}, {false, 0x34}}, "; counters values are on 8 bits; no counters values found"},
      {true, {{true, 0x01}, {true, 0x02}, {true, 0x03}}, "; counters values are on 16 bits; counter#0: 0x102"},
      {true, {{true, 0xAB}, {false, 0xFF}, {true, 0xCD}, {true, 0x00}, {true, 0x07}},
       "; counters values are on 16 bits; counter#0: 0xabcd; counter#1: 0x7"},
      {false, eleven,
       "; counters values are on 8 bits; counter#0: 0x1; counter#1: 0x2; counter#2: 0x3; counter#3: 0x4; "
       "counter#4: 0x5; counter#5: 0x6; counter#6: 0x7; counter#7: 0x8; counter#8: 0x9; counter#9: 0xa; "
       "counter#a: 0xb"},
  };
  for (const auto& row : table) {
    DecoderFixture fixture(false);
    EXPECT_EQ(fixture.decode(bytesOf(statPacket(row.wide, row.items))),
              Texts{"I:Statistics packet; probeId = gpu" + row.counters});
  }
}

TEST(PacketTest, MissingDescriptionReadsEveryFieldAsZero) {
  // The configured path names no file and no default is set: widths are all 0.
  unsetenv("FW_VX_HOME");
  unsetenv("ANT_TEST_FW_VX_HOME");
  TempFolder folder;
  // The configured specification path names a file the folder never gets.
  const std::string config = folder.write("config.xml", configurationXml(folder.file("none.xml"), {{"NOC_A", 9, ""}}));
  auto decoder = makeDecoder(config, "NOC_A");
  TracePacket packet;
  zelkor::EventList events;
  LogCapture decoderLines(decoderLog(), "ERROR");
  LogCapture descriptionLines(descriptionLog(), "ERROR");
  ::testing::internal::CaptureStdout();
  decoder->decode(bytesOf(packet.write()), events);
  decoder->decode(bytesOf(packet.write()), events);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // The description is looked for once per decoder, so its messages appear once.
  EXPECT_EQ(decoderLines.count("ERROR: Config not created."), 1u);
  EXPECT_EQ(descriptionLines.count("ERROR: A valid specification file for NoC could not be found."), 1u);
  EXPECT_EQ(descriptionLines.count("ERROR: NoC Configuration file has wrong type, must be .xml."), 1u);
  // Each packet still gives an event; only the first is compared.
  ASSERT_EQ(events.size(), 2u);
  events.pop_back();
  // With every width 0, each field reads 0: opcode Read and status Request give no payload. With
  // no names or aperture match, probe and flows print empty and both local addresses equal addr.
  EXPECT_EQ(texts(events),
            Texts{"I:NOC_A Trace packet; probeId = ; lockBit = 0x0; urgency = 0; initFlow = ; targFlow = ; "
                  "targSubRange = 0x0; seqId = 0x0; opcode = Read; status = Request; payload length = 0 bytes; "
                  "addr = 0x0; initiator addr = 0x0; target addr = 0x0; user = 0x0; errCode = no error; debug = 0x0; "
                  "no (valid) payload"});
}

TEST(PacketTest, TextTables) {
  // Keys inside a table without a text give unknown, while keys at or past its size give an empty
  // string, as opcode 15 and 16 show.
  EXPECT_EQ(opcodeTextCount(), 16u);
  EXPECT_EQ(statusTextCount(), 4u);
  EXPECT_EQ(errorCodeTextCount(), 8u);
  const struct {
    const char* (*lookup)(std::uint8_t);
    std::uint8_t key;
    std::string text;
  } table[] = {
      {opcodeText, 0, "Read"},           {opcodeText, 6, "Conditional write"}, {opcodeText, 7, "unknown"},
      {opcodeText, 8, "Preamble"},       {opcodeText, 9, "Urgency"},           {opcodeText, 15, "unknown"},
      {opcodeText, 16, ""},              {statusText, 1, "Error"},             {statusText, 4, ""},
      {errorCodeText, 0, "Target error detected by slave"},                    {errorCodeText, 5, "Hidden security violation"},
      {errorCodeText, 7, "unknown"},     {errorCodeText, 8, ""},               {errorCodeText, 255, ""},
  };
  // The key is streamed as int so a uint8_t prints as a number rather than a character.
  for (const auto& row : table) EXPECT_EQ(row.lookup(row.key), row.text) << int(row.key);
}

}  // namespace
}  // namespace testing
}  // namespace NOC
