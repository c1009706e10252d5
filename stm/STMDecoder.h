#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "common/Plugin.h"
#include "pipeline/IDecoder.h"

namespace vexaov {
class TraceDataSet;
}

namespace stm {

// The state behind one STM decoder: the stream decoder, the event queue and the source registry.
class DecoderContext {
 public:
  virtual std::shared_ptr<vexaov::TraceDataSet> getTraceDataSet() = 0;
  virtual ~DecoderContext() = default;
};

// Decoder plugin of one STM trace source: raw STP bytes in, STM events out.
class STMDecoder : public vexaov::Plugin, public zelkor::IDecoder {
 public:
  ~STMDecoder() override = default;
  // Appends `input`, decodes every whole packet, appends the events (when `collect`) and the payload bytes of
  // data events (least significant byte first) to `outBytes`. With `flush` and `collect`, pending text and queued
  // events are handed on too (end of input).
  virtual void decode(const std::vector<std::uint8_t>& input, zelkor::EventList& events,
                      std::vector<std::uint8_t>& outBytes, bool collect, bool flush) = 0;

  // The events of `input`'s whole packets appended to `events`, as decode(input, events, name) gives them;
  // without the payload bytes, which a decoder may then skip keeping.
  virtual void decodeEvents(const std::vector<std::uint8_t>& input, zelkor::EventList& events);

  void decode(zelkor::ByteVector input, zelkor::EventList& events, std::string name) override;
  void decodeToBytes(zelkor::ByteVector input, zelkor::ByteVector& output) override;
  void finishDecoding(zelkor::EventList& events) override;
};

class STMDecoderImpl : public STMDecoder {
 public:
  explicit STMDecoderImpl(std::shared_ptr<DecoderContext> context) : m_Context(std::move(context)) {}
  void decode(const std::vector<std::uint8_t>& input, zelkor::EventList& events, std::vector<std::uint8_t>& outBytes,
              bool collect, bool flush) override;
  void decodeEvents(const std::vector<std::uint8_t>& input, zelkor::EventList& events) override;
  using STMDecoder::decode;
  std::shared_ptr<DecoderContext> getContext() const { return m_Context; }

 private:
  // Both decode forms; no payload bytes are kept when `outBytes` is null.
  void decodeWithContext(const std::vector<std::uint8_t>& input, zelkor::EventList& events,
                         std::vector<std::uint8_t>* outBytes, bool collect, bool flush);

  std::shared_ptr<DecoderContext> m_Context;
};

std::shared_ptr<STMDecoderImpl> createSTMDecoder(bool textMode, bool requireAsync, int timestampFormat);

}  // namespace stm
