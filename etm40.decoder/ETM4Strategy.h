/*
 * Declares the callback interface that the packet decoder and the P0 elements drive, plus three
 * implementations of it. ETM4Statistics ignores every event slot and only tallies packets per kind
 * into a map the caller supplies. ETM4TraceEventCreator fills the context's pending event for each
 * slot. ETM4DefaultStrategy holds one of each: it sends every event slot to the creator, and sends
 * packetDecoded to the statistics first and then to the creator. Only
 * createInfoEventforFunctionReturn and packetDecoded have empty default bodies, so every other
 * slot must be overridden, and findSourceCfg resolves the configuration the creator reads
 * identifiers from.
 */
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "etm40.decoder/ETM4_0DecoderContext.h"

namespace ETM4_0 {

using ContextPtr = std::shared_ptr<ETM4_0DecoderContext>;

// What the packet decoder and the P0 elements call for every packet and every committed element.
class ETM4Strategy {
 public:
  // Event slots take the context by shared pointer and the list the pending event belongs to; the
  // caller decides which slot a packet or element maps to.
  virtual void createInfoEvent(const ContextPtr& context, EventList& events, const std::string& text) = 0;
  virtual void createInfoEventforETMSync(const ContextPtr& context, EventList& events) = 0;
  virtual void createInfoEventforDrop(const ContextPtr& context, std::uint8_t value, EventList& events,
                                      bool dataTrace) = 0;
  virtual void createInfoEventforDiscard(const ContextPtr& context, EventList& events) = 0;
  virtual void createInfoEventforOverflow(const ContextPtr& context, EventList& events) = 0;
  virtual void createInfoEventforTraceOn(const ContextPtr& context, EventList& events) = 0;
  virtual void createInfoEventforTest(const ContextPtr& context, EventList& events, const std::string& text) = 0;
  virtual void createInfoEventforEvent(const ContextPtr& context, EventList& events, std::uint8_t mask) = 0;
  virtual void createInfoEventforContext(const ContextPtr& context, EventList& events, const std::string& text) = 0;
  virtual void createSoftwareContextEventforETMContextID(const ContextPtr& context, EventList& events) = 0;
  virtual void createInfoEventforExceptionReturn(const ContextPtr& context, EventList& events) = 0;
  // The committed atoms arrive as a bit pattern plus how many of its atoms are valid, so one call
  // can cover several atoms.
  virtual void createAsmProgTraceEventforETMAtom(const ContextPtr& context, std::uint32_t pattern, std::uint32_t count,
                                                 EventList& events) = 0;
  virtual void createInfoEventforException(const ContextPtr& context, EventList& events, const std::string& text) = 0;
  virtual void createInfoEventforUnknown(const ContextPtr& context, std::uint8_t value, EventList& events,
                                         bool dataTrace) = 0;
  // Empty by default, so a strategy that has no use for function returns need not override it.
  virtual void createInfoEventforFunctionReturn(const ContextPtr&, EventList&) {}
  // Empty by default: called once per decoded packet with its byte length and an ETM4PacketKind
  // value, so counting is optional for a strategy.
  virtual void packetDecoded(const ContextPtr&, std::uint32_t /*length*/, std::uint32_t /*kind*/) {}
  virtual void createInfoEventforNDataSyncMarker(const ContextPtr& context, EventList& events, std::uint8_t number,
                                                 bool dataTrace) = 0;
  virtual void createInfoEventforDataSyncMarker(const ContextPtr& context, EventList& events, bool dataTrace) = 0;
  virtual void createInfoEventforDataValue(const ContextPtr& context, EventList& events) = 0;
  virtual void createInfoEventforDataAddress(const ContextPtr& context, EventList& events) = 0;
  // Virtual so that a strategy deleted through an ETM4Strategy pointer runs its derived
  // destructor.
  virtual ~ETM4Strategy() = default;
};

// Packets and bytes of one packet kind; both wrap on overflow.
struct PacketCounter {
  // Stored signed but always summed as unsigned in ETM4Statistics::packetDecoded, so past 2^31 the
  // value reads negative instead of causing undefined signed overflow.
  std::int32_t count = 0;
  std::int32_t bytes = 0;
};
using PacketCounters = std::map<std::uint32_t, PacketCounter>;

// Counts packets per kind and prepares no events.
class ETM4Statistics : public ETM4Strategy {
 public:
  // The map is neither owned nor freed here; it must stay alive and be non-null for as long as
  // packets are counted, since packetDecoded indexes into it.
  explicit ETM4Statistics(PacketCounters* counters) : counters(counters) {}
  // Copying is disabled, so the cached slot pointers in `slots` are never duplicated into a second
  // object.
  ETM4Statistics(const ETM4Statistics&) = delete;
  ETM4Statistics& operator=(const ETM4Statistics&) = delete;

  // Every event slot is empty: this strategy only counts, and it leaves the context's pending
  // event untouched.
  void createInfoEvent(const ContextPtr&, EventList&, const std::string&) override {}
  void createInfoEventforETMSync(const ContextPtr&, EventList&) override {}
  void createInfoEventforDrop(const ContextPtr&, std::uint8_t, EventList&, bool) override {}
  void createInfoEventforDiscard(const ContextPtr&, EventList&) override {}
  void createInfoEventforOverflow(const ContextPtr&, EventList&) override {}
  void createInfoEventforTraceOn(const ContextPtr&, EventList&) override {}
  void createInfoEventforTest(const ContextPtr&, EventList&, const std::string&) override {}
  void createInfoEventforEvent(const ContextPtr&, EventList&, std::uint8_t) override {}
  void createInfoEventforContext(const ContextPtr&, EventList&, const std::string&) override {}
  void createSoftwareContextEventforETMContextID(const ContextPtr&, EventList&) override {}
  void createInfoEventforExceptionReturn(const ContextPtr&, EventList&) override {}
  void createAsmProgTraceEventforETMAtom(const ContextPtr&, std::uint32_t, std::uint32_t, EventList&) override {}
  void createInfoEventforException(const ContextPtr&, EventList&, const std::string&) override {}
  void createInfoEventforUnknown(const ContextPtr&, std::uint8_t, EventList&, bool) override {}
  void createInfoEventforFunctionReturn(const ContextPtr&, EventList&) override {}
  // Adds the packet to its kind's counter; a Drop report counts every dropped byte.
  void packetDecoded(const ContextPtr& context, std::uint32_t length, std::uint32_t kind) override;
  void createInfoEventforNDataSyncMarker(const ContextPtr&, EventList&, std::uint8_t, bool) override {}
  void createInfoEventforDataSyncMarker(const ContextPtr&, EventList&, bool) override {}
  void createInfoEventforDataValue(const ContextPtr&, EventList&) override {}
  void createInfoEventforDataAddress(const ContextPtr&, EventList&) override {}

 private:
  // Each kind is created in the map on first use by operator[], so kinds that never occur never
  // get an entry.
  PacketCounters* counters;
  // The map entry of every kind seen so far (map entries never move), so a packet costs one index.
  PacketCounter* slots[65] = {};
};

// Turns every packet and committed element into a pending event of the context (see the .cpp).
class ETM4TraceEventCreator : public ETM4Strategy {
 public:
  // Each override here fills the context's pending event through the shared helpers in the .cpp;
  // packetDecoded is not overridden, so it keeps the base class's empty body.
  void createInfoEvent(const ContextPtr& context, EventList& events, const std::string& text) override;
  void createInfoEventforETMSync(const ContextPtr& context, EventList& events) override;
  void createInfoEventforDrop(const ContextPtr& context, std::uint8_t value, EventList& events,
                              bool dataTrace) override;
  void createInfoEventforDiscard(const ContextPtr& context, EventList& events) override;
  void createInfoEventforOverflow(const ContextPtr& context, EventList& events) override;
  void createInfoEventforTraceOn(const ContextPtr& context, EventList& events) override;
  void createInfoEventforTest(const ContextPtr& context, EventList& events, const std::string& text) override;
  void createInfoEventforEvent(const ContextPtr& context, EventList& events, std::uint8_t mask) override;
  void createInfoEventforContext(const ContextPtr& context, EventList& events, const std::string& text) override;
  void createSoftwareContextEventforETMContextID(const ContextPtr& context, EventList& events) override;
  void createInfoEventforExceptionReturn(const ContextPtr& context, EventList& events) override;
  // Walks the committed atoms through the traced image into linear and branch events.
  void createAsmProgTraceEventforETMAtom(const ContextPtr& context, std::uint32_t pattern, std::uint32_t count,
                                         EventList& events) override;
  void createInfoEventforException(const ContextPtr& context, EventList& events, const std::string& text) override;
  void createInfoEventforUnknown(const ContextPtr& context, std::uint8_t value, EventList& events,
                                 bool dataTrace) override;
  void createInfoEventforFunctionReturn(const ContextPtr& context, EventList& events) override;
  void createInfoEventforNDataSyncMarker(const ContextPtr& context, EventList& events, std::uint8_t number,
                                         bool dataTrace) override;
  void createInfoEventforDataSyncMarker(const ContextPtr& context, EventList& events, bool dataTrace) override;
  void createInfoEventforDataValue(const ContextPtr& context, EventList& events) override;
  void createInfoEventforDataAddress(const ContextPtr& context, EventList& events) override;
};

// The event creator with packet counting in front of slot 15.
class ETM4DefaultStrategy : public ETM4Strategy {
 public:
  // Only the statistics need the counter map; the creator keeps no state of its own.
  explicit ETM4DefaultStrategy(PacketCounters* counters) : statistics(counters) {}

  // Each event slot forwards its arguments unchanged to the creator; the statistics object never
  // sees event slots.
  void createInfoEvent(const ContextPtr& c, EventList& e, const std::string& t) override {
    creator.createInfoEvent(c, e, t);
  }
  void createInfoEventforETMSync(const ContextPtr& c, EventList& e) override {
    creator.createInfoEventforETMSync(c, e);
  }
  void createInfoEventforDrop(const ContextPtr& c, std::uint8_t v, EventList& e, bool d) override {
    creator.createInfoEventforDrop(c, v, e, d);
  }
  void createInfoEventforDiscard(const ContextPtr& c, EventList& e) override {
    creator.createInfoEventforDiscard(c, e);
  }
  void createInfoEventforOverflow(const ContextPtr& c, EventList& e) override {
    creator.createInfoEventforOverflow(c, e);
  }
  void createInfoEventforTraceOn(const ContextPtr& c, EventList& e) override {
    creator.createInfoEventforTraceOn(c, e);
  }
  void createInfoEventforTest(const ContextPtr& c, EventList& e, const std::string& t) override {
    creator.createInfoEventforTest(c, e, t);
  }
  void createInfoEventforEvent(const ContextPtr& c, EventList& e, std::uint8_t m) override {
    creator.createInfoEventforEvent(c, e, m);
  }
  void createInfoEventforContext(const ContextPtr& c, EventList& e, const std::string& t) override {
    creator.createInfoEventforContext(c, e, t);
  }
  void createSoftwareContextEventforETMContextID(const ContextPtr& c, EventList& e) override {
    creator.createSoftwareContextEventforETMContextID(c, e);
  }
  void createInfoEventforExceptionReturn(const ContextPtr& c, EventList& e) override {
    creator.createInfoEventforExceptionReturn(c, e);
  }
  void createAsmProgTraceEventforETMAtom(const ContextPtr& c, std::uint32_t p, std::uint32_t n, EventList& e) override {
    creator.createAsmProgTraceEventforETMAtom(c, p, n, e);
  }
  void createInfoEventforException(const ContextPtr& c, EventList& e, const std::string& t) override {
    creator.createInfoEventforException(c, e, t);
  }
  void createInfoEventforUnknown(const ContextPtr& c, std::uint8_t v, EventList& e, bool d) override {
    creator.createInfoEventforUnknown(c, v, e, d);
  }
  void createInfoEventforFunctionReturn(const ContextPtr& c, EventList& e) override {
    creator.createInfoEventforFunctionReturn(c, e);
  }
  // The statistics call comes first because it can take the packet's bytes from the context's
  // buffer; the creator's call reaches the base class's empty body, so the order only matters if
  // that changes.
  void packetDecoded(const ContextPtr& c, std::uint32_t length, std::uint32_t kind) override {
    statistics.packetDecoded(c, length, kind);
    creator.packetDecoded(c, length, kind);
  }
  void createInfoEventforNDataSyncMarker(const ContextPtr& c, EventList& e, std::uint8_t n, bool d) override {
    creator.createInfoEventforNDataSyncMarker(c, e, n, d);
  }
  void createInfoEventforDataSyncMarker(const ContextPtr& c, EventList& e, bool d) override {
    creator.createInfoEventforDataSyncMarker(c, e, d);
  }
  void createInfoEventforDataValue(const ContextPtr& c, EventList& e) override {
    creator.createInfoEventforDataValue(c, e);
  }
  void createInfoEventforDataAddress(const ContextPtr& c, EventList& e) override {
    creator.createInfoEventforDataAddress(c, e);
  }

 private:
  // Builds every event; default-constructed.
  ETM4TraceEventCreator creator;
  // Shares the caller's counter map passed to the constructor.
  ETM4Statistics statistics;
};

// The configuration of the context's own source (by its name's ATB ID), or empty.
std::shared_ptr<TraceSourceCfg> findSourceCfg(const ETM4_0DecoderContext& context);

}  // namespace ETM4_0
