// Setting a decoder up from its configuration, and the NoC decoder builder.
#include <gtest/gtest.h>

#include "analysisdata/TraceDataSet.h"
#include "common/ConfigBlock.h"
#include "common/Configuration.h"
#include "common/Exception.h"
#include "noc.decoder/NOCZelkorDecoderBuilder.h"
#include "noc.decoder/NoCLog.h"
#include "noc.decoder/NoC_DecoderContext.h"
#include "noc.decoder/tests/LogCapture.h"
#include "noc.decoder/tests/NoCTestSupport.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/SourceInfo.h"
#include "pipeline/ZelkorProperty.h"

namespace NOC {
namespace testing {
namespace {

TEST(SetupTest, TwoSourcesGetTheirOwnDataSetsAndProperties) {
  TempFolder folder;
  const std::string config = folder.write(
      "config.xml", configurationXml("spec.xml", {{"NOC_A", 9, "true"}, {"NOC_B", 12, "false"}}));
  auto a = makeDecoder(config, "NOC_A");
  // b is built after a, so its data set id is one higher.
  auto b = makeDecoder(config, "NOC_B");
  const struct {
    NoC_Decoder* decoder;
    unsigned atbId;
    const char* name;
    bool cellSync;
  } table[] = {{a.get(), 9, "NOC_A", true}, {b.get(), 12, "NOC_B", false}};
  for (const auto& row : table) {
    const NoC_DecoderContext& context = *row.decoder->getContext();
    ASSERT_TRUE(context.m_dataSet);
    // Each data set registers its source under the configured ATB ID, with the block's name.
    auto source = context.m_dataSet->getTraceSource(row.atbId);
    ASSERT_TRUE(source) << row.name;
    EXPECT_EQ(source->getName(), row.name);
    EXPECT_EQ(source->getType(), 3);
    // The trace source id equals the ATB ID, and cell sync follows each block's own attribute.
    EXPECT_EQ(context.m_traceSourceId, static_cast<std::int32_t>(row.atbId));
    EXPECT_EQ(context.m_hasCellSync, row.cellSync);
    // Every data set holds hardware, software and trace configuration entries with id 0, even with
    // one source.
    EXPECT_TRUE(context.m_dataSet->getHardwareContext(0));
    EXPECT_TRUE(context.m_dataSet->getSoftwareContext(0));
    EXPECT_TRUE(context.m_dataSet->getTraceConfiguration(0));
    EXPECT_EQ(context.m_sourceConfigs.size(), 1u);
    auto sourceConfig = context.currentSourceConfig();
    ASSERT_TRUE(sourceConfig);
    for (std::int32_t key : {SoftwareContextId, HardwareContextId, TraceConfigurationId}) {
      // The value is preset to 99 so an unwritten property would show.
      std::int32_t value = 99;
      sourceConfig->getProperty(key, value);
      EXPECT_EQ(value, 0) << key;
    }
    std::int32_t atbId = 0;
    sourceConfig->getProperty(TraceSourceId, atbId);
    EXPECT_EQ(atbId, static_cast<std::int32_t>(row.atbId));
    // An unknown key leaves the output untouched, so 5 stays.
    std::int32_t unset = 5;
    sourceConfig->getProperty(99, unset);
    EXPECT_EQ(unset, 5);
    // The context names are stored as empty strings; reading one into an int32 throws
    // BadCastException instead of converting.
    for (std::int32_t key : {SoftwareContextName, HardwareContextName}) {
      EXPECT_EQ(std::get<std::string>(sourceConfig->m_properties.at(key)), "");
      std::int32_t value = 0;
      EXPECT_THROW(sourceConfig->getProperty(key, value), vexaov::BadCastException);
    }
  }
  EXPECT_EQ(a->getContext()->m_dataSet->getId() + 1, b->getContext()->m_dataSet->getId());
}

TEST(SetupTest, SourceWithoutItsBlockStillGetsEvents) {
  TempFolder folder;
  const std::string config = folder.write("config.xml", configurationXml("", {{"NOC_A", 9, "true"}}));
  LogCapture capture(decoderLog(), "ERROR");
  // The configuration has a block for NOC_A only, but this decoder is made for OTHER.
  auto decoder = makeDecoder(config, "OTHER");
  const NoC_DecoderContext& context = *decoder->getContext();
  ASSERT_TRUE(context.m_dataSet);
  // Without its block the source gets no trace source, id -1 and no cell sync. The data set and
  // its id-0 entries are still made.
  EXPECT_FALSE(context.m_dataSet->getTraceSource(9));
  EXPECT_TRUE(context.m_dataSet->getHardwareContext(0));
  EXPECT_TRUE(context.m_dataSet->getTraceConfiguration(0));
  EXPECT_EQ(context.m_traceSourceId, -1);
  EXPECT_FALSE(context.m_hasCellSync);
  EXPECT_EQ(capture.count("ERROR: At least one decoder configuration(s) must be enabled."), 1u);
  // Events go to the data set's "Unknown" source.
  zelkor::EventList events;
  // The eight sync bytes give one event even with cell sync off. Making that event logs the
  // invalid trace configuration once.
  decoder->decode(kSyncBytes, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->getTraceSource()->getName(), "Unknown");
  EXPECT_EQ(capture.count("ERROR: [createInfoEventforNOCSync] Invalid TraceConfiguration"), 1u);
}

TEST(SetupTest, CellSyncAttributeOfAnotherKindIsIgnored) {
  TempFolder folder;
  // Here Has Cell sync is a UInt32Attribute rather than a BoolAttribute, so the ATB ID is read but
  // cell sync stays off.
  const std::string block =
      "<ConfigBlock>\n<Name>NoC Modules</Name>\n<ConfigBlock>\n<Name>NOC_A</Name>\n<UInt32Attribute><Name>ATB ID"
      "</Name><DefaultValue>9</DefaultValue></UInt32Attribute>\n<UInt32Attribute><Name>Has Cell sync</Name>"
      "<DefaultValue>1</DefaultValue></UInt32Attribute>\n</ConfigBlock>\n</ConfigBlock>\n";
  const std::string config = folder.write(
      "config.xml", "<VEXAOV>\n<Configuration>\n<Name>t</Name>\n<Version>1.0</Version>\n" + block +
                        "</Configuration>\n</VEXAOV>\n");
  auto decoder = makeDecoder(config, "NOC_A");
  EXPECT_EQ(decoder->getContext()->m_traceSourceId, 9);
  EXPECT_FALSE(decoder->getContext()->m_hasCellSync);
}

TEST(SetupTest, SecondBlockForTheSourceIsRefused) {
  TempFolder folder;
  const std::string config = folder.write("config.xml", configurationXml("", {{"NOC_A", 9, "true"}}));
  auto decoder = makeDecoder(config, "NOC_A");
  // The capture starts after setup, so only the second visit's messages are counted.
  LogCapture capture(decoderLog(), "ERROR");
  auto block = decoder->getConfig()->getConfigBlock("NoC Modules");
  ASSERT_TRUE(block);
  // Visiting the block again for a decoder that already has its source configuration logs an error
  // without throwing and adds no entry.
  EXPECT_NO_THROW(visitConfigBlock(decoder->getContext().get(), block));
  EXPECT_EQ(capture.count("ERROR: The decoder configuration is invalid."), 1u);
  EXPECT_EQ(decoder->getContext()->m_sourceConfigs.size(), 1u);
}

TEST(SetupTest, WithoutConfigurationNothingIsEmitted) {
  TempFolder folder;
  LogCapture capture(decoderLog(), "ERROR");
  // No file exists at this path, so no configuration and no data set are made.
  auto decoder = makeDecoder(folder.file("absent.xml"), "NOC_A");
  EXPECT_EQ(capture.count("ERROR: The decoder configuration could not be created - NULL."), 1u);
  EXPECT_FALSE(decoder->getContext()->m_dataSet);
  zelkor::EventList events;
  // Both decodes lose their events for lack of a data set.
  decoder->decode(kSyncBytes, events);
  decoder->decode(kSyncBytes, events);
  EXPECT_TRUE(events.empty());
  // The lost events are reported once per decoder.
  EXPECT_EQ(capture.count("ERROR: [putTraceEventInVector] Invalid TraceDataSet"), 1u);
}

TEST(SetupTest, RepeatedPacketErrorsAreReportedOnce) {
  DecoderFixture fixture(false);
  LogCapture capture(decoderLog(), "ERROR");
  // PacketType 0 alone in one cell is too short for a trace packet, and it is decoded twice.
  const auto oneCell = bytesOf(CellWriter().put(0, 2).cells());
  fixture.decode(oneCell);
  fixture.decode(oneCell);
  EXPECT_EQ(capture.count("ERROR: Invalid packet size"), 1u);
  // Fields past the end: a two-cell trace packet needs more bits in this layout only when widths are large.
  const std::string wide = "<NoC><observers type=\"\"><debugOutput name=\"NOC_A\" type=\"\"><tracePacket wHeader=\"\">" +
                           fieldXml("PacketType", 2) + fieldXml("Addr", 64) + fieldXml("User", 64) +
                           fieldXml("Debug", 65) + "</tracePacket></debugOutput></observers></NoC>";
  // Addr takes the last 61 bits of cell 0 and 3 of cell 1, leaving 60 bits of cell 1 for the
  // 64-bit User. Its last 4 bits fall past the two cells, so User reads 0 with an error. Debug's
  // 65 bits are refused outright.
  DecoderFixture wideFixture(false, wide);
  // The packet holds PacketType 0 then Addr 0x1234 over two cells, with every other bit zero.
  const auto packet = bytesOf(CellWriter().put(0, 2).put(0x1234, 64).cells(2));
  const auto first = wideFixture.decode(packet);
  wideFixture.decode(packet);
  // Both messages count once even though the packet is decoded twice.
  EXPECT_EQ(capture.count("ERROR: [NoC_Decoder.cpp:getFieldValue] Packet cell counter exceeds packet vector size when "
                          "processing the bits split over two cells."),
            1u);
  EXPECT_EQ(capture.count("ERROR: Field width above 64 bits refused, read as 0: \"Debug\" width 65"), 1u);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first[0].find("; addr = 0x1234; "), std::string::npos) << first[0];
  EXPECT_NE(first[0].find("; user = 0x0; "), std::string::npos) << first[0];
}

TEST(SetupTest, BuilderNamesAndDrivesTheDecoder) {
  TempFolder folder;
  const std::string targetAccess =
      "<ConfigBlock>\n<Name>Target Access</Name>\n<StringAttribute><Name>TraceComplexGeneration</Name><DefaultValue>"
      "GEN</DefaultValue></StringAttribute>\n</ConfigBlock>\n";
  const std::string config =
      folder.write("config.xml", configurationXml("", {{"NOC_A", 9, "false"}}, targetAccess));
  auto properties = std::make_shared<vexaov::PropertiesHolder>();
  zelkor::NOCZelkorDecoderBuilder builder(properties);
  // Decoder id 6 is the only one offered.
  EXPECT_EQ(builder.supportedDecoderIds(), std::vector<int>{6});
  zelkor::SourceInfo info;
  info.blockName = "NOC_A";

  auto withoutPath = std::dynamic_pointer_cast<NoC_Decoder>(builder.createDecoder(9, info));
  ASSERT_TRUE(withoutPath);
  // With no ConfigurationFile property the generation name is empty, so only the underscore
  // precedes the block name.
  EXPECT_EQ(withoutPath->getContext()->m_qualifiedName, "_NOC_A");
  EXPECT_EQ(withoutPath->getName(), "NoC_Decoder");
  EXPECT_EQ(withoutPath->getVersion(), "1.0.0");

  // Now the Target Access block's TraceComplexGeneration prefixes the name, and the ATB ID comes
  // from NOC_A's block.
  properties->setString(zelkor::ZelkorProperty::ConfigurationFile, config);
  auto decoder = builder.createDecoder(9, info);
  auto noc = std::dynamic_pointer_cast<NoC_Decoder>(decoder);
  ASSERT_TRUE(noc);
  EXPECT_EQ(noc->getContext()->m_qualifiedName, "GEN_NOC_A");
  EXPECT_EQ(noc->getContext()->m_sourceName, "NOC_A");
  EXPECT_EQ(noc->getContext()->m_traceSourceId, 9);

  zelkor::ByteVector bytes = kSyncBytes;
  zelkor::EventList events;
  ::testing::internal::CaptureStderr();
  // A live decoder turns the sync bytes into one event. A null decoder only prints Invalid decoder
  // on standard error and adds nothing.
  builder.decodeBytes(bytes, 9, events, decoder, info, "NOC_A");
  builder.decodeBytes(bytes, 9, events, nullptr, info, "NOC_A");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\nInvalid decoder.\n");
  EXPECT_EQ(texts(events), std::vector<std::string>{"I:SYNC packet - NoC"});
  // Exporting statistics returns false for this decoder.
  EXPECT_FALSE(builder.exportStatistics("stats", decoder));
}

}  // namespace
}  // namespace testing
}  // namespace NOC
