/*
 * Program-flow analyzers for the branch TCODEs, each a template over a message set whose kRiscv
 * flag picks the network-processor or RISC-V behaviour. IndirectBranchMsgAnalyzerOf walks ICNT
 * instructions forward from the current address, stops on the branch that ends the walk, and
 * passes the start address, the instruction reached, the history and an event number to finalize.
 * finalize calls the virtual three-argument updatePC and then emits one change-of-flow event. The
 * subclasses differ mainly in how updatePC finds the new address: the static branch target (3) or
 * the full FADDR address (11, 29, and 12 by inheritance). The using-declarations of
 * IndirectBranchHistoryMsgAnalyzer::updatePC keep its other overloads visible, which an override
 * would otherwise hide.
 */
#pragma once
// The branch message classes of both sets: Direct Branch (3), Indirect Branch (4), Direct Branch with Sync (11),
// Indirect Branch with Sync (12), Indirect Branch History (28) and Indirect Branch History with Sync (29).
#include "nexus.decoder/ProgramFlowAnalyzer.h"

namespace Nexus {

// TCODE 28 is the shared base itself (IndirectBranchHistoryMsgAnalyzer_OV and _RISCV).

// TCODE 29: the history walk, and a full address that resynchronizes the source.
template <typename Set>
class IndirectBranchHistoryWithSyncMsgAnalyzerOf : public IndirectBranchHistoryMsgAnalyzerOf<Set> {
 public:
  using IndirectBranchHistoryMsgAnalyzerOf<Set>::IndirectBranchHistoryMsgAnalyzerOf;
  using IndirectBranchHistoryMsgAnalyzer::updatePC;

  std::uint64_t getBranchAddressField(const vexaov::NexusMessage& message) override {
    if (Set::kRiscv) return IndirectBranchHistoryMsgAnalyzer::getBranchAddressField(message);
    this->architecture();
    return fieldLow(message, "FADDR", 4);
  }
  // RISC-V: the full address in 16-bit units; reading it marks the source synchronized.
  virtual std::uint64_t getFullAddress(const vexaov::NexusMessage& message, ProgramTraceInfo& program) {
    // Marking the source synchronized comes with every read of the address. FADDR 0x800 gives the
    // byte address 0x1000.
    program.synchronized = true;
    this->architecture();
    return fieldLow(message, "FADDR", 4) * 2;
  }
  // The RISC-V form needs client.programTrace and throws without it. The network-processor form
  // still runs with a null programTrace and only skips the synchronized flag.
  void updatePC(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t) override {
    std::uint64_t address;
    if (Set::kRiscv) {
      if (!client.programTrace) VEXAOV_THROW("Invalid program trace context info");
      address = getFullAddress(message, *client.programTrace);
    } else {
      address = getBranchAddressField(message);
      if (client.programTrace) client.programTrace->synchronized = true;
    }
    ProgramTraceInfo& program = this->programOf(client);
    // When the base's two-argument updatePC returns true, only addressRangeHit is set and the
    // current and last addresses keep their values; otherwise both jump to the full address.
    if (this->updatePC(client.sourceId, program)) {
      client.addressRangeHit = true;
    } else {
      program.currentAddress = program.lastAddress = address;
    }
  }
};

// TCODE 4: the counted walk and the direct/indirect finalize.
template <typename Set>
class IndirectBranchMsgAnalyzerOf : public IndirectBranchHistoryMsgAnalyzerOf<Set> {
 public:
  using IndirectBranchHistoryMsgAnalyzerOf<Set>::IndirectBranchHistoryMsgAnalyzerOf;
  using IndirectBranchHistoryMsgAnalyzer::updatePC;

  // TCODE 4 carries no history bits and no exception flag, so the shared base always sees zero and
  // false.
  std::uint64_t getHistory(const vexaov::NexusMessage&) override { return 0; }
  bool isExceptionBranch(const vexaov::NexusMessage&) override { return false; }

  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override {
    logDebug([] {
      return std::string(Set::kRiscv ? "[IndirectBranchMsgAnalyzer_RISCV::addTraceEvents] Start creating events"
                                     : "[IndirectBranchMsgAnalyzer_OV::addTraceEvents] Start creating events");
    });
    ProgramTraceInfo& program = this->programOf(client);
    // pc aliases currentAddress, so each step of the walk is stored in the program state that
    // updatePC and finalize read afterwards.
    std::uint64_t& pc = program.currentAddress;
    std::uint64_t start = pc;
    vexaov::ExecHistory history;
    Instruction instruction;
    std::uint32_t eventNumber = 1;
    // With no executable nothing can be walked: the no-executable event stands for the message,
    // and finalize is not called.
    if (!hasExecutable(program)) {
      logDebug([] { return std::string("[IndirectBranchHistoryMsgAnalyzer::addTraceEvents] Null executable."); });
      this->addNoExeTraceEvent(message, client, time, events);
      return;
    }
    if (pc != kUnknownAddress) instruction = instructionAt(program, pc);
    std::uint32_t count = this->getICNT(client, message);
    // Every history entry of this walk carries the same value: the last timestamp when timestamps
    // are on, otherwise 0.
    const std::uint64_t entryValue = client.timestampsEnabled ? client.lastTimestamp : 0;
    while (count != 0 && pc != kUnknownAddress) {
      const std::uint32_t size = instruction ? instruction.get_size() : 0;
      // Size 0 covers both an empty instruction and one without a size. pc, lastAddress and start
      // all become unknown, and finalize still runs with them.
      if (size == 0) {
        nexusLog().Get(
            "Decoder went out of sync - failed to disassemble instruction at address " + std::to_string(pc),
            vexaov::logERROR);
        pc = program.lastAddress = start = kUnknownAddress;
        break;
      }
      const bool cond = isConditionalInstruction(instruction, program.conditionalHistory);
      // The change of flow that matches the remaining count ends the walk without a history entry,
      // so pc rests on that branch for updatePC and finalize.
      if (isChangeOfFlow(instruction)) {
        // The network-processor set counts instructions, the RISC-V set 16-bit units.
        if (Set::kRiscv ? count == size / 2 : count == 1) break;
        // An unconditional change of flow before the count runs out contradicts the message: an
        // info event is added, and finalize gets event number 2 instead of 1.
        if (!cond) {
          this->addInfoEvent(client, time, events,
                             "Recovered after finding incorrectly traced unconditional direct branch instruction.", 1);
          eventNumber = 2;
          break;
        }
      }
      history.pushBack(true, entryValue, nullptr);
      pc += size;
      instruction = instructionAt(program, pc);
      // Example: count 5 over 4-, 2- and 4-byte instructions goes 5→3→2, then stops at the third
      // instruction either before it (change of flow) or after it (2 equals its 2 units).
      if (Set::kRiscv) {
        const std::uint32_t units = size / 2;
        if (count == units) break;
        count -= units;
      } else if (--count == 0) {
        break;
      }
    }
    // instruction is always the one at pc when the walk ended: the stopping branch, or the
    // instruction after the last one counted.
    finalize(message, client, time, events, start, instruction, history, eventNumber);
  }

  void finalize(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time, EventList& events,
                std::uint64_t start, Instruction last, vexaov::ExecHistory& history,
                std::uint32_t eventNumber) override {
    ProgramTraceInfo& program = this->programOf(client);
    // This is the subclass's updatePC (static target for 3, FADDR for 11), and it must run before
    // currentAddress is read as the target.
    this->updatePC(message, client, time);
    const std::uint64_t pc = program.currentAddress;
    Instruction target;
    // placeholder owns the address-only instruction until finalize returns, so target stays valid
    // through addChangeOfFlowEvent.
    std::unique_ptr<ov_sym_service::Instruction_Impl> placeholder;
    if (pc != kUnknownAddress) {
      if (hasExecutable(program)) {
        target = instructionAt(program, pc);
      } else {
        placeholder = makeAddressOnlyInstruction(pc);
        target = Instruction(placeholder.get());
      }
    }
    // The RISC-V form emits no event when last is empty; the network-processor form always emits
    // it.
    if (!Set::kRiscv || last)
      this->addChangeOfFlowEvent(message, client, time, events, start, last, target, history, eventNumber, false);
    logDebug([] {
      return std::string(Set::kRiscv ? "[IndirectBranchMsgAnalyzer_RISCV::finalize] Finished creating events"
                                     : "[IndirectBranchMsgAnalyzer_OV::finalize] Finished creating events");
    });
  }
};

// TCODE 3: the branch's static target gives the new address.
template <typename Set>
class DirectBranchMsgAnalyzerOf : public IndirectBranchMsgAnalyzerOf<Set> {
 public:
  using IndirectBranchMsgAnalyzerOf<Set>::IndirectBranchMsgAnalyzerOf;
  using IndirectBranchHistoryMsgAnalyzer::updatePC;

  std::uint32_t getICNT(NexusClientInfo&, const vexaov::NexusMessage& message) override {
    this->architecture();
    return field32(message, "ICNT", 2);
  }
  // TCODE 3 messages have no branch address field, so any request for one throws.
  std::uint64_t getBranchAddressField(const vexaov::NexusMessage&) override {
    VEXAOV_THROW("Invalid field for this message type");
  }
  bool endsWithDirectBranch() override { return true; }
  // currentAddress must rest on the traced branch: an empty instruction (no executable) or one
  // that is neither a branch nor a call throws. Without a static target the address becomes
  // unknown.
  void updatePC(const vexaov::NexusMessage&, NexusClientInfo& client, std::uint64_t) override {
    ProgramTraceInfo& program = this->programOf(client);
    const Instruction branch =
        hasExecutable(program) ? instructionAt(program, program.currentAddress) : Instruction();
    if (!isBranch(branch) && !isCall(branch))
      VEXAOV_THROW("Error while decoding Nexus branch message: direct branch instruction traced incorrectly");
    const Instruction target = staticTarget(branch);
    program.currentAddress = target ? target.get_runtime_address() : kUnknownAddress;
  }
};

// TCODE 12: the count phase of the history walk, then the full address.
template <typename Set>
class IndirectBranchWithSyncMsgAnalyzerOf : public IndirectBranchHistoryWithSyncMsgAnalyzerOf<Set> {
 public:
  using IndirectBranchHistoryWithSyncMsgAnalyzerOf<Set>::IndirectBranchHistoryWithSyncMsgAnalyzerOf;
  // TCODE 12 has no history bits and no exception flag; its new address comes from the TCODE 29
  // updatePC.
  std::uint64_t getHistory(const vexaov::NexusMessage&) override { return 0; }
  bool isExceptionBranch(const vexaov::NexusMessage&) override { return false; }
};

// TCODE 11: the counted walk, then the full address.
template <typename Set>
class DirectBranchWithSyncMsgAnalyzerOf : public DirectBranchMsgAnalyzerOf<Set> {
 public:
  using DirectBranchMsgAnalyzerOf<Set>::DirectBranchMsgAnalyzerOf;
  using IndirectBranchHistoryMsgAnalyzer::updatePC;

  // The network-processor form reads FADDR with 3 instead of 4 and does not double it; RISC-V
  // FADDR 0x40 gives 0x80.
  virtual std::uint64_t getFullAddress(const vexaov::NexusMessage& message, ProgramTraceInfo& program) {
    program.synchronized = true;
    return Set::kRiscv ? fieldLow(message, "FADDR", 4) * 2 : fieldLow(message, "FADDR", 3);
  }
  // Unlike TCODE 29 there is no two-argument updatePC check: the full address always replaces both
  // addresses, and a null programTrace throws for both sets.
  void updatePC(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t) override {
    if (!client.programTrace) VEXAOV_THROW("Invalid program trace context info");
    const std::uint64_t address = getFullAddress(message, *client.programTrace);
    client.programTrace->currentAddress = client.programTrace->lastAddress = address;
  }
};

using IndirectBranchHistoryWithSyncMsgAnalyzer_OV = IndirectBranchHistoryWithSyncMsgAnalyzerOf<MessageAnalyzer_OV>;
using IndirectBranchHistoryWithSyncMsgAnalyzer_RISCV =
    IndirectBranchHistoryWithSyncMsgAnalyzerOf<MessageAnalyzer_RISCV>;
using IndirectBranchMsgAnalyzer_OV = IndirectBranchMsgAnalyzerOf<MessageAnalyzer_OV>;
using IndirectBranchMsgAnalyzer_RISCV = IndirectBranchMsgAnalyzerOf<MessageAnalyzer_RISCV>;
using DirectBranchMsgAnalyzer_OV = DirectBranchMsgAnalyzerOf<MessageAnalyzer_OV>;
using DirectBranchMsgAnalyzer_RISCV = DirectBranchMsgAnalyzerOf<MessageAnalyzer_RISCV>;
using IndirectBranchWithSyncMsgAnalyzer_OV = IndirectBranchWithSyncMsgAnalyzerOf<MessageAnalyzer_OV>;
using IndirectBranchWithSyncMsgAnalyzer_RISCV = IndirectBranchWithSyncMsgAnalyzerOf<MessageAnalyzer_RISCV>;
using DirectBranchWithSyncMsgAnalyzer_OV = DirectBranchWithSyncMsgAnalyzerOf<MessageAnalyzer_OV>;
using DirectBranchWithSyncMsgAnalyzer_RISCV = DirectBranchWithSyncMsgAnalyzerOf<MessageAnalyzer_RISCV>;

}  // namespace Nexus
