#pragma once
#include <cstdint>

#include "etm40.decoder/ETM4_0DecoderContext.h"

namespace ETM4_0 {

// Logs why the context cannot be used and returns false.
bool reportUnusableContext(const ETM4_0DecoderContext* context);
// False (after logging why) when the context or one of its temporary events is missing.
inline bool contextUsable(const ETM4_0DecoderContext* context) {
  return context && context->tmpEvent && context->tmpBranchEvent ? true : reportUnusableContext(context);
}

// Source, software context and hardware context of a new event; `slot` names the operation in the message for
// a missing source configuration (nullptr: no message).
void identify(const ETM4_0DecoderContext& context, TmpTraceEvent& e, const char* slot);
// The current exception key; the counter moves on modulo its modulus.
std::uint32_t nextKey(ETM4_0DecoderContext& context);

// Turns the pending temporary events into trace events appended to `events`: the non-branch event first, then
// the branch event unless it waits for its target.
void putTraceEventInVector(ETM4_0DecoderContext* context, EventList& events);
// Elapsed timestamp units since the source's first timestamp packet; a raw value that did not grow adds nothing.
void advanceTimestamp(std::uint64_t raw, ETM4_0DecoderContext& context);
// Gives the elapsed time to the pending events (or, when none of this decoder is pending, to the newest event of
// this decoder in the list) and hands them over.
void addTimestampToETMTraceEvent(std::uint64_t total, ETM4_0DecoderContext* context, EventList& events);

}  // namespace ETM4_0
