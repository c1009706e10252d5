#pragma once
#include <cstdint>
#include <string>

#include "etm40.decoder/ETM4_0DecoderContext.h"

namespace ETM4_0 {

// What the packet decoder asks of the P0 element queue. The program-flow decoder implements it with real
// elements; without one, NullP0Queue queues nothing.
class P0Queue {
 public:
  virtual ~P0Queue() = default;
  // An atom element: `count` atoms, bit 0 of `pattern` the oldest, set = E.
  virtual void pushAtoms(ETM4_0DecoderContext& context, EventList& events, std::uint32_t pattern,
                         std::uint16_t count) = 0;
  // An exception element whose text is "Exception " + the exception name; `addressIsBranchTarget` (E1:E0 = 0b10)
  // says its address is the target of the previous branch.
  virtual void pushException(ETM4_0DecoderContext& context, EventList& events, const std::string& text,
                             bool addressIsBranchTarget) = 0;
  virtual void pushExceptionReturn(ETM4_0DecoderContext& context, EventList& events) = 0;
  // `count` elements that were speculative before a trace-info packet; commits and cancels count them.
  virtual void pushSpeculative(ETM4_0DecoderContext& context, EventList& events, std::uint32_t count) = 0;
  // A Q element: `count` instructions (unknown when hasCount is false).
  virtual void pushQ(ETM4_0DecoderContext& context, EventList& events, std::uint32_t count, bool hasCount) = 0;
  virtual void commit(ETM4_0DecoderContext& context, EventList& events, std::uint32_t count) = 0;
  virtual void cancel(ETM4_0DecoderContext& context, EventList& events, std::uint32_t count) = 0;
  virtual void mispredictLastAtom(ETM4_0DecoderContext& context) = 0;
  // The address of an address packet: for the newest queued element, or the current address when none is queued.
  virtual void applyTargetAddress(ETM4_0DecoderContext& context, EventList& events, std::uint64_t address) = 0;
  // Discard and overflow: every uncommitted element goes without events; atoms wait for an address.
  virtual void clear(ETM4_0DecoderContext& context, EventList& events) = 0;
  // Trace on: the program position is unknown until the next address.
  virtual void traceOn(ETM4_0DecoderContext& context, EventList& events) = 0;
};

// Queues nothing; an address packet moves the current address at once.
class NullP0Queue : public P0Queue {
 public:
  void pushAtoms(ETM4_0DecoderContext&, EventList&, std::uint32_t, std::uint16_t) override {}
  void pushException(ETM4_0DecoderContext&, EventList&, const std::string&, bool) override {}
  void pushExceptionReturn(ETM4_0DecoderContext&, EventList&) override {}
  void pushSpeculative(ETM4_0DecoderContext&, EventList&, std::uint32_t) override {}
  void pushQ(ETM4_0DecoderContext&, EventList&, std::uint32_t, bool) override {}
  void commit(ETM4_0DecoderContext&, EventList&, std::uint32_t) override {}
  void cancel(ETM4_0DecoderContext&, EventList&, std::uint32_t) override {}
  void mispredictLastAtom(ETM4_0DecoderContext&) override {}
  void applyTargetAddress(ETM4_0DecoderContext& context, EventList&, std::uint64_t address) override {
    context.currentAddress = address;
  }
  void clear(ETM4_0DecoderContext& context, EventList&) override { context.uncommittedCount = 0; }
  void traceOn(ETM4_0DecoderContext&, EventList&) override {}
};

}  // namespace ETM4_0
