#pragma once
// Events of the System Trace Macrocell decoder: data packets, user values, informational events and collected
// texts. All four are info events with an STM part holding the STP opcode the decoder was reading. An
// STMTraceEventVisitor sees them through its own overloads; any other visitor sees them as info events.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/TraceEvents.h"

namespace vexaov {

class STMTraceEventVisitor;

class STMBaseEvent {
 public:
  virtual ~STMBaseEvent() = default;
  virtual int getOpcode() const = 0;
};

class STMDataEvent : public virtual STMBaseEvent, public InfoEvent {
 public:
  using TraceData::accept;
  virtual std::uint64_t getData() const = 0;
  // Size in bits.
  virtual std::uint8_t getSize() const = 0;
  virtual bool hasMarker() const = 0;
  virtual void acceptSTM(STMTraceEventVisitor& visitor) = 0;
};

class STMUserEvent : public virtual STMBaseEvent, public InfoEvent {
 public:
  using TraceData::accept;
  // The user value.
  virtual std::uint64_t getData() const = 0;
  virtual void acceptSTM(STMTraceEventVisitor& visitor) = 0;
};

class STMInfoEvent : public virtual STMBaseEvent, public InfoEvent {
 public:
  using TraceData::accept;
  virtual void acceptSTM(STMTraceEventVisitor& visitor) = 0;
};

class STMTextEvent : public virtual STMBaseEvent, public InfoEvent {
 public:
  using TraceData::accept;
  virtual void acceptSTM(STMTraceEventVisitor& visitor) = 0;
};

class STMBaseEventImpl : public virtual STMBaseEvent {
 public:
  explicit STMBaseEventImpl(int opcode) : m_Opcode(opcode) {}
  int getOpcode() const override { return m_Opcode; }

 private:
  std::int32_t m_Opcode;
};

class STMTraceEventVisitor : public TraceEventVisitor {
 public:
  STMTraceEventVisitor() { m_STMVisitor = this; }
  using TraceEventVisitor::visit;
  virtual void visit(STMTextEvent& event) = 0;
  virtual void visit(STMInfoEvent& event) = 0;
  virtual void visit(STMUserEvent& event) = 0;
  virtual void visit(STMDataEvent& event) = 0;
};

// Factories. Common arguments as for every event factory; the STM decoder passes configuration id -1, source id
// master << 16 | channel, both context ids -1 and the opcode it was decoding.
std::shared_ptr<STMDataEvent> createSTMDataEvent(TraceDataSetPtr dataSet, std::int32_t configurationId,
                                                 std::int32_t sourceId, std::int32_t softwareContextId,
                                                 std::int32_t hardwareContextId, const std::uint64_t& timestamp,
                                                 std::uint64_t index, const std::string& text, std::uint64_t data,
                                                 std::uint8_t sizeInBits, bool marker, int opcode);

// The data event of one data packet as the STM decoder makes it: createSTMDataEvent with configuration and both
// context ids -1 and the text "Data", appended to `events`. One per packet: it spares the general factory's
// arguments, text comparison and pointer conversions.
void appendSTMDataEvent(std::vector<std::shared_ptr<TraceEvent>>& events, const TraceDataSetPtr& dataSet,
                        std::int32_t sourceId, std::uint64_t timestamp, std::uint64_t index, std::uint64_t data,
                        std::uint8_t sizeInBits, bool marker, int opcode);

std::shared_ptr<STMUserEvent> createSTMUserEvent(TraceDataSetPtr dataSet, std::int32_t configurationId,
                                                 std::int32_t sourceId, std::int32_t softwareContextId,
                                                 std::int32_t hardwareContextId, const std::uint64_t& timestamp,
                                                 std::uint64_t index, const std::string& text, std::uint64_t value,
                                                 int opcode);

std::shared_ptr<STMInfoEvent> createSTMInfoEvent(TraceDataSetPtr dataSet, std::int32_t configurationId,
                                                 std::int32_t sourceId, std::int32_t softwareContextId,
                                                 std::int32_t hardwareContextId, const std::uint64_t& timestamp,
                                                 std::uint64_t index, const std::string& text, int opcode);

std::shared_ptr<STMTextEvent> createSTMTextEvent(TraceDataSetPtr dataSet, std::int32_t configurationId,
                                                 std::int32_t sourceId, std::int32_t softwareContextId,
                                                 std::int32_t hardwareContextId, const std::uint64_t& timestamp,
                                                 std::uint64_t index, const std::string& text, int opcode);

}  // namespace vexaov
