// The MSEO state machine: packets and messages from port bytes, breaks of invalid sequences and of overlong
// messages, and messages spread over several calls.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "nexus.parser/MSEO_Translator.h"

namespace {

using Nexus::MSEO_Translator;

// A port byte: MSEO in bits 0 and 1, MDO in bits 2 to 7.
std::uint8_t portByte(unsigned mseo, unsigned mdo) { return static_cast<std::uint8_t>((mdo << 2) | mseo); }

// Packets written as "size:value" (value in hex), packets joined by " ", messages by " | ".
std::string describe(const Nexus::PacketMessages& messages) {
  std::string text;
  for (const auto& message : messages) {
    if (!text.empty()) text += " | ";
    for (std::size_t i = 0; i < message.size(); ++i) {
      char value[32];
      std::snprintf(value, sizeof value, "%u:%llx", message[i].size(),
                    static_cast<unsigned long long>(message[i].lowWord()));
      text += (i ? " " : "") + std::string(value);
    }
  }
  return text;
}

struct TranslateCase {
  const char* label;
  std::vector<std::pair<unsigned, unsigned>> bytes;  // (MSEO, MDO)
  std::string expected;
  std::string finalState;
};

class MseoTranslateTest : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(MseoTranslateTest, MessagesAndFinalState) {
  std::vector<std::uint8_t> bytes;
  for (const auto& b : GetParam().bytes) bytes.push_back(portByte(b.first, b.second));
  MSEO_Translator translator;
  Nexus::PacketMessages out;
  translator.translate(bytes.data(), bytes.data() + bytes.size(), out);
  EXPECT_EQ(describe(out), GetParam().expected);
  ASSERT_NE(translator.currentState(), nullptr);
  EXPECT_EQ(translator.currentState()->getName(), GetParam().finalState);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, MseoTranslateTest,
    ::testing::Values(
        // Idle first byte, then one 18-bit packet: first MDO in bits 0-5, last in 12-17.
        TranslateCase{"idleThenOnePacket", {{3, 9}, {0, 1}, {0, 2}, {3, 3}}, "18:3081", "End_Message"},
        TranslateCase{"twoPackets", {{0, 1}, {1, 2}, {0, 3}, {0, 4}, {3, 5}}, "12:81 18:5103", "End_Message"},
        // A stream entered with MSEO 1: the byte is a packet of the message later bytes continue.
        TranslateCase{"enteredAtPacketEnd", {{1, 7}, {0, 1}, {3, 2}}, "6:7 12:81", "End_Message"},
        // MSEO 2 after a start: the partial message is dropped, a filler marks it, the byte is a message itself.
        TranslateCase{"breakAfterStart", {{3, 0}, {0, 5}, {2, 9}}, "6:3f | 6:9", "End_Message"},
        TranslateCase{"breakInPacket", {{0, 1}, {1, 2}, {0, 3}, {2, 9}, {0, 4}, {3, 5}}, "6:3f | 6:9 | 12:144",
                      "End_Message"},
        TranslateCase{"twoInIdle", {{3, 0}, {2, 4}}, "6:4", "End_Message"},
        TranslateCase{"twoAfterEnd", {{0, 1}, {3, 2}, {2, 4}}, "12:81 | 6:4", "End_Message"},
        TranslateCase{"idleBetweenMessages", {{0, 1}, {3, 2}, {3, 0}, {3, 0}, {0, 3}, {3, 4}}, "12:81 | 12:103",
                      "End_Message"},
        TranslateCase{"unfinished", {{0, 1}, {0, 2}}, "", "Normal"}),
    [](const ::testing::TestParamInfo<TranslateCase>& info) { return info.param.label; });

TEST(MseoTranslatorTest, MessageOverThreeCallsComesOutOnceWhole) {
  const std::vector<std::uint8_t> bytes = {portByte(0, 1), portByte(1, 2), portByte(0, 3), portByte(0, 4),
                                           portByte(3, 5)};
  MSEO_Translator translator;
  Nexus::PacketMessages out;
  translator.translate(bytes.data(), bytes.data() + 2, out);
  translator.translate(bytes.data() + 2, bytes.data() + 3, out);
  EXPECT_TRUE(out.empty());
  translator.translate(bytes.data() + 3, bytes.data() + 5, out);
  EXPECT_EQ(describe(out), "12:81 18:5103");
}

TEST(MseoTranslatorTest, TwelveBytePacketContinuesInOverflowWords) {
  std::vector<std::uint8_t> bytes;
  for (unsigned i = 0; i < 11; ++i) bytes.push_back(portByte(0, i == 10 ? 0x30 : 0));
  bytes.push_back(portByte(3, 0x2A));
  MSEO_Translator translator;
  Nexus::PacketMessages out;
  translator.translate(bytes.data(), bytes.data() + bytes.size(), out);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), 1u);
  const vexaov::FixedBitset& packet = out[0][0];
  ASSERT_EQ(packet.size(), 72u);
  // Bits 64 and 65 are bits 4 and 5 of the 11th MDO; bits 66 to 71 the 12th MDO.
  ASSERT_EQ(packet.overflowWords().size(), 1u);
  EXPECT_EQ(packet.overflowWords()[0], 0x3u | (0x2Au << 2));
  EXPECT_EQ(packet.lowWord() >> 60, 0x0u);
}

TEST(MseoTranslatorTest, ResetForgetsThePartialMessageAndChoosesTheStartAgain) {
  MSEO_Translator translator;
  Nexus::PacketMessages out;
  const std::vector<std::uint8_t> first = {portByte(0, 1), portByte(0, 2)};
  translator.translate(first.data(), first.data() + first.size(), out);
  translator.reset();
  EXPECT_EQ(translator.currentState(), nullptr);
  // After the reset an MSEO-1 byte starts a packet of a new message.
  const std::vector<std::uint8_t> second = {portByte(1, 7), portByte(3, 1)};
  translator.translate(second.data(), second.data() + second.size(), out);
  EXPECT_EQ(describe(out), "6:7 6:1");
}

TEST(MseoTranslatorTest, FillerValueIsTheConstructorsLowSixBits) {
  MSEO_Translator translator(0x45);
  Nexus::PacketMessages out;
  const std::vector<std::uint8_t> bytes = {portByte(0, 1), portByte(2, 2)};
  translator.translate(bytes.data(), bytes.data() + bytes.size(), out);
  EXPECT_EQ(describe(out), "6:5 | 6:2");
}

// A message longer than the cap breaks off once: its bytes are dropped, one filler marks it, and the next message
// comes out whole.
TEST(MseoTranslatorTest, OverlongMessageBreaksOffOnce) {
  for (std::size_t length : {MSEO_Translator::kMaxMessageBytes, MSEO_Translator::kMaxMessageBytes + 1,
                             3 * MSEO_Translator::kMaxMessageBytes}) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < length; ++i) bytes.push_back(portByte(i % 7 == 6 ? 1 : 0, 1));
    bytes.push_back(portByte(3, 1));
    bytes.push_back(portByte(0, 4));
    bytes.push_back(portByte(3, 5));
    MSEO_Translator translator;
    Nexus::PacketMessages out;
    translator.translate(bytes.data(), bytes.data() + bytes.size(), out);
    ASSERT_EQ(out.size(), 2u) << length;
    if (length <= MSEO_Translator::kMaxMessageBytes) {
      unsigned bits = 0;
      for (const auto& packet : out[0]) bits += packet.size();
      EXPECT_EQ(bits, 6 * length);
    } else {
      EXPECT_EQ(describe({out[0]}), "6:3f") << length;
    }
    EXPECT_EQ(describe({out[1]}), "12:144") << length;
  }
}

}  // namespace
