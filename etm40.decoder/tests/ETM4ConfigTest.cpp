// Configuration of a decoder from its platform description: data set, source configuration, context map, trace
// configuration; and the builder's image path and image list helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "analysisdata/TraceConfiguration.h"
#include "analysisdata/TraceDataSet.h"
#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/Configuration.h"
#include "common/Exception.h"
#include "common/LockGuardedContainers.h"
#include "etm40.decoder/ETM4Tables.h"
#include "etm40.decoder/ETM4ZelkorDecoderBuilder.h"
#include "etm40.decoder/ETM4_0Decoder.h"
#include "etm40.decoder/tests/EtmTestSupport.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/ZelkorProperty.h"
#include "testing/TestData.h"

namespace ETM4_0 {
namespace {

std::string folder() {
  // Made once per process, named with the process ID so concurrent runs do not share it, and
  // emptied before first use.
  static const std::string dir = [] {
    const std::string d = ::testing::TempDir() + "etm_config_" + std::to_string(::getpid());
    std::system(("rm -rf '" + d + "' && mkdir -p '" + d + "'").c_str());
    return d;
  }();
  return dir;
}

// One attribute element whose default value becomes the attribute's value in the parsed
// configuration.
std::string attribute(const std::string& kind, const std::string& name, const std::string& value) {
  return "<" + kind + "Attribute><Name>" + name + "</Name><DefaultValue>" + value + "</DefaultValue></" + kind +
         "Attribute>\n";
}

// The allowed values list both "UbootTrace" and "uboottrace", so a test can tell the exact
// spelling from the lowercase one.
std::string scenario(const std::string& value) {
  return "<EnumAttribute><Name>TraceScenario</Name><DefaultValue>" + value +
         "</DefaultValue><EnumValues>InstructionTrace;DataValue;DataAddress;UbootTrace;uboottrace</EnumValues>"
         "<AllowMultiple>true</AllowMultiple></EnumAttribute>\n";
}

// A platform description whose "CORE" block holds `cores` (complete ConfigBlock elements).
std::string writePlatform(const std::string& file, const std::string& cores) {
  // Every test writes into the same folder, so a file name reused inside a loop is overwritten
  // each round.
  const std::string path = folder() + "/" + file;
  std::ofstream(path) << "<VEXAOV><Configuration><Name>t</Name><Version>1.0</Version>\n"
                         "<ConfigBlock><Name>Trace Generators</Name><ConfigBlock><Name>CORE</Name>\n"
                      << cores << "</ConfigBlock></ConfigBlock></Configuration></VEXAOV>\n";
  return path;
}

std::string core(const std::string& name, unsigned atbId, const std::string& uiName, const std::string& extra,
                 const std::string& trace = "InstructionTrace") {
  // Each core has ATB ID, Decoder ID, UI Name and TraceScenario; `extra` is placed inside the core
  // block after them.
  return "<ConfigBlock><Name>" + name + "</Name>\n" + attribute("UInt32", "ATB ID", std::to_string(atbId)) +
         attribute("String", "Decoder ID", "ETM") + attribute("String", "UI Name", uiName) + scenario(trace) + extra +
         "</ConfigBlock>\n";
}

std::shared_ptr<ETM4_0Decoder> configured(const std::string& path, const std::string& source = "cpu") {
  // applyConfig runs right after creation, the same order the builder uses.
  auto decoder = createETM4_0Decoder("u", "1.0.0", path, "ArmProgramTraceDecoder", source, false);
  decoder->applyConfig();
  return decoder;
}

TEST(SetConfig, CompleteConfigurationOfOneCore) {
  const auto path = writePlatform("complete.xml", core("cpu", 3, "Cortex-A53", ""));
  auto decoder = configured(path);
  const auto& context = *decoder->getContext();
  ASSERT_TRUE(context.traceDataSet);
  // The data set's source is keyed by the ATB ID and named by the UI Name.
  auto source = context.traceDataSet->getTraceSource(3);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->getName(), "Cortex-A53");
  EXPECT_EQ(source->getType(), 1);
  ASSERT_EQ(context.sourceConfigs.count(3), 1u);
  // hardware starts at 99 so an absent property would show, since getProperty leaves its output
  // alone for an absent key.
  std::uint32_t hardware = 99, atb = 0;
  context.sourceConfigs.at(3)->getProperty(PropertyHardwareContext, hardware);
  context.sourceConfigs.at(3)->getProperty(PropertyTraceSource, atb);
  EXPECT_EQ(hardware, 0u);
  EXPECT_EQ(atb, 3u);
  // The source's id reaches its events even without images.
  EXPECT_EQ(context.currentSourceId, 3u);
  EXPECT_TRUE(context.hasASync);
  EXPECT_TRUE(context.commitOption1);
  EXPECT_FALSE(context.returnStackEnabled);
  EXPECT_TRUE(context.traceDataSet->getTraceConfiguration(0));
  EXPECT_EQ(context.traceScenario, "InstructionTrace");
}

TEST(SetConfig, DataSetsAreNumberedInConfigurationOrder) {
  const auto path = writePlatform("order.xml", core("cpu", 3, "Cortex-A53", ""));
  auto first = configured(path);
  auto second = configured(path);
  // Each configured decoder gets a new data set whose ID is one above the one made before it.
  EXPECT_EQ(second->getContext()->traceDataSet->getId(), first->getContext()->traceDataSet->getId() + 1);
}

TEST(SetConfig, MissingCoreBlockLeavesNoSource) {
  // The core is named "other" while the decoder looks for "cpu", so configuration logs an error
  // but still makes a data set with hardware context 0 and no source.
  const auto path = writePlatform("nocore.xml", core("other", 3, "Cortex-A53", ""));
  testing::LogCapture log;
  auto decoder = configured(path);
  const auto& context = *decoder->getContext();
  EXPECT_NE(log.text().find("At least one decoder configuration(s) must be enabled."), std::string::npos);
  ASSERT_TRUE(context.traceDataSet);
  EXPECT_TRUE(context.traceDataSet->getHardwareContext(0));
  EXPECT_FALSE(context.traceDataSet->getTraceSource(3));
  // With no source found, the source ID keeps its unset value.
  EXPECT_EQ(context.currentSourceId, 0xFFFFFFFFu);
}

TEST(SetConfig, OptionalAttributesOfTheCore) {
  // The three optional attributes flip the defaults checked in the complete-configuration test.
  const auto path = writePlatform(
      "optional.xml", core("cpu", 3, "Cortex-A53",
                           attribute("Bool", "Has ETM A-sync", "false") + attribute("UInt32", "IDR0_COMMOPT", "0") +
                               attribute("UInt32", "CONFIGR_RS", "1")));
  auto decoder = configured(path);
  EXPECT_FALSE(decoder->getContext()->hasASync);
  EXPECT_FALSE(decoder->getContext()->commitOption1);
  EXPECT_TRUE(decoder->getContext()->returnStackEnabled);
}

TEST(SetConfig, ContextFieldWidths) {
  struct Row {
    const char* vmid;
    const char* cid;
    std::uint8_t vmidBytes, contextIdBytes;
  };
  // Each row pairs attribute values with the widths expected from them; the last row leaves both
  // attributes out to check the defaults 1 and 4.
  for (const Row& row : {Row{"0", "0", 0, 0}, Row{"16", "32", 2, 4}, Row{"32", "32", 4, 4}, Row{"12", "16", 1, 4},
                         Row{nullptr, nullptr, 1, 4}}) {
    const std::string extra =
        row.vmid ? attribute("UInt32", "IDR2_VMIDSIZE", row.vmid) + attribute("UInt32", "IDR2_CIDSIZE", row.cid)
                 : std::string();
    auto decoder = configured(writePlatform("widths.xml", core("cpu", 3, "Cortex-A53", extra)));
    EXPECT_EQ(decoder->getContext()->vmidBytes, row.vmidBytes) << (row.vmid ? row.vmid : "absent");
    EXPECT_EQ(decoder->getContext()->contextIdBytes, row.contextIdBytes) << (row.cid ? row.cid : "absent");
  }
}

TEST(SetConfig, UbootScenarioOnlyByExactWord) {
  struct Row {
    const char* value;
    bool uboot;
  };
  // Only the exact "UbootTrace" makes a UbootTraceConfiguration; the lowercase spelling gets a
  // plain one.
  for (const Row& row : {Row{"UbootTrace", true}, Row{"uboottrace", false}, Row{"InstructionTrace", false}}) {
    const auto path = writePlatform("uboot.xml", core("cpu", 3, "Cortex-A53", "", row.value));
    auto decoder = configured(path);
    auto configuration = decoder->getContext()->traceDataSet->getTraceConfiguration(0);
    ASSERT_TRUE(configuration) << row.value;
    EXPECT_EQ(std::dynamic_pointer_cast<vexaov::UbootTraceConfiguration>(configuration) != nullptr, row.uboot)
        << "'" << row.value << "'";
  }
}

TEST(SetConfig, ArchitectureAndCoreKindFromTheUiName) {
  struct Row {
    const char* name;
    const char* architecture;
    std::int32_t kind;
  };
  // The fallback passed to coreKindOf is 9, so the last row shows a name left unmapped; "A53 and
  // M7" gives ARMv8 and kind 0.
  for (const Row& row : {Row{"Cortex-M7", "ARMv7", 1}, Row{"A53 and M7", "ARMv8", 0}, Row{"Cortex-M33", "ARMv8", 4},
                         Row{"Cortex-A72", "ARMv8", 9}}) {
    EXPECT_EQ(architectureOfCore(row.name), row.architecture) << row.name;
    EXPECT_EQ(coreKindOf(row.name, 9), row.kind) << row.name;
  }
}

TEST(SetConfig, ExecutablesAskedPerContextWithTheArchitecture) {
  // Sub-blocks name a context by a number in their name: "Context 1" and "Context 12 " with its
  // trailing space become contexts 1 and 12, while "Nothing" has no number and is never asked for.
  const std::string images = "<ConfigBlock><Name>Target Images</Name>\n<ConfigBlock><Name>Context 1</Name>" +
                             attribute("File", "Image 0", "/a.elf") +
                             "</ConfigBlock>\n<ConfigBlock><Name>Context 12 </Name>" +
                             attribute("File", "Image 0", "/b.elf") + attribute("Addr64", "Load address 0", "0x1000") +
                             "</ConfigBlock>\n<ConfigBlock><Name>Nothing</Name>" +
                             attribute("File", "Image 0", "/c.elf") + "</ConfigBlock>\n</ConfigBlock>\n";
  const auto path = writePlatform("images.xml", core("cpu", 3, "Cortex-M7", images));
  std::vector<std::string> asked;
  // The provider records each request with the architecture taken from the UI Name, and returns no
  // executable.
  setExecutableProvider([&](const ContextImages& entry, const std::string& arch) {
    asked.push_back(std::to_string(entry.contextId) + " " + arch + " " + entry.images.begin()->first);
    return vexaov::ExecutablePtr();
  });
  auto decoder = configured(path);
  // Uninstalled so that later tests use the symbol services again.
  setExecutableProvider(nullptr);
  // Sorted because the order of requests is not what is checked.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"1 ARMv7 /a.elf", "12 ARMv7 /b.elf"}));
  const auto& map = decoder->getContext()->contextMap;
  ASSERT_EQ(map.count(12), 1u);
  EXPECT_EQ(map.at(12).images.at("/b.elf"), 0x1000u);
  // An image without a load address gets kNoLoadAddress.
  EXPECT_EQ(map.at(1).images.at("/a.elf"), kNoLoadAddress);
}

// With nothing installed the symbol services make the executables, of the image files that exist; a context whose
// images are none, or name no existing file, has no executable, and no provider is asked for an empty image set.
TEST(SetConfig, ExecutablesOfTheImageFilesThatExist) {
  struct Row {
    const char* name;
    std::string images;  // the "Target Images" block's content
    std::size_t executables;
    std::vector<std::size_t> asked;  // image counts an installed provider is asked with
  };
  // The only file that exists is the test data ELF; the other image paths point at a file never
  // created in the temporary folder.
  const std::string elf = kt9test::testData("nexus-riscv-t1/test.elf");
  const Row rows[] = {
      {"empty_block", "", 0, {}},
      {"empty_context_block", "<ConfigBlock><Name>Context 3</Name></ConfigBlock>\n", 0, {}},
      {"no_file_exists", attribute("File", "Image 0", folder() + "/missing.elf"), 0, {1}},
      {"existing_and_missing_file",
       attribute("File", "Image 0", elf) + attribute("File", "Image 1", folder() + "/missing.elf"), 1, {2}},
  };
  for (const Row& row : rows) {
    const auto path = writePlatform(std::string(row.name) + ".xml",
                                    core("cpu", 3, "Cortex-A53",
                                         "<ConfigBlock><Name>Target Images</Name>\n" + row.images + "</ConfigBlock>\n"));
    std::size_t executables = 0;
    // Counts the non-null executables of configuration 0, made without any installed provider.
    for (const auto& executable : configured(path)->getContext()->traceDataSet->getTraceConfiguration(0)->getExecs())
      executables += executable ? 1 : 0;
    EXPECT_EQ(executables, row.executables) << row.name;

    std::vector<std::size_t> asked;
    setExecutableProvider([&](const ContextImages& entry, const std::string&) {
      asked.push_back(entry.images.size());
      return vexaov::ExecutablePtr();
    });
    // A second configuration of the same platform, this time with the recording provider, gives
    // the image counts asked for.
    configured(path);
    setExecutableProvider(nullptr);
    EXPECT_EQ(asked, row.asked) << row.name;
  }
}

TEST(ContextMap, BlockWithoutSubBlocksAndNumberingGaps) {
  // A flat block without sub-blocks applies to all contexts; Image 3, coming after the missing
  // Image 2, is not taken.
  const std::string images = "<ConfigBlock><Name>Target Images</Name>\n" + attribute("File", "Image 0", "/a.elf") +
                             attribute("File", "Image 1", "/b.elf") + attribute("Addr64", "Load address 1", "0x40") +
                             attribute("File", "Image 3", "/d.elf") + "</ConfigBlock>\n";
  auto decoder = configured(writePlatform("flat.xml", core("cpu", 3, "Cortex-A53", images)));
  const auto& map = decoder->getContext()->contextMap;
  ASSERT_EQ(map.size(), 1u);
  const auto& entry = map.at(kAllContexts);
  EXPECT_EQ(entry.images, (ImageMap{{"/a.elf", kNoLoadAddress}, {"/b.elf", 0x40}}));
}

TEST(ContextMap, LaterSubBlockWithTheSameNumberWins) {
  // Two sub-blocks share number 7 and the later one wins; "huge 4294967296" does not fit 32 bits
  // and makes no entry, leaving one entry in the map.
  const std::string images =
      "<ConfigBlock><Name>Target Images</Name>\n<ConfigBlock><Name>ctx 7</Name>" +
      attribute("File", "Image 0", "/a.elf") + "</ConfigBlock><ConfigBlock><Name>other 7</Name>" +
      attribute("File", "Image 0", "/b.elf") + "</ConfigBlock><ConfigBlock><Name>huge 4294967296</Name>" +
      attribute("File", "Image 0", "/c.elf") + "</ConfigBlock></ConfigBlock>\n";
  auto decoder = configured(writePlatform("dup.xml", core("cpu", 3, "Cortex-A53", images)));
  const auto& map = decoder->getContext()->contextMap;
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at(7).images.count("/b.elf"), 1u);
}

TEST(ContextMap, GivenMapReplacesTheConfiguredImages) {
  const std::string images =
      "<ConfigBlock><Name>Target Images</Name>\n" + attribute("File", "Image 0", "/a.elf") + "</ConfigBlock>\n";
  // Created without applyConfig, so the map can be set before configuration.
  auto decoder = createETM4_0Decoder("u", "1.0.0", writePlatform("given.xml", core("cpu", 3, "Cortex-A53", images)),
                                     "n", "cpu", false);
  ContextMap given;
  given[5] = ContextImages(5, 0);
  given[5].assignImageExecutable("/x.elf", 0x10);
  decoder->setContextMap(given);
  // Clearing the local map afterwards shows that setContextMap stores its own copy.
  given.clear();
  // applyConfig keeps the given map instead of building one from the configured "Image 0".
  decoder->applyConfig();
  const auto& map = decoder->getContext()->contextMap;
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at(5).images.at("/x.elf"), 0x10u);
}

TEST(Properties, OtherAlternativeThrowsAbsentKeyLeavesOut) {
  TraceSourceCfg cfg;
  cfg.setProperty(1, std::string("text"));
  cfg.setProperty(2, std::int32_t(-1));
  // Key 2 still holds the int32 -1 after this call, which reads into the uint32 as 0xFFFFFFFF.
  cfg.setProperty(2, std::uint32_t(5));  // properties are only added
  std::uint32_t out = 7;
  cfg.getProperty(9, out);
  EXPECT_EQ(out, 7u);
  cfg.getProperty(2, out);
  EXPECT_EQ(out, 0xFFFFFFFFu);
  // Key 1 holds a string, so reading it into a uint32 throws BadCastException.
  try {
    cfg.getProperty(1, out);
    FAIL() << "no exception";
  } catch (const vexaov::BadCastException& e) {
    EXPECT_EQ(e.getMessage(), "Unknown property type. boost::bad_get: failed value get using boost::get");
    EXPECT_EQ(e.getLine(), 282);
  }
}

TEST(Builder, ImagePathsNextToTheConfigurationFile) {
  const std::string config = folder() + "/platform.xml";
  std::ofstream(folder() + "/next.elf") << "x";
  // The joined path is returned only for a file that exists next to the configuration; an absolute
  // path and an unknown name come back unchanged.
  EXPECT_EQ(zelkor::resolveImagePath(config, "next.elf"), folder() + "/next.elf");
  EXPECT_EQ(zelkor::resolveImagePath(config, config), config);
  EXPECT_EQ(zelkor::resolveImagePath(config, "nowhere.elf"), "nowhere.elf");
}

TEST(Builder, RelativeImagePathsRewrittenBeforeConfiguring) {
  std::ofstream(folder() + "/boot.elf") << "x";
  // The block is marked mutable; "Imagex" does not contain "Image " and keeps its relative value.
  const std::string images = "<ConfigBlock><Name>Target Images</Name><Mutable>true</Mutable>\n" +
                             attribute("File", "Image 0", "boot.elf") + attribute("File", "Imagex", "boot.elf") +
                             "</ConfigBlock>\n";
  const auto path = writePlatform("relative.xml", core("cpu", 3, "Cortex-A53", images));
  auto decoder = createETM4_0Decoder("u", "1.0.0", path, "n", "cpu", false);
  zelkor::resolveXmlRelativePath(decoder->getConfig(), path, "Trace Generators:CORE:cpu");
  auto block = decoder->getConfig()->getConfigBlock("Trace Generators:CORE:cpu:Target Images");
  auto image = std::dynamic_pointer_cast<vexaov::FileAttribute>(block->getConfigAttribute("Image 0"));
  auto other = std::dynamic_pointer_cast<vexaov::FileAttribute>(block->getConfigAttribute("Imagex"));
  EXPECT_EQ(image->getValue(false), folder() + "/boot.elf");
  EXPECT_EQ(other->getValue(false), "boot.elf");
}

TEST(Builder, ImageListFillsBlockAndContextMap) {
  const std::string images = folder() + "/images";
  std::system(("mkdir -p '" + images + "'").c_str());
  std::ofstream(images + "/boot.elf") << "x";
  // Of the four lines, missing.elf does not exist and "1 6 20" has no file, so only boot.elf and
  // boot2.elf are accepted, as Image 0 and Image 1.
  std::ofstream(folder() + "/list.txt") << "0 5 1000 boot.elf\n7 5 2000 missing.elf\n1 6 20\n3 5 3000 boot2.elf\n";
  std::ofstream(images + "/boot2.elf") << "x";
  auto block = vexaov::MutableConfigBlock::create("Target Images");
  const auto map = zelkor::loadEtmImages(folder() + "/list.txt", images, block);
  auto image0 = std::dynamic_pointer_cast<vexaov::FileAttribute>(block->getConfigAttribute("Image 0"));
  auto load0 = std::dynamic_pointer_cast<vexaov::Addr64Attribute>(block->getConfigAttribute("Load address 0"));
  auto image1 = std::dynamic_pointer_cast<vexaov::FileAttribute>(block->getConfigAttribute("Image 1"));
  ASSERT_TRUE(image0 && load0 && image1);
  EXPECT_EQ(image0->getValue(false), images + "/boot.elf");
  EXPECT_EQ(load0->getValue(), 0x1000u);
  EXPECT_EQ(image1->getValue(false), images + "/boot2.elf");
  // Only two lines were accepted, so there is no third attribute.
  EXPECT_FALSE(block->getConfigAttribute("Image 2"));
  ASSERT_EQ(map.size(), 1u);
  // The aux ID comes from the first line of context 5; the later line's 3 is ignored.
  EXPECT_EQ(map.at(5).auxId, 0u);
  EXPECT_EQ(map.at(5).images, (ImageMap{{images + "/boot.elf", 0x1000}, {images + "/boot2.elf", 0x3000}}));
}

TEST(Builder, DataTraceOnlyOnTheOddIdOfADataTraceSource) {
  // ATB ID 16 is 0x10, so 0x11 is the odd ID next to it.
  const auto path = writePlatform("data.xml", core("cpu", 16, "Cortex-A53", ""));
  struct Row {
    bool hasDataTrace;
    std::uint8_t atbId;
    bool instructionTrace;  // else data trace
  };
  for (const Row& row : {Row{true, 0x11, false}, Row{true, 0x10, true}, Row{false, 0x11, true}}) {
    auto properties = std::make_shared<vexaov::PropertiesHolder>();
    zelkor::ETM4ZelkorDecoderBuilder builder(properties);
    // Statistics mode counts packets, which tells which walk ran.
    auto decoder = createETM4_0Decoder("u", "1.0.0", path, "n", "cpu", true);
    decoder->applyConfig();
    zelkor::SourceInfo info;
    info.hasDataTrace = row.hasDataTrace;
    zelkor::ByteVector bytes(11, 0x00);
    // 0x04 is trace on in instruction trace and an event packet in data trace.
    bytes.insert(bytes.end(), {0x80, 0x04});
    zelkor::EventList events;
    builder.decodeBytes(bytes, row.atbId, events, decoder, info, "");
    EXPECT_EQ(decoder->packetCounters().count(KindTraceOn), row.instructionTrace ? 1u : 0u) << int(row.atbId);
    EXPECT_EQ(decoder->packetCounters().count(KindEventTracing), row.instructionTrace ? 0u : 1u) << int(row.atbId);
  }
}

}  // namespace
}  // namespace ETM4_0

namespace ETM4_0 {
namespace {

// Runs createEtmDecoderForSource with the given platform and returns what it printed to standard error.
std::string createFor(const std::string& platform, std::uint32_t sourceId, std::shared_ptr<ETM4_0Decoder>& decoder) {
  // Only the configuration file is set, so neither an image list nor statistics mode is used.
  vexaov::PropertiesHolder properties;
  properties.setString(zelkor::ZelkorProperty::ConfigurationFile, platform);
  ::testing::internal::CaptureStderr();
  decoder = zelkor::createEtmDecoderForSource(properties, sourceId);
  return ::testing::internal::GetCapturedStderr();
}

TEST(Builder, DecoderOnlyForADescribedCoreWithItsImageBlock) {
  std::shared_ptr<ETM4_0Decoder> decoder;
  const std::string images = "<ConfigBlock><Name>Target Images</Name><Mutable>true</Mutable></ConfigBlock>\n";
  const auto good = writePlatform("builder.xml", core("cpu", 0x10, "Cortex-A53", images));
  EXPECT_EQ(createFor(good, 0x110, decoder), "");  // only the low 8 bits name the source
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->getSourceName(), "cpu");
  EXPECT_EQ(decoder->getContext()->currentSourceId, 0x10u);
  // No core has ATB ID 0x11, so no decoder is made.
  createFor(good, 0x11, decoder);
  EXPECT_FALSE(decoder);

  const auto readOnly = writePlatform(
      "readonly.xml", core("cpu", 0x10, "Cortex-A53", "<ConfigBlock><Name>Target Images</Name></ConfigBlock>\n"));
  EXPECT_NE(createFor(readOnly, 0x10, decoder)
                .find("[createEtmDecoderForSource]: Could not find 'Target Images' config block!"),
            std::string::npos);
  EXPECT_FALSE(decoder);
}

TEST(Builder, StatisticsExportOnlyForEtmDecoders) {
  zelkor::ETM4ZelkorDecoderBuilder builder(std::make_shared<vexaov::PropertiesHolder>());
  // An empty configuration path still gives a decoder, which is all exportStatistics checks.
  auto decoder = createETM4_0Decoder("u", "1.0.0", "", "n", "cpu", true);
  EXPECT_TRUE(builder.exportStatistics("stats", decoder));
  EXPECT_FALSE(builder.exportStatistics("stats", std::make_shared<vexaov::Plugin>()));
  EXPECT_FALSE(builder.exportStatistics("stats", nullptr));
  EXPECT_EQ(builder.supportedDecoderIds(), std::vector<int>{1});
}

TEST(Context, FreshContextDefaults) {
  // No configuration callback is needed to check the start values.
  ETM4_0DecoderContext context("core", nullptr);
  ASSERT_EQ(context.addressHistory.size(), 3u);
  EXPECT_EQ(context.addressHistory[2].address, 0u);
  EXPECT_TRUE(context.p0Elements.empty());
  EXPECT_TRUE(context.firstTimestamp);
  EXPECT_EQ(context.exceptionKeyModulus, 32);
  EXPECT_EQ(context.dataSlotModulus, 2);
  EXPECT_TRUE(context.tmpEvent->suppressed);
  EXPECT_TRUE(context.tmpBranchEvent->suppressed);
  EXPECT_TRUE(context.hasASync);
  EXPECT_EQ(context.currentSourceId, 0xFFFFFFFFu);
  // Pushing 1 to 4 keeps the newest three, 4, 3 and 2; the 1 falls off the end.
  for (std::uint64_t a : {1, 2, 3, 4}) ETM4_0DecoderContext::pushAddress(context.addressHistory, {a, 0});
  EXPECT_EQ(context.addressHistory[0].address, 4u);
  EXPECT_EQ(context.addressHistory[2].address, 2u);
}

}  // namespace
}  // namespace ETM4_0
