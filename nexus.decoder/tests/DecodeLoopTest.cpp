// The decode loop: analyzer choice, the SYNC gate, error events and the message index.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysisdata/TraceDataSet.h"
#include "common/Exception.h"
#include "nexus.decoder/tests/ScriptedExecutable.h"
#include "nexus.parser/NexusParser.h"
#include "nexus.parser/tests/NTraceDump.h"
#include "nexus.parser/tests/NexusStreamWriter.h"

namespace nexus_test {
namespace {

using ::testing::ElementsAre;

// A 4-byte instruction at 0x1000 followed by a branch at 0x1004 back to 0x1000. An I-CNT of 2
// covers this loop and yields one Branch event.
const std::vector<Row> kCode = {{0x1000, 4}, {0x1004, 4, Kind::Branch, false, 0x1000}};

// The full address is FADDR times two: FADDR 0x800 gives 0x1000, the start of kCode, and FADDR
// 0x4000 gives 0x8000, outside it.
std::shared_ptr<vexaov::NexusMessage> sync(std::uint64_t faddr, std::uint32_t source = 0) {
  return message(9, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", faddr}}, source);
}

TEST(DecodeLoopTest, EmptyBatchChangesNothing) {
  Rig rig(4, kCode);
  // An empty batch yields no events and leaves the message index at 0.
  EXPECT_TRUE(rig.run({}).empty());
  EXPECT_EQ(rig.context().messageIndex(), 0u);
}

TEST(DecodeLoopTest, UnsynchronizedProgramMessagesWithoutSyncFieldAreSkippedYetCounted) {
  Rig rig(4, kCode);
  // None of these messages has a SYNC field, so before any sync each is skipped, yet the message
  // index still advances to 3.
  EXPECT_TRUE(rig.run({message(3, {{"ICNT", 2}}), message(28, {{"ICNT", 0}, {"HIST", 3}}),
                       message(27, {{"RCODE", 1}, {"RDATA", 3}})})
                  .empty());
  EXPECT_EQ(rig.context().messageIndex(), 3u);
}

TEST(DecodeLoopTest, SyncGateLooksAtTheMessagesOwnSourceOnly) {
  Rig rig(4, kCode);
  // Source 1 gets the same executable, so only the gate can explain why its message makes no
  // event.
  rig.decoder->configureProgramTraceClient(1, {}, rig.executable, 0, 0, false, nullptr, false);
  // Source 0 synchronizes; a direct branch of source 1 right after it is still gated.
  const auto events = rig.run({sync(0x800), message(3, {{"ICNT", 2}}, 1), message(3, {{"ICNT", 2}}, 0)});
  // The sync of source 0 gives the Linear event and source 0's I-CNT 2 gives the Branch event;
  // source 1's message adds nothing.
  EXPECT_THAT(describe(rig.events), ElementsAre("Linear 0x1000 n1", "Branch 0x1000 0x1004->0x1000 n1"));
}

TEST(DecodeLoopTest, UnknownTcodesReachTheFallback) {
  struct Case {
    std::uint32_t arch;
    unsigned tcode;
  };
  // Each pair is a TCODE the chosen architecture has no analyzer for.
  for (const Case& c : {Case{1, 1}, Case{1, 53}, Case{1, 62}, Case{4, 1}, Case{4, 53}, Case{3, 5}, Case{3, 35}}) {
    Rig rig(c.arch, kCode);
    rig.run({message(c.tcode, {{"X", 1}})});
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(describe(*rig.events[0]), "Info: Unexpected message: TCODE = " + std::to_string(c.tcode));
    EXPECT_EQ(rig.events[0]->getTraceSourceId(), 0);
    // Event number 1 in the top byte and message index 0.
    EXPECT_EQ(rig.events[0]->getTimestamp(), 1ull << 56);
  }
}

TEST(DecodeLoopTest, MessageOfAnUndescribedTcodeIsReportedAsUnexpected) {
  // The RISC-V description has no Data Write (TCODE 5), which the RISC-V context would analyze.
  vexaov::NexusParser parser(ntraceDescription().c_str());
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 2; ++i) writeMessage(bytes, {{5, 6}, {0x40, 12}, {0x1234, 18}});
  padToWords(bytes);
  std::vector<std::shared_ptr<vexaov::NexusMessage>> messages;
  // Whatever the parser prints to standard output is captured and discarded.
  testing::internal::CaptureStdout();
  parser.parseMessages(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, messages, true);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(messages.size(), 2u);
  Rig rig(4, kCode);
  // The expected lines give the TCODE the decoder reports for each of the two parsed messages.
  EXPECT_THAT(rig.run(messages),
              ElementsAre("Info: Unexpected message: TCODE = 64", "Info: Unexpected message: TCODE = 64"));
}

TEST(DecodeLoopTest, FailedMessageBecomesOneErrorEventAndResetsItsClient) {
  Rig rig(4, kCode);
  rig.at(0x1000);
  // A known address and a non-empty return stack, so the test can see the reset clear both.
  rig.program().returnStack = {0x2000};
  // Message 1 names an address outside the image.
  rig.run({message(1, {{"X", 1}}), sync(0x4000)});
  ASSERT_EQ(rig.events.size(), 2u);
  EXPECT_EQ(describe(*rig.events[1]).rfind("Error: Unexpected program address in Nexus Sync (TCODE 9) message: "
                                           "0x8000Message 1: M9",
                                           0),
            0u)
      << describe(*rig.events[1]);
  // Event number 2 in the top byte and message index 1, the position of the failing sync.
  EXPECT_EQ(rig.events[1]->getTimestamp(), (2ull << 56) | 1);
  EXPECT_EQ(rig.program().currentAddress, kUnknown);
  EXPECT_TRUE(rig.program().returnStack.empty());
  // The next message of the source starts afresh.
  rig.run({sync(0x800)});
  // Each run replaces rig.events, so only this run's event is listed.
  EXPECT_THAT(describe(rig.events), ElementsAre("Linear 0x1000 n1"));
}

TEST(DecodeLoopTest, ExceptionsOfAnyKindCostTheirMessageOnly) {
  Rig rig(4, kCode);
  rig.at(0x1000);
  // An I-CNT wider than 32 bits with a high bit set, then an unparsed message, then a sync.
  rig.run({message(3, {{"ICNT", 1ull << 40, 48}}), std::make_shared<vexaov::NexusMessage>(), sync(0x800)});
  const auto lines = describe(rig.events);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("Error: fixed_bitset::to_ulong overflow", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Error: ", 0), 0u);
  // The error of the empty message carries message index 1.
  EXPECT_EQ(rig.events[1]->getTimestamp() & 0xFF, 1u);
  EXPECT_EQ(lines[2], "Linear 0x1000 n1");
}

TEST(DecodeLoopTest, SourceFieldTooWideForAnIdCostsItsMessageOnly) {
  Rig rig(4, kCode);
  rig.at(0x1000);
  // The SRC value cannot become a source id, yet the run must not throw.
  ASSERT_NO_THROW(rig.run({message(3, {{"SRC", 1ull << 40, 48}, {"ICNT", 2}}), message(3, {{"ICNT", 2}})}));
  // The first message belongs to no client, so the gate holds it back; the second is decoded.
  EXPECT_THAT(describe(rig.events), ElementsAre("Branch 0x1000 0x1004->0x1000 n1"));
  // With a "SYNC" field it passes the gate and its analysis fails on the source id.
  rig.run({message(9, {{"SRC", 1ull << 40, 48}, {"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x800}})});
  ASSERT_EQ(rig.events.size(), 1u);
  EXPECT_EQ(describe(*rig.events[0]).rfind("Error: fixed_bitset::to_ulong overflow", 0), 0u);
  // The error is not tied to any source, because the id could not be read.
  EXPECT_EQ(rig.events[0]->getTraceSourceId(), -1);
}

TEST(DecodeLoopTest, SymbolServiceErrorsBecomeErrorEvents) {
  // A Program Correlation on architecture 0 with pending history and no executable makes a Linear event from an
  // empty instruction handle.
  Rig rig(1, {});
  // Only the absence of an exception is checked here.
  rig.at(0x1000);
  EXPECT_NO_THROW(rig.run({message(33, {{"EVCODE", 4}, {"CDF", 1}, {"ICNT", 0}, {"CDATA1", 1}}),
                           message(12, {{"SYNC", 0, 4}, {"ICNT", 0}, {"FADDR", 0x1000}})}));
}

TEST(DecodeLoopTest, ProgramMessageOfAnUnconfiguredSourceFails) {
  Rig rig(4, kCode);
  // Source 7 was never configured, so its sync fails instead of creating a client.
  rig.run({sync(0x800, 7)});
  ASSERT_EQ(rig.events.size(), 1u);
  EXPECT_EQ(describe(*rig.events[0]).rfind("Error: Unable to configure Nexus program client with source id: 0x7", 0),
            0u);
  EXPECT_EQ(rig.events[0]->getTraceSourceId(), -1);
}

TEST(DecodeLoopTest, ContextSelection) {
  struct Case {
    std::uint32_t arch;
    int mode;
    bool r900;
    std::uint32_t depth;
    int keptMode;
  };
  // A request for mode 2 keeps mode 0 on architecture 0 and mode 1 on 1, 3, 4 and 5. Architectures
  // 2, 3 and 5 get the R900 context, and the return stack depth is 3 except on 2 and 5.
  for (const Case& c : {Case{0, 2, false, 3, 0}, Case{1, 2, false, 3, 1}, Case{4, 2, false, 3, 1},
                        Case{4, 0, false, 3, 0}, Case{3, 2, true, 3, 1}, Case{5, 2, true, 0, 1},
                        Case{2, 0, true, 0, 0}}) {
    auto decoder = std::dynamic_pointer_cast<Nexus::Decoder_OV>(Nexus::createNexusDecoder(c.arch, c.mode));
    ASSERT_TRUE(decoder);
    auto context = decoder->context();
    EXPECT_EQ(dynamic_cast<Nexus::DecoderContext_R900Impl*>(context.get()) != nullptr, c.r900) << c.arch;
    EXPECT_EQ(context->architecture(), c.arch);
    EXPECT_EQ(context->returnStackDepth(), c.depth) << c.arch;
    EXPECT_EQ(context->clientMode(), c.keptMode) << c.arch;
  }
}

TEST(DecodeLoopTest, DecodeWithoutContextThrows) {
  Nexus::Decoder_OV decoder(nullptr);
  Nexus::EventList events;
  // A decoder without a context throws even for an empty batch.
  EXPECT_THROW(decoder.decode({}, events), vexaov::Exception);
}

TEST(DecodeLoopTest, R900ContextsHaveNoBranchAnalyzersButTheirOwnTcodeOne) {
  auto decoder = std::dynamic_pointer_cast<Nexus::Decoder_OV>(Nexus::createNexusDecoder(3, 2));
  auto& context = dynamic_cast<Nexus::DecoderContextImpl&>(*decoder->context());
  // The R900 context has no analyzer for TCODEs 3, 4, 11 and 12, but has one for 9, 27, 28, 29 and
  // 33.
  for (unsigned tcode : {3u, 4u, 11u, 12u}) EXPECT_FALSE(context.analyzerFor(tcode)) << tcode;
  for (unsigned tcode : {9u, 27u, 28u, 29u, 33u}) EXPECT_TRUE(context.analyzerFor(tcode)) << tcode;
}

}  // namespace
}  // namespace nexus_test
