/*
 * Declares the NoC decoder builder. It claims only the NoC decoder id, creates decoders and
 * decodes byte streams; message decoding does nothing.
 */
#pragma once
#include "pipeline/IDecoder.h"

namespace zelkor {

// Builds and drives the NoC decoders (decoder id 6).
class NOCZelkorDecoderBuilder : public IZelkorDecoderBuilder {
 public:
  using IZelkorDecoderBuilder::IZelkorDecoderBuilder;

  std::vector<int> supportedDecoderIds() override { return {DecoderNoc}; }
  std::shared_ptr<vexaov::Plugin> createDecoder(std::uint32_t sourceId, SourceInfo info) override;
  // Messages are ignored; NoC input arrives only through decodeBytes.
  void decodeMessages(MessageList&, std::uint8_t, EventList&, std::shared_ptr<vexaov::Plugin>, std::string) override {}
  void decodeBytes(ByteVector& bytes, std::uint8_t atbId, EventList& events, std::shared_ptr<vexaov::Plugin> decoder,
                   SourceInfo info, std::string name) override;
  // Returns false without using its arguments, so nothing is exported for NoC.
  bool exportStatistics(std::string, std::shared_ptr<vexaov::Plugin>) override { return false; }
};

}  // namespace zelkor
