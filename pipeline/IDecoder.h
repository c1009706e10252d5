#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/IZelkor.h"

namespace zelkor {

// A decoder that can stand in a chain; implemented beside vexaov::Plugin by raw-byte decoders.
class IDecoder {
 public:
  virtual void decode(ByteVector input, EventList& events, std::string name) = 0;
  virtual void decodeToBytes(ByteVector input, ByteVector& output) = 0;
  // End of input: decoders that hold back partial state turn it into events here.
  virtual void finishDecoding(EventList& /*events*/) {}

 protected:
  ~IDecoder() = default;
};

// Makes and drives the decoders of one family of decoder ids.
class IZelkorDecoderBuilder {
 public:
  explicit IZelkorDecoderBuilder(std::shared_ptr<vexaov::PropertiesHolder> properties)
      : m_Properties(std::move(properties)) {}
  virtual ~IZelkorDecoderBuilder() = default;

  virtual std::vector<int> supportedDecoderIds() = 0;
  virtual std::shared_ptr<vexaov::Plugin> createDecoder(std::uint32_t sourceId, SourceInfo info) = 0;
  virtual void decodeMessages(MessageList& messages, std::uint8_t atbId, EventList& events,
                              std::shared_ptr<vexaov::Plugin> decoder, std::string name) = 0;
  virtual void decodeBytes(ByteVector& bytes, std::uint8_t atbId, EventList& events,
                           std::shared_ptr<vexaov::Plugin> decoder, SourceInfo info, std::string name) = 0;
  virtual bool exportStatistics(std::string /*statisticsPath*/, std::shared_ptr<vexaov::Plugin> /*decoder*/) {
    return false;
  }
  // End of input for one source's decoder; builders whose decoders hold back state override it.
  virtual void finishDecoding(std::shared_ptr<vexaov::Plugin> /*decoder*/, EventList& /*events*/) {}

 protected:
  std::shared_ptr<vexaov::PropertiesHolder> m_Properties;
};

}  // namespace zelkor
