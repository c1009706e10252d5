#pragma once
// The shared base of the program-flow analyzers: the history walk, the common finalize, both forms of updatePC,
// the path for sources without executable, and the helpers that build program events.
#include <cstdint>
#include <memory>
#include <string>

#include "analysisdata/ExecHistory.h"
#include "nexus.decoder/InstructionKinds.h"
#include "nexus.decoder/MsgAnalyzer.h"
#include "nexus.decoder/NexusLog.h"
#include "common/Exception.h"

namespace Nexus {

using ProgramTraceInfo = NexusClientInfo::ProgramTraceInfo;

class IndirectBranchHistoryMsgAnalyzer : public MsgAnalyzer {
 public:
  using MsgAnalyzer::MsgAnalyzer;

  bool isProgramTrace(const vexaov::NexusMessage&) const override { return true; }
  // The history walk.
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;

  virtual void addNoExeTraceEvent(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                                  EventList& events);
  // History bits under a stop bit (the highest set bit); 0 for messages without history.
  virtual std::uint64_t getHistory(const vexaov::NexusMessage& message);
  virtual std::uint32_t getICNT(NexusClientInfo& client, const vexaov::NexusMessage& message);
  virtual std::uint64_t getBranchAddressField(const vexaov::NexusMessage& message);
  virtual void finalize(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                        EventList& events, std::uint64_t start, Instruction last, vexaov::ExecHistory& history,
                        std::uint32_t eventNumber);
  virtual bool endsWithDirectBranch() { return false; }
  // Sets PC from the message after the walk: unique address XOR the last address, then the address map.
  virtual void updatePC(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time);
  virtual bool isExceptionBranch(const vexaov::NexusMessage& message);
  // Address-map lookup of PC for the source; true when PC was replaced.
  virtual bool updatePC(std::uint32_t sourceId, ProgramTraceInfo& program);

  // The concrete context (null when the analyzer has none) and the set the analyzer belongs to.
  virtual DecoderContext_OVImpl* contextOV() const = 0;
  virtual bool isRiscv() const = 0;

 protected:
  enum class FlowKind { ByInstruction, Return };

  void addInfoEvent(const NexusClientInfo& client, std::uint64_t time, EventList& events, const std::string& text,
                    std::uint32_t eventNumber);
  void addLinearEvent(const NexusClientInfo& client, std::uint64_t time, EventList& events, std::uint64_t start,
                      const vexaov::ExecHistory& history, std::uint32_t eventNumber, const Instruction& instruction);
  void addChangeOfFlowEvent(const vexaov::NexusMessage& message, const NexusClientInfo& client, std::uint64_t time,
                            EventList& events, std::uint64_t start, const Instruction& source,
                            const Instruction& target, const vexaov::ExecHistory& history,
                            std::uint32_t eventNumber, bool exceptionCheck, FlowKind kind = FlowKind::ByInstruction);
  // Instructions walked since the last change-of-flow event go into one Linear event, so that none is lost.
  void flushWalkedInstructions(const NexusClientInfo& client, std::uint64_t time, EventList& events,
                               std::uint64_t start, vexaov::ExecHistory& history, std::uint32_t& eventNumber,
                               const Instruction& last);

  // The architecture of the context; throws "Invalid Nexus context object" without one.
  std::uint32_t architecture() const;
  static ProgramTraceInfo& programOf(NexusClientInfo& client);
  static void pushReturnAddress(ProgramTraceInfo& program, const Instruction& call);
};

// Instruction at an address of the program's executable; empty for an unknown address.
Instruction instructionAt(const ProgramTraceInfo& program, std::uint64_t address);
bool hasExecutable(const ProgramTraceInfo& program);
// An instruction that holds only its address (no code, no procedure), for events of sources without executable.
std::unique_ptr<ov_sym_service::Instruction_Impl> makeAddressOnlyInstruction(std::uint64_t address);

// Field readers: the 32-bit value (throws std::overflow_error for wider values) and the low 64 bits.
std::uint32_t field32(const vexaov::NexusMessage& message, const char* name, unsigned position);
std::uint64_t fieldLow(const vexaov::NexusMessage& message, const char* name, unsigned position);

// The set-specific part of a program-flow class: the context pointer and the set marker.
template <typename Set>
class IndirectBranchHistoryMsgAnalyzerOf : public IndirectBranchHistoryMsgAnalyzer, public Set {
 public:
  IndirectBranchHistoryMsgAnalyzerOf(DecoderContextImpl* context, DecoderContext_OVImpl* contextOV)
      : IndirectBranchHistoryMsgAnalyzer(context), Set(contextOV) {}
  DecoderContext_OVImpl* contextOV() const override { return this->m_contextOV; }
  bool isRiscv() const override { return Set::kRiscv; }
};

using IndirectBranchHistoryMsgAnalyzer_OV = IndirectBranchHistoryMsgAnalyzerOf<MessageAnalyzer_OV>;
using IndirectBranchHistoryMsgAnalyzer_RISCV = IndirectBranchHistoryMsgAnalyzerOf<MessageAnalyzer_RISCV>;

}  // namespace Nexus
