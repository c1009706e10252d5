/*
 * Implements the queued P0 elements and the queue that commits, cancels and clears them. Each push
 * adds the element's count to the context's uncommitted count, and enforceDepth then commits the
 * oldest elements while that count exceeds the speculation depth. A commit runs process() from the
 * front; process emits events through the strategy and may consume only part of an element. An
 * exception or Q element without its address stops the commit, and the rest is kept in
 * m_PendingCommits until applyTargetAddress supplies the address. Cancels work from the newest
 * element backward.
 */
#include "etm40.decoder/ETM4P0Elements.h"

#include <algorithm>

#include "etm40.decoder/ETM4AtomWalk.h"
#include "etm40.decoder/ETM4EventCollection.h"

namespace ETM4_0 {

// Takes the oldest k atoms, with bit 0 the oldest. For pattern 0b1101, count 4 and n = 3, it emits
// 0b101 for 3 atoms and leaves pattern 0b1 with count 1. At 32 atoms, the mask and the shift avoid
// shifting by the full width.
P0Element::Result AtomElement::process(EventList& events, std::uint32_t n) {
  const std::uint32_t k = std::min<std::uint32_t>(atomCount, n);
  const std::uint32_t mask = k >= 32 ? ~0u : ((1u << k) - 1);
  strategy->createAsmProgTraceEventforETMAtom(context, pattern & mask, k, events);
  pattern = k >= 32 ? 0 : pattern >> k;
  atomCount = static_cast<std::uint16_t>(atomCount - k);
  return {k, atomCount == 0};
}

// Removes the newest atoms, which are the high bits. Cancelling 1 from pattern 0b1101 with count 4
// leaves 0b101 with count 3. The done flag lets cancelP0Elements erase the emptied element.
std::uint32_t AtomElement::cancel(std::uint32_t n) {
  const std::uint32_t k = std::min<std::uint32_t>(atomCount, n);
  atomCount = static_cast<std::uint16_t>(atomCount - k);
  if (atomCount < 32) pattern &= (1u << atomCount) - 1;
  if (atomCount == 0) done = true;
  return k;
}

// Any nonzero cancel takes the whole element.
std::uint32_t SingleP0Element::cancel(std::uint32_t n) {
  if (n == 0) return 0;
  done = true;
  return 1;
}

// If the address is the previous branch's target and that target is awaited, the position moves
// straight there. Otherwise, from a known position, the walk emits the instructions up to the
// address.
P0Element::Result ExceptionElement::process(EventList& events, std::uint32_t) {
  ETM4_0DecoderContext& c = *context;
  if (addressIsBranchTarget && c.waitingForTarget) {
    setPosition(c, events, address);
  } else if (c.addressKnown) {
    // The instructions up to the return address ran before the exception was taken.
    walkToAddress(c, events, address, kWalkStepLimit, 0);
  }
  strategy->createInfoEventforException(context, events, name);
  breakPosition(c, events);
  return {1, true};
}

P0Element::Result ExceptionReturnElement::process(EventList& events, std::uint32_t) {
  strategy->createInfoEventforExceptionReturn(context, events);
  return {1, true};
}

// Counts elements off and emits nothing.
P0Element::Result PlaceholderElement::process(EventList&, std::uint32_t n) {
  const std::uint32_t k = std::min(remaining, n);
  remaining -= k;
  return {k, remaining == 0};
}

std::uint32_t PlaceholderElement::cancel(std::uint32_t n) {
  const std::uint32_t k = std::min(remaining, n);
  remaining -= k;
  if (remaining == 0) done = true;
  return k;
}

// With a nonzero count and a known position, the walk tries to reach the address in exactly that
// many instructions. If it does not, an info event replaces the path, showing "?" when there is no
// count.
P0Element::Result QElement::process(EventList& events, std::uint32_t) {
  ETM4_0DecoderContext& c = *context;
  bool kept = false;
  if (hasCount && instructions != 0 && c.addressKnown)
    kept = walkToAddress(c, events, address, instructions, instructions).kept;
  if (!kept) {
    strategy->createInfoEvent(context, events,
                              "Q packet - ETM -> " + (hasCount ? std::to_string(instructions) : std::string("?")) +
                                  " instructions executed, path not traced");
    // Instructions ran between a branch still waiting for its target and the address: the target is unknown.
    if (!(hasCount && instructions == 0)) breakPosition(c, events);
  }
  setPosition(c, events, address);
  return {1, true};
}

void P0ElementQueue::pushAtoms(ETM4_0DecoderContext&, EventList& events, std::uint32_t pattern, std::uint16_t count) {
  pushP0Element(events, std::make_shared<AtomElement>(m_Context, m_Strategy, pattern, count));
}

void P0ElementQueue::pushException(ETM4_0DecoderContext&, EventList& events, const std::string& text,
                                   bool addressIsBranchTarget) {
  pushP0Element(events, std::make_shared<ExceptionElement>(m_Context, m_Strategy, text, addressIsBranchTarget));
}

void P0ElementQueue::pushExceptionReturn(ETM4_0DecoderContext&, EventList& events) {
  pushP0Element(events, std::make_shared<ExceptionReturnElement>(m_Context, m_Strategy));
}

void P0ElementQueue::pushSpeculative(ETM4_0DecoderContext&, EventList& events, std::uint32_t count) {
  pushP0Element(events, std::make_shared<PlaceholderElement>(m_Context, m_Strategy, count));
}

void P0ElementQueue::pushQ(ETM4_0DecoderContext&, EventList& events, std::uint32_t count, bool hasCount) {
  pushP0Element(events, std::make_shared<QElement>(m_Context, m_Strategy, count, hasCount));
}

void P0ElementQueue::commit(ETM4_0DecoderContext&, EventList& events, std::uint32_t count) {
  commitP0Elements(events, count);
}

void P0ElementQueue::cancel(ETM4_0DecoderContext&, EventList&, std::uint32_t count) { cancelP0Elements(count); }

void P0ElementQueue::clear(ETM4_0DecoderContext&, EventList& events) { clearP0Elements(events); }

// commitP0Elements and then breakPosition.
void P0ElementQueue::traceOn(ETM4_0DecoderContext& context, EventList& events) {
  // What was traced before the gap ran: queued elements are committed first.
  commitP0Elements(events, context.uncommittedCount);
  breakPosition(context, events);
}

// The count is added before the push so enforceDepth sees the new total.
void P0ElementQueue::pushP0Element(EventList& events, std::shared_ptr<P0Element> element) {
  ETM4_0DecoderContext& c = *m_Context;
  c.uncommittedCount += element->count();
  c.p0Elements.push_back(std::move(element));
  enforceDepth(events);
}

// Stops on an empty queue, while commits wait for an address, or when a pass commits nothing, so
// the loop cannot spin.
void P0ElementQueue::enforceDepth(EventList& events) {
  ETM4_0DecoderContext& c = *m_Context;
  // The excess is committed in one go: a placeholder can stand for billions of elements.
  while (c.uncommittedCount > c.maxSpeculationDepth && !c.p0Elements.empty() && m_PendingCommits == 0) {
    const std::uint32_t before = c.uncommittedCount;
    commitP0Elements(events, c.uncommittedCount - c.maxSpeculationDepth);
    if (c.uncommittedCount == before) break;
  }
}

// A partly processed element stays at the front and ends the loop. An erased element that does not
// use its address moves the position to that address, and then to any following address.
void P0ElementQueue::commitP0Elements(EventList& events, std::uint32_t n) {
  ETM4_0DecoderContext& c = *m_Context;
  auto& queue = c.p0Elements;
  while (n > 0 && !queue.empty()) {
    auto element = queue.front();
    // The remaining count is saved, not lost, and applyTargetAddress replays it.
    if (element->waitsForAddress()) {
      m_PendingCommits += n;
      return;
    }
    const P0Element::Result result = element->process(events, n);
    n -= std::min(n, result.consumed);
    c.uncommittedCount -= std::min(c.uncommittedCount, result.consumed);
    if (!result.done) return;
    queue.erase(queue.begin());
    // An address that came after the element: the target of its last taken indirect branch.
    if (element->hasAddress && !element->ownsAddress()) setPosition(c, events, element->address);
    if (element->hasFollowingAddress) setPosition(c, events, element->followingAddress);
  }
}

// Walks from the newest element and lets each take what it can. Elements that are completely
// cancelled are erased afterward. Pending commits are dropped once the queue is empty.
void P0ElementQueue::cancelP0Elements(std::uint32_t n) {
  ETM4_0DecoderContext& c = *m_Context;
  auto& queue = c.p0Elements;
  for (auto it = queue.rbegin(); it != queue.rend() && n > 0; ++it) {
    const std::uint32_t taken = (*it)->cancel(n);
    n -= taken;
    c.uncommittedCount -= std::min(c.uncommittedCount, taken);
  }
  queue.erase(std::remove_if(queue.begin(), queue.end(), [](const auto& e) { return e->done; }), queue.end());
  if (queue.empty()) m_PendingCommits = 0;
}

// Flips the newest atom at bit atomCount - 1: a count of 3 flips bit 2. Its address is dropped
// because it no longer follows the changed atom. Counts above 32 are ignored because the pattern
// holds only 32 bits.
void P0ElementQueue::mispredictLastAtom(ETM4_0DecoderContext& c) {
  if (c.p0Elements.empty()) return;
  auto* atoms = dynamic_cast<AtomElement*>(c.p0Elements.back().get());
  if (!atoms || atoms->atomCount == 0 || atoms->atomCount > 32) return;
  atoms->pattern ^= 1u << (atoms->atomCount - 1);
  atoms->hasAddress = false;
}

// With an empty queue, the address is the position at once. An element that already has its own
// address keeps it and records the new one as where the program continues.
void P0ElementQueue::applyTargetAddress(ETM4_0DecoderContext& c, EventList& events, std::uint64_t address) {
  if (c.p0Elements.empty()) {
    setPosition(c, events, address);
    return;
  }
  P0Element& newest = *c.p0Elements.back();
  if (newest.ownsAddress() && newest.hasAddress) {
    // An element that has its own address already: the program continues at this one.
    newest.followingAddress = address;
    newest.hasFollowingAddress = true;
  } else {
    newest.address = address;
    newest.hasAddress = true;
  }
  // Pending commits are replayed once the front element no longer waits. They are cleared first,
  // so a new wait can record its own count again.
  if (m_PendingCommits != 0 && !c.p0Elements.front()->waitsForAddress()) {
    const std::uint32_t pending = m_PendingCommits;
    m_PendingCommits = 0;
    commitP0Elements(events, pending);
  }
  // Without speculation an element waiting for its address runs as soon as it has it.
  enforceDepth(events);
}

// Drops every queued element without processing it and breaks the position, so the next address
// starts afresh.
void P0ElementQueue::clearP0Elements(EventList& events) {
  ETM4_0DecoderContext& c = *m_Context;
  c.p0Elements.clear();
  c.uncommittedCount = 0;
  m_PendingCommits = 0;
  breakPosition(c, events);
}

}  // namespace ETM4_0
