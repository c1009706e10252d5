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
// An information event with its text (the summary of bytes dropped before the SYNC).
void createInfoEventWithText(NoC_DecoderContext* context, zelkor::EventList& events, std::string text);
// Starts the information event of a packet row and returns its empty text to be filled in place (the text keeps
// its storage from event to event); nullptr when there is no context to build in.
std::string* beginPacketRow(NoC_DecoderContext* context, zelkor::EventList& events);
// An error event with its text, error type and code 0 (a packet that could not be decoded or was too long).
void createErrorEventWithText(NoC_DecoderContext* context, zelkor::EventList& events, std::string text);

// False, with its ERROR line, when there is no context or no pending event to build in.
bool contextUsable(NoC_DecoderContext* context);

// Emits the pending event into `events`, unless it has been emitted already.
void putTraceEventInVector(NoC_DecoderContext* context, zelkor::EventList& events);

}  // namespace NOC
