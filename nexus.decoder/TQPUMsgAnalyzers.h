/*
 * The TQPU program-trace analyzers share one flow: the base addTraceEvents calls updateAddr,
 * resolves an instruction and hands it to addTaskEvent, so each subclass supplies only those two
 * methods. The TCODE 58 analyzer instead plugs into the indirect-branch-history walk through its
 * hooks and ends in addAcceleratorCallEvent. TaskStatusMsgAnalyzer separates reading the values
 * (getProfileValues) from building the event (createEvent). The remaining analyzers read a field
 * or two and push one event. The aliases at the end bind each class to the network-processor set
 * through InSet.
 */
#pragma once
// The task messages of TQPU cores (TCODEs 53 to 55 and 57 to 62): task execution, work-scheduler allocation and
// frame addresses, accelerator calls and grants, task states and ordering scopes.
#include <cstdint>
#include <memory>
#include <vector>

#include "analysisdata/ExecHistory.h"
#include "nexus.decoder/ProfileMsgAnalyzers.h"
#include "nexus.decoder/ProgramFlowAnalyzer.h"

namespace Nexus {

// Task execute, accelerator call and task allocate: the message may move the source's program address; one event
// at the instruction there.
class TQPUProgramTraceMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  // Calls updateAddr before addTaskEvent; the instruction it passes on may be empty or an
  // address-only placeholder.
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  // Each override pushes one event built from the given history and instruction.
  virtual void addTaskEvent(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                            EventList& events, const vexaov::ExecHistory& history,
                            const Instruction& instruction) = 0;
  // The new program address; all ones leaves it where it was.
  virtual std::uint64_t updateAddr(const vexaov::NexusMessage& message, ProgramTraceInfo& program) = 0;
};

// TCODE 54.
class ProgramTaskExecuteMsgAnalyzer : public TQPUProgramTraceMsgAnalyzer {
 public:
  using TQPUProgramTraceMsgAnalyzer::TQPUProgramTraceMsgAnalyzer;
  // Every task execute message counts as program trace.
  bool isProgramTrace(const vexaov::NexusMessage&) const override { return true; }
  void addTaskEvent(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                    EventList& events, const vexaov::ExecHistory& history, const Instruction& instruction) override;
  // Never moves the address, so the event lands at the current program address.
  std::uint64_t updateAddr(const vexaov::NexusMessage&, ProgramTraceInfo&) override { return kUnknownAddress; }
};

// TCODE 57.
class ProgramTaskAccelCallOrderScopeMsgAnalyzer : public TQPUProgramTraceMsgAnalyzer {
 public:
  using TQPUProgramTraceMsgAnalyzer::TQPUProgramTraceMsgAnalyzer;
  void addTaskEvent(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                    EventList& events, const vexaov::ExecHistory& history, const Instruction& instruction) override;
  // Decodes UADDR against the last address by XOR.
  std::uint64_t updateAddr(const vexaov::NexusMessage& message, ProgramTraceInfo& program) override;
};

// The two words handed to the task allocation event.
struct TaskAllocationFields {
  // Zeroed so that the bits the packing leaves out read as 0: words[0] uses bits 0-27 and words[1]
  // bits 0-23.
  std::uint32_t words[2] = {0, 0};
};

// TCODE 55: the work scheduler's entry point, mapped to a program address by the context's table.
class WorkSchedulerTaskAlocateMsgAnalyzer : public TQPUProgramTraceMsgAnalyzer {
 public:
  using TQPUProgramTraceMsgAnalyzer::TQPUProgramTraceMsgAnalyzer;
  void addTaskEvent(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                    EventList& events, const vexaov::ExecHistory& history, const Instruction& instruction) override;
  std::uint64_t updateAddr(const vexaov::NexusMessage& message, ProgramTraceInfo& program) override;
  // All ones unless the low byte of SEL is 2.
  virtual std::uint32_t getEntryPointId(const vexaov::NexusMessage& message);
  // Overwrites both words; the caller then joins them into one 64-bit value, with words[1] on top.
  virtual void getAllocationFields(TaskAllocationFields& fields, const vexaov::NexusMessage& message);
};

// TCODE 58: the branch-history walk up to the accelerator call, then its event.
class ProgramTaskAccelCallOrderScopeHistoryMsgAnalyzer_OV : public IndirectBranchHistoryMsgAnalyzer_OV {
 public:
  using IndirectBranchHistoryMsgAnalyzer_OV::IndirectBranchHistoryMsgAnalyzerOf;
  using IndirectBranchHistoryMsgAnalyzer::updatePC;

  // HIST from position 4 feeds the walk's branch history.
  std::uint64_t getHistory(const vexaov::NexusMessage& message) override { return fieldLow(message, "HIST", 4); }
  // No instruction count comes from the message; the walk gets 0.
  std::uint32_t getICNT(NexusClientInfo&, const vexaov::NexusMessage&) override { return 0; }
  // UADDR from position 3, the same field TCODE 57 reads, serves as the walk's branch address.
  std::uint64_t getBranchAddressField(const vexaov::NexusMessage& message) override {
    return fieldLow(message, "UADDR", 3);
  }
  bool isExceptionBranch(const vexaov::NexusMessage&) override { return false; }
  // This two-argument form always reports false. Declaring it would hide the base's other updatePC
  // overloads; the using line above keeps them visible, and finalize calls the three-argument one.
  bool updatePC(std::uint32_t, ProgramTraceInfo&) override { return false; }
  void addNoExeTraceEvent(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                          EventList& events) override;
  // Ignores start and last; it moves the PC itself and adds history entries for the instructions
  // between the old and the new address.
  void finalize(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time, EventList& events,
                std::uint64_t start, Instruction last, vexaov::ExecHistory& history,
                std::uint32_t eventNumber) override;
  // Stamps the event with the message index and eventNumber rather than eventWord(1).
  virtual void addAcceleratorCallEvent(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                       std::uint64_t time, EventList& events, const vexaov::ExecHistory& history,
                                       const Instruction& instruction, std::uint32_t eventNumber);
};

// TCODEs 59 and 60: the states of the core's tasks, by the core's client.
class TaskStatusMsgAnalyzer : public PerformanceProfileMsgAnalyzer {
 public:
  using PerformanceProfileMsgAnalyzer::PerformanceProfileMsgAnalyzer;
  // Every task status message counts as program trace.
  bool isProgramTrace(const vexaov::NexusMessage&) const override { return true; }
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;

 protected:
  // Called by addTraceEvents after getProfileValues, with the values that call produced.
  virtual std::shared_ptr<vexaov::TraceEvent> createEvent(const NexusClientInfo& client, std::uint64_t time,
                                                          const std::vector<std::uint64_t>& values) = 0;
};

// Installed for TCODE 59 in the TQPU context.
class TaskStateTrackerTraceMsgAnalyzer : public TaskStatusMsgAnalyzer {
 public:
  using TaskStatusMsgAnalyzer::TaskStatusMsgAnalyzer;
  // Sixteen 3-bit states from TSTATE.
  void getProfileValues(const vexaov::NexusMessage& message, std::vector<std::uint64_t>& values) override;

 protected:
  std::shared_ptr<vexaov::TraceEvent> createEvent(const NexusClientInfo& client, std::uint64_t time,
                                                  const std::vector<std::uint64_t>& values) override;
};

// Installed for TCODE 60 in the TQPU context.
class TaskReadyMsgAnalyzer : public TaskStatusMsgAnalyzer {
 public:
  using TaskStatusMsgAnalyzer::TaskStatusMsgAnalyzer;
  // Appends a single value, RDYSTATE.
  void getProfileValues(const vexaov::NexusMessage& message, std::vector<std::uint64_t>& values) override;

 protected:
  std::shared_ptr<vexaov::TraceEvent> createEvent(const NexusClientInfo& client, std::uint64_t time,
                                                  const std::vector<std::uint64_t>& values) override;
};

// TCODE 53.
class WorkSchedulerFrameAddress : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  bool isProgramTrace(const vexaov::NexusMessage&) const override { return true; }
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  // FADDR from position 2, shown only in the event text.
  virtual std::uint64_t getFrameAddress(const vexaov::NexusMessage& message);
};

// TCODE 61.
class OrderScopeTraceTaskMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  bool isProgramTrace(const vexaov::NexusMessage&) const override { return true; }
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  // OSCOPE from position 3; getOrderScopeCode reads OSCODE from position 2.
  virtual std::uint32_t getOrderScope(const vexaov::NexusMessage& message);
  virtual std::uint32_t getOrderScopeCode(const vexaov::NexusMessage& message);
};

// TCODE 62.
class AccelSchedTraceAccelGrantMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  bool isProgramTrace(const vexaov::NexusMessage&) const override { return true; }
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  // AID from position 2; the event text pairs its name with the id in hex.
  virtual std::uint32_t getAcceleratorId(const vexaov::NexusMessage& message);
};

// The text of an order-scope code: its own text, or one composed from its bits.
std::string orderScopeCodeText(std::uint32_t code);

using ProgramTaskExecuteMsgAnalyzer_OV = InSet<ProgramTaskExecuteMsgAnalyzer, MessageAnalyzer_OV>;
using ProgramTaskAccelCallOrderScopeMsgAnalyzer_OV =
    InSet<ProgramTaskAccelCallOrderScopeMsgAnalyzer, MessageAnalyzer_OV>;
using WorkSchedulerTaskAlocateMsgAnalyzer_OV = InSet<WorkSchedulerTaskAlocateMsgAnalyzer, MessageAnalyzer_OV>;
using TaskStateTrackerTraceMsgAnalyzer_OV = InSet<TaskStateTrackerTraceMsgAnalyzer, MessageAnalyzer_OV>;
using TaskReadyMsgAnalyzer_OV = InSet<TaskReadyMsgAnalyzer, MessageAnalyzer_OV>;
using WorkSchedulerFrameAddress_OV = InSet<WorkSchedulerFrameAddress, MessageAnalyzer_OV>;
using OrderScopeTraceTaskMsgAnalyzer_OV = InSet<OrderScopeTraceTaskMsgAnalyzer, MessageAnalyzer_OV>;
using AccelSchedTraceAccelGrantMsgAnalyzer_OV = InSet<AccelSchedTraceAccelGrantMsgAnalyzer, MessageAnalyzer_OV>;

}  // namespace Nexus
