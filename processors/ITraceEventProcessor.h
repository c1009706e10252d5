#pragma once
// What every trace processor shares: the interface the processor layer drives, the constructor arguments the layer
// hands on, and the kind tests by which a processor picks the events it handles.
#include <cstdint>
#include <map>
#include <memory>

#include "analysisdata/TraceEvents.h"

namespace vexaov {

// A consumer of decoded events that writes a report when the input ends. There is deliberately no virtual
// destructor: processors are created as their concrete type inside a shared pointer, whose deleter destroys them
// as that type.
class ITraceEventProcessor {
 public:
  // One decoded event, in decode order; may be empty.
  virtual void processTraceEvent(std::shared_ptr<TraceEvent> event) = 0;
  // The input has ended: finish the statistics and write the report. Called once.
  virtual void processingFinished() = 0;

 protected:
  ~ITraceEventProcessor() = default;
};

// Trace source id (ATB ID of a trace generator) -> the generator emits timestamps.
using TraceGeneratorTimestamps = std::map<std::uint32_t, bool>;

// Operating-system awareness of a run, handed to every processor as an int.
enum OsAwarenessKind : int { None = 0, Uboot = 1, LinuxUserSpace = 2, LinuxKernelSpace = 3, LinuxSystem = 4 };

// The report text of a kind, nullptr for None and for values outside the enumeration.
const char* osAwarenessText(int kind);

// Kind tests on TraceEvent::getKindMask. Hardware context events (0x6000) are no software context switch; the
// TQPU events (0x208000E0 and the like) carry the linear bits and count as linear program events.
inline bool isSoftwareContextSwitch(std::uint64_t kind) { return isKindOf(kind, 0xA000); }
inline bool isProgramEvent(std::uint64_t kind) { return isKindOf(kind, 0x60); }
inline bool isChangeOfFlowEvent(std::uint64_t kind) { return isKindOf(kind, 0x160); }
inline bool isLinearProgramEvent(std::uint64_t kind) { return isKindOf(kind, 0xE0); }
inline bool isInfoEvent(std::uint64_t kind) { return (kind & 0x2) != 0; }
inline bool isErrorEvent(std::uint64_t kind) { return (kind & 0x10) != 0; }

}  // namespace vexaov
