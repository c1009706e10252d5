// The decoders layer: a decoder or a chain per source as its description asks, made through the registered
// builders, and the statistics handed to the builders at the end when a statistics file is set.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Plugin.h"
#include "pipeline/DecoderChain.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorDecodersLayer.h"
#include "pipeline/ZelkorProperty.h"
#include "pipeline/tests/PlatformFile.h"

namespace zelkor {
namespace {

// Adds its tag to every byte it passes on; keeps what it decoded.
class TaggingDecoder : public vexaov::Plugin, public IDecoder {
 public:
  explicit TaggingDecoder(int tag) : m_Tag(tag) {}
  void decode(ByteVector input, EventList&, std::string) override { decoded.push_back(input); }
  void decodeToBytes(ByteVector input, ByteVector& output) override {
    for (auto b : input) output.push_back(static_cast<std::uint8_t>(b + m_Tag));
  }
  std::vector<ByteVector> decoded;

 private:
  int m_Tag;
};

// Serves some decoder ids with TaggingDecoders (tagged with the decoder id), or with plain plugins.
class FakeBuilder : public IZelkorDecoderBuilder {
 public:
  FakeBuilder(std::shared_ptr<vexaov::PropertiesHolder> properties, std::vector<int> ids, bool chainable)
      : IZelkorDecoderBuilder(std::move(properties)), m_Ids(std::move(ids)), m_Chainable(chainable) {}
  std::vector<int> supportedDecoderIds() override { return m_Ids; }
  std::shared_ptr<vexaov::Plugin> createDecoder(std::uint32_t, SourceInfo info) override {
    ++created;
    if (!m_Chainable) return std::make_shared<vexaov::Plugin>();
    // The decoder id this builder was asked for is the first of its own ids in the source's list.
    for (int id : info.decoderIds)
      for (int mine : m_Ids)
        if (id == mine && !madeFor.count(id)) {
          auto decoder = std::make_shared<TaggingDecoder>(id);
          madeFor[id] = decoder;
          return decoder;
        }
    return std::make_shared<TaggingDecoder>(0);
  }
  void decodeMessages(MessageList&, std::uint8_t, EventList&, std::shared_ptr<vexaov::Plugin>, std::string) override {}
  void decodeBytes(ByteVector& bytes, std::uint8_t atbId, EventList&, std::shared_ptr<vexaov::Plugin>, SourceInfo,
                   std::string) override {
    decodedBytes[atbId].push_back(bytes);
  }
  bool exportStatistics(std::string path, std::shared_ptr<vexaov::Plugin>) override {
    exported.push_back(path);
    return true;
  }

  int created = 0;
  std::map<int, std::shared_ptr<TaggingDecoder>> madeFor;
  std::map<std::uint8_t, std::vector<ByteVector>> decodedBytes;
  std::vector<std::string> exported;

 private:
  std::vector<int> m_Ids;
  bool m_Chainable;
};

std::string source(unsigned id, const std::string& type) {
  return block("Source " + std::to_string(id), atbId(id) + decoderId(type));
}

struct LayerFixture {
  explicit LayerFixture(const std::string& sources)
      : file(block("Trace Generators", sources)),
        properties(std::make_shared<vexaov::PropertiesHolder>()),
        layer(std::make_shared<Zelkor>(properties)) {
    layer.setStringProperty(ZelkorProperty::ConfigurationFile, file.path());
    layer.start();
  }
  // Decodes one piece; returns the layer's answer and keeps standard error in `err`.
  bool decode(std::uint8_t id, ByteVector bytes) {
    EventList events;
    testing::internal::CaptureStderr();
    const bool decoded = layer.decode(bytes, id, events, "in");
    err = testing::internal::GetCapturedStderr();
    return decoded;
  }
  PlatformFile file;
  std::shared_ptr<vexaov::PropertiesHolder> properties;
  ZelkorDecodersLayer layer;
  std::string err;
};

TEST(DecodersLayerTest, ChainOfTheChainableMembersForSeveralDecoderIds) {
  struct Case {
    const char* type;
    std::string err;      // while the chain is made
    std::uint8_t second;  // the decoder id of the chain's last member; 0: a chain of one (STM)
  };
  for (const Case& c : {Case{"STM,NOC", "", 6}, Case{"ETM,STM", "Current decoder doesn't implement IDecoder interface\n", 0},
                        Case{"PTM, STM", "Invalid decoder id : 0xa\n", 0}}) {
    SCOPED_TRACE(c.type);
    LayerFixture f(source(0x11, c.type));
    auto stm = std::make_shared<FakeBuilder>(f.properties, std::vector<int>{7}, true);
    auto noc = std::make_shared<FakeBuilder>(f.properties, std::vector<int>{6}, true);
    auto etm = std::make_shared<FakeBuilder>(f.properties, std::vector<int>{1}, false);
    for (const auto& builder : {stm, noc, etm}) f.layer.registerBuilder(builder);

    EXPECT_TRUE(f.decode(0x11, {1, 2}));
    EXPECT_EQ(f.err, c.err);
    EXPECT_TRUE(f.decode(0x11, {3}));
    EXPECT_EQ(f.err, "");
    auto chain = std::dynamic_pointer_cast<DecoderChain>(f.layer.decoderForSource(0x11));
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->size(), c.second ? 2u : 1u);
    // Chains are made once and decode the bytes themselves, not through the builders.
    EXPECT_EQ(stm->created, 1);
    EXPECT_TRUE(stm->decodedBytes.empty());
    if (c.second) {
      EXPECT_EQ(noc->madeFor.at(6)->decoded, (std::vector<ByteVector>{{8, 9}, {10}}));
    } else {
      EXPECT_EQ(stm->madeFor.at(7)->decoded, (std::vector<ByteVector>{{1, 2}, {3}}));
    }
  }
}

TEST(DecodersLayerTest, SingleDecodersThroughTheirBuildersAndStatisticsOnlyWithAFile) {
  LayerFixture f(source(0x21, "STM") + source(0x22, "STM") + source(0x23, "PTM") + source(0x24, "NOC,STM"));
  auto first = std::make_shared<FakeBuilder>(f.properties, std::vector<int>{7}, true);
  auto second = std::make_shared<FakeBuilder>(f.properties, std::vector<int>{7, 6}, true);
  f.layer.registerBuilder(first);
  f.layer.registerBuilder(second);  // serves id 7 from now on
  f.layer.registerBuilder(nullptr);

  EXPECT_TRUE(f.decode(0x21, {1}));
  EXPECT_TRUE(f.decode(0x22, {2}));
  EXPECT_TRUE(f.decode(0x21, {3}));
  EXPECT_TRUE(f.decode(0x24, {4}));
  EXPECT_FALSE(f.decode(0x23, {5}));
  EXPECT_EQ(f.err, "[Error] Unknown Decoder For Source Id\n");
  EXPECT_FALSE(f.decode(0x30, {6}));  // not described
  EXPECT_EQ(first->created, 0);
  EXPECT_EQ(second->decodedBytes, (std::map<std::uint8_t, std::vector<ByteVector>>{{0x21, {{1}, {3}}}, {0x22, {{2}}}}));

  f.layer.finish();
  EXPECT_TRUE(second->exported.empty());
  f.layer.setStringProperty(ZelkorProperty::StatisticsFile, "run.gems");
  f.layer.finish();
  // Once per source decoded through a single decoder; the chain's source is not among them.
  EXPECT_EQ(second->exported, (std::vector<std::string>{"run.gems", "run.gems"}));
}

}  // namespace
}  // namespace zelkor
