#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "etm40.decoder/ETM4P0Queue.h"
#include "etm40.decoder/ETM4Strategy.h"

namespace ETM4_0 {

// One queued P0 element: committed (processed), cancelled or dropped as the trace says.
class P0Element {
 public:
  P0Element(ContextPtr context, std::shared_ptr<ETM4Strategy> strategy)
      : context(std::move(context)), strategy(std::move(strategy)) {}
  virtual ~P0Element() = default;

  struct Result {
    std::uint32_t consumed = 0;
    bool done = false;
  };
  // Commits up to n of the P0 elements this element stands for.
  virtual Result process(EventList& events, std::uint32_t n) = 0;
  // Cancels up to n of its newest P0 elements; returns how many it took.
  virtual std::uint32_t cancel(std::uint32_t n) = 0;
  virtual std::uint32_t count() const = 0;
  // The element cannot be processed before its address packet came.
  virtual bool waitsForAddress() const { return false; }
  // The element's own processing uses its address (else the program continues there once it is processed).
  virtual bool ownsAddress() const { return false; }

  ContextPtr context;
  std::shared_ptr<ETM4Strategy> strategy;
  std::uint64_t address = 0;
  bool hasAddress = false;
  // For an element that owns its address: a later address, where the program continues after it.
  std::uint64_t followingAddress = 0;
  bool hasFollowingAddress = false;
  bool done = false;
};

class AtomElement : public P0Element {
 public:
  AtomElement(ContextPtr context, std::shared_ptr<ETM4Strategy> strategy, std::uint32_t pattern, std::uint16_t count)
      : P0Element(std::move(context), std::move(strategy)), pattern(pattern), atomCount(count) {}
  Result process(EventList& events, std::uint32_t n) override;
  std::uint32_t cancel(std::uint32_t n) override;
  std::uint32_t count() const override { return atomCount; }

  std::uint32_t pattern;  // bit 0 the oldest atom, set = E
  std::uint16_t atomCount;
};

// An element that stands for one P0 element.
class SingleP0Element : public P0Element {
 public:
  using P0Element::P0Element;
  std::uint32_t cancel(std::uint32_t n) override;
  std::uint32_t count() const override { return 1; }
};

// An exception: the instructions up to its return address ran, then the exception was taken.
class ExceptionElement : public SingleP0Element {
 public:
  ExceptionElement(ContextPtr context, std::shared_ptr<ETM4Strategy> strategy, std::string name,
                   bool addressIsBranchTarget)
      : SingleP0Element(std::move(context), std::move(strategy)), name(std::move(name)),
        addressIsBranchTarget(addressIsBranchTarget) {}
  Result process(EventList& events, std::uint32_t n) override;
  bool waitsForAddress() const override { return !hasAddress; }
  bool ownsAddress() const override { return true; }

  std::string name;
  // E1:E0 = 0b10: the address is the target of the previous branch.
  bool addressIsBranchTarget;
};

class ExceptionReturnElement : public SingleP0Element {
 public:
  using SingleP0Element::SingleP0Element;
  Result process(EventList& events, std::uint32_t n) override;
};

// Elements that were speculative before a trace-info packet: commits and cancels count them, nothing runs.
class PlaceholderElement : public P0Element {
 public:
  PlaceholderElement(ContextPtr context, std::shared_ptr<ETM4Strategy> strategy, std::uint32_t count)
      : P0Element(std::move(context), std::move(strategy)), remaining(count) {}
  Result process(EventList& events, std::uint32_t n) override;
  std::uint32_t cancel(std::uint32_t n) override;
  std::uint32_t count() const override { return remaining; }

  std::uint32_t remaining;
};

// A number of instructions executed whose path is not traced; the program continues at its address.
class QElement : public SingleP0Element {
 public:
  QElement(ContextPtr context, std::shared_ptr<ETM4Strategy> strategy, std::uint32_t instructions, bool hasCount)
      : SingleP0Element(std::move(context), std::move(strategy)), instructions(instructions), hasCount(hasCount) {}
  Result process(EventList& events, std::uint32_t n) override;
  bool waitsForAddress() const override { return !hasAddress; }
  bool ownsAddress() const override { return true; }

  std::uint32_t instructions;
  bool hasCount;
};

// The queue of uncommitted P0 elements in the context, bounded by the speculation depth.
class P0ElementQueue : public P0Queue {
 public:
  P0ElementQueue(ContextPtr context, std::shared_ptr<ETM4Strategy> strategy)
      : m_Context(std::move(context)), m_Strategy(std::move(strategy)) {}

  void pushAtoms(ETM4_0DecoderContext& context, EventList& events, std::uint32_t pattern,
                 std::uint16_t count) override;
  void pushException(ETM4_0DecoderContext& context, EventList& events, const std::string& text,
                     bool addressIsBranchTarget) override;
  void pushExceptionReturn(ETM4_0DecoderContext& context, EventList& events) override;
  void pushSpeculative(ETM4_0DecoderContext& context, EventList& events, std::uint32_t count) override;
  void pushQ(ETM4_0DecoderContext& context, EventList& events, std::uint32_t count, bool hasCount) override;
  void commit(ETM4_0DecoderContext& context, EventList& events, std::uint32_t count) override;
  void cancel(ETM4_0DecoderContext& context, EventList& events, std::uint32_t count) override;
  void mispredictLastAtom(ETM4_0DecoderContext& context) override;
  void applyTargetAddress(ETM4_0DecoderContext& context, EventList& events, std::uint64_t address) override;
  void clear(ETM4_0DecoderContext& context, EventList& events) override;
  void traceOn(ETM4_0DecoderContext& context, EventList& events) override;

  void pushP0Element(EventList& events, std::shared_ptr<P0Element> element);
  void commitP0Elements(EventList& events, std::uint32_t n);
  void cancelP0Elements(std::uint32_t n);
  void clearP0Elements(EventList& events);

 private:
  // Commits the oldest elements while more than the speculation depth are uncommitted.
  void enforceDepth(EventList& events);

  ContextPtr m_Context;
  std::shared_ptr<ETM4Strategy> m_Strategy;
  // Commits that reached an element still waiting for its address; they run when the address comes.
  std::uint32_t m_PendingCommits = 0;
};

}  // namespace ETM4_0
