/*
 * Declares abstract interfaces for nine TQPU events and the visitor that receives them, with one
 * factory per event that returns the object through its interface. Every interface adds a pure
 * virtual acceptTQPU and, where the event carries decoded data, typed getters; the concrete
 * classes live only in the implementation file. A class deriving from TQPUTraceEventVisitor has to
 * provide all nine visit overloads, because each is pure virtual.
 */
#pragma once
// Events of the task-oriented I/O processor (TQPU) trace: task execution, accelerator calls and grants, task
// allocation, task states, ordering scopes and performance profiles. Each extends a linear program, custom or info
// event. A TQPUTraceEventVisitor sees them through its own overloads; any other visitor through the overload of
// the base class.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/TraceEvents.h"

namespace vexaov {

// The forward declaration lets each interface name the visitor in acceptTQPU before the visitor
// class, which in turn names every interface.
class TQPUTraceEventVisitor;

class TQPUTaskExecuteEvent : public AsmLinearProgramTraceEvent {
 public:
  using TraceData::accept;
  // Implementations call the visitor's overload for this interface; accept uses it when the
  // visitor is a TQPUTraceEventVisitor.
  virtual void acceptTQPU(TQPUTraceEventVisitor& visitor) = 0;
};

class TQPUAcceleratorCallEvent : public AsmLinearProgramTraceEvent {
 public:
  using TraceData::accept;
  // Bit 3 ordering-scope manager command, bit 2 accelerator command, bit 1 null call, bit 0 inhibited.
  virtual std::uint8_t getCallFlags() const = 0;
  // Same contract as for the other interfaces: the implementation passes itself to
  // visit(TQPUAcceleratorCallEvent&).
  virtual void acceptTQPU(TQPUTraceEventVisitor& visitor) = 0;
};

class TQPUTaskAllocateEvent : public AsmLinearProgramTraceEvent {
 public:
  using TraceData::accept;
  virtual void acceptTQPU(TQPUTraceEventVisitor& visitor) = 0;
  // The packed allocation word as stored; the implementation decodes its fields only in the
  // description text and in getEPID.
  virtual const std::uint64_t& getAllocationWord() const = 0;
  // The identifier when it is an EPID, else 0xFFFFFFFF.
  virtual std::uint32_t getEPID() const = 0;
};

class TQPUTaskStateEvent : public CustomEvent {
 public:
  using TraceData::accept;
  // state = 0xFFFFFFFF first; "Invalid" for a missing entry; the long state name for a state below 8.
  virtual void getTaskState(std::uint32_t index, std::uint32_t& state, std::string& text) const = 0;
  // Sixteen entries each.
  virtual void getTaskStates(std::vector<std::uint64_t>& states, std::vector<std::string>& texts) const = 0;
  // The implementation passes itself to visit(TQPUTaskStateEvent&).
  virtual void acceptTQPU(TQPUTraceEventVisitor& visitor) = 0;
};

class TQPUTaskReadyEvent : public CustomEvent {
 public:
  using TraceData::accept;
  // The finished-task mask, 0xFFFFFFFF when missing.
  virtual std::uint32_t getFinishedTasks() const = 0;
  virtual void acceptTQPU(TQPUTraceEventVisitor& visitor) = 0;
};

class TQPUPerformanceProfileEvent : public CustomEvent {
 public:
  using TraceData::accept;
  // In the implementation, the low byte of the first stored value, or 255 when absent.
  virtual std::uint8_t getCKSRC() const = 0;
  // The implementation gives value 255 with kInvalidText when no sync is stored, and 255 with text
  // untouched for an unknown sync code.
  virtual void getSync(std::uint8_t& value, std::string& text) const = 0;
  // The implementation returns the count of data words when it is 2 or 3, and 255 otherwise.
  virtual std::uint8_t getCKDF() const = 0;
  // Appends one value and register name per data word, only when getCKDF is not 255; words past
  // the name table give 0xFFFFFFFF.
  virtual void getCKData(std::vector<std::uint64_t>& values, std::vector<std::string>& texts) const = 0;
  virtual void acceptTQPU(TQPUTraceEventVisitor& visitor) = 0;
};

class TQPUOrderScopeEvent : public InfoEvent {
 public:
  using TraceData::accept;
  virtual int getCode() const = 0;
  virtual int getOrderScope() const = 0;
  virtual void acceptTQPU(TQPUTraceEventVisitor& visitor) = 0;
};

class TQPUAcceleratorGrantEvent : public InfoEvent {
 public:
  using TraceData::accept;
  virtual int getAcceleratorId() const = 0;
  virtual void acceptTQPU(TQPUTraceEventVisitor& visitor) = 0;
};

class TQPUInfoEvent : public InfoEvent {
 public:
  using TraceData::accept;
  virtual void acceptTQPU(TQPUTraceEventVisitor& visitor) = 0;
};

// using TraceEventVisitor::visit keeps the base overloads in scope, so declaring these nine does
// not hide visit for events that are not TQPU events.
class TQPUTraceEventVisitor : public TraceEventVisitor {
 public:
  using TraceEventVisitor::visit;
  virtual void visit(TQPUInfoEvent& event) = 0;
  virtual void visit(TQPUPerformanceProfileEvent& event) = 0;
  virtual void visit(TQPUAcceleratorGrantEvent& event) = 0;
  virtual void visit(TQPUOrderScopeEvent& event) = 0;
  virtual void visit(TQPUTaskAllocateEvent& event) = 0;
  virtual void visit(TQPUTaskReadyEvent& event) = 0;
  virtual void visit(TQPUTaskStateEvent& event) = 0;
  virtual void visit(TQPUAcceleratorCallEvent& event) = 0;
  virtual void visit(TQPUTaskExecuteEvent& event) = 0;
};

// Factories. Common arguments as for every event factory.
std::shared_ptr<TQPUTaskExecuteEvent> createTQPUTaskExecuteEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t startAddress,
    int imageIndex, const ExecHistory& history, int rightHandKey);

// Only bits 0 to 3 of callFlags are interpreted, in the event description.
std::shared_ptr<TQPUAcceleratorCallEvent> createTQPUAcceleratorCallEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint8_t callFlags,
    std::uint64_t startAddress, int imageIndex, const ExecHistory& history);

std::shared_ptr<TQPUTaskAllocateEvent> createTQPUTaskAllocateEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t startAddress,
    int imageIndex, const ExecHistory& history, const std::uint64_t& allocationWord);

// taskStates becomes the event's single value row.
std::shared_ptr<TQPUTaskStateEvent> createTQPUTaskStateEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index,
    const std::vector<std::uint64_t>& taskStates);

std::shared_ptr<TQPUTaskReadyEvent> createTQPUTaskReadyEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index,
    const std::vector<std::uint64_t>& words);

// cksrc selects the block of register names used for dataWords.
std::shared_ptr<TQPUPerformanceProfileEvent> createTQPUPerformanceProfileEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint8_t cksrc,
    std::uint8_t sync, const std::vector<std::uint64_t>& dataWords);

std::shared_ptr<TQPUOrderScopeEvent> createTQPUOrderScopeEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const std::string& text,
    int code, int orderScope);

std::shared_ptr<TQPUAcceleratorGrantEvent> createTQPUAcceleratorGrantEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const std::string& text,
    int acceleratorId);

std::shared_ptr<TQPUInfoEvent> createTQPUInfoEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const std::string& text);

}  // namespace vexaov
