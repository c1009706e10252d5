#pragma once
#include <cstdint>
#include <string>

#include "pipeline/IZelkor.h"

namespace NOC {

class NoC_DecoderContext;

// Each builder first emits the pending event, then makes its own event the pending one.
void createInfoEventforNOCSync(NoC_DecoderContext* context, zelkor::EventList& events);
void createInfoEventforDrop(NoC_DecoderContext* context, zelkor::EventList& events, std::uint8_t byte);
void createInfoEventforTest(NoC_DecoderContext* context, zelkor::EventList& events, const std::string& text);
void createErrorEventforUnknown(NoC_DecoderContext* context, zelkor::EventList& events);
// The row of a trace or statistics packet, and the summary of bytes dropped before the SYNC.
void createInfoEventforPacket(NoC_DecoderContext* context, zelkor::EventList& events, std::string text);
// An error event with its text, error type and code 0 (a packet that could not be decoded or was too long).
void createErrorEventWithText(NoC_DecoderContext* context, zelkor::EventList& events, std::string text);

// False, with its ERROR line, when there is no context or no pending event to build in.
bool contextUsable(NoC_DecoderContext* context);

// Emits the pending event into `events`, unless it has been emitted already.
void putTraceEventInVector(NoC_DecoderContext* context, zelkor::EventList& events);

}  // namespace NOC
