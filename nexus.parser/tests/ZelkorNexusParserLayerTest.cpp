// The Nexus parser layer in kt9.decoder's stack, and its own steps: parser creation from the description that
// suits a source, synchronisation, the word-order workaround and the sharing of 8-bit keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nexus.parser/NexusParser.h"
#include "nexus.parser/ZelkorNexusParserLayer.h"
#include "nexus.parser/tests/NTraceDump.h"
#include "nexus.parser/tests/NexusStreamWriter.h"
#include "nexus.parser/tests/TestFolder.h"
#include "pipeline/DecoderStack.h"
#include "pipeline/IDecoder.h"
#include "pipeline/SourceInfo.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorProperty.h"
#include "pipeline/ZelkorStatus.h"
#include "stm/tests/StpWriter.h"
#include "testing/TestRequirements.h"

namespace zelkor {
namespace {

// ATB id of the Nexus source in most tests here.
constexpr std::uint8_t kNexusId = 0x20;

// One CORE entry of the platform description: its ATB id, its decoder id string and whether its
// trace carries no source ids.
struct Generator {
  unsigned atbId;
  std::string decoderId;
  bool inhibitSourceId;
};

// Builds a Trace Generators block with one CORE_n sub-block per generator, numbered from 0 in
// order.
std::string platformXml(const std::vector<Generator>& generators) {
  std::string xml = "<VEXAOV>\n<Configuration>\n<Name>Test platform</Name>\n<Version>1.0</Version>\n"
                    "<ConfigBlock>\n<Name>Trace Generators</Name>\n";
  int n = 0;
  for (const auto& g : generators) {
    xml += "<ConfigBlock>\n<Name>CORE_" + std::to_string(n++) +
           "</Name>\n<UInt32Attribute>\n<Name>ATB ID</Name>\n<DefaultValue>" + std::to_string(g.atbId) +
           "</DefaultValue>\n</UInt32Attribute>\n<StringAttribute>\n<Name>Decoder ID</Name>\n<DefaultValue>" +
           g.decoderId + "</DefaultValue>\n</StringAttribute>\n<BoolAttribute>\n<Name>Trace Encoder Inhibit Source "
           "ID</Name>\n<DefaultValue>" + (g.inhibitSourceId ? "true" : "false") +
           "</DefaultValue>\n</BoolAttribute>\n</ConfigBlock>\n";
  }
  return xml + "</ConfigBlock>\n</Configuration>\n</VEXAOV>\n";
}

// The whole file as text, used to copy a description under another name.
std::string readFile(const std::string& path) {
  const auto bytes = nexus_test::readBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Keeps every message the decoders layer hands to the builder of decoder id 3.
class RecordingBuilder : public IZelkorDecoderBuilder {
 public:
  using IZelkorDecoderBuilder::IZelkorDecoderBuilder;
  std::vector<int> supportedDecoderIds() override { return {DecoderQuorV}; }
  // Counts the decoders asked for, so a test can see that none was made.
  std::shared_ptr<vexaov::Plugin> createDecoder(std::uint32_t, SourceInfo) override {
    ++created;
    return std::make_shared<vexaov::Plugin>();
  }
  // Records each message with its ATB id, in arrival order. The event list and the decoder are not
  // used.
  void decodeMessages(MessageList& messages, std::uint8_t atbId, EventList&, std::shared_ptr<vexaov::Plugin>,
                      std::string) override {
    for (const auto& m : messages) recorded.emplace_back(atbId, m);
  }
  void decodeBytes(ByteVector&, std::uint8_t, EventList&, std::shared_ptr<vexaov::Plugin>, SourceInfo,
                   std::string) override {}

  std::vector<std::pair<std::uint8_t, std::shared_ptr<vexaov::NexusMessage>>> recorded;
  int created = 0;
};

// kt9.decoder's stack with this layer and a RecordingBuilder, run over one input file.
struct PipelineRun {
  std::shared_ptr<vexaov::PropertiesHolder> properties = std::make_shared<vexaov::PropertiesHolder>();
  // The builder shares the properties holder with the stack built in run.
  std::shared_ptr<RecordingBuilder> builder = std::make_shared<RecordingBuilder>(properties);
  std::string out, err;

  // chunk is the chunk size in bytes. An empty description path makes the layer look for a file
  // itself. Output is switched off, and stdout and stderr are captured over start, run and finish.
  void run(const std::string& config, const std::string& input, const std::string& description, unsigned chunk) {
    DecoderStack stack = buildDecoderStack(properties, [](std::shared_ptr<IZelkor> inner) {
      return std::make_shared<ZelkorNexusParserLayer>(std::move(inner));
    });
    stack.decoders->registerBuilder(builder);
    auto& platform = *stack.platform;
    platform.setStringProperty(ZelkorProperty::InputFile, input);
    platform.setBoolProperty(ZelkorProperty::InputFromFiles, true);
    platform.setStringProperty(ZelkorProperty::ConfigurationFile, config);
    platform.setStringProperty(ZelkorProperty::NexusDescriptionFile, description);
    platform.setStringProperty(ZelkorProperty::OutputFormat, "none");
    platform.setBoolProperty(ZelkorProperty::OutputEnabled, false);
    platform.setUIntProperty(ZelkorProperty::ChunkSize, chunk);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    platform.start();
    platform.run(false, 3);
    platform.finish();
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
  }
};

class PipelineTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(PipelineTest, ReferenceTraceInFormatterFramesReachesTheDecoderAsTheDumpsMessages) {
  KT9_REQUIRE_TEST_DATA("nexus-riscv-t1/test-DUMP.txt");
  KT9_REQUIRE_TEST_DATA("nexus-riscv-t1/test-NEX.bin");
  nexus_test::TestFolder folder;
  // One QUOR-V source with source ids inhibited.
  const std::string config = folder.write("platform.xml", platformXml({{kNexusId, "QUOR-V", true}}));
  // The description is found next to the platform description, under the RISC-V file name.
  folder.write("quorv_parser.xml", readFile(nexus_test::ntraceDescription()));
  const auto nexus = nexus_test::readBytes(nexus_test::oracleFolder() + "/test-NEX.bin");
  // The reference Nexus bytes are written as formatter frames for source kNexusId, and those
  // frames form the input file.
  const auto frames = stm::testing::formatFrames({{kNexusId, nexus}}, 14);
  const std::string input = folder.write("trace.bin", std::string(frames.begin(), frames.end()));
  // Checks that the platform file marks the source as inhibited before the run relies on it.
  ASSERT_TRUE(loadSourceInfoMap(config).at(kNexusId).inhibitSourceId);

  PipelineRun run;
  // The description path is empty, and the next check sees that the layer picked the copied
  // quorv_parser.xml.
  run.run(config, input, "", GetParam());
  EXPECT_NE(run.out.find("INFO: Using Nexus Messages description file " + folder.path().string() + "/quorv_parser.xml"),
            std::string::npos);
  EXPECT_EQ(run.err.find("[Error]"), std::string::npos) << run.err;
  const auto& builder = run.builder;

  const auto expected = nexus_test::readDump(nexus_test::oracleFolder() + "/test-DUMP.txt");
  // Every message of the dump must reach the builder, in order and under kNexusId.
  ASSERT_EQ(builder->recorded.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(builder->recorded[i].first, kNexusId);
    ASSERT_EQ(nexus_test::differenceFrom(expected[i], *builder->recorded[i].second), "") << "message " << i;
  }
}

// Chunks of 64 and 1024 bytes cut the frames at different places.
INSTANTIATE_TEST_SUITE_P(ChunkSizes, PipelineTest, ::testing::Values(64u, 1024u));

// The layer over the pipeline core, started on a platform description of the given sources.
struct LayerFixture {
  nexus_test::TestFolder folder;
  std::shared_ptr<vexaov::PropertiesHolder> properties = std::make_shared<vexaov::PropertiesHolder>();
  std::shared_ptr<ZelkorNexusParserLayer> layer;
  std::string config;

  // The platform file goes into a config subfolder. The layer wraps a bare Zelkor core and is
  // started at once with the given description path.
  explicit LayerFixture(const std::vector<Generator>& generators, const std::string& description) {
    config = folder.write("config/platform.xml", platformXml(generators));
    layer = std::make_shared<ZelkorNexusParserLayer>(std::make_shared<Zelkor>(properties));
    layer->setStringProperty(ZelkorProperty::ConfigurationFile, config);
    layer->setStringProperty(ZelkorProperty::NexusDescriptionFile, description);
    layer->start();
  }
  // stdout is captured and dropped. stderr is returned through err when err is given.
  int parse(std::uint8_t atbId, const ByteVector& bytes, MessageList& messages, std::string* err = nullptr) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = layer->parse(atbId, bytes, false, messages);
    testing::internal::GetCapturedStdout();
    const std::string text = testing::internal::GetCapturedStderr();
    if (err) *err = text;
    return status;
  }
};

// Ten 4-byte messages of TCODE 3 (ICNT i) under the N-Trace description.
ByteVector directBranches(unsigned count, unsigned first = 0) {
  ByteVector bytes;
  for (unsigned i = 0; i < count; ++i) nexus_test::writeMessage(bytes, {{3 | ((first + i) << 6), 24}});
  return bytes;
}

TEST(NexusParserLayerTest, SourceGathersBytesUntilItCanBeEntered) {
  LayerFixture f({{kNexusId, "QUOR-V", true}}, nexus_test::ntraceDescription());
  const ByteVector bytes = directBranches(10);
  MessageList messages;
  // The first 20 bytes are held, not parsed. With the next 20 the source has 40 bytes, and all ten
  // messages come out.
  EXPECT_EQ(f.parse(kNexusId, ByteVector(bytes.begin(), bytes.begin() + 20), messages), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(f.parse(kNexusId, ByteVector(bytes.begin() + 20, bytes.end()), messages), 0);
  ASSERT_EQ(messages.size(), 10u);
  for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(messages[i]->getFieldByName("ICNT", 1).lowWord(), i);
}

TEST(NexusParserLayerTest, AnUnparsedMessageAfterEntryMakesTheSourceGatherAgain) {
  LayerFixture f({{kNexusId, "QUOR-V", true}}, nexus_test::ntraceDescription());
  MessageList messages;
  ASSERT_EQ(f.parse(kNexusId, directBranches(10), messages), 0);
  ASSERT_EQ(messages.size(), 10u);
  // A fixed-length field cut short: an Indirect Branch whose packet ends inside BTYPE.
  ByteVector broken;
  // TCODE 4 in a 6-bit packet, then a second 6-bit packet: two such messages of 2 bytes each.
  nexus_test::writeMessage(broken, {{4, 6}, {1, 6}});
  nexus_test::writeMessage(broken, {{4, 6}, {1, 6}});
  messages.clear();
  ASSERT_EQ(f.parse(kNexusId, broken, messages), 0);
  ASSERT_EQ(messages.size(), 2u);
  // The second message is unparsed, and after it the source gathers bytes again.
  EXPECT_FALSE(messages[1]->isParsed());
  // Gathering again: fewer than 32 bytes give nothing.
  messages.clear();
  ASSERT_EQ(f.parse(kNexusId, directBranches(4), messages), 0);
  EXPECT_TRUE(messages.empty());
  // 16 and then 24 more bytes make 40, enough to enter again, and all ten messages come out.
  ASSERT_EQ(f.parse(kNexusId, directBranches(6, 4), messages), 0);
  EXPECT_EQ(messages.size(), 10u);
}

TEST(NexusParserLayerTest, AtbIdsShareParsersAndRecordsByTheirLowByte) {
  LayerFixture f({{0x05, "QUOR-V", true}}, nexus_test::ntraceDescription());
  int status = -1;
  // 0x105 has the low byte 0x05, which is the only source in the platform file.
  auto parser = f.layer->createParser(0x105, nexus_test::ntraceDescription(), f.config, status);
  ASSERT_TRUE(parser);
  f.layer->registerParser(parser, 0x105);
  const auto parsers = f.layer->getParsers();
  // Registered as 0x105, the parser is stored under its low byte 0x05, as the only entry.
  ASSERT_EQ(parsers.size(), 1u);
  EXPECT_EQ(parsers.at(0x05), parser);
}

TEST(NexusParserLayerTest, WordOrderWorkaroundReordersWholeBlocksAndCarriesTheTailPerSource) {
  LayerFixture f({}, "");
  // Bytes 0..39 form two whole 16-byte blocks and an 8-byte tail.
  ByteVector bytes(40);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  ByteVector other = {0xA0, 0xA1, 0xA2};
  f.layer->applyWordOrderWorkaround(1, bytes);
  // Source 2 gets 3 bytes, less than a block, so all of them are held back for it. Source 1's tail
  // is held apart from them.
  f.layer->applyWordOrderWorkaround(2, other);
  // In each block the four 32-bit words come in reverse order. The second block therefore starts
  // with 28, the first byte of its last word.
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(ByteVector(bytes.begin(), bytes.begin() + 16),
            (ByteVector{12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3}));
  EXPECT_EQ(bytes[16], 28);
  EXPECT_TRUE(other.empty());
  ByteVector next(8);
  for (std::size_t i = 0; i < next.size(); ++i) next[i] = static_cast<std::uint8_t>(40 + i);
  f.layer->applyWordOrderWorkaround(1, next);
  // The 8 held bytes 32..39 and the 8 new bytes make one block, reversed the same way.
  EXPECT_EQ(next, (ByteVector{44, 45, 46, 47, 40, 41, 42, 43, 36, 37, 38, 39, 32, 33, 34, 35}));
}

// An "NXC" source has the workaround applied before parsing (no workaround file disables it).
TEST(NexusParserLayerTest, NxcSourceIsParsedWithTheGivenDescriptionAfterReordering) {
  LayerFixture f({{kNexusId, "NXC", true}}, nexus_test::ntraceDescription());
  ByteVector plain = directBranches(10);
  ByteVector reordered = plain;
  // Swaps words 0 and 3, then words 1 and 2, of each whole 16-byte block. The last 8 of the 40
  // bytes stay as they are.
  for (std::size_t block = 0; block + 16 <= reordered.size(); block += 16) {
    std::swap_ranges(reordered.begin() + block, reordered.begin() + block + 4, reordered.begin() + block + 12);
    std::swap_ranges(reordered.begin() + block + 4, reordered.begin() + block + 8, reordered.begin() + block + 8);
  }
  MessageList messages;
  ASSERT_EQ(f.parse(kNexusId, reordered, messages), 0);
  // 40 bytes: two blocks now, the last 8 wait for more.
  ASSERT_EQ(messages.size(), 8u);
  // The layer's reordering undoes the swaps, so ICNT counts 0 to 7 as written.
  for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(messages[i]->getFieldByName("ICNT", 1).lowWord(), i);
}

// A source whose parser cannot be made: its decoder id, whether an explicit but absent description
// path is given, and the stderr of its first refused chunk.
struct CreationCase {
  const char* label;
  std::string decoderId;
  bool explicitMissingFile;
  std::string expectedErr;
};

class ParserCreationFailureTest : public ::testing::TestWithParam<CreationCase> {};

// A source whose parser cannot be made is reported once; every later chunk of it is refused with the same status.
TEST_P(ParserCreationFailureTest, ReportedOnceThenRefused) {
  const CreationCase& c = GetParam();
  LayerFixture f({{kNexusId, c.decoderId, true}}, c.explicitMissingFile ? "/nonexistent/nexus.xml" : "");
  MessageList messages;
  std::string err;
  EXPECT_EQ(f.parse(kNexusId, directBranches(10), messages, &err), StatusUnknownDecoder);
  EXPECT_EQ(err, c.expectedErr);
  // Later chunks return the same status with nothing printed.
  for (int chunk = 0; chunk < 2; ++chunk) {
    EXPECT_EQ(f.parse(kNexusId, directBranches(10), messages, &err), StatusUnknownDecoder);
    EXPECT_EQ(err, "");
  }
  EXPECT_TRUE(messages.empty());
}

// Through kt9.decoder's stack: the run loop reports each refused chunk and no decoder is made for the source.
TEST(NexusParserLayerTest, SourceWithoutParserGetsNoDecoder) {
  nexus_test::TestFolder folder;
  const std::string config = folder.write("platform.xml", platformXml({{kNexusId, "QUOR-V", true}}));
  // 200 messages of 4 bytes each.
  ByteVector nexus = directBranches(200);
  nexus_test::padToWords(nexus);
  const auto frames = stm::testing::formatFrames({{kNexusId, nexus}}, 14);
  const std::string input = folder.write("trace.bin", std::string(frames.begin(), frames.end()));

  PipelineRun run;
  // The description path names a file that does not exist.
  run.run(config, input, (folder.path() / "nofile.xml").string(), 256);
  const std::string& err = run.err;
  EXPECT_EQ(run.builder->created, 0);
  EXPECT_TRUE(run.builder->recorded.empty());
  const std::string unsupported = "ERROR: Unsupported architecture.";
  EXPECT_NE(err.find(unsupported), std::string::npos) << err;
  // find equal to rfind: the unsupported-architecture error is printed only once.
  EXPECT_EQ(err.find(unsupported), err.rfind(unsupported)) << err;
  // Every chunk that carries bytes of the source is refused (the first one twice: by the layer and the run loop).
  std::size_t reports = 0;
  for (std::size_t at = err.find("[Error] Unknown Decoder For Source Id"); at != std::string::npos;
       at = err.find("[Error] Unknown Decoder For Source Id", at + 1))
    ++reports;
  // With 256-byte chunks the input spans at least frames.size() / 256 chunks, and the first chunk
  // is reported twice. For 1000 frame bytes that means at least 3 + 1 = 4 reports.
  EXPECT_GE(reports, frames.size() / 256 + 1) << err;
}

// NXC gives only the refusal line. QUOR-V without a readable description also prints the
// unsupported-architecture error first.
INSTANTIATE_TEST_SUITE_P(
    Failures, ParserCreationFailureTest,
    ::testing::Values(CreationCase{"notNexus", "NXC", false, "[Error] Unknown Decoder For Source Id\n"},
                      CreationCase{"missingFile", "QUOR-V", true,
                                   "\nERROR: Unsupported architecture.\n[Error] Unknown Decoder For Source Id\n"},
                      CreationCase{"noDefaultFile", "QUOR-V", false,
                                   "\nERROR: Unsupported architecture.\n[Error] Unknown Decoder For Source Id\n"}),
    [](const ::testing::TestParamInfo<CreationCase>& info) { return info.param.label; });

TEST(NexusParserLayerTest, FallbackFolderDescriptionIsUsedAndRememberedPerArchitecture) {
  // Two QUOR-V sources and one ONFAB_TQPU source, with no description path.
  LayerFixture f({{0x20, "QUOR-V", true}, {0x21, "QUOR-V", true}, {0x22, "ONFAB_TQPU", false}}, "");
  const std::string fallback = f.folder.write("fallback/quorv_parser.xml", readFile(nexus_test::ntraceDescription()));
  // The fallback folder is set after start and before the first chunk.
  f.layer->setStringProperty(ZelkorProperty::NexusDescriptionFolder, (f.folder.path() / "fallback").string());
  MessageList messages;
  testing::internal::CaptureStdout();
  EXPECT_EQ(f.layer->parse(0x20, directBranches(10), false, messages), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The file found in the folder is announced once on stdout.
  EXPECT_EQ(out, "INFO: Using Nexus Messages description file " + fallback + "\n");
  EXPECT_EQ(messages.size(), 10u);
  // Properties 16 and 30 stay as they were.
  std::string description = "unchanged";
  std::uint64_t architecture = 99;
  EXPECT_TRUE(f.layer->getStringProperty(ZelkorProperty::NexusDescriptionFile, description));
  // The found path is not written back: the description property stays empty and no architecture
  // code is set.
  EXPECT_EQ(description, "");
  EXPECT_FALSE(f.layer->getUIntProperty(ZelkorProperty::NexusArchitectureCode, architecture));
  // The second RISC-V source finds the remembered file even without the folder property.
  f.layer->setStringProperty(ZelkorProperty::NexusDescriptionFolder, "");
  messages.clear();
  // Source 0x21 gets its own parser from the remembered path.
  EXPECT_EQ(f.parse(0x21, directBranches(10), messages), 0);
  EXPECT_EQ(messages.size(), 10u);
  // A source of another architecture does not get the RISC-V file.
  std::string err;
  // ONFAB_TQPU has another architecture, so no description is found for it.
  EXPECT_EQ(f.parse(0x22, directBranches(10), messages, &err), StatusUnknownDecoder);
  EXPECT_NE(err.find("ERROR: Unsupported architecture."), std::string::npos);
}

// Timestamps wider than 32 bits, and going backwards, neither stop the entry search nor keep the bytes pending.
TEST(NexusParserLayerTest, EntrySearchReadsWideTimestampsAndAlwaysEntersTheStream) {
  nexus_test::TestFolder descriptions;
  // DebugStatus has TCODE 0. STATUS takes the rest of the first packet and TSTAMP the whole second
  // packet, so each stamp keeps all of its 42 bits.
  const std::string description = descriptions.write(
      "status.xml",
      "<NexusSources><Version>1</Version><NexusSource><SourceId>4294967295</SourceId><SourceName>S</SourceName>"
      "<NexusMessage><MessageName>DebugStatus</MessageName><TCODE>0</TCODE>"
      "<FieldSpecs><Name>TCODE</Name><Size>6</Size><FixedLength>true</FixedLength><PacketBoundary>false"
      "</PacketBoundary></FieldSpecs>"
      "<FieldSpecs><Name>STATUS</Name><Size>4294967295</Size><FixedLength>false</FixedLength><PacketBoundary>true"
      "</PacketBoundary></FieldSpecs>"
      "<FieldSpecs><Name>TSTAMP</Name><Size>4294967295</Size><FixedLength>false</FixedLength><PacketBoundary>true"
      "</PacketBoundary></FieldSpecs></NexusMessage></NexusSource></NexusSources>");
  LayerFixture f({{kNexusId, "QUOR-V", true}}, description);
  ByteVector bytes;
  // The stamps fall from one to the next, and the first three exceed 32 bits.
  const std::uint64_t stamps[] = {0x300000000ull, 0x200000000ull, 0x100000000ull, 0x80000000ull};
  // The first packet holds TCODE 0 and STATUS 1 in 12 bits (2 bytes). The second holds the stamp
  // in 42 bits (7 bytes). That is 9 bytes per message and 36 for all four.
  for (std::uint64_t stamp : stamps) nexus_test::writeMessage(bytes, {{0 | (1u << 6), 12}, {stamp, 42}});
  nexus_test::padToWords(bytes);
  // The bytes must reach the entry minimum, or they would only be held and entry would not be
  // tested.
  ASSERT_GE(bytes.size(), ZelkorNexusParserLayer::kSyncMinimumBytes);
  MessageList messages;
  std::string err;
  ASSERT_EQ(f.parse(kNexusId, bytes, messages, &err), 0);
  EXPECT_EQ(err, "");
  ASSERT_EQ(messages.size(), 4u);
  // Each stamp comes out whole, not cut to its low 32 bits.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(messages[i]->getTimestamp(), stamps[i]);
  // Entered: the next bytes are parsed at once.
  messages.clear();
  // The same 36 bytes again yield four messages in one call, with no gathering.
  ASSERT_EQ(f.parse(kNexusId, bytes, messages), 0);
  EXPECT_EQ(messages.size(), 4u);
}

TEST(NexusParserLayerTest, DescriptionFileNames) {
  // Each known architecture code maps to its file in the folder. The code 2 and NexusNone give an
  // empty name.
  EXPECT_EQ(ZelkorNexusParserLayer::descriptionFileName(NexusTqpu, "/d"), "/d/nexus_tqpu.xml");
  EXPECT_EQ(ZelkorNexusParserLayer::descriptionFileName(NexusMc, "/d"), "/d/nexus_mc.xml");
  EXPECT_EQ(ZelkorNexusParserLayer::descriptionFileName(NexusQuorV, "/d"), "/d/quorv_parser.xml");
  EXPECT_EQ(ZelkorNexusParserLayer::descriptionFileName(2, "/d"), "");
  EXPECT_EQ(ZelkorNexusParserLayer::descriptionFileName(NexusNone, "/d"), "");
}

}  // namespace
}  // namespace zelkor
