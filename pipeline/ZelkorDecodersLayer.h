#pragma once
#include <boost/thread/recursive_mutex.hpp>

#include <map>
#include <memory>
#include <set>

#include "pipeline/IDecoder.h"
#include "pipeline/IZelkor.h"

namespace zelkor {

// Connects trace sources to decoders: makes the decoder (or chain) a source's description asks for on first use,
// keeps it for the run, and routes each piece to it through its builder.
class ZelkorDecodersLayer : public ZelkorDecorator {
 public:
  explicit ZelkorDecodersLayer(std::shared_ptr<IZelkor> inner) : ZelkorDecorator(std::move(inner)) {}

  void registerBuilder(std::shared_ptr<IZelkorDecoderBuilder> builder);

  std::shared_ptr<vexaov::Plugin> createDecoder(std::uint32_t sourceId, int& status) override;
  bool decode(MessageList& messages, std::uint8_t atbId, EventList& events, std::string name) override;
  bool decode(ByteVector& bytes, std::uint8_t atbId, EventList& events, std::string name) override;
  void finish() override;
  void endOfInput(EventList& events) override;

  std::shared_ptr<vexaov::Plugin> createFromBuilder(int decoderId, std::uint32_t sourceId, const SourceInfo& info,
                                                    int& status);
  std::shared_ptr<vexaov::Plugin> decoderForSource(std::uint8_t atbId);

 private:
  std::map<int, std::shared_ptr<IZelkorDecoderBuilder>> m_Builders;
  std::map<std::uint8_t, std::shared_ptr<IZelkorDecoderBuilder>> m_BuilderForSource;
  std::map<std::uint8_t, std::shared_ptr<vexaov::Plugin>> m_Decoders;
  // Sources whose decoder could not be made: reported once, never retried.
  std::set<std::uint8_t> m_FailedSources;
  boost::recursive_mutex m_DecodersMutex;
};

}  // namespace zelkor
