/*
 * Passes one source's bytes through several decoders in turn. Each decoder except the last
 * rewrites the bytes for the next one, and the last decoder turns them into events.
 */
#include "pipeline/DecoderChain.h"

#include "common/Log.h"

namespace zelkor {
namespace {
vexaov::Log s_Log("zelkor.DecoderChain");
}

// The constructor is private, so a DecoderChain is made only through create and is always owned by
// a shared_ptr.
std::shared_ptr<DecoderChain> DecoderChain::create() { return std::shared_ptr<DecoderChain>(new DecoderChain()); }

DecoderChain::~DecoderChain() = default;

void DecoderChain::addDecoder(std::shared_ptr<IDecoder> decoder) {
  if (decoder) m_Decoders.push_back(std::move(decoder));
}

void DecoderChain::decode(ByteVector bytes, EventList& events, std::string name) {
  if (m_Decoders.empty()) return;
  ByteVector current = std::move(bytes);
  ByteVector output;
  // The loop covers every decoder except the last. A null entry is logged and skipped, so the
  // bytes pass through it unchanged.
  for (std::size_t k = 0; k + 1 < m_Decoders.size(); ++k) {
    if (!m_Decoders[k]) {
      s_Log.Get("[DecoderChain::decode] Invalid decoder", vexaov::logERROR);
      continue;
    }
    output.clear();
    m_Decoders[k]->decodeToBytes(current, output);
    current = output;
  }
  m_Decoders.back()->decode(std::move(current), events, std::move(name));
}

void DecoderChain::finishDecoding(EventList& events) {
  if (!m_Decoders.empty()) m_Decoders.back()->finishDecoding(events);
}

}  // namespace zelkor
