/*
 * Declares the analyzers for three program-trace message kinds, each built in a network-processor
 * form and a RISC-V form by mixing a set class into a shared base. SyncMsgAnalyzerOf joins
 * SyncMsgAnalyzer to Set: the decoder context goes to the first, the set's context to the second,
 * and the set fills in the two pure hooks. The correlation and resource-full templates reuse the
 * indirect-branch-history walk and override only the hooks it calls: history word, instruction
 * count, exception test and finalize. The extern template lines stop every includer from
 * instantiating those two templates for the two sets itself.
 */
#pragma once
// Program Trace Sync (9), Program Correlation (33) and Resource Full (27) of both sets.
#include <string>

#include "nexus.decoder/ProgramFlowAnalyzer.h"

namespace Nexus {

// TCODE 9: a full address (re)starts the source's program flow there, with one Linear event.
class SyncMsgAnalyzer : public MsgAnalyzer {
 public:
  using MsgAnalyzer::MsgAnalyzer;
  // Every TCODE 9 message counts as program trace, whatever its fields hold.
  bool isProgramTrace(const vexaov::NexusMessage&) const override { return true; }
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;

  virtual void addNoExeTraceEvent(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                                  EventList& events);
  virtual std::uint32_t getICNT(const vexaov::NexusMessage& message);
  // Each override also marks the program synchronized, so calling it has a side effect even when
  // the address is discarded.
  virtual std::uint64_t getFullAddress(const vexaov::NexusMessage& message, ProgramTraceInfo& program) = 0;
  // Empties the return stack by default; it is virtual so a subclass can replace the clearing.
  virtual void clearReturnStack(ProgramTraceInfo& program) { program.returnStack.clear(); }
  virtual DecoderContext_OVImpl* contextOV() const = 0;

 protected:
  std::uint32_t architecture() const;
  void addSyncLinearEvent(const NexusClientInfo& client, std::uint64_t time, EventList& events,
                          std::uint64_t address, int imageIndex, const vexaov::ExecHistory& history);
};

// Set must be constructible from a DecoderContext_OVImpl pointer and must provide m_contextOV and
// a kRiscv value usable as a condition.
template <typename Set>
class SyncMsgAnalyzerOf : public SyncMsgAnalyzer, public Set {
 public:
  SyncMsgAnalyzerOf(DecoderContextImpl* context, DecoderContext_OVImpl* contextOV)
      : SyncMsgAnalyzer(context), Set(contextOV) {}
  // this-> is required because m_contextOV lives in the dependent base Set, which unqualified
  // lookup does not search.
  DecoderContext_OVImpl* contextOV() const override { return this->m_contextOV; }
  // Network-processor set: the address as is. RISC-V set: the field counts 16-bit units and is doubled within its
  // own width.
  std::uint64_t getFullAddress(const vexaov::NexusMessage& message, ProgramTraceInfo& program) override {
    // Set before the field is read, so the flag is raised whatever the caller then does with the
    // address.
    program.synchronized = true;
    architecture();
    const vexaov::FixedBitset& field = message.getFieldByName("FADDR", 4);
    // Example: a RISC-V FADDR of 0x400 gives 0x800, while the network-processor set returns 0x400
    // unchanged.
    return Set::kRiscv ? (field << 1).lowWord() : field.lowWord();
  }
};

// TCODE 33: closes the history gathered since the last message and names the core's event.
template <typename Set>
class ProgramCorrelationMsgAnalyzerOf : public IndirectBranchHistoryMsgAnalyzerOf<Set> {
 public:
  using IndirectBranchHistoryMsgAnalyzerOf<Set>::IndirectBranchHistoryMsgAnalyzerOf;

  std::uint64_t getHistory(const vexaov::NexusMessage& message) override;
  std::uint32_t getICNT(NexusClientInfo&, const vexaov::NexusMessage& message) override {
    // ICNT sits at field position 3 from architecture 2 upward and at position 4 below it, so
    // architecture 1 reads position 4.
    return field32(message, "ICNT", this->architecture() >= 2 ? 3 : 4);
  }
  // True only for architectures 0 and 1, the same split that moves ICNT.
  bool endsWithDirectBranch() override { return this->architecture() < 2; }
  // A correlation message never ends the walk on an exception branch.
  bool isExceptionBranch(const vexaov::NexusMessage&) override { return false; }
  void finalize(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time, EventList& events,
                std::uint64_t start, Instruction last, vexaov::ExecHistory& history,
                std::uint32_t eventNumber) override;
};

// TCODE 27: a trace resource of the core overflowed.
template <typename Set>
class ResourceFullMsgAnalyzerOf : public IndirectBranchHistoryMsgAnalyzerOf<Set> {
 public:
  using IndirectBranchHistoryMsgAnalyzerOf<Set>::IndirectBranchHistoryMsgAnalyzerOf;

  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  std::uint64_t getHistory(const vexaov::NexusMessage& message) override;
  std::uint32_t getICNT(NexusClientInfo& client, const vexaov::NexusMessage& message) override;
  bool isExceptionBranch(const vexaov::NexusMessage&) override { return false; }
  void finalize(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time, EventList& events,
                std::uint64_t start, Instruction last, vexaov::ExecHistory& history,
                std::uint32_t eventNumber) override;
  // RCODE is read from position 2 and RDATA from position 3; both are virtual so a subclass can
  // move them.
  virtual std::uint32_t getRCode(const vexaov::NexusMessage& message) { return field32(message, "RCODE", 2); }
  virtual std::uint32_t getRData(const vexaov::NexusMessage& message) { return field32(message, "RDATA", 3); }

 private:
  // Starts false for each analyzer object and, as member state, carries over from one message to
  // the next.
  bool m_warned = false;
  // Events the walk made before finalize ran, for the overflow warning.
  std::size_t m_walkEvents = 0;
  std::size_t m_eventsBefore = 0;
};

using SyncMsgAnalyzer_OV = SyncMsgAnalyzerOf<MessageAnalyzer_OV>;
using SyncMsgAnalyzer_RISCV = SyncMsgAnalyzerOf<MessageAnalyzer_RISCV>;
using ProgramCorrelationMsgAnalyzer_OV = ProgramCorrelationMsgAnalyzerOf<MessageAnalyzer_OV>;
using ProgramCorrelationMsgAnalyzer_RISCV = ProgramCorrelationMsgAnalyzerOf<MessageAnalyzer_RISCV>;
using ResourceFullMsgAnalyzer_OV = ResourceFullMsgAnalyzerOf<MessageAnalyzer_OV>;
using ResourceFullMsgAnalyzer_RISCV = ResourceFullMsgAnalyzerOf<MessageAnalyzer_RISCV>;

extern template class ProgramCorrelationMsgAnalyzerOf<MessageAnalyzer_OV>;
extern template class ProgramCorrelationMsgAnalyzerOf<MessageAnalyzer_RISCV>;
extern template class ResourceFullMsgAnalyzerOf<MessageAnalyzer_OV>;
extern template class ResourceFullMsgAnalyzerOf<MessageAnalyzer_RISCV>;

}  // namespace Nexus
