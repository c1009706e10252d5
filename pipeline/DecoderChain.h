#pragma once
#include <memory>
#include <vector>

#include "common/Plugin.h"
#include "pipeline/IDecoder.h"

namespace zelkor {

// Several decoders for one source: each but the last turns bytes into bytes for the next; the last makes events.
class DecoderChain : public vexaov::Plugin {
 public:
  static std::shared_ptr<DecoderChain> create();
  ~DecoderChain() override;

  void addDecoder(std::shared_ptr<IDecoder> decoder);
  void decode(ByteVector bytes, EventList& events, std::string name);
  std::size_t size() const { return m_Decoders.size(); }
  // End of input: the last decoder turns any state it still holds into events.
  void finishDecoding(EventList& events);

 private:
  DecoderChain() = default;
  std::vector<std::shared_ptr<IDecoder>> m_Decoders;
};

}  // namespace zelkor
