// Event-level tests of the STM decoder plugin: which events each packet gives, with their texts, sources, opcodes,
// packet counts and timestamps, in plain and text mode, and what happens at the end of the input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysisdata/STMEvents.h"
#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "common/Exception.h"
#include "stm/DecoderContextImpl.h"
#include "stm/STMDecoder.h"
#include "stm/tests/StpTestStream.h"

namespace stm {
namespace {

using testing::fs;
using testing::nibbles;

// One line per event: type, configuration id, source id and name, opcode, error type and code, packet count (the
// timestamp word), STM timestamp (the index), info text and description.
std::string describe(const std::shared_ptr<vexaov::TraceEvent>& event) {
  // A null event shows up as a "null" line in the compared text, instead of being dereferenced.
  if (!event) return "null\n";
  std::ostringstream out;
  out << event->getTypeName() << " cfg=" << event->getTraceConfigurationId() << " src=";
  // Negative source ids, such as -1 for errors, print in decimal and the rest in hex, as
  // "src=0x30011" does in the tables.
  const int sourceId = event->getTraceSourceId();
  if (sourceId < 0) {
    out << sourceId;
  } else {
    out << "0x" << std::hex << sourceId << std::dec;
  }
  const auto source = event->getTraceSource();
  out << "/" << (source ? source->getName() : std::string("none"));
  // Each cast adds its fields only to events of that type: the opcode to STM events, error type
  // and code to error events, and the text to info events.
  if (auto stm = std::dynamic_pointer_cast<vexaov::STMBaseEvent>(event))
    out << " op=0x" << std::hex << stm->getOpcode() << std::dec;
  if (auto error = std::dynamic_pointer_cast<vexaov::ErrorEvent>(event))
    out << " type=0x" << std::hex << error->getErrorType() << " code=0x" << error->getErrorCode() << std::dec;
  // n is the packet count and i the STM timestamp; in the table, the first data after a master and
  // a channel packet shows n=2.
  out << " n=" << event->getTimestamp() << " i=" << event->getIndex();
  if (auto info = std::dynamic_pointer_cast<vexaov::InfoEvent>(event)) out << " text=" << info->getText();
  out << " | " << event->toString() << "\n";
  return out.str();
}

std::string describeAll(const zelkor::EventList& events) {
  std::string text;
  for (const auto& event : events) text += describe(event);
  return text;
}

// Decodes `bytes` in pieces of `chunk` bytes, then ends the input; the events of the end come after "-- end".
std::string decodeAll(bool textMode, bool requireAsync, const std::vector<std::uint8_t>& bytes, std::size_t chunk) {
  // The arguments are text mode, ASYNC required, and a third value that every test here passes as
  // 3.
  auto decoder = createSTMDecoder(textMode, requireAsync, 3);
  zelkor::IDecoder& plugin = *decoder;
  std::string text;
  // Each piece is its own decode call with a fresh list, and the texts are joined in call order,
  // so a chunk boundary can only show if the decoder loses or repeats state.
  for (std::size_t offset = 0; offset < bytes.size(); offset += chunk) {
    zelkor::EventList events;
    plugin.decode(zelkor::ByteVector(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), offset + chunk))),
                  events, "");
    text += describeAll(events);
  }
  // Events made only by finishDecoding come after "-- end", so the expected text shows what was
  // held until the input ended.
  zelkor::EventList last;
  plugin.finishDecoding(last);
  return text + "-- end\n" + describeAll(last);
}

struct Case {
  const char* name;
  bool textMode;
  bool requireAsync;
  std::string stream;  // nibbles in stream order
  std::string expected;
};

TEST(STMDecoderTest, EventTable) {
  // In each row's expected text, i stays 0 until the first timestamped packet (op 0xf4 gives
  // i=154) and then keeps the last timestamp. Error events have source -1, and the end-of-input
  // error has cfg=0.
  const Case table[] = {
      {"data events on master 3 channel 17", false, false, "103 311 441 F91234 F441 29A 842 1B",
       "STM Data cfg=-1 src=0x30011/STM_3:17 op=0x4 n=2 i=0 text=Data | 0x41 (65). Size = 8 bit.\n"
       "STM Data cfg=-1 src=0x30011/STM_3:17 op=0xf9 n=3 i=0 text=Data | 0x1234 (4660). Size = 16 bit. Marker = true.\n"
       "STM Data cfg=-1 src=0x30011/STM_3:17 op=0xf4 n=4 i=154 text=Data | 0x41 (65). Size = 8 bit.\n"
       "STM Data cfg=-1 src=0x30011/STM_3:17 op=0x8 n=5 i=155 text=Data | 0x42 (66). Size = 8 bit. Marker = true.\n"
       "-- end\n"},
      {"data sizes 4, 32 and 64", false, false, "C7 6DEADBEEF 70000000000000001",
       "STM Data cfg=-1 src=0x0/STM_0:0 op=0xc n=0 i=0 text=Data | 0x7 (7). Size = 4 bit.\n"
       "STM Data cfg=-1 src=0x0/STM_0:0 op=0x6 n=1 i=0 text=Data | 0xdeadbeef (3735928559). Size = 32 bit.\n"
       "STM Data cfg=-1 src=0x0/STM_0:0 op=0x7 n=2 i=0 text=Data | 0x0000000000000001 (1). Size = 64 bit.\n"
       "-- end\n"},
      {"user and info events", false, false, "F021AB F060A F08000003E8 F0A33 FE",
       "STM User cfg=-1 src=0x0/STM_0:0 op=0xf02 n=0 i=0 text=User Data | 0x000000ab (171).\n"
       "STM Info cfg=-1 src=0x0/STM_0:0 op=0xf06 n=1 i=0 text=Trigger Id = 0xa. | Trigger Id = 0xa.\n"
       "STM Info cfg=-1 src=0x0/STM_0:0 op=0xf08 n=2 i=0 text=Frequency = 1000. | Frequency = 1000.\n"
       "STM Info cfg=-1 src=0x0/STM_0:0 op=0xf0a n=3 i=0 text=XSync Flag = 0x33. | XSync Flag = 0x33.\n"
       "STM Info cfg=-1 src=0x0/STM_0:0 op=0xfe n=4 i=0 text=Flag. | Flag.\n"
       "-- end\n"},
      {"master and general errors", false, false, "105 21F F203 2AB",
       "Error cfg=-1 src=-1/Unknown type=0x2 code=0x1f n=1 i=0 | Master Error. Code = 0x1f. Master = 5.\n"
       "Error cfg=-1 src=-1/Unknown type=0xf2 code=0x3 n=2 i=0 | General Error. Code = 0x3.\n"
       "Error cfg=-1 src=-1/Unknown type=0x2 code=0xab n=3 i=0 | Master Error. Code = 0xab. Master = 0.\n"
       "-- end\n"},
      {"unsupported opcode with no ASYNC after it comes out at the end", false, false, "F0C0",
       "-- end\n"
       "Error cfg=0 src=-1/Unknown type=0x0 code=0x0 n=0 i=0 | Error \"Unsupported STM opcode 0xf0c\" decoding STM "
       "trace\n"},
      {"unsupported opcode then ASYNC", false, false, "F0C" + fs(21) + "0 441",
       "Error cfg=0 src=-1/Unknown type=0x0 code=0x0 n=0 i=0 | Error \"Unsupported STM opcode 0xf0c\" decoding STM "
       "trace\n"
       "STM Data cfg=-1 src=0x0/STM_0:0 op=0x4 n=1 i=0 text=Data | 0x41 (65). Size = 8 bit.\n"
       "-- end\n"},
      {"require ASYNC skips what comes before it", false, true, "441" + fs(21) + "0 442",
       "STM Data cfg=-1 src=0x0/STM_0:0 op=0x4 n=1 i=0 text=Data | 0x42 (66). Size = 8 bit.\n"
       "-- end\n"},
      {"text mode: Hello! up to the line feed, the NUL after it adds nothing", true, false, "66C6C6548 6000A216F",
       "STM Text cfg=-1 src=0x0/STM_0:0 op=0x6 n=1 i=0 text=Hello! | Hello!\n"
       "-- end\n"},
      {"text mode: a channel switch hands on the text of the old channel", true, false, "301 461 302 462",
       "STM Text cfg=-1 src=0x1/STM_0:1 op=0x4 n=3 i=0 text=a | a\n"
       "-- end\n"
       "STM Text cfg=-1 src=0x2/STM_0:2 op=0x4 n=4 i=0 text=b | b\n"},
      {"text mode: FLAG while text is pending", true, false, "441 FE",
       "STM Text cfg=-1 src=0x0/STM_0:0 op=0xfe n=1 i=0 text=A | A\n"
       "STM Info cfg=-1 src=0x0/STM_0:0 op=0xfe n=1 i=0 text=Flag. | Flag.\n"
       "-- end\n"},
      {"text mode: D4 hands on the text and is still a data event", true, false, "442 C7",
       "STM Text cfg=-1 src=0x0/STM_0:0 op=0xc n=1 i=0 text=B | B\n"
       "STM Data cfg=-1 src=0x0/STM_0:0 op=0xc n=1 i=0 text=Data | 0x7 (7). Size = 4 bit.\n"
       "-- end\n"},
      {"text mode: carriage return and line feed give the line and an empty text", true, false, "478 50A0D",
       "STM Text cfg=-1 src=0x0/STM_0:0 op=0x5 n=1 i=0 text=x | x\n"
       "STM Text cfg=-1 src=0x0/STM_0:0 op=0x5 n=1 i=0 text= | \n"
       "-- end\n"},
      {"text mode: NUL ends pending text only", true, false, "441 400 400",
       "STM Text cfg=-1 src=0x0/STM_0:0 op=0x4 n=1 i=0 text=A | A\n"
       "-- end\n"},
      {"text mode: an error hands on the pending text first", true, false, "441 F203",
       "STM Text cfg=-1 src=0x0/STM_0:0 op=0xf2 n=1 i=0 text=A | A\n"
       "Error cfg=-1 src=-1/Unknown type=0xf2 code=0x3 n=1 i=0 | General Error. Code = 0x3.\n"
       "-- end\n"},
      // The closing NULL nibble that pads the byte is the last packet decoded.
      {"text mode: text still pending at the end of the input", true, false, "45A",
       "-- end\n"
       "STM Text cfg=-1 src=0x0/STM_0:0 op=0x0 n=2 i=0 text=Z | Z\n"},
  };
  // Each row runs twice and must give the same text both ways.
  for (const Case& row : table) {
    const auto bytes = nibbles(row.stream);
    // A chunk one byte longer than the input makes the whole stream a single decode call.
    EXPECT_EQ(decodeAll(row.textMode, row.requireAsync, bytes, bytes.size() + 1), row.expected) << row.name;
    // Byte by byte every packet is split over calls; each event still comes exactly once.
    EXPECT_EQ(decodeAll(row.textMode, row.requireAsync, bytes, 1), row.expected) << row.name << " (byte by byte)";
  }
}

TEST(STMDecoderTest, SourceIsRegisteredOnceWithItsName) {
  auto decoder = createSTMDecoder(false, false, 3);
  zelkor::EventList events;
  // Master 3, channel 17, two data packets; channel 18; back to channel 17.
  decoder->decode(nibbles("103 311 441 442 312 443 311 444"), events, "");
  // The master and channel packets give no events, only the four data packets do.
  ASSERT_EQ(events.size(), 4u);
  const auto dataSet = decoder->getContext()->getTraceDataSet();
  const auto source = dataSet->getTraceSource(0x30011);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->getName(), "STM_3:17");
  EXPECT_EQ(source->getType(), 5);
  // Events 0, 1 and 3 are all on channel 17, so returning to a channel must give back the very
  // same source object, not a new one.
  for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
    EXPECT_EQ(events[i]->getTraceSourceId(), 0x30011) << i;
    EXPECT_EQ(events[i]->getTraceSource(), source) << i;
    EXPECT_EQ(events[i]->getTraceDataSet(), dataSet) << i;
  }
  ASSERT_TRUE(events[2]->getTraceSource());
  EXPECT_EQ(events[2]->getTraceSource()->getName(), "STM_3:18");
}

TEST(STMDecoderTest, DecodeToBytesGivesPayloadBytesAndNoEvents) {
  auto decoder = createSTMDecoder(false, false, 3);
  zelkor::ByteVector out;
  // D16 0x4241, D8 0x43, then a D4 that adds no byte.
  decoder->decodeToBytes(nibbles("54241 443 C7"), out);
  EXPECT_EQ(out, (zelkor::ByteVector{0x41, 0x42, 0x43}));
  zelkor::EventList events;
  // decodeToBytes keeps nothing that finishDecoding could turn into an event.
  decoder->finishDecoding(events);
  EXPECT_TRUE(events.empty()) << describeAll(events);
}

TEST(STMDecoderTest, PayloadBytesComeOnlyFromTheCallsThatAskForThem) {
  auto decoder = createSTMDecoder(false, false, 3);
  // D8 0x41 and D8 0x42 as events only: no bytes are kept for a later call.
  zelkor::EventList events;
  // After these events, the next decodeToBytes call must return 0x43 alone.
  decoder->decode(nibbles("441 442"), events, "");
  EXPECT_EQ(events.size(), 2u);
  zelkor::ByteVector out;
  // The trailing NULL nibble completes the last byte of the packed stream.
  decoder->decodeToBytes(nibbles("443 0"), out);
  EXPECT_EQ(out, (zelkor::ByteVector{0x43}));
  // Events and bytes of one call: D16 0x4544.
  events.clear();
  std::vector<std::uint8_t> bytes;
  // This overload fills both the event list and the byte list in one call; D16 0x4544 gives bytes
  // 0x44, 0x45.
  decoder->decode(nibbles("54544 0"), events, bytes, true, false);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x44, 0x45}));
}

TEST(STMDecoderTest, PacketSplitOverTwoCallsGivesItsEventOnceInTheSecond) {
  // D64 0x1122334455667788, then a NULL nibble: nine bytes.
  const auto bytes = nibbles("71122334455667788 0");
  // Splits 1 to 8 keep both halves non-empty and cover every byte boundary inside the nine bytes.
  for (std::size_t split = 1; split < bytes.size(); ++split) {
    auto decoder = createSTMDecoder(false, false, 3);
    zelkor::EventList first, second;
    decoder->decode(zelkor::ByteVector(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(split)), first, "");
    decoder->decode(zelkor::ByteVector(bytes.begin() + static_cast<std::ptrdiff_t>(split), bytes.end()), second, "");
    // Until the packet is complete, the first call gives no event.
    EXPECT_TRUE(first.empty()) << split;
    EXPECT_EQ(describeAll(second),
              "STM Data cfg=-1 src=0x0/STM_0:0 op=0x7 n=0 i=0 text=Data | 0x1122334455667788 (1234605616436508552). "
              "Size = 64 bit.\n")
        << split;
  }
}

TEST(STMDecoderTest, TextThatNeverEndsIsHandedOnInBoundedPieces) {
  // D64 packets of eight 'a' characters and no line end.
  const std::size_t packets = DecoderContextImpl::kMaxTextLength / 8 + 13;
  std::string stream;
  // Each D64 packet carries eight bytes of 0x61, the character 'a'.
  for (std::size_t i = 0; i < packets; ++i) stream += "76161616161616161";
  auto decoder = createSTMDecoder(true, false, 3);
  zelkor::EventList events;
  decoder->decode(nibbles(stream), events, "");
  // The events must be there before finishDecoding: a text that reaches the limit is handed on at
  // once, not held for a line end.
  EXPECT_FALSE(events.empty()) << "a text as long as the limit is handed on before the end of the input";
  decoder->finishDecoding(events);
  std::size_t total = 0;
  for (const auto& event : events) {
    auto text = std::dynamic_pointer_cast<vexaov::STMTextEvent>(event);
    ASSERT_TRUE(text) << describe(event);
    EXPECT_LE(text->getText().size(), DecoderContextImpl::kMaxTextLength);
    EXPECT_EQ(text->getText().find_first_not_of('a'), std::string::npos);
    total += text->getText().size();
  }
  // Joined together, the pieces must hold every character the packets carried.
  EXPECT_EQ(total, packets * 8) << "no character is lost";
}

// Lets the test see how many bytes the stream decoder holds.
class ProbedContext : public DecoderContextImpl {
 public:
  using DecoderContextImpl::DecoderContextImpl;
  // Gives the test the size of the protected buffer in which the context holds undecoded bytes.
  std::size_t heldBytes() const { return m_Buffer.size(); }
};

TEST(STMDecoderTest, StreamWithoutAsyncDoesNotGrowMemory) {
  // 0xFF is all F nibbles, as at the start of an ASYNC, and 0x00 is all NULL nibbles; 0x5A is
  // neither.
  for (std::uint8_t fill : {std::uint8_t(0x5A), std::uint8_t(0xFF), std::uint8_t(0x00)}) {
    // With ASYNC required and none in the input, nothing is ever decoded, so only what the buffer
    // holds changes.
    auto context = std::make_shared<ProbedContext>(false, true, 3);
    STMDecoderImpl decoder(context);
    zelkor::EventList events;
    for (int i = 0; i < 64; ++i) {
      // Each fill sends 64 calls of 64 KiB (4 MiB in all), and after every call fewer than 1024
      // bytes may stay held.
      decoder.decode(zelkor::ByteVector(64 * 1024, fill), events, "");
      ASSERT_LT(context->heldBytes(), 1024u) << int(fill) << " after " << i + 1 << " chunks";
    }
    EXPECT_TRUE(events.empty());
    // An ASYNC still synchronises afterwards: F nibbles (completing any run already held), a 0, then D8 0x41.
    decoder.decode(nibbles(fs(22) + "0 441"), events, "");
    EXPECT_EQ(describeAll(events), "STM Data cfg=-1 src=0x0/STM_0:0 op=0x4 n=1 i=0 text=Data | 0x41 (65). Size = 8 bit.\n")
        << int(fill);
  }
}

// Throws from the report of the first data packet carrying 0x34.
class RefusingContext : public DecoderContextImpl {
 public:
  using DecoderContextImpl::DecoderContextImpl;
  // Throws only the first time 0x34 is reported; m_Refused lets the same packet go through when it
  // is decoded again.
  void onData(std::uint8_t size, std::uint64_t value, bool marker) override {
    if (value == 0x34 && !m_Refused) {
      m_Refused = true;
      throw vexaov::Exception("test", 1, "report refused");
    }
    DecoderContextImpl::onData(size, value, marker);
  }

 private:
  bool m_Refused = false;
};

// A packet whose report throws becomes an error event (tagged after the events before it; the packet is counted
// once) and decoding resumes after the next ASYNC; without one, the next call starts again at that packet.
TEST(STMDecoderTest, PacketWhoseReportThrowsBecomesAnErrorEvent) {
  // An ASYNC here is 22 F nibbles then a 0.
  const std::string async = fs(22) + "0";
  const std::string error =
      "Error cfg=0 src=-1/Unknown type=0x0 code=0x0 n=72057594037927938 i=0 | Error \"report refused\" decoding STM "
      "trace\n";
  {
    STMDecoderImpl decoder(std::make_shared<RefusingContext>(false, false, 3));
    zelkor::EventList events;
    // 0x12 comes out, 0x34 throws and becomes the error, 0x56 is skipped until the next ASYNC, and
    // 0x78 after that ASYNC comes out.
    decoder.decode(nibbles(async + "412 434 456" + async + "478"), events, "");
    EXPECT_EQ(describeAll(events),
              "STM Data cfg=-1 src=0x0/STM_0:0 op=0x4 n=1 i=0 text=Data | 0x12 (18). Size = 8 bit.\n" + error +
                  "STM Data cfg=-1 src=0x0/STM_0:0 op=0x4 n=3 i=0 text=Data | 0x78 (120). Size = 8 bit.\n");
  }
  {
    STMDecoderImpl decoder(std::make_shared<RefusingContext>(false, false, 3));
    zelkor::EventList first, second;
    // Here no ASYNC follows the refused packet, so the first call ends with the error.
    decoder.decode(nibbles(async + "412 434 456"), first, "");
    EXPECT_EQ(describeAll(first),
              "STM Data cfg=-1 src=0x0/STM_0:0 op=0x4 n=1 i=0 text=Data | 0x12 (18). Size = 8 bit.\n" + error);
    // The next call starts again at the 0x34 packet; its report now succeeds, and 0x56 follows.
    decoder.decode(nibbles("0"), second, "");
    EXPECT_EQ(describeAll(second),
              "STM Data cfg=-1 src=0x0/STM_0:0 op=0x4 n=2 i=0 text=Data | 0x34 (52). Size = 8 bit.\n"
              "STM Data cfg=-1 src=0x0/STM_0:0 op=0x4 n=3 i=0 text=Data | 0x56 (86). Size = 8 bit.\n");
  }
}

}  // namespace
}  // namespace stm
