#pragma once
// Recording stand-ins for the strategy and the P0 queue, so that tests see every call the packet decoder makes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "etm40.decoder/ETM4P0Queue.h"
#include "etm40.decoder/ETM4Strategy.h"

namespace ETM4_0 {
namespace testing {

// Every strategy call as one line; packetDecoded as "packet <length> <kind>".
class RecordingStrategy : public ETM4Strategy {
 public:
  std::vector<std::string> calls;
  struct Packet {
    std::uint32_t length, kind;
  };
  std::vector<Packet> packets;
  bool recordTests = true;

  void createInfoEvent(const ContextPtr&, EventList&, const std::string& t) override { add("info " + t); }
  void createInfoEventforETMSync(const ContextPtr&, EventList&) override { add("sync"); }
  void createInfoEventforDrop(const ContextPtr&, std::uint8_t v, EventList&, bool d) override {
    add("drop " + hex(v) + (d ? " data" : ""));
  }
  void createInfoEventforDiscard(const ContextPtr&, EventList&) override { add("discard"); }
  void createInfoEventforOverflow(const ContextPtr&, EventList&) override { add("overflow"); }
  void createInfoEventforTraceOn(const ContextPtr&, EventList&) override { add("traceon"); }
  void createInfoEventforTest(const ContextPtr&, EventList&, const std::string& t) override {
    if (recordTests) add("test " + t);
  }
  void createInfoEventforEvent(const ContextPtr&, EventList&, std::uint8_t m) override { add("event " + hex(m)); }
  void createInfoEventforContext(const ContextPtr&, EventList&, const std::string& t) override { add("context " + t); }
  void createSoftwareContextEventforETMContextID(const ContextPtr&, EventList&) override { add("contextid"); }
  void createInfoEventforExceptionReturn(const ContextPtr&, EventList&) override { add("exceptionreturn"); }
  void createAsmProgTraceEventforETMAtom(const ContextPtr&, std::uint32_t p, std::uint32_t n, EventList&) override {
    add("walk " + hex(p) + " " + std::to_string(n));
  }
  void createInfoEventforException(const ContextPtr&, EventList&, const std::string& t) override {
    add("exception " + t);
  }
  void createInfoEventforUnknown(const ContextPtr&, std::uint8_t v, EventList&, bool) override {
    add("unknown " + hex(v));
  }
  void createInfoEventforFunctionReturn(const ContextPtr&, EventList&) override { add("functionreturn"); }
  void packetDecoded(const ContextPtr&, std::uint32_t length, std::uint32_t kind) override {
    packets.push_back({length, kind});
    add("packet " + std::to_string(length) + " " + std::to_string(kind));
  }
  void createInfoEventforNDataSyncMarker(const ContextPtr&, EventList&, std::uint8_t n, bool) override {
    add("marker " + std::to_string(n));
  }
  void createInfoEventforDataSyncMarker(const ContextPtr&, EventList&, bool) override { add("marker"); }
  void createInfoEventforDataValue(const ContextPtr&, EventList&) override { add("datavalue"); }
  void createInfoEventforDataAddress(const ContextPtr&, EventList&) override { add("dataaddress"); }

  static std::string hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(v));
    return text;
  }

 private:
  void add(std::string line) { calls.push_back(std::move(line)); }
};

// Every queue call as one line into the same list as the strategy's, so their order shows.
class RecordingQueue : public P0Queue {
 public:
  explicit RecordingQueue(std::vector<std::string>& calls) : m_Calls(calls) {}
  void pushAtoms(ETM4_0DecoderContext&, EventList&, std::uint32_t p, std::uint16_t n) override {
    add("atoms " + RecordingStrategy::hex(p) + " " + std::to_string(n));
  }
  void pushException(ETM4_0DecoderContext&, EventList&, const std::string& t, bool branchTarget) override {
    add("q.exception " + t);
    if (branchTarget) add("q.exception.branchtarget");
  }
  void pushExceptionReturn(ETM4_0DecoderContext&, EventList&) override { add("q.exceptionreturn"); }
  void pushSpeculative(ETM4_0DecoderContext&, EventList&, std::uint32_t n) override {
    add("q.speculative " + std::to_string(n));
  }
  void pushQ(ETM4_0DecoderContext&, EventList&, std::uint32_t n, bool has) override {
    add("q.q " + (has ? std::to_string(n) : std::string("-")));
  }
  void commit(ETM4_0DecoderContext&, EventList&, std::uint32_t n) override { add("q.commit " + std::to_string(n)); }
  void cancel(ETM4_0DecoderContext&, EventList&, std::uint32_t n) override { add("q.cancel " + std::to_string(n)); }
  void mispredictLastAtom(ETM4_0DecoderContext&) override { add("q.mispredict"); }
  void applyTargetAddress(ETM4_0DecoderContext& c, EventList&, std::uint64_t a) override {
    c.currentAddress = a;
    add("q.address " + RecordingStrategy::hex(a));
  }
  void clear(ETM4_0DecoderContext&, EventList&) override { add("q.clear"); }
  void traceOn(ETM4_0DecoderContext&, EventList&) override { add("q.traceon"); }

 private:
  void add(std::string line) { m_Calls.push_back(std::move(line)); }
  std::vector<std::string>& m_Calls;
};

// Sets the decoder's logger to DEBUG (so that test events are made) for the life of the object, writing nowhere.
class DebugLevel {
 public:
  DebugLevel();
  ~DebugLevel();
};

}  // namespace testing
}  // namespace ETM4_0

namespace ETM4_0 {
namespace testing {

// Sends the decoder's ERROR lines to a file of its own for the life of the object.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::string text() const;

 private:
  std::string m_Path;
};

constexpr std::uint32_t kAtbId = 0x10;
// A context whose source is configured as setConfig leaves it: data set with the ETM source, hardware context 0.
ContextPtr configuredContext(bool withSource = true);

}  // namespace testing
}  // namespace ETM4_0
