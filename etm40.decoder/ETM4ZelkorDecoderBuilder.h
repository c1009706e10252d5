#pragma once
#include <memory>
#include <string>

#include "etm40.decoder/ETM4ContextMap.h"
#include "etm40.decoder/ETM4_0Decoder.h"
#include "pipeline/IDecoder.h"
#include "pipeline/ImagePath.h"

namespace vexaov {
class Configuration;
class MutableConfigBlock;
}  // namespace vexaov

namespace zelkor {

// Creates, configures and drives one Arm program-trace decoder of type Decoder per source.
template <typename Decoder>
class ArmPTZelkorDecoderBuilder : public IZelkorDecoderBuilder {
 public:
  using IZelkorDecoderBuilder::IZelkorDecoderBuilder;
  std::shared_ptr<vexaov::Plugin> createDecoder(std::uint32_t sourceId, SourceInfo) override;
};

// The ETMv4 builder (decoder id 1).
class ETM4ZelkorDecoderBuilder : public ArmPTZelkorDecoderBuilder<ETM4_0::ETM4_0Decoder> {
 public:
  using ArmPTZelkorDecoderBuilder::ArmPTZelkorDecoderBuilder;

  std::vector<int> supportedDecoderIds() override { return {DecoderEtm}; }
  void decodeMessages(MessageList&, std::uint8_t, EventList&, std::shared_ptr<vexaov::Plugin>, std::string) override {}
  void decodeBytes(ByteVector& bytes, std::uint8_t atbId, EventList& events, std::shared_ptr<vexaov::Plugin> decoder,
                   SourceInfo info, std::string name) override;
  bool exportStatistics(std::string statisticsPath, std::shared_ptr<vexaov::Plugin> decoder) override;
  void finishDecoding(std::shared_ptr<vexaov::Plugin> decoder, EventList& events) override;
};

// The configured decoder of a source, or empty (the reason is printed to standard error).
std::shared_ptr<ETM4_0::ETM4_0Decoder> createEtmDecoderForSource(const vexaov::PropertiesHolder& properties,
                                                                 std::uint32_t sourceId);
// Rewrites the "Image <n>" paths of the core's "Target Images" block that exist only next to the configuration file.
void resolveXmlRelativePath(const std::shared_ptr<vexaov::Configuration>& configuration, const std::string& configPath,
                            const std::string& corePath);
// Reads an image list ("<number> <context id> <hex load address> <file>" per line) into the "Target Images" block
// and a context map.
ETM4_0::ContextMap loadEtmImages(const std::string& listPath, const std::string& folder,
                                 const std::shared_ptr<vexaov::MutableConfigBlock>& targetImages);

template <typename Decoder>
std::shared_ptr<vexaov::Plugin> ArmPTZelkorDecoderBuilder<Decoder>::createDecoder(std::uint32_t sourceId, SourceInfo) {
  return createEtmDecoderForSource(*m_Properties, sourceId);
}

}  // namespace zelkor
