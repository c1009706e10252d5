#pragma once
#include "etm40.decoder/ETM4P0Queue.h"
#include "etm40.decoder/ETM4Strategy.h"

namespace ETM4_0 {

// Cuts the context's buffered instruction-trace bytes into packets, from the start of the buffer. Every byte
// consumed is reported once, in order, to the strategy's packetDecoded, which takes it out of the buffer. A packet
// cut by the end of the buffer stays there, untouched, for the next call.
void decodeInstructionTrace(const ContextPtr& context, ETM4Strategy& strategy, P0Queue& queue, EventList& events);
// The same for a data-trace stream: address (P1) and value (P2) packets update the context's data members and
// become data-address and data-value calls of the strategy. No A-sync is awaited.
void decodeDataTrace(const ContextPtr& context, ETM4Strategy& strategy, P0Queue& queue, EventList& events);

}  // namespace ETM4_0
