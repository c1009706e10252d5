// Random bytes in random pieces through the STM decoder plugin, in every combination of text mode and
// require-async, and through the payload-byte path; then the end of the input. Every event must be whole and every
// text no longer than the text limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysisdata/STMEvents.h"
#include "analysisdata/TraceEvents.h"
#include "stm/DecoderContextImpl.h"
#include "stm/STMDecoder.h"

namespace {

void check(const zelkor::EventList& events) {
  for (const auto& event : events) {
    if (!event) std::abort();
    if (auto text = std::dynamic_pointer_cast<vexaov::STMTextEvent>(event)) {
      if (text->getText().size() > stm::DecoderContextImpl::kMaxTextLength) std::abort();
    }
    (void)event->toString();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool textMode = input.ConsumeBool();
  const bool requireAsync = input.ConsumeBool();
  const bool toBytes = input.ConsumeBool();
  auto decoder = stm::createSTMDecoder(textMode, requireAsync, 3);
  zelkor::IDecoder& plugin = *decoder;
  zelkor::EventList events;
  zelkor::ByteVector bytes;
  while (input.remaining_bytes() > 0) {
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    zelkor::ByteVector piece = input.ConsumeBytes<std::uint8_t>(length);
    if (toBytes) {
      plugin.decodeToBytes(piece, bytes);
    } else {
      plugin.decode(piece, events, "");
      check(events);
      events.clear();
    }
  }
  plugin.finishDecoding(events);
  check(events);
  return 0;
}
