#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Plugin.h"
#include "pipeline/IDecoder.h"

namespace vexaov {
class ConfigBlock;
class Configuration;
}  // namespace vexaov

namespace NOC {

class NoC_DecoderContext;

// Decoder plugin of one NoC trace source: the cell stream of its ATB ID in, SYNC, drop, packet and error events
// out.
class NoC_Decoder : public vexaov::Plugin, public zelkor::IDecoder {
 public:
  // The plugin part loads the configuration from `configPath`.
  NoC_Decoder(std::string uuid, std::string version, std::string configPath, std::string pluginName,
              std::string sourceName, std::string qualifiedName);
  ~NoC_Decoder() override;

  // Sets the decoder up from its loaded configuration; run once, after construction.
  void applyConfig();

  // Appends the bytes of one piece and decodes every complete packet.
  void decode(const std::vector<std::uint8_t>& bytes, zelkor::EventList& events);
  void decode(zelkor::ByteVector input, zelkor::EventList& events, std::string name) override;
  void decodeToBytes(zelkor::ByteVector, zelkor::ByteVector&) override {}

  // The stream loop over the pending bytes.
  void decodePackets(NoC_DecoderContext* context, zelkor::EventList& events);

  std::shared_ptr<NoC_DecoderContext> getContext() const { return m_context; }

 private:
  // The "Specification Path" of the "NoC Modules" block; empty when either is missing.
  std::string specificationPath() const;
  // Returns true when the call must end (input exhausted).
  bool searchSync(NoC_DecoderContext& context, zelkor::EventList& events);
  bool readCells(NoC_DecoderContext& context, zelkor::EventList& events);
  void dispatchPacket(NoC_DecoderContext& context, zelkor::EventList& events);

  std::shared_ptr<NoC_DecoderContext> m_context;
};

std::shared_ptr<NoC_Decoder> createNoCDecoder(std::string uuid, std::string version, std::string configPath,
                                              std::string pluginName, std::string sourceName,
                                              std::string qualifiedName);

// The setup: data set, contexts, trace source and source configurations from the configuration.
void setConfig(NoC_DecoderContext* context, const std::shared_ptr<vexaov::Configuration>& configuration);
void visitConfigBlock(NoC_DecoderContext* context, const std::shared_ptr<vexaov::ConfigBlock>& block);

}  // namespace NOC
