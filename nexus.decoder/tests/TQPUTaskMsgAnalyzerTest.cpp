// Timestamp Correlation, Performance Profile and the TQPU task messages, through the decoder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "nexus.decoder/tests/DescribedMessageWriter.h"
#include "nexus.decoder/tests/EventLines.h"
#include "nexus.parser/NexusParser.h"

namespace nexus_test {
namespace {

using ::testing::ElementsAre;

// Every request code is checked under each of the four architecture values 0, 1, 3 and 4, each in
// a fresh rig, so the expected text must not depend on the architecture; every message gives one
// info line and its event is numbered 1.
TEST(TimestampCorrelationTest, RequestTexts) {
  struct Case {
    std::uint32_t ttype;
    const char* request;
  };
  // Codes 5 and 40 expect the reserved text and 63 expects unknown; the other codes each have
  // their own request text.
  const Case cases[] = {{0, "periodic."},   {1, "halt mode exit."}, {2, "low power mode exit"},
                        {3, "external event."}, {5, "<reserved>"},  {8, "CLK1"},
                        {16, "CLK3/4"},     {40, "<reserved>"},     {63, "unknown"}};
  for (std::uint32_t arch : {0u, 1u, 3u, 4u}) {
    for (const Case& c : cases) {
      LineRig rig(arch, {});
      // The TCORR value 0x2A comes out in lower-case hex as 0x2a.
      EXPECT_THAT(rig.runLines({message(56, {{"TCORR", 0x2A}, {"TTYPE", c.ttype, 6}})}),
                  ElementsAre(std::string("Info: Timestamp correlation code = 0x2a, correlation request = ") +
                              c.request));
      EXPECT_EQ(eventNumber(*rig.events[0]), 1u);
    }
  }
}

// Builds a TCODE 35 message with CKSRC 0x1F3 and data words 11, 22 and 33; only CKDF and the
// source vary between callers.
std::shared_ptr<vexaov::NexusMessage> profile(std::uint32_t ckdf, std::uint32_t source) {
  return message(35, {{"CKSRC", 0x1F3}, {"SYNC", 2}, {"CKDF", ckdf}, {"CKDATA1", 11}, {"CKDATA2", 22}, {"CKDATA3", 33}},
                 source);
}

TEST(PerformanceProfileTest, CoreClientAndCounterCount) {
  struct Case {
    std::uint32_t ckdf;
    std::vector<std::uint64_t> data;
  };
  // CKDF 1 expects the first two data words and 2 or 3 expect all three; 0x102 gives the same
  // three as 2, so the bits above the low byte do not change the count here.
  for (const Case& c : {Case{1, {11, 22}}, Case{2, {11, 22, 33}}, Case{3, {11, 22, 33}}, Case{0x102, {11, 22, 33}}}) {
    LineRig rig(0, {});
    // Source 0x23 (cluster 0, core 2, task 3) belongs to the core's client 0x120.
    rig.decoder->configureProgramTraceClient(0x120, {}, nullptr, 0, 0, false, nullptr, false);
    // The software context id is set on the client's program record, and the event takes it from
    // there (checked below as 4).
    rig.context().getProgramTraceInfoMap().at(0x120).programTrace->softwareContextId = 4;
    rig.run({profile(c.ckdf, 0x23)});
    ASSERT_EQ(rig.events.size(), 1u);
    auto& event = dynamic_cast<vexaov::TQPUPerformanceProfileEvent&>(*rig.events[0]);
    EXPECT_EQ(event.getTraceSourceId(), 0x120);
    EXPECT_EQ(event.getSoftwareContextId(), 4);
    // CKSRC was sent as 0x1F3 and is reported as 0xF3, so only its low eight bits are kept.
    EXPECT_EQ(event.getCKSRC(), 0xF3);
    // Only the last entry of the event's values is compared with the expected data list.
    EXPECT_EQ(event.getValues().back(), c.data);
  }
  // The RISC-V set uses the same rule.
  LineRig rig(4, {});
  // By the same rule as above, source 0x15 (cluster 0, core 1, task 5) belongs to client 0x110.
  rig.decoder->configureProgramTraceClient(0x110, {}, nullptr, 0, 0, false, nullptr, false);
  rig.run({profile(1, 0x15)});
  ASSERT_EQ(rig.events.size(), 1u);
  EXPECT_EQ(rig.events[0]->getTraceSourceId(), 0x110);
}

// Client 0x100 is registered without a program record; the profile from source 0 gives no line,
// while the timestamp correlation after it still decodes, so the dropped profile does not stop the
// run.
TEST(PerformanceProfileTest, ClientWithoutProgramRecordGivesNoEvent) {
  LineRig rig(0, {});
  rig.context().getProgramTraceInfoMap()[0x100] = Nexus::NexusClientInfo(0x100, false);
  EXPECT_THAT(rig.runLines({profile(1, 0), message(56, {{"TCORR", 1}, {"TTYPE", 0}})}),
              ElementsAre("Info: Timestamp correlation code = 0x1, correlation request = periodic."));
}

// Four-byte instructions from 0x100 and around 0x1000.
const std::vector<Row> kTaskCode = {{0x100, 4}, {0x104, 4}, {0x108, 4}, {0x10c, 4},
                                {0x1000, 4}, {0x1040, 4}, {0x2000, 4}};

TEST(TaskProgramTest, AcceleratorCallMovesThePc) {
  LineRig rig(0, kTaskCode);
  // From 0x1000, UADDR 0x40 leads to 0x1040, an instruction in kTaskCode; both the current and the
  // last address move there.
  rig.at(0x1000);
  EXPECT_THAT(rig.runLines({message(57, {{"AOTYPE", 3}, {"UADDR", 0x40}})}),
              ElementsAre("Accelerator Call 0x3 0x1040 n1"));
  EXPECT_EQ(rig.program().currentAddress, 0x1040u);
  EXPECT_EQ(rig.program().lastAddress, 0x1040u);
  // An unknown base takes the address as it is; the accelerator call needs no synchronized source.
  rig.program().currentAddress = rig.program().lastAddress = kUnknown;
  rig.program().synchronized = false;
  EXPECT_THAT(rig.runLines({message(57, {{"AOTYPE", 1}, {"UADDR", 0x100}})}),
              ElementsAre("Accelerator Call 0x1 0x100 n1"));
  EXPECT_EQ(rig.program().currentAddress, 0x100u);
}

// A task execute is reported at the current address and leaves the PC where it was.
TEST(TaskProgramTest, TaskExecuteKeepsThePc) {
  LineRig rig(0, kTaskCode);
  rig.at(0x104);
  EXPECT_THAT(rig.runLines({message(54, {{"X", 0}})}), ElementsAre("Task Execute 0x104 n1"));
  EXPECT_EQ(rig.program().currentAddress, 0x104u);
  EXPECT_EQ(eventNumber(*rig.events[0]), 1u);
  // Outside the image the event still comes, without an address.
  rig.at(0x5000);
  EXPECT_THAT(rig.runLines({message(54, {{"X", 0}})}), ElementsAre("Task Execute " + hexText(kUnknown) + " n1"));
  // Without executable: the address as it stands.
  LineRig bare(0, {});
  bare.at(0x700);
  EXPECT_THAT(bare.runLines({message(54, {{"X", 0}})}), ElementsAre("Task Execute 0x700 n1"));
}

// Builds a TCODE 55 message in which every field but SEL and FQID_ICID_EPID has a fixed value.
std::shared_ptr<vexaov::NexusMessage> allocate(std::uint32_t sel, std::uint32_t id) {
  return message(55, {{"PRI", 7},
                      {"WQID", 0},
                      {"DD", 0},
                      {"FDSRC", 0},
                      {"CHANNEL", 0x81},
                      {"SEL", sel},
                      {"PL", 0},
                      {"FCF", 0},
                      {"BDI", 0},
                      {"VA", 1},
                      {"RSV", 0},
                      {"FQID_ICID_EPID", id}});
}

TEST(TaskProgramTest, TaskAllocateFollowsTheEntryPointTable) {
  LineRig rig(0, kTaskCode);
  // The table maps key 5 to 0x2000, an instruction in kTaskCode.
  rig.decoder->configureLUT({{5, 0x2000}});
  rig.at(0x100);
  // Expected packing: PRI at bit 0, CHANNEL at bit 14, SEL at bit 22, VA at bit 27 and the id at
  // bit 32; PRI 7, CHANNEL 0x81 and VA 1 give 7 + 0x204000 + 0x8000000 = 0x8204007, and SEL 2 adds
  // 0x800000.
  const std::uint64_t fields = 7 | (0x81 << 14) | (1 << 27);
  EXPECT_THAT(rig.runLines({allocate(2, 5)}),
              ElementsAre("Task Allocate 0x2000 n1 w" + hexText(fields | (2 << 22) | (5ull << 32))));
  EXPECT_EQ(rig.program().currentAddress, 0x2000u);
  // Not an entry point, or a key the table lacks: the address stays.
  EXPECT_THAT(rig.runLines({allocate(1, 5), allocate(2, 6)}),
              ElementsAre("Task Allocate 0x2000 n1 w" + hexText(fields | (1 << 22) | (5ull << 32)),
                          "Task Allocate 0x2000 n1 w" + hexText(fields | (2 << 22) | (6ull << 32))));
  EXPECT_EQ(rig.program().currentAddress, 0x2000u);
  EXPECT_EQ(rig.program().lastAddress, 0x2000u);
}

// From 0x100 to 0x10C the walk passes the four instructions 0x100, 0x104, 0x108 and 0x10C, one
// entry each, which the expected n4 reflects, while the call itself is reported at 0x100, where
// the walk started.
TEST(TaskHistoryTest, WalkToTheCallAndOneEntryPerInstruction) {
  LineRig rig(0, kTaskCode);
  rig.at(0x100);
  // No history bits; UADDR 0x0C XOR 0x100 gives 0x10C.
  EXPECT_THAT(rig.runLines({message(58, {{"AOTYPE", 2}, {"UADDR", 0x0C}, {"HIST", 1}})}),
              ElementsAre("Accelerator Call 0x2 0x100 n4"));
  EXPECT_EQ(eventNumber(*rig.events[0]), 1u);
  EXPECT_EQ(rig.program().currentAddress, 0x10Cu);
  EXPECT_EQ(rig.program().lastAddress, 0x10Cu);
}

// With no executable nothing can be walked, so the call is reported at the new address 0x10C with
// n1.
TEST(TaskHistoryTest, WithoutExecutableTheCallIsAtTheNewAddress) {
  LineRig rig(0, {});
  rig.at(0x100);
  EXPECT_THAT(rig.runLines({message(58, {{"AOTYPE", 2}, {"UADDR", 0x0C}, {"HIST", 1}})}),
              ElementsAre("Accelerator Call 0x2 0x10c n1"));
  EXPECT_EQ(eventNumber(*rig.events[0]), 1u);
}

TEST(TaskStateTest, StatesReadyFrameScopeAndGrant) {
  struct Case {
    std::shared_ptr<vexaov::NexusMessage> message;
    std::string expected;
  };
  // Fourteen zero entries; with the two leading values a task state line holds sixteen.
  const std::string zeros = ",0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0";
  // TSTATE 0x29 (binary 101001) over 48 bits splits into sixteen 3-bit values, low group first:
  // 0x29 & 7 = 1 and 0x29 >> 3 = 5, then fourteen zeros.
  const Case cases[] = {
      {message(59, {{"TSTATE", 0x29, 48}}, 0x23), "Task State [[0x1,0x5" + zeros + "]] ''"},
      {message(60, {{"RDYSTATE", 0xF0F0}}, 0x23), "Task Ready [[0xf0f0]] ''"},
      {message(53, {{"FADDR", 0x1F40}}), "TQPU Info: Frame Address = 0x1f40"},
      {message(61, {{"OSCODE", 0x48}, {"OSCOPE", 0x1A}}), "Order scope 0x48 0x1a: Order scope = 0x1a. Code = 0x48: "
                                                           "Enter w/Relinquish."},
      {message(61, {{"OSCODE", 0x08}, {"OSCOPE", 1}}), "Order scope 0x8 0x1: Order scope = 0x1. Code = 0x8: Relinquish."},
      {message(61, {{"OSCODE", 0x60}, {"OSCOPE", 1}}), "Order scope 0x60 0x1: Order scope = 0x1. Code = 0x60: "
                                                       "EnterTransition."},
      {message(61, {{"OSCODE", 0x3E}, {"OSCOPE", 1}}),
       "Order scope 0x3e 0x1: Order scope = 0x1. Code = 0x3e:  Incremental w/Relinquish w/Request Exclusivity w/Request "
       "Inhibit."},
      {message(61, {{"OSCODE", 65}, {"OSCOPE", 1}}),
       "Order scope 0x41 0x1: Order scope = 0x1. Code = 0x41: HVQ Sync or HVQ Task (Qual/Mark) Update Command."},
      {message(61, {{"OSCODE", 144}, {"OSCOPE", 2}}),
       "Order scope 0x90 0x2: Order scope = 0x2. Code = 0x90: Terminate Task Notify."},
      {message(62, {{"AID", 6}}), "Grant 0x6: Other Acelerator (0x6)."},
      {message(62, {{"AID", 13}}), "Grant 0xd: ZOTH (0xd)."},
  };
  for (const Case& c : cases) {
    LineRig rig(0, {});
    rig.decoder->configureProgramTraceClient(0x120, {}, nullptr, 0, 0, false, nullptr, false);
    // The client is marked synchronized so that the task messages of the cases are decoded (see
    // the test below).
    rig.context().getProgramTraceInfoMap().at(0x120).programTrace->synchronized = true;
    rig.at(0x1000);
    EXPECT_THAT(rig.runLines({c.message}), ElementsAre(c.expected));
    // Task state and ready belong to the core's client.
    EXPECT_EQ(rig.events[0]->getTraceSourceId(), c.message->getTCode() == 59 || c.message->getTCode() == 60 ? 0x120 : 0);
    EXPECT_EQ(eventNumber(*rig.events[0]), 1u);
  }
}

TEST(TaskStateTest, TaskMessagesNeedASynchronizedSource) {
  LineRig rig(0, {});
  EXPECT_TRUE(rig.runLines({message(53, {{"FADDR", 1}}), message(61, {{"OSCODE", 0}, {"OSCOPE", 0}})}).empty());
}

// Every message of the TQPU description, written as bytes, split by the parser and decoded on a TQPU context: one
// event per message (two for the two watchpoint hits), and no message fails.
TEST(TqpuDescriptionTest, EveryMessageParsesAndDecodes) {
  // The parser is built from the TQPU description text, and status 0 means it was accepted.
  vexaov::NexusParser parser(tqpuDescription().c_str());
  ASSERT_EQ(parser.descriptionStatus(), 0);
  const Nexus::TCodeTable& table = *parser.sourceTable().at(Nexus::kCatchAllSource);
  // The catch-all source table holds 21 TCODEs, and each one is written once below.
  ASSERT_EQ(table.size(), 21u);
  const std::map<std::string, std::uint64_t> values = {
      {"SRC", 0},      {"SYNC", 1},       {"ICNT", 0},         {"FADDR", 0x1000}, {"UADDR", 0x40},  {"DSZ", 4},
      {"DATA", 0x1234}, {"SEL", 2},       {"FQID_ICID_EPID", 5}, {"ETYPE", 0},    {"ECODE", 0x4},   {"HIST", 1},
      {"CKDF", 2},     {"TTYPE", 1},      {"AID", 13},         {"OSCODE", 0x48},  {"STATUS", 0x84}, {"WPHIT", 0x11},
      {"TSTATE", 0x29}, {"PROCESS", 7}};
  // Fields named in `values` take those values and every other field is written as 1.
  auto valueOf = [&](const std::string& name, unsigned) {
    auto it = values.find(name);
    return it != values.end() ? it->second : 1;
  };
  // Sync first, the error (which unsynchronizes the source) last.
  std::vector<std::uint8_t> bytes;
  writeDescribedMessage(bytes, table.at(9), valueOf);
  for (const auto& entry : table)
    if (entry.first != 9 && entry.first != 8) writeDescribedMessage(bytes, entry.second, valueOf);
  writeDescribedMessage(bytes, table.at(8), valueOf);
  // The byte stream is padded to whole words before it is parsed.
  padToWords(bytes);
  vexaov::NexusMessageList messages;
  ASSERT_EQ(parser.parseMessages(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, messages, false, 0), 0);
  // One parsed message per table entry, in the order written.
  ASSERT_EQ(messages.size(), 21u);
  for (const auto& m : messages) EXPECT_TRUE(m->isParsed()) << m->error();

  LineRig rig(0, {});
  rig.decoder->configureProgramTraceClient(0x100, {}, nullptr, 0, 0, false, nullptr, false);
  rig.decoder->configureLUT({{5, 0x2000}});
  const auto out = rig.runLines(messages);
  // A failed message is an error event of type 0 and code 0.
  for (const auto& text : out) EXPECT_FALSE(startsWith(text, "Error 0 0x0:")) << text;
  // 22 lines from 21 messages: one each, plus one more for the second of the two watchpoint hits.
  EXPECT_EQ(out.size(), 22u);
  // The last line comes from TCODE 8, written last, with the ECODE 0x4 from `values`.
  EXPECT_EQ(out.back(),
            "Error 0 0x4: Nexus message(s) lost due to on-chip message queue overrun. Program Trace Message(s) lost. ");
}

}  // namespace
}  // namespace nexus_test
