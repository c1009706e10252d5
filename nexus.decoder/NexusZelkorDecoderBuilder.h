#pragma once
#include <map>
#include <string>
#include <vector>

#include "pipeline/IDecoder.h"

namespace zelkor {

// Builds and drives the Nexus decoders (decoder id 3, "QUOR-V" trace generators): one decoder per source, with
// the source's ELF images loaded as one executable and its trace clients configured.
class NexusZelkorDecoderBuilder : public IZelkorDecoderBuilder {
 public:
  using LookupTable = std::map<std::uint32_t, std::uint64_t>;

  NexusZelkorDecoderBuilder(std::shared_ptr<vexaov::PropertiesHolder> properties, LookupTable lookupTable)
      : IZelkorDecoderBuilder(std::move(properties)), m_LookupTable(std::move(lookupTable)) {}

  std::vector<int> supportedDecoderIds() override { return {DecoderQuorV}; }
  std::shared_ptr<vexaov::Plugin> createDecoder(std::uint32_t sourceId, SourceInfo info) override;
  void decodeMessages(MessageList& messages, std::uint8_t atbId, EventList& events,
                      std::shared_ptr<vexaov::Plugin> decoder, std::string name) override;
  void decodeBytes(ByteVector&, std::uint8_t, EventList&, std::shared_ptr<vexaov::Plugin>, SourceInfo,
                   std::string) override {}
  bool exportStatistics(std::string, std::shared_ptr<vexaov::Plugin>) override { return false; }

  void getImagesForAtbId(std::uint32_t atbId, std::vector<std::string>& images);
  // ELF files beside the input file named after its stem with up to three "_0" to "_3" suffixes.
  static void findElfImagesForInput(const std::string& inputPath, std::vector<std::string>& images);
  static std::string architectureName(int architecture);

 private:
  LookupTable m_LookupTable;
};

}  // namespace zelkor
