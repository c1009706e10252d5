// Source ids and names, accelerator names, and the client records of the decoder contexts.
#include <gtest/gtest.h>

#include "analysisdata/TraceDataSet.h"
#include "common/Exception.h"
#include "nexus.decoder/AcceleratorNames.h"
#include "nexus.decoder/DecoderUtils.h"
#include "nexus.decoder/tests/ScriptedExecutable.h"

namespace nexus_test {
namespace {

TEST(DecoderUtilsTest, SourceNames) {
  struct Case {
    std::uint32_t arch, id;
    const char* plain;
    const char* styled;
  };
  // On architecture 0, 0x45 splits into task 5 (low 4 bits), core 0 (bits 4-5) and cluster 1 (bits
  // 6-7). With bit 8 set, as in 0x170 and 0x1FF, the name stops at the core, and 0x200 is printed
  // as plain hex. Architectures 1 and 3 print hex in every case shown.
  for (const Case& c : {Case{0, 0x45, "cluster_1:core_0:task_5", "TQPU_CORE_1:0:5"},
                        Case{0, 0x170, "cluster_1:core_3", "TQPU_CORE_1:3"}, Case{0, 0x200, "0x200", "0x200"},
                        Case{0, 0x1FF, "cluster_3:core_3", "TQPU_CORE_3:3"}, Case{0, 0xFF, "cluster_3:core_3:task_15", "TQPU_CORE_3:3:15"},
                        Case{4, 9, "cluster_9:core_1", "NQ9_THREAD_9:1"}, Case{4, 16, "0x10", "0x10"},
                        Case{1, 2, "0x2", "0x2"}, Case{3, 5, "0x5", "0x5"}}) {
    EXPECT_EQ(DecoderUtils::getSourceName(c.arch, c.id, false), c.plain);
    EXPECT_EQ(DecoderUtils::getSourceName(c.arch, c.id, true), c.styled);
  }
}

TEST(DecoderUtilsTest, PartsAreNotLimitedToTheirFields) {
  // On architecture 0, 4 shifted six places is 0x100, beyond the two cluster bits, and no mask
  // trims it. 0x100 in turn has task 0.
  EXPECT_EQ(DecoderUtils::getSrcId(0, 4, 0, 0), 0x100u);
  EXPECT_EQ(DecoderUtils::getTaskId(0, 0x100), 0u);
  EXPECT_EQ(DecoderUtils::getSrcId(1, 1, 2, 3), 2u);
  EXPECT_EQ(DecoderUtils::getSrcId(4, 7, 3, 1), 7u);
  EXPECT_EQ(DecoderUtils::getTaskId(4, 0xFF), 0u);
  // On architecture 4, 0x18 shifted three places gives core 3.
  EXPECT_EQ(DecoderUtils::getCoreId(4, 0x18), 3u);
  EXPECT_EQ(DecoderUtils::getTaskId(3, 0x20), 1u);
}

TEST(AcceleratorNamesTest, LookupFallsBackToOther) {
  // Id 16 is found although the table holds 11 entries, so lookup goes by id, not by position.
  // Unknown ids, such as 6 and 0xFFFFFFFE, get the fallback text, spelled as stored.
  EXPECT_EQ(Nexus::acceleratorNames.size(), 11u);
  EXPECT_EQ(Nexus::acceleratorName(5), "Parse-classify KOBU");
  EXPECT_EQ(Nexus::acceleratorName(6), "Other Acelerator");
  EXPECT_EQ(Nexus::acceleratorName(0xFFFFFFFE), "Other Acelerator");
  EXPECT_EQ(Nexus::acceleratorName(16), "Statistical Engine");
}

TEST(DecoderContextTest, ConfiguringASourceAgainStartsItsRecordAfresh) {
  Rig rig(4, {{0x1000, 4}});
  rig.at(0x1000);
  // Configuring source 0 again drops the sync and the address that rig.at set.
  rig.decoder->configureProgramTraceClient(0, {}, rig.executable, 0, 0, false, nullptr, false);
  EXPECT_FALSE(rig.program().synchronized);
  EXPECT_EQ(rig.program().currentAddress, kUnknown);
}

TEST(DecoderContextTest, ClusterSharesTheFirstExecutableInClientModeZero) {
  auto decoder = Nexus::createNexusDecoder(0, 2);
  auto executable = makeExecutable({{0x1000, 4}});
  // Mode 2 on architecture 0 keeps client mode 0. 0x40 and 0x45 both fall in cluster 1, and 0x45,
  // given no executable, receives 0x40's.
  decoder->configureProgramTraceClientSimple(0x40, {}, executable, true);
  decoder->configureProgramTraceClientSimple(0x45, {}, nullptr, true);
  auto& context = dynamic_cast<Nexus::DecoderContextImpl&>(*static_cast<Nexus::Decoder_OV&>(*decoder).context());
  EXPECT_EQ(context.getProgramTraceInfoMap().at(0x45).programTrace->executable, executable);
}

TEST(DecoderContextTest, DataClientOfAClusterServesItsTasks) {
  auto decoder = Nexus::createNexusDecoder(0, 2);
  decoder->configureDataTraceClient(0x40, 0x12345678, 0x2000, true);
  // The second configuration of 0x40 leaves the first bases in place, unlike the R900 test below.
  decoder->configureDataTraceClient(0x40, 0x9000, 0x9000, true);
  auto& ov = *static_cast<Nexus::Decoder_OV&>(*decoder).context();
  auto& context = dynamic_cast<Nexus::DecoderContextImpl&>(ov);
  // The first base loses its low 12 bits (0x12345678 becomes 0x12345000); 0x2000 already has none
  // set.
  EXPECT_EQ(ov.dataComparatorBases().at(0x40), std::make_pair(0x12345000u, 0x2000u));
  // Source 0x45 was never configured for data, yet it gets a record and a trace source under its
  // styled name.
  Nexus::NexusClientInfo& client = context.getDataTraceInfo(0x45);
  EXPECT_EQ(client.sourceId, 0x45u);
  auto source = context.getTraceDataSet()->getTraceSource(0x45);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->getName(), "TQPU_CORE_1:0:5");
}

TEST(DecoderContextTest, ArchitectureOneDataClientsExistForSourceZeroOnly) {
  auto decoder = Nexus::createNexusDecoder(1, 2);
  auto& context = dynamic_cast<Nexus::DecoderContextImpl&>(*static_cast<Nexus::Decoder_OV&>(*decoder).context());
  EXPECT_NO_THROW(context.getDataTraceInfo(0));
  try {
    // On architecture 1, any source but 0 throws, with the id in hex in the message.
    context.getDataTraceInfo(2);
    FAIL();
  } catch (const vexaov::Exception& error) {
    EXPECT_STREQ(error.what(), "Unable to obtain data info for source id: 0x2");
  }
}

TEST(DecoderContextTest, LookupTableKeepsTheFirstValue) {
  auto decoder = Nexus::createNexusDecoder(4, 2);
  // A later table keeps the existing value of key 1 (10, not 20) and adds the new key 2.
  decoder->configureLUT({{1, 10}});
  decoder->configureLUT({{1, 20}, {2, 30}});
  auto& context = *static_cast<Nexus::Decoder_OV&>(*decoder).context();
  EXPECT_EQ(context.lookupLUT(1), 10u);
  EXPECT_EQ(context.lookupLUT(2), 30u);
  // A key absent from the table gives all ones.
  EXPECT_EQ(context.lookupLUT(3), ~std::uint64_t(0));
}

TEST(DecoderContextTest, R900ConfigurationOverwritesTheComparatorBases) {
  auto decoder = Nexus::createNexusDecoder(3, 2);
  decoder->configureProgramTraceClient(8, {}, nullptr, 0x1000, 0x2000, true, nullptr, true);
  // On R900, the second configuration replaces both bases and the flag, and the client still gets
  // a data record.
  decoder->configureProgramTraceClient(8, {}, nullptr, 0x5000, 0x6000, true, nullptr, false);
  auto& context = dynamic_cast<Nexus::DecoderContext_R900Impl&>(*static_cast<Nexus::Decoder_OV&>(*decoder).context());
  EXPECT_EQ(context.dataComparatorBases().at(8), std::make_pair(0x5000u, 0x6000u));
  EXPECT_FALSE(context.clientFlags().at(8));
  EXPECT_TRUE(context.getProgramTraceInfoMap().at(8).dataTrace);
}

}  // namespace
}  // namespace nexus_test
