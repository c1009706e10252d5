/*
 * Adapts the STM decoder plugin to the pipeline's decoder interface. Each pipeline entry point
 * forwards to the five-argument decode with its own collect and flush flags, and STMDecoderImpl
 * sends both decode forms to one helper. That helper appends the input to a DecoderContextImpl and
 * decodes from it, so the stream state lives in the context and successive calls continue one
 * stream. finishDecoding ends the stream with empty input and flush set.
 */
#include "stm/STMDecoder.h"

#include "common/Log.h"
#include "stm/DecoderContextImpl.h"

namespace stm {
namespace {
vexaov::Log s_Log("vexaov.stmdecoder");
}

void STMDecoder::decodeEvents(const std::vector<std::uint8_t>& input, zelkor::EventList& events) {
  std::vector<std::uint8_t> scratch;
  // Payload bytes go to a local vector that is discarded. STMDecoderImpl overrides this so that no
  // byte vector is passed at all.
  decode(input, events, scratch, true, false);
}

void STMDecoder::decode(zelkor::ByteVector input, zelkor::EventList& events, std::string) {
  decodeEvents(input, events);
}

void STMDecoder::decodeToBytes(zelkor::ByteVector input, zelkor::ByteVector& output) {
  zelkor::EventList scratch;
  // With collect false, the scratch list is not filled with events; only the payload bytes reach
  // output.
  decode(input, scratch, output, false, false);
}

void STMDecoder::finishDecoding(zelkor::EventList& events) {
  std::vector<std::uint8_t> scratch;
  decode(std::vector<std::uint8_t>(), events, scratch, true, true);
}

void STMDecoderImpl::decode(const std::vector<std::uint8_t>& input, zelkor::EventList& events,
                            std::vector<std::uint8_t>& outBytes, bool collect, bool flush) {
  decodeWithContext(input, events, &outBytes, collect, flush);
}

void STMDecoderImpl::decodeEvents(const std::vector<std::uint8_t>& input, zelkor::EventList& events) {
  decodeWithContext(input, events, nullptr, true, false);
}

void STMDecoderImpl::decodeWithContext(const std::vector<std::uint8_t>& input, zelkor::EventList& events,
                                       std::vector<std::uint8_t>* outBytes, bool collect, bool flush) {
  if (s_Log.isEnabled(vexaov::logINFO)) s_Log.Get("[PerformanceMetrics][STM_DECODE_DATA]: Start decoding", vexaov::logINFO);
  // Only a DecoderContextImpl can decode. Any other context, or none, logs an error and returns
  // before the input is appended, leaving events and bytes untouched.
  auto context = std::dynamic_pointer_cast<DecoderContextImpl>(m_Context);
  if (!context) {
    s_Log.Get("Invalid STM decoder context object", vexaov::logERROR);
    return;
  }
  context->appendInput(input);
  context->decodeInto(events, outBytes, collect, flush);
  if (s_Log.isEnabled(vexaov::logINFO)) s_Log.Get("[PerformanceMetrics][STM_DECODE_DATA]: Stop decoding", vexaov::logINFO);
}

std::shared_ptr<STMDecoderImpl> createSTMDecoder(bool textMode, bool requireAsync, int timestampFormat) {
  auto context = std::make_shared<DecoderContextImpl>(textMode, requireAsync, timestampFormat);
  return std::make_shared<STMDecoderImpl>(context);
}

}  // namespace stm
