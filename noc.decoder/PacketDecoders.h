#pragma once
#include <cstdint>
#include <vector>

#include "pipeline/IZelkor.h"

namespace NOC {

class NoC_DecoderContext;

// Make the row of one complete packet (its cells, first cell first) the pending information event. The
// context's description must be loaded. A flow number that the local-address lookup cannot read throws.
void decodeTracePacket(NoC_DecoderContext* context, zelkor::EventList& events,
                       const std::vector<std::uint64_t>& packet);
void decodeStatisticsPacket(NoC_DecoderContext* context, zelkor::EventList& events,
                            const std::vector<std::uint64_t>& packet);

}  // namespace NOC
