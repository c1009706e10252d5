// Data Write, Data Read, their with-sync forms and Data Acquisition, through the decoder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "nexus.decoder/tests/EventLines.h"

namespace nexus_test {
namespace {

using ::testing::ElementsAre;

// Data Write with Sync: DSZ and FADDR sit where the architecture expects them (the lookup finds them anyway).
std::shared_ptr<vexaov::NexusMessage> writeSync(std::uint64_t faddr, std::uint64_t dsz, std::uint64_t data,
                                                unsigned dataWidth = 32, unsigned dszWidth = 4) {
  // Fields go in the order DSZ, FADDR, DATA, and FADDR takes message()'s default width. A DSZ
  // width of 48 lets a test pass a DSZ too wide to read as 32 bits.
  return message(13, {{"DSZ", dsz, dszWidth}, {"FADDR", faddr}, {"DATA", data, dataWidth}});
}

// Returns the data record of client `key`. `.at` throws std::out_of_range when the context holds
// no data client under that key.
Nexus::NexusClientInfo::DataTraceInfo& dataOf(const LineRig& rig, std::uint32_t key = 0) {
  return *rig.context().getDataTraceInfoMap().at(key).dataTrace;
}

// Compressed addresses are XORed into the previous address. FADDR 0x1000 gives 0x1000, then UADDR
// 0x0F0 gives 0x10F0, then UADDR 0x010 gives 0x10E0. Plain writes and reads carry no size or
// value, hence "s0 []".
TEST(DataTraceTest, FullThenCompressedAddresses) {
  LineRig rig(0, {});
  EXPECT_THAT(rig.runLines({writeSync(0x1000, 2, 0x3C2), message(5, {{"UADDR", 0x0F0}}),
                             message(6, {{"UADDR", 0x010}})}),
              ElementsAre("Write 0x1000 s2 [0x3c2]", "Write 0x10f0 s0 []", "Read 0x10e0 s0 []"));
  EXPECT_EQ(dataOf(rig).currentAddress, 0x10E0u);
  EXPECT_EQ(dataOf(rig).lastAddress, 0x10E0u);
  // Every event in the batch has event number 1 in the top byte, and the message index restarts at
  // 0 for each run. No event carries a configuration or software context id (-1).
  for (std::size_t i = 0; i < rig.events.size(); ++i) {
    EXPECT_EQ(eventNumber(*rig.events[i]), 1u);
    EXPECT_EQ(messageIndex(*rig.events[i]), i);
    EXPECT_EQ(rig.events[i]->getTraceConfigurationId(), -1);
    EXPECT_EQ(rig.events[i]->getSoftwareContextId(), -1);
  }
  // Read with Sync sets both addresses too.
  EXPECT_THAT(rig.runLines({message(14, {{"FADDR", 0x2000}})}), ElementsAre("Read 0x2000 s0 []"));
  // A full FADDR replaces the address instead of XORing into it, so 0x10E0 becomes 0x2000.
  EXPECT_EQ(dataOf(rig).lastAddress, 0x2000u);
}

// With no full address yet, XORing yields kUnknown, and both addresses stay unknown afterwards.
TEST(DataTraceTest, CompressedAddressBeforeAnyFullAddressIsUnknown) {
  LineRig rig(1, {});
  EXPECT_THAT(rig.runLines({message(5, {{"UADDR", 0x0F0}}), message(6, {{"UADDR", 0x10}})}),
              ElementsAre("Write " + hexText(kUnknown) + " s0 []", "Read " + hexText(kUnknown) + " s0 []"));
  EXPECT_EQ(dataOf(rig).currentAddress, kUnknown);
  EXPECT_EQ(dataOf(rig).lastAddress, kUnknown);
}

TEST(DataTraceTest, SizeAndValueByArchitecture) {
  struct Case {
    std::uint32_t arch;
    std::uint64_t dsz;
    std::uint64_t data;
    unsigned dataWidth;
    const char* expected;  // the event, or the start of the error text
  };
  // On architecture 0, DSZ 1 keeps one byte (0x3C2 becomes 0xc2). On architecture 1, DSZ 3 keeps
  // three bytes (0xAABBCCDD becomes 0xbbccdd). The wide sizes of architectures 3 and 4 split a
  // 64-bit DATA into 32-bit words, low word first, so 0x500000007 becomes [0x7,0x5].
  const Case cases[] = {
      {0, 2, 0x3C2, 32, "Write 0x234 s2 [0x3c2]"},
      {0, 1, 0x3C2, 32, "Write 0x234 s1 [0xc2]"},
      {1, 0, 0x3C2, 32, "Write 0x234 s0 [0x3c2]"},
      {1, 3, 0xAABBCCDD, 32, "Write 0x234 s3 [0xbbccdd]"},
      {0, 8, 0xAABBCCDD, 32, "Write 0x234 s8 [0xaabbccdd]"},
      {0, 9, 1, 32, "Error 0 0x0: Nexus trace invalid data write size: 9"},
      {1, 11, 1, 32, "Error 0 0x0: Nexus trace invalid data write size: 11"},
      {0, 12, 1, 32, "Error 0 0x0: Nexus trace invalid data write size: 12"},
      {3, 12, 1, 32, "Error 0 0x0: Nexus trace invalid data write size: 12"},
      {4, 12, 1, 32, "Error 0 0x0: Nexus trace invalid data write size: 12"},
      {3, 10, 0x500000007, 64, "Write 0x234 s32 [0x7,0x5]"},
      {3, 9, 0x500000007, 64, "Write 0x234 s16 [0x7,0x5]"},
      {3, 8, 0x500000007, 64, "Error 0 0x0: fixed_bitset::to_ulong overflow"},
      // RISC-V reports no data address.
      {4, 11, 0x500000007, 64, "Write 0xffffffffffffffff s64 [0x7,0x5]"},
  };
  // Each case gets a fresh rig, so no address carries over. FADDR 0x234 is the expected address
  // except on architecture 4.
  for (const Case& c : cases) {
    LineRig rig(c.arch, {});
    const auto out = rig.runLines({writeSync(0x234, c.dsz, c.data, c.dataWidth)});
    ASSERT_EQ(out.size(), 1u) << c.arch << " " << c.dsz;
    // Only a prefix is compared, because the error text may continue past the expected part.
    EXPECT_TRUE(startsWith(out[0], c.expected)) << out[0];
  }
}

TEST(DataTraceTest, FailedValueLeavesTheAddressAndTheNextMessageDecodes) {
  LineRig rig(0, {});
  // Gives the client a known address, 0x1000, before the failing message.
  rig.run({writeSync(0x1000, 2, 1)});
  // DSZ with bit 40 set cannot be read as 32 bits.
  const auto out = rig.runLines({writeSync(0x2000, 1ull << 40, 1, 32, 48), message(5, {{"UADDR", 0x4}})});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(startsWith(out[0], "Error 0 0x0: fixed_bitset::to_ulong overflow")) << out[0];
  // The failed message reset its client's addresses; the plain write then has no base.
  EXPECT_EQ(out[1], "Write " + hexText(kUnknown) + " s0 []");
  // After a fresh Write with Sync at 0x2000, UADDR 0x4 XORs to 0x2004, which shows that decoding
  // has resumed normally.
  rig.run({writeSync(0x2000, 1, 1), message(5, {{"UADDR", 0x4}})});
  EXPECT_EQ(dataOf(rig).currentAddress, 0x2004u);
}

// Each message lacks one field its TCODE needs, or uses a TCODE that architecture 4 does not
// accept. On architecture 4, TCODE 13 still needs FADDR even though the address it reports is all
// ones.
TEST(DataTraceTest, MissingFieldsAreRefused) {
  struct Case {
    std::uint32_t arch;
    std::shared_ptr<vexaov::NexusMessage> message;
    const char* text;
  };
  const Case cases[] = {
      {0, message(13, {{"FADDR", 0x10}, {"DATA", 1}}), "Invalid DSZ field"},
      {1, message(13, {{"DSZ", 1}, {"FADDR", 0x10}}), "Invalid DATA field"},
      {0, message(13, {{"DSZ", 1}, {"DATA", 1}}), "Invalid FADDR field"},
      {3, message(13, {{"DSZ", 1}, {"DATA", 1}}), "Invalid FADDR field"},
      {0, message(5, {{"X", 1}}), "Invalid UADDR field"},
      {1, message(6, {{"X", 1}}), "Invalid UADDR field"},
      {0, message(14, {{"X", 1}}), "Invalid FADDR field"},
      {4, message(5, {{"UADDR", 1}}), "Unsupported architecture"},
      {4, message(6, {{"UADDR", 1}}), "Unsupported architecture"},
      {4, message(14, {{"FADDR", 1}}), "Unsupported architecture"},
      {4, message(13, {{"DSZ", 1}, {"DATA", 1}}), "Invalid FADDR field"},
  };
  for (const Case& c : cases) {
    LineRig rig(c.arch, {});
    const auto out = rig.runLines({c.message});
    ASSERT_EQ(out.size(), 1u);
    // "Error 0 0x0: " is error type 0, code 0, the form every refused message takes here.
    EXPECT_TRUE(startsWith(out[0], std::string("Error 0 0x0: ") + c.text)) << out[0];
  }
}

// Architecture 3 takes its addresses from the bases configured for client 0, with their low 12
// bits cleared. FADDR 0x1234 lands in the 0x8765 window (giving 0x8234) and 0x0234 in the 0x4321
// window (giving 0x4234).
TEST(DataTraceTest, R900AddressesComeFromTheComparatorWindows) {
  LineRig rig(3, {});
  rig.decoder->configureProgramTraceClient(0, {}, nullptr, 0x4321, 0x8765, false, nullptr, false);
  EXPECT_THAT(rig.runLines({writeSync(0x1234, 1, 7), writeSync(0x0234, 1, 7)}),
              ElementsAre("Write 0x8234 s1 [0x7]", "Write 0x4234 s1 [0x7]"));
}

TEST(DataAcquisitionTest, TagAndDataWordsByArchitecture) {
  struct Case {
    std::uint32_t arch;
    const char* tagName;
  };
  // Architectures 0 and 1 read the tag from DQTAG, while 3 and 4 read it from IDTAG. Each case
  // yields a Custom event whose values are [tag],[data] and whose name is empty.
  for (const Case& c : {Case{0, "DQTAG"}, Case{1, "DQTAG"}, Case{3, "IDTAG"}, Case{4, "IDTAG"}}) {
    LineRig rig(c.arch, {});
    rig.run({message(7, {{c.tagName, 5, 8}, {"DQDATA", 0xABCD}})});
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(line(*rig.events[0]), "Custom [[0x5],[0xabcd]] ''");
    EXPECT_EQ(eventNumber(*rig.events[0]), 1u);
    // The other set's tag is not read.
    const auto out = rig.runLines({message(7, {{c.arch > 1 ? "DQTAG" : "IDTAG", 5}, {"DQDATA", 1}})});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(startsWith(out[0], "Error 0 0x0: Invalid IDTAG/DQTAG field")) << out[0];
  }
  LineRig rig(0, {});
  // A tag without DQDATA is refused.
  const auto out = rig.runLines({message(7, {{"DQTAG", 5}})});
  EXPECT_TRUE(startsWith(out.at(0), "Error 0 0x0: Invalid DQDATA field")) << out[0];
}

// DQDATA of 96 bits (64 bits, then 32 appended) comes out as 64-bit words, low first:
// [0x1111222233334444,0x55556666].
TEST(DataAcquisitionTest, WideDataGivesOneWordPerSixtyFourBits) {
  LineRig rig(0, {});
  vexaov::FixedBitset wide(64, 0x1111222233334444ull);
  wide.append32(0x55556666u);
  auto acquisition = message(7, {{"DQTAG", 1}});
  auto fields = acquisition->fields();
  auto names = acquisition->fieldNames();
  fields.push_back(wide);
  names.push_back("DQDATA");
  // The message is rebuilt from message(7)'s fields plus the hand-made wide DQDATA.
  rig.run({std::make_shared<vexaov::NexusMessage>("M7", names, fields)});
  ASSERT_EQ(rig.events.size(), 1u);
  EXPECT_EQ(line(*rig.events[0]), "Custom [[0x1],[0x1111222233334444,0x55556666]] ''");
}

}  // namespace
}  // namespace nexus_test
