#pragma once
// The base of every Nexus message analyzer: find the client record of the message's source, work out the
// message's time, then let the concrete analyzer append its events.
#include <cstdint>
#include <memory>
#include <vector>

#include "nexus.decoder/NexusClientInfo.h"
#include "nexus.parser/NexusMessage.h"

namespace vexaov {
class TraceEvent;
}

namespace Nexus {

using EventList = std::vector<std::shared_ptr<vexaov::TraceEvent>>;

class DecoderContextImpl;
class DecoderContext_OVImpl;

class MsgAnalyzer {
 public:
  explicit MsgAnalyzer(DecoderContextImpl* context) : m_context(context) {}
  MsgAnalyzer(const MsgAnalyzer&) = delete;
  MsgAnalyzer& operator=(const MsgAnalyzer&) = delete;
  virtual ~MsgAnalyzer() = default;

  virtual void analyze(const vexaov::NexusMessage& message, EventList& events);
  virtual unsigned getTCode(const vexaov::NexusMessage& message) const { return message.getTCode(); }
  virtual std::uint32_t getSrcId(const vexaov::NexusMessage& message) const {
    return static_cast<std::uint32_t>(message.getSrcId());
  }
  virtual std::uint64_t getTimestamp(const vexaov::NexusMessage& message) const { return message.getTimestamp(); }
  virtual bool isProgramTrace(const vexaov::NexusMessage&) const { return false; }
  virtual bool isDataTrace(const vexaov::NexusMessage&) const { return false; }

  virtual void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                              EventList& events) = 0;
  // The client record of the message's source; writes the message's time (elapsed since the source's first
  // timestamped message) unless the source does not expect timestamps.
  virtual NexusClientInfo& getClientInfo(const vexaov::NexusMessage& message, std::uint64_t& time);

 protected:
  DecoderContextImpl* m_context;
};

// Marker bases of the two analyzer sets; they hold the concrete context.
class MessageAnalyzer_OV {
 public:
  static constexpr bool kRiscv = false;
  explicit MessageAnalyzer_OV(DecoderContext_OVImpl* context) : m_contextOV(context) {}

 protected:
  DecoderContext_OVImpl* m_contextOV;
};

class MessageAnalyzer_RISCV {
 public:
  static constexpr bool kRiscv = true;
  explicit MessageAnalyzer_RISCV(DecoderContext_OVImpl* context) : m_contextOV(context) {}

 protected:
  DecoderContext_OVImpl* m_contextOV;
};

// The fallback for a TCODE without an analyzer: one informational event naming the TCODE.
class UnexpectedMsgAnalyzer : public MsgAnalyzer {
 public:
  using MsgAnalyzer::MsgAnalyzer;
  std::uint64_t getTimestamp(const vexaov::NexusMessage&) const override { return 0; }
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  NexusClientInfo& getClientInfo(const vexaov::NexusMessage& message, std::uint64_t& time) override;
};

// The process-wide client record of messages that belong to no source: source id 0, no records, all flags
// false; cleared on every call.
NexusClientInfo& sharedEmptyClient();

// The timestamp word of an event: the message index in the low 56 bits, the event number in the top 8.
inline std::uint64_t eventTimestampWord(std::uint32_t messageIndex, std::uint32_t eventNumber) {
  return (static_cast<std::uint64_t>(eventNumber & 0xFFu) << 56) | (messageIndex & 0x00FFFFFFFFFFFFFFull);
}

// The tag the next event gets after the events already in the vector: 0 after an event whose word is all ones,
// else the last tag plus one (in 8 bits); 1 for an empty vector when `emptyGivesOne`, else 0.
std::uint32_t nextEventTag(const EventList& events, bool emptyGivesOne);

}  // namespace Nexus
