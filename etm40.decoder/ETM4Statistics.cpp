#include "etm40.decoder/ETM4Strategy.h"
#include "etm40.decoder/ETM4Tables.h"

namespace ETM4_0 {

void ETM4Statistics::packetDecoded(const ContextPtr& context, std::uint32_t length, std::uint32_t kind) {
  // The packet's bytes leave the buffer; a packet longer than what is buffered empties it and is not counted.
  if (context && !takeBufferedBytes(*context, length)) return;
  PacketCounter* counter = kind < kPacketKindCount ? slots[kind] : nullptr;
  if (!counter) {
    counter = &(*counters)[kind];
    if (kind < kPacketKindCount) slots[kind] = counter;
  }
  // Unsigned sums wrap like the counters' 32-bit fields; a Drop report counts every dropped byte.
  counter->count =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(counter->count) + (kind == KindDrop ? length : 1u));
  counter->bytes = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter->bytes) + length);
}

}  // namespace ETM4_0
