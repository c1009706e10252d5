// The Nexus decoder builder: architecture checks, client configuration, image search and message decoding.
#include <gtest/gtest.h>

#include <filesystem>

#include "nexus.decoder/NexusDecoder.h"
#include "nexus.decoder/NexusZelkorDecoderBuilder.h"
#include "nexus.parser/tests/TestFolder.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/ZelkorProperty.h"

namespace zelkor {
namespace {

// One trace generator of the generated platform description; each field becomes the DefaultValue
// of the attribute with the matching name.
struct Generator {
  unsigned atbId;
  std::string decoderId;
  unsigned encoderSourceId;
};

// Builds a platform description with one "Trace Generators" block that holds a nested block per
// generator, named CORE_0, CORE_1 and so on in vector order. With an empty vector, the outer block
// holds only its name.
std::string platformXml(const std::vector<Generator>& generators) {
  std::string xml = "<VEXAOV>\n<Configuration>\n<Name>Test platform</Name>\n<Version>1.0</Version>\n"
                    "<ConfigBlock>\n<Name>Trace Generators</Name>\n";
  // Numbers the nested blocks; it is incremented after each use, so two generators give CORE_0 and
  // CORE_1.
  int n = 0;
  for (const auto& g : generators) {
    xml += "<ConfigBlock>\n<Name>CORE_" + std::to_string(n++) +
           "</Name>\n<UInt32Attribute>\n<Name>ATB ID</Name>\n<DefaultValue>" + std::to_string(g.atbId) +
           "</DefaultValue>\n</UInt32Attribute>\n<StringAttribute>\n<Name>Decoder ID</Name>\n<DefaultValue>" +
           g.decoderId + "</DefaultValue>\n</StringAttribute>\n<UInt32Attribute>\n<Name>Trace Encoder Source ID"
           "</Name>\n<DefaultValue>" + std::to_string(g.encoderSourceId) +
           "</DefaultValue>\n</UInt32Attribute>\n</ConfigBlock>\n";
  }
  // The outer block, Configuration and root are closed once, after the loop.
  return xml + "</ConfigBlock>\n</Configuration>\n</VEXAOV>\n";
}

// A temporary folder with the platform description, properties naming it and an input file beside
// it, plus a builder over those properties. folder is declared before builder, so it is destroyed
// after the builder.
struct BuilderRig {
  explicit BuilderRig(const std::vector<Generator>& generators) {
    properties = std::make_shared<vexaov::PropertiesHolder>();
    properties->setString(ZelkorProperty::ConfigurationFile, folder.write("platform.xml", platformXml(generators)));
    // run.dat is only named and never written. The image search looks beside it, so a test can
    // place run.elf in folder to have it picked up.
    properties->setString(ZelkorProperty::InputFile, (folder.path() / "run.dat").string());
    builder = std::make_shared<NexusZelkorDecoderBuilder>(properties, NexusZelkorDecoderBuilder::LookupTable());
  }
  // Captures stdout and stderr around createDecoder, so tests can compare the builder's printed
  // lines even when the result is null. Capture must start before the call and be read back after
  // it.
  std::shared_ptr<vexaov::Plugin> create(unsigned atbId) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto decoder = builder->createDecoder(atbId, SourceInfo());
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return decoder;
  }
  nexus_test::TestFolder folder;
  std::shared_ptr<vexaov::PropertiesHolder> properties;
  std::shared_ptr<NexusZelkorDecoderBuilder> builder;
  std::string out, err;
};

// The sources say TQPU while the property asks for QuorV. The builder warns, uses the sources'
// architecture, and configures four clusters with four entries in each trace map.
TEST(NexusBuilderTest, ExpectedArchitectureDiffersFromTheSources) {
  BuilderRig rig({{0x10, "ONFAB_TQPU", 0}});
  // Setting this property is what makes the expected architecture differ from the one in the
  // description.
  rig.properties->setUInt(ZelkorProperty::NexusArchitectureCode, NexusQuorV);
  auto decoder = std::dynamic_pointer_cast<Nexus::Decoder_OV>(rig.create(0x10));
  ASSERT_TRUE(decoder);
  EXPECT_EQ(rig.out,
            "WARNING: the input file (.dat) does not match the specified architecture.\n"
            "The decoder expects architecture QUORV\n"
            "while the input file is for architecture TQPU\n"
            "INFO: Using NFAB architecture TQPU\n"
            "configured cluster 0\nconfigured cluster 1\nconfigured cluster 2\nconfigured cluster 3\n");
  // A reference dynamic_cast throws std::bad_cast on another context type, which fails the test
  // instead of dereferencing null.
  auto& context = dynamic_cast<Nexus::DecoderContextImpl&>(*decoder->context());
  EXPECT_EQ(context.getProgramTraceInfoMap().size(), 4u);
  EXPECT_TRUE(context.getProgramTraceInfoMap().count(0xC0));
  EXPECT_EQ(context.getDataTraceInfoMap().size(), 4u);
}

// For a QUOR-V source, the program trace entry is keyed by the Encoder Source ID (2), not the ATB
// ID. The printed core number 32 is 0x20 in decimal.
TEST(NexusBuilderTest, QuorVSourceConfiguresItsEncoderSourceId) {
  BuilderRig rig({{0x20, "QUOR-V", 2}});
  auto decoder = std::dynamic_pointer_cast<Nexus::Decoder_OV>(rig.create(0x20));
  ASSERT_TRUE(decoder);
  EXPECT_NE(rig.out.find("INFO: Using NFAB architecture QUORV\n"), std::string::npos);
  EXPECT_NE(rig.out.find("configured QUOR V core 32\n"), std::string::npos);
  auto& context = dynamic_cast<Nexus::DecoderContextImpl&>(*decoder->context());
  ASSERT_EQ(context.getProgramTraceInfoMap().size(), 1u);
  EXPECT_TRUE(context.getProgramTraceInfoMap().count(2));
  EXPECT_EQ(decoder->context()->architecture(), 4u);
}

// For this decoder ID, the builder returns a null decoder before printing any architecture line.
TEST(NexusBuilderTest, SourceOfNoNexusArchitectureGetsNoDecoder) {
  BuilderRig rig({{0x30, "STM", 0}});
  EXPECT_FALSE(rig.create(0x30));
  EXPECT_EQ(rig.out.find("INFO: Using NFAB architecture"), std::string::npos);
}

// Only the listed names must be found; runx.elf and the other unlisted files must not be. The stem
// is used literally, so aa(b)[.elf does not match a+(b)[.
TEST(NexusBuilderTest, ImagesBesideTheInputFileMatchItsStem) {
  struct Case {
    const char* stem;
    std::vector<std::string> files;
    std::vector<std::string> found;
  };
  for (const Case& c : {Case{"run", {"run.elf", "run_1_2.elf", "run_4.elf", "run_0_1_2_3.elf", "runx.elf"},
                             {"run.elf", "run_1_2.elf"}},
                        // A stem with characters that mean something in a pattern is taken literally.
                        Case{"a+(b)[", {"a+(b)[.elf", "aa(b)[.elf", "a+(b)[_3.elf"}, {"a+(b)[.elf", "a+(b)[_3.elf"}}}) {
    nexus_test::TestFolder folder;
    for (const std::string& file : c.files) folder.write(file, "x");
    std::vector<std::string> images;
    // The .dat path need not exist; only its folder and stem are used.
    EXPECT_NO_THROW(NexusZelkorDecoderBuilder::findElfImagesForInput((folder.path() / (std::string(c.stem) + ".dat")).string(), images));
    std::vector<std::string> names;
    for (const std::string& image : images) {
      // Each result lies in the input's folder, so only the file names are compared.
      EXPECT_EQ(std::filesystem::path(image).parent_path(), folder.path());
      names.push_back(std::filesystem::path(image).filename().string());
    }
    // The expected lists are sorted, so the search order is not part of the check.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.found) << c.stem;
  }
}

// A folder that cannot be opened gives no images and prints an "Error(...)" line on stdout,
// without throwing.
TEST(NexusBuilderTest, MissingInputFolderIsReported) {
  std::vector<std::string> images;
  testing::internal::CaptureStdout();
  NexusZelkorDecoderBuilder::findElfImagesForInput("/nonexistent-kt9-folder/run.dat", images);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(images.empty());
  // rfind at position 0 tests for the prefix.
  EXPECT_EQ(out.rfind("Error(", 0), 0u) << out;
  EXPECT_NE(out.find(") opening current directory!"), std::string::npos);
}

// A name without a folder makes the search list the working directory. The result is that
// directory joined with the image name.
TEST(NexusBuilderTest, InputWithoutFolderSearchesTheWorkingDirectory) {
  nexus_test::TestFolder folder;
  folder.write("solo.elf", "x");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  std::vector<std::string> images;
  NexusZelkorDecoderBuilder::findElfImagesForInput("solo.dat", images);
  // The working directory is process-wide, so it is restored before the ASSERT, which could return
  // early.
  std::filesystem::current_path(previous);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(std::filesystem::path(images[0]), folder.path() / "solo.elf");
}

// A QuorV core under "Trace Generators:CORE" whose "Target Images" block names one image.
std::string platformWithImage(const std::string& image) {
  // One QuorV core with ATB ID 32 whose image list has a single entry.
  return "<VEXAOV>\n<Configuration>\n<Name>Test platform</Name>\n<Version>1.0</Version>\n<ConfigBlock>\n"
         "<Name>Trace Generators</Name>\n<ConfigBlock>\n<Name>CORE</Name>\n<ConfigBlock>\n<Name>Core 1</Name>\n"
         "<UInt32Attribute><Name>ATB ID</Name><DefaultValue>32</DefaultValue></UInt32Attribute>\n"
         "<StringAttribute><Name>Decoder ID</Name><DefaultValue>QUOR-V</DefaultValue></StringAttribute>\n"
         "<ConfigBlock>\n<Name>Target Images</Name>\n<Mutable>true</Mutable>\n<FileAttribute><Name>Image 0</Name>"
         "<DefaultValue>" + image + "</DefaultValue></FileAttribute>\n</ConfigBlock>\n</ConfigBlock>\n"
         "</ConfigBlock>\n</ConfigBlock>\n</Configuration>\n</VEXAOV>\n";
}

// An image path is used as written where something is there, else taken from the platform description's folder.
TEST(NexusBuilderTest, TargetImagesAreFoundFromTheWorkingDirectoryOrBesideThePlatformDescription) {
  // here.elf exists in both folders and is returned as written. beside.elf exists only beside the
  // description and gets that folder's path. nowhere.elf exists nowhere and is returned unchanged.
  nexus_test::TestFolder working, platform;
  working.write("here.elf", "x");
  platform.write("here.elf", "x");
  platform.write("beside.elf", "x");
  const struct {
    const char* image;
    std::string found;
  } cases[] = {
      {"here.elf", "here.elf"},
      {"beside.elf", (platform.path() / "beside.elf").string()},
      {"nowhere.elf", "nowhere.elf"},
  };
  const auto previous = std::filesystem::current_path();
  // The loop uses only EXPECT macros, so it always reaches the restore after it.
  std::filesystem::current_path(working.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    auto properties = std::make_shared<vexaov::PropertiesHolder>();
    // Each case overwrites platform.xml; write returns the path that is stored.
    properties->setString(ZelkorProperty::ConfigurationFile, platform.write("platform.xml", platformWithImage(c.image)));
    NexusZelkorDecoderBuilder builder(properties, NexusZelkorDecoderBuilder::LookupTable());
    std::vector<std::string> images;
    testing::internal::CaptureStderr();
    // 32 is the ATB ID written by platformWithImage. No case may print to stderr.
    builder.getImagesForAtbId(32, images);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(images, std::vector<std::string>{c.found});
  }
  std::filesystem::current_path(previous);
}

// decodeMessages is handed a base vexaov::Plugin instead of a Nexus decoder. It prints "Invalid
// decoder." and adds no events.
TEST(NexusBuilderTest, DecoderOfAnotherKindIsRefused) {
  BuilderRig rig({{0x20, "QUOR-V", 0}});
  MessageList messages;
  EventList events;
  testing::internal::CaptureStderr();
  rig.builder->decodeMessages(messages, 0x20, events, std::make_shared<vexaov::Plugin>(), "s");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nInvalid decoder.\n");
  EXPECT_TRUE(events.empty());
}

// A run.elf that fails to load is still announced as the image in use, and an MREX exception text
// goes to stderr. The decoder is still created, but the program trace keyed by source ID 0 has no
// executable.
TEST(NexusBuilderTest, UnloadableImageLeavesTheClientsWithoutExecutable) {
  BuilderRig rig({{0x20, "QUOR-V", 0}});
  rig.folder.write("run.elf", "not an elf");
  auto decoder = std::dynamic_pointer_cast<Nexus::Decoder_OV>(rig.create(0x20));
  ASSERT_TRUE(decoder);
  EXPECT_NE(rig.out.find("using elf: " + (rig.folder.path() / "run.elf").string() + "\n"), std::string::npos);
  EXPECT_NE(rig.err.find("MREX Exception"), std::string::npos) << rig.err;
  auto& context = dynamic_cast<Nexus::DecoderContextImpl&>(*decoder->context());
  // at() throws if key 0 is missing, which also fails the test.
  EXPECT_FALSE(context.getProgramTraceInfoMap().at(0).programTrace->executable);
}

}  // namespace
}  // namespace zelkor
