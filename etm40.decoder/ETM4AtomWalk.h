#pragma once
#include <cstdint>
#include <string>

#include "etm40.decoder/ETM4Strategy.h"

namespace ETM4_0 {

// Instructions one atom (or one exception or Q walk) may step over before the position counts as lost.
constexpr std::uint32_t kWalkStepLimit = 1000;
// Return addresses kept; a deeper call drops the oldest.
constexpr std::size_t kReturnStackDepth = 15;
// Target of a branch whose destination never came.
constexpr std::uint64_t kUnknownTarget = ~std::uint64_t(0);

// Fills the pending branch event for the instruction at `currentAddress`. An indirect branch waits for its target.
void prepareBranchEvent(ETM4_0DecoderContext& context, EventList& events, bool indirect);
// The pending branch event gets `currentAddress` as its target and is handed over.
void completeBranchEvent(ETM4_0DecoderContext& context, EventList& events);
void pushReturnAddress(ETM4_0DecoderContext& context, std::uint64_t address);
std::uint64_t popReturnAddress(ETM4_0DecoderContext& context);

// An address packet: the program continues at `address`; a branch waiting for its target gets it.
void setPosition(ETM4_0DecoderContext& context, EventList& events, std::uint64_t address);
// Trace broke off (discard, overflow, trace on, end of input): a waiting branch leaves with target all ones and
// atoms wait for the next address.
void breakPosition(ETM4_0DecoderContext& context, EventList& events);

// Walks `count` atoms (bit 0 of `pattern` the oldest, set = E) through the traced image from `currentAddress`.
void walkAtoms(ETM4_0DecoderContext& context, std::uint32_t pattern, std::uint32_t count, EventList& events);
struct ForwardWalk {
  std::uint32_t steps = 0;  // instructions passed
  bool arrived = false;     // the walk ended exactly at the address
  bool onWaypoint = false;  // the last instruction passed is a waypoint
  bool kept = false;        // the instructions became a linear event
};
// Walks without atoms from the position towards `address` (exclusive), at most `limit` instructions and up to the
// first waypoint; only forward unless `exactCount` bounds it. The instructions passed become one linear event;
// with `exactCount` non-zero only when exactly that many were passed and the walk arrived or ended on a waypoint.
ForwardWalk walkToAddress(ETM4_0DecoderContext& context, EventList& events, std::uint64_t address,
                          std::uint32_t limit, std::uint32_t exactCount);
// A waiting branch needs its target now: with the trace unit's return stack on, the newest return address supplies
// it. False when the position is unknown, the return stack is off (the atoms wait for the address packet) or the
// stack is empty (position lost).
bool resolvePosition(ETM4_0DecoderContext& context, EventList& events);

}  // namespace ETM4_0
