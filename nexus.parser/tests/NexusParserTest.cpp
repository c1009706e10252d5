// Splitting messages into fields: carried bytes, choice of the description source, cutting of packets, the errors
// that leave a message unparsed, and the message accessors.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Configuration.h"
#include "nexus.parser/NexusParser.h"
#include "nexus.parser/tests/NexusStreamWriter.h"
#include "nexus.parser/tests/TestFolder.h"

namespace {

using nexus_test::PacketBits;
using vexaov::FixedBitset;
using vexaov::NexusMessage;
using vexaov::NexusMessageList;
using vexaov::NexusParser;

// Builds one FieldSpecs element. rules is raw XML placed inside it, such as a ConditionalSize
// element.
std::string field(const std::string& name, unsigned long size, bool fixed = false, bool boundary = false,
                  const std::string& rules = "") {
  return "<FieldSpecs><Name>" + name + "</Name><Size>" + std::to_string(size) + "</Size><FixedLength>" +
         (fixed ? "true" : "false") + "</FixedLength><PacketBoundary>" + (boundary ? "true" : "false") +
         "</PacketBoundary>" + rules + "</FieldSpecs>";
}
// Wraps the field elements into a NexusMessage element with the given name and TCODE.
std::string message(unsigned tcode, const std::string& name, const std::string& fields) {
  return "<NexusMessage><MessageName>" + name + "</MessageName><TCODE>" + std::to_string(tcode) + "</TCODE>" +
         fields + "</NexusMessage>";
}
// A NexusSource with the given id. The SourceMask element is written only when mask is non-empty.
std::string source(unsigned long id, const std::string& messages, const std::string& mask = "") {
  return "<NexusSource><SourceId>" + std::to_string(id) + "</SourceId><SourceName>S</SourceName>" +
         (mask.empty() ? "" : "<SourceMask>" + mask + "</SourceMask>") + messages + "</NexusSource>";
}
std::string parserDocument(const std::string& sources) {
  return "<NexusSources><Version>1</Version>" + sources + "</NexusSources>";
}

// 2^32 - 1. As a SourceId it gives a source that takes any id. As a field Size it makes the field
// take the rest of its packet, as the cut cases show.
constexpr unsigned long kAll = 4294967295ul;

// TCODE (6), SRC (4), then a message-specific tail.
std::string withSource(unsigned tcode, const std::string& name, const std::string& tail) {
  return message(tcode, name, field("TCODE", 6, true) + field("SRC", 4, true) + tail);
}

// Parser over a description written into its own folder.
struct ParserFixture {
  nexus_test::TestFolder folder;
  std::unique_ptr<NexusParser> parser;
  explicit ParserFixture(const std::string& description) {
    parser = std::make_unique<NexusParser>(folder.write("d.xml", description).c_str());
  }
  // Each inner vector is one message. All are written back to back and padded to whole words, so
  // one parseMessages call takes everything. The returned status is not checked.
  NexusMessageList parse(const std::vector<std::vector<PacketBits>>& messages, bool inhibit = false,
                         std::uint32_t encoderId = 0) {
    std::vector<std::uint8_t> bytes;
    for (const auto& m : messages) nexus_test::writeMessage(bytes, m);
    nexus_test::padToWords(bytes);
    NexusMessageList out;
    parser->parseMessages(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, out, inhibit, encoderId);
    return out;
  }
};

// With the header on and index 0, the text starts with "Message 0: " followed by one line per
// field.
std::string fieldsText(const NexusMessage& m) {
  std::ostringstream out;
  std::uint64_t index = 0;
  m.print(out, index, true);
  return out.str();
}

TEST(NexusParserTest, BytesThatDoNotFillAWordWaitForTheNextCall) {
  ParserFixture f(parserDocument(source(kAll, message(3, "M", field("TCODE", 6, true) + field("D", kAll, false, true)))));
  // A message of 4 bytes, then one of 8 bytes.
  std::vector<std::uint8_t> bytes;
  // A 24-bit packet takes 4 bytes of 6 bits, and a 48-bit packet takes 8 bytes. Three bytes are
  // less than a word, so the first call yields nothing and holds them.
  nexus_test::writeMessage(bytes, {{3 | (1u << 6), 24}});
  nexus_test::writeMessage(bytes, {{3 | (2u << 6), 48}});
  ASSERT_EQ(bytes.size(), 12u);
  NexusMessageList out;
  EXPECT_EQ(f.parser->parseMessages(bytes.data(), 3, 0, out, false), 0);
  EXPECT_TRUE(out.empty());
  // reset drops the three held bytes. Without it, the next call would put bytes 0..5 behind them
  // and misread the stream.
  f.parser->reset();
  // Of these six bytes only the first word is whole, and it is the first message. Bytes 4 and 5
  // wait, and the next call's 6 bytes complete the 8-byte second message.
  EXPECT_EQ(f.parser->parseMessages(bytes.data(), 6, 0, out, false), 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(f.parser->parseMessages(bytes.data() + 6, 6, 0, out, false), 0);
  ASSERT_EQ(out.size(), 2u);
  // D takes the rest of the 48-bit packet after the 6-bit TCODE: 42 bits holding 2.
  EXPECT_EQ(out[1]->getFieldByName("D", 1).lowWord(), 2u);
  EXPECT_EQ(out[1]->getFieldByName("D", 1).size(), 42u);
}

TEST(NexusParserTest, ResetThenTheSameBytesGiveTheSameMessages) {
  ParserFixture f(parserDocument(source(kAll, message(3, "M", field("TCODE", 6, true) + field("D", kAll, false, true)))));
  std::vector<std::uint8_t> bytes;
  nexus_test::writeMessage(bytes, {{3 | (5u << 6), 24}});
  nexus_test::writeMessage(bytes, {{3 | (9u << 6), 30}});
  nexus_test::padToWords(bytes);
  NexusMessageList first, second;
  // The first list is parsed in two calls, split inside the first message. The second list is
  // parsed in one call after reset. The printed fields must match, so the split leaves no trace.
  f.parser->parseMessages(bytes.data(), 5, 0, first, false);
  f.parser->parseMessages(bytes.data() + 5, static_cast<std::uint32_t>(bytes.size() - 5), 0, first, false);
  f.parser->reset();
  f.parser->parseMessages(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, second, false);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(fieldsText(*first[i]), fieldsText(*second[i]));
}

// Which description source a message is split with.
struct SourceCase {
  const char* label;
  std::string sources;
  unsigned tcode;
  unsigned sourceBits;
  bool inhibit;
  std::uint32_t encoderId;
  std::string expected;  // message name, or the error text
};

class SourceChoiceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourceChoiceTest, MessageNameOrError) {
  const SourceCase& c = GetParam();
  ParserFixture f(parserDocument(c.sources));
  // A single 12-bit packet: 6 bits of TCODE, 4 bits of SRC and the 2-bit X that ends it.
  const auto out = f.parse({{{c.tcode | (c.sourceBits << 6), 12}}}, c.inhibit, c.encoderId);
  ASSERT_EQ(out.size(), 1u);
  // Unparsed messages are compared by their error text instead of their name, so one expected
  // string covers both outcomes.
  EXPECT_EQ(out[0]->isParsed() ? out[0]->name() : out[0]->error(), c.expected);
}

// Two bits with a packet boundary close the 12-bit packet after TCODE and SRC.
const std::string kSrcTail = field("X", 2, false, true);

// In these cases, source 1 with mask 3 takes SRC 9. The catch-all source wins over id 3 even
// though it is listed later. TCODE 1 is split by the one source that describes it, even though SRC
// says 2. Unknown ids are printed in hex, so 9 becomes 0x9 and encoder id 12 becomes 0xc.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceChoiceTest,
    ::testing::Values(
        SourceCase{"exact", source(2, withSource(3, "Two", kSrcTail)) + source(5, withSource(3, "Five", kSrcTail)), 3,
                   5, false, 0, "Five"},
        SourceCase{"deviceIdFromTheSourceDescribingIt",
                   source(2, withSource(3, "Two", kSrcTail)) + source(5, withSource(1, "DevId", kSrcTail)), 1, 2,
                   false, 0, "DevId"},
        SourceCase{"maskedSource", source(1, withSource(3, "One", kSrcTail), "3"), 3, 9, false, 0, "One"},
        SourceCase{"catchAllBeforeExact",
                   source(3, withSource(3, "Three", kSrcTail)) + source(kAll, withSource(3, "All", kSrcTail)), 3, 3,
                   false, 0, "All"},
        SourceCase{"unknownSource", source(1, withSource(3, "One", kSrcTail)), 3, 9, false, 0,
                   "Error: Unknown source id 0x9 - can't identify the message structure specifications."},
        // Without source ids in the stream, the encoder's id chooses, not the message bits.
        SourceCase{"inhibitedUsesEncoderId",
                   source(2, withSource(3, "Two", kSrcTail)) + source(5, withSource(3, "Five", kSrcTail)), 3, 2,
                   true, 5, "Five"},
        SourceCase{"inhibitedUnknownEncoderId", source(2, withSource(3, "Two", kSrcTail)), 3, 2, true, 12,
                   "Error: Unknown source id 0xc - can't identify the message structure specifications."}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.label; });

TEST(NexusParserTest, WorkedCaseWithAndWithoutSourceField) {
  ParserFixture f(parserDocument(source(
      kAll, message(5, "W", field("TCODE", 6, true) + field("SRC", 4, true) + field("ADDR", 2, true, true) +
                                field("DATA", 30, true, true)))));
  // The first packet has 12 bits: TCODE 5, SRC 3 at bit 6 and ADDR 2 at bit 10. The second packet
  // has 30 bits: DATA 0x2345678, printed as 36984440 in decimal.
  const std::vector<std::vector<PacketBits>> stream = {{{5 | (3u << 6) | (2u << 10), 12}, {0x2345678, 30}}};
  auto out = f.parse(stream);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(fieldsText(*out[0]),
            "Message 0: W\nTCODE, len = 6, data = 0x5 (5)\nSRC, len = 4, data = 0x3 (3)\n"
            "ADDR, len = 2, data = 0x2 (2)\nDATA, len = 30, data = 0x2345678 (36984440)\n");
  EXPECT_EQ(out[0]->getSrcId(), 3);
  // reset comes before the same bytes are parsed again, now with source ids inhibited and encoder
  // id 11.
  f.parser->reset();
  out = f.parse(stream, true, 11);
  ASSERT_EQ(out.size(), 1u);
  // With source ids inhibited the SRC field is left out. ADDR then starts at bit 6 and reads the 2
  // bits that held SRC, which gives 3.
  EXPECT_EQ(out[0]->fieldNames(), (std::vector<std::string>{"TCODE", "ADDR", "DATA"}));
  EXPECT_EQ(out[0]->fields()[1].lowWord(), 3u);
  // The source id now comes from the encoder id, not from the stream.
  EXPECT_EQ(out[0]->getSrcId(), 11);
}

// Cutting one 12-bit packet (TCODE 5, then 0b100110) by a tail of field formats.
struct CutCase {
  const char* label;
  std::string tail;
  std::string expected;
};

class FieldCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(FieldCutTest, Dump) {
  ParserFixture f(parserDocument(source(kAll, message(5, "C", field("TCODE", 6, true) + GetParam().tail))));
  // The first packet leaves 6 bits after TCODE: 0x26, binary 100110. The second packet holds 6
  // bits: 0x15, binary 010101, which is 21.
  const auto out = f.parse({{{5 | (0x26u << 6), 12}, {0x15, 6}}});
  ASSERT_EQ(out.size(), 1u);
  std::string text = fieldsText(*out[0]);
  text = text.substr(text.find('\n') + 1);
  text = text.substr(text.find('\n') + 1);  // past the header and the first field (TCODE, or the first packet)
  EXPECT_EQ(text, GetParam().expected);
}

// In restOfPacket, A takes the low 2 bits of 100110 (2), B the other 4 bits (1001, 9) and C the
// whole second packet (21). In boundaryDropsTheRest the 4 bits after A are skipped, so C reads 21.
// In conditionalSize, B is 3 bits because field 1 (A) equals 2, and B reads 001. A size of 0
// leaves the field out of the dump. A fixed 8-bit field facing 6 bits leaves the message unparsed,
// with the packets and the error listed.
INSTANTIATE_TEST_SUITE_P(
    Cuts, FieldCutTest,
    ::testing::Values(
        CutCase{"fixedTooLong", field("A", 8, true),
                "unknown, len = 6, data = 0x15 (21)\n"
                "Error: Invalid Nexus packet - not enough data in this packet for the current field. bits 0x6 "
                "expected field size 0x8\n"},
        CutCase{"shortPadded", field("A", 8) + field("B", 4),
                "A, len = 8, data = 0x26 (38)\nB, len = 4, data = 0x0 (0)\n"},
        CutCase{"restOfPacket", field("A", 2) + field("B", kAll, false, true) + field("C", kAll, false, true),
                "A, len = 2, data = 0x2 (2)\nB, len = 4, data = 0x9 (9)\nC, len = 6, data = 0x15 (21)\n"},
        CutCase{"boundaryDropsTheRest", field("A", 2, false, true) + field("C", 6),
                "A, len = 2, data = 0x2 (2)\nC, len = 6, data = 0x15 (21)\n"},
        CutCase{"boundaryOnLastPacketEnds",
                field("A", 6, false, true) + field("B", 6, false, true) + field("Z", 6) + field("Y", 6),
                "A, len = 6, data = 0x26 (38)\nB, len = 6, data = 0x15 (21)\n"},
        CutCase{"sizeZeroIsAbsent", field("A", 0, true, true) + field("B", 6),
                "B, len = 6, data = 0x26 (38)\n"},
        CutCase{"conditionalSize",
                field("A", 2) +
                    field("B", 0, false, false,
                          "<ConditionalSize><FieldIndex>1</FieldIndex><FieldValueEquals>2</FieldValueEquals>"
                          "<Size>3</Size></ConditionalSize>"),
                "A, len = 2, data = 0x2 (2)\nB, len = 3, data = 0x1 (1)\n"}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.label; });

TEST(NexusParserTest, UndescribedTCodeGivesAMessageWithoutFieldsAndIsReportedOnce) {
  // Two TCODE 7 messages and one TCODE 9 message have no description. Each is still parsed, but
  // with no name and no fields, and getTCode gives 64, as it does for an empty message.
  ParserFixture f(parserDocument(source(kAll, message(3, "M", field("TCODE", 6, true)))));
  testing::internal::CaptureStdout();
  // Messages of at least two bytes: a lone byte with MSEO 3 is idle.
  const auto out = f.parse({{{7, 12}}, {{7 | (1u << 6), 12}}, {{9, 12}}, {{3, 12}}});
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_EQ(out.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& m = out[i];
    EXPECT_TRUE(m->isParsed());
    EXPECT_EQ(m->name(), "");
    EXPECT_TRUE(m->fields().empty());
    EXPECT_TRUE(m->fieldNames().empty());
    EXPECT_EQ(m->getTCode(), 64u);
  }
  // A described TCODE next to them is split as usual.
  EXPECT_EQ(out[3]->getTCode(), 3u);
  EXPECT_EQ(out[3]->name(), "M");
  const std::string line = "Error: Unknown tcode 0x7 - can't identify the message structure specifications.";
  // find equal to rfind means the line for 0x7 occurs at most once, although two TCODE 7 messages
  // came. The next check makes it exactly once.
  EXPECT_EQ(log.find(line), log.rfind(line));
  EXPECT_NE(log.find(line), std::string::npos);
  // The undescribed 0x9 is logged too, with the parser's error prefix.
  EXPECT_NE(log.find("[vexa.ov.nexus.parser] ERROR: Error: Unknown tcode 0x9"), std::string::npos);
}

TEST(NexusParserTest, ASizeRuleOverflowLeavesOnlyThatMessageUnparsed) {
  // When field 1 (W) equals 1, R is 4 bits instead of 2.
  const std::string rule =
      "<ConditionalSize><FieldIndex>1</FieldIndex><FieldValueEquals>1</FieldValueEquals><Size>4</Size>"
      "</ConditionalSize>";
  ParserFixture f(parserDocument(source(kAll, message(3, "M", field("TCODE", 6, true) + field("W", 40) + field("R", 2, false, false, rule)))));
  // In each 48-bit packet, W is the 40 bits above TCODE. W is 1 in the first and third messages
  // and 1 << 34 in the second. That value makes the size rule's conversion overflow, with the
  // error text checked below.
  const auto out = f.parse({{{3 | (1ull << 6), 48}}, {{3 | (1ull << 40), 48}}, {{3 | (1ull << 6), 48}}});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0]->isParsed());
  // R got the 4 bits that the rule chose.
  EXPECT_EQ(out[0]->fields()[2].size(), 4u);
  EXPECT_FALSE(out[1]->isParsed());
  EXPECT_EQ(out[1]->error(), "fixed_bitset::to_ulong overflow");
  // The failed message keeps the fields cut before the failure, here only TCODE. The third message
  // is split normally after it.
  EXPECT_EQ(out[1]->fields().size(), 1u);
  EXPECT_TRUE(out[2]->isParsed());
}

TEST(NexusParserTest, WithoutDescriptionEveryMessageIsUnparsed) {
  // Without a description, every message is unparsed with the same error text.
  NexusParser parser(nullptr);
  std::vector<std::uint8_t> bytes;
  nexus_test::writeMessage(bytes, {{0x2C5, 12}});
  nexus_test::padToWords(bytes);
  NexusMessageList out;
  parser.parseMessages(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, out, false);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FALSE(out[0]->isParsed());
  EXPECT_EQ(out[0]->error(),
            "Error: no message format specifiers have been defined, check if the specification xml file exists.");
  // Raw accessors read the first packet.
  EXPECT_EQ(out[0]->getTCode(), 5u);
  // 0x2C5 is binary 1011000101. Its low 6 bits give TCODE 5, and the next 4 bits give the source
  // id 0xB, which is 11.
  EXPECT_EQ(out[0]->getSrcId(), 11);
}

TEST(NexusParserTest, ParserOperationsOnPackets) {
  NexusParser parser(nullptr);
  // One 70-bit packet holding 0x2C5.
  const Nexus::PacketList packets = {FixedBitset(70, 0x2C5)};
  const FixedBitset tcode = parser.getTCode(packets);
  const FixedBitset src = parser.getSrcId(packets);
  // Both results keep the packet's 70-bit width. Only their low bits carry the values 5 and 0xB.
  EXPECT_EQ(tcode.size(), 70u);
  EXPECT_EQ(tcode.lowWord(), 5u);
  EXPECT_EQ(src.size(), 70u);
  EXPECT_EQ(src.lowWord(), 0xBu);
  EXPECT_EQ(parser.getName(), "Default plugin");
  EXPECT_EQ(parser.getVersion(), "0.0");
}

// ---- message accessors ----

NexusMessage tcodeSrcUaddr() {
  // A three-field message: TCODE 4 in 6 bits, SRC 2 in 4 bits and UADDR 0xABC in 20 bits.
  return NexusMessage("M", {"TCODE", "SRC", "UADDR"}, {FixedBitset(6, 4), FixedBitset(4, 2), FixedBitset(20, 0xABC)});
}

TEST(NexusMessageTest, FieldLookupByName) {
  const NexusMessage m = tcodeSrcUaddr();
  // Here the second lookup argument does not change which field matches: 2, 1 and 0xFFFFFFFF all
  // give UADDR.
  EXPECT_EQ(&m.getFieldByName("UADDR", 2), &m.fields()[2]);
  EXPECT_EQ(&m.getFieldByName("UADDR", 1), &m.fields()[2]);
  EXPECT_EQ(m.findFieldByName("UADDR", 0xFFFFFFFFu), &m.fields()[2]);
  // A missing name never yields another field's value, whatever was looked up before.
  EXPECT_EQ(m.findFieldByName("FADDR", 1), nullptr);
  // For a missing or empty name, getFieldByName returns an empty field of size 0 and value 0,
  // while findFieldByName returns nullptr.
  EXPECT_EQ(m.getFieldByName("FADDR", 1).size(), 0u);
  EXPECT_EQ(m.getFieldByName("", 0).size(), 0u);
  EXPECT_EQ(m.getFieldByName("FADDR", 2).lowWord(), 0u);
  // A default message has no fields, so any lookup yields nullptr.
  NexusMessage unparsed;
  EXPECT_EQ(unparsed.findFieldByName("TCODE", 0), nullptr);
}

// One message, with the TCODE, source id and timestamp that its accessors must give.
struct AccessorCase {
  const char* label;
  NexusMessage message;
  unsigned tcode;
  int srcId;
  std::uint64_t timestamp;
};

class MessageAccessorTest : public ::testing::TestWithParam<AccessorCase> {};

TEST_P(MessageAccessorTest, CodeSourceAndTimestamp) {
  const AccessorCase& c = GetParam();
  EXPECT_EQ(c.message.getTCode(), c.tcode);
  EXPECT_EQ(c.message.getSrcId(), c.srcId);
  EXPECT_EQ(c.message.getTimestamp(), c.timestamp);
}

// An empty message gives TCODE 64, source id -1 and timestamp 0. Without a SRC field, the source
// id is the fourth constructor argument, 9. TSTAMP gives the timestamp when it is the last of
// three fields. It gives 0 when it is one of two fields or is not last, and those cases give
// source id 0.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessageAccessorTest,
    ::testing::Values(
        AccessorCase{"empty", NexusMessage(), 64, -1, 0},
        AccessorCase{"withSource", tcodeSrcUaddr(), 4, 2, 0},
        AccessorCase{"noSourceFieldReportsEncoderId",
                     NexusMessage("M", {"TCODE", "ICNT", "TSTAMP"},
                                  {FixedBitset(6, 3), FixedBitset(8, 1), FixedBitset(40, 0x12345678ABull)}, 9),
                     3, 9, 0x12345678ABull},
        AccessorCase{"twoFieldsHaveNoTimestamp",
                     NexusMessage("M", {"TCODE", "TSTAMP"}, {FixedBitset(6, 3), FixedBitset(8, 1)}), 3, 0, 0},
        AccessorCase{"timestampNotLast",
                     NexusMessage("M", {"TCODE", "TSTAMP", "X"}, {FixedBitset(6, 3), FixedBitset(8, 1), FixedBitset(2, 1)}),
                     3, 0, 0}),
    [](const ::testing::TestParamInfo<AccessorCase>& info) { return info.param.label; });

TEST(NexusMessageTest, DumpOfNarrowWideAndVeryWideFields) {
  // 64 bits, then 32 more bits holding 0x2A, then cut to 70 bits. The 6 bits of 0x2A stay just
  // above the first 64 bits.
  FixedBitset veryWide(64, 0x0123456789ABCDEFull);
  veryWide.append32(0x2A);
  veryWide.resize(70);
  const NexusMessage m("Dump", {"B8", "B64", "B70"},
                       {FixedBitset(8, 0xFE), FixedBitset(64, 0xFEDCBA9876543210ull), veryWide});
  std::uint64_t index = 12;
  std::ostringstream out;
  m.print(out, index, true);
  // The 8-bit field shows hex and decimal, and the 64-bit field shows hex only. The 70-bit field
  // shows 32 hex digits, high part first. The header carries the index 12 that was passed in.
  EXPECT_EQ(out.str(),
            "Message 12: Dump\n"
            "B8, len = 8, data = 0xfe (254)\n"
            "B64, len = 64, data = 0xfedcba9876543210\n"
            "B70, len = 70, data = 0x000000000000002a0123456789abcdef\n");
  std::ostringstream noHeader;
  m.print(noHeader, index, false);
  // Without the header, the text starts at the first field.
  EXPECT_EQ(noHeader.str().substr(0, 3), "B8,");
}

}  // namespace

namespace {

// One configuration, whose blocks go inside Configuration. It also holds the version and family
// the parser must then report.
struct ConfigCase {
  const char* label;
  std::string blocks;  // top-level configuration blocks
  std::string log;     // the one error line expected, empty for none
  std::string version;
  std::string family;
};

// One StringAttribute with its default value, the form from which version and family are read.
std::string stringAttribute(const std::string& name, const std::string& value) {
  return "<StringAttribute><Name>" + name + "</Name><DefaultValue>" + value + "</DefaultValue></StringAttribute>";
}

class ParserConfigTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ParserConfigTest, ReadsTraceVersionAndProcessorFamily) {
  const ConfigCase& c = GetParam();
  nexus_test::TestFolder folder;
  const std::string path = folder.write(
      "config.xml", "<VEXAOV><Configuration><Name>C</Name><Version>1.0</Version>" + c.blocks + "</Configuration></VEXAOV>");
  auto configuration = vexaov::Plugin::loadConfigFromXml(path);
  ASSERT_TRUE(configuration);
  NexusParser parser(nullptr);
  testing::internal::CaptureStdout();
  // setConfig is where a missing block or attribute is logged, so only this call's output is
  // captured.
  parser.setConfig(configuration);
  const std::string log = testing::internal::GetCapturedStdout();
  // The parser keeps the same configuration object it was given.
  EXPECT_EQ(parser.getConfig(), configuration);
  if (c.log.empty()) {
    EXPECT_EQ(log, "");
  } else {
    EXPECT_NE(log.find("[vexa.ov.nexus.parser] ERROR: " + c.log + "\n"), std::string::npos) << log;
  }
  EXPECT_EQ(parser.traceVersion(), c.version);
  EXPECT_EQ(parser.processorFamily(), c.family);
}

// Without a General config block, neither value is read. Without the version, the family is not
// read either, even though it is present. Without the family, the version 2 is still kept.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ParserConfigTest,
    ::testing::Values(
        ConfigCase{"noBlock", "<ConfigBlock><Name>Other</Name></ConfigBlock>",
                   "[applyConfig]: missing General config block", "", ""},
        ConfigCase{"noVersion", "<ConfigBlock><Name>General config</Name>" + stringAttribute("Processor Family", "RV") +
                                    "</ConfigBlock>",
                   "[applyConfig]: missing 'Nexus Trace Version' attr", "", ""},
        ConfigCase{"noFamily", "<ConfigBlock><Name>General config</Name>" + stringAttribute("Nexus Trace Version", "2") +
                                   "</ConfigBlock>",
                   "[applyConfig]: missing 'Processor Family' attr", "2", ""},
        ConfigCase{"both", "<ConfigBlock><Name>General config</Name>" + stringAttribute("Nexus Trace Version", "2") +
                               stringAttribute("Processor Family", "RV") + "</ConfigBlock>",
                   "", "2", "RV"}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return info.param.label; });

}  // namespace
