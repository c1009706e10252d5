#pragma once
// Instruction objects: one decoded instruction per address and executable, by kind, and the void instruction of an
// address that holds no decodable code.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"
#include "disasm/plugin/DisassemblerPlugin.h"

namespace ov_sym_service {

class MrexExecutable_Impl;

class Void_Instruction_Impl : public Instruction_Impl {
 public:
  Void_Instruction_Impl(std::uint64_t address, Procedure procedure) : m_Address(address), m_Procedure(procedure) {}
  Procedure get_procedure() override { return m_Procedure; }
  std::uint64_t get_address() override { return m_Address; }
  std::uint64_t get_runtime_address() override { return m_Address; }
  SourceLocation source_location() override { return SourceLocation(); }
  std::uint32_t get_size() override { return 0; }
  std::string get_disassembly() override { return std::string(); }
  std::string get_comment() override { return std::string(); }

 private:
  std::uint64_t m_Address;
  Procedure m_Procedure;
};

// The decoded record, kept in 16 bytes: an executable may cache millions of instructions.
struct PackedInstructionInfo {
  explicit PackedInstructionInfo(const InstructionInfo& info)
      : target(info.target), reserved(info.reserved), length(static_cast<std::uint16_t>(info.length)),
        kind(static_cast<std::int8_t>(info.kind)), conditional(info.conditional != 0), hasTarget(info.has_target != 0),
        flow(static_cast<std::uint8_t>(info.flow & 3)) {}
  std::uint64_t target;
  std::int32_t reserved;
  std::uint16_t length;
  std::int8_t kind;
  bool conditional : 1;
  bool hasTarget : 1;
  std::uint8_t flow : 2;  // kFlowFromKind, kFlowWaypoint, kFlowSequential or kFlowBarrier
};

// The target of a call or branch, resolved on first demand and then kept.
struct TargetHolder {
  std::atomic<bool> resolved{false};
  Instruction_Impl* target = nullptr;
};

class MrexInstruction_Impl : public virtual Instruction_Impl {
 public:
  MrexInstruction_Impl(MrexExecutable_Impl* owner, Procedure procedure, std::uint64_t address,
                       const InstructionInfo& info)
      : m_Owner(owner), m_Procedure(procedure), m_Address(address), m_Info(info) {}

  void set_procedure(Procedure procedure) override { m_Procedure = procedure; }
  void set_inline_entry(bool mark) override { m_InlineEntry = mark; }
  bool is_inline_entry() override { return m_InlineEntry; }
  Procedure get_procedure() override { return m_Procedure; }
  std::uint64_t get_address() override { return m_Address; }
  std::uint64_t get_runtime_address() override;
  SourceLocation source_location() override;
  std::uint32_t get_size() override { return m_Info.length; }
  std::string get_disassembly() override;
  std::string get_opcode_hex() override;
  std::string get_comment() override { return std::string(); }
  bool is_conditional() override { return m_Info.conditional; }
  bool is_waypoint() override {
    if (m_Info.flow == kFlowFromKind) return Instruction_Impl::is_waypoint();
    return m_Info.flow == kFlowWaypoint || m_Info.flow == kFlowBarrier;
  }
  bool is_barrier() override { return m_Info.flow == kFlowBarrier; }
  std::int32_t get_info_reserved() override { return m_Info.reserved; }

 protected:
  // Relocation offset + the record's target; 0 without a target.
  std::uint64_t target_address();
  // The target instruction, resolved once and kept in the holder (branches ask their procedure first).
  Instruction resolve_target(TargetHolder& holder, bool askProcedure);

  MrexExecutable_Impl* m_Owner;
  Procedure m_Procedure;
  std::uint64_t m_Address;
  PackedInstructionInfo m_Info;
  bool m_InlineEntry = false;
  // The disassembly text, made on first demand and interned by the executable: rows print it per executed
  // instruction.
  std::atomic<const std::string*> m_Text{nullptr};
};

class MrexBranch_Impl : public MrexInstruction_Impl, public Branch_Impl {
 public:
  using MrexInstruction_Impl::MrexInstruction_Impl;
  bool is_branch() override { return true; }
  Branch_Impl* as_branch() override { return this; }
  Instruction get_target() override { return resolve_target(m_Target, true); }

 private:
  TargetHolder m_Target;
};

class MrexCall_Impl : public MrexInstruction_Impl, public Call_Impl {
 public:
  using MrexInstruction_Impl::MrexInstruction_Impl;
  bool is_call() override { return true; }
  Call_Impl* as_call() override { return this; }
  Instruction get_target() override { return resolve_target(m_Target, false); }

 private:
  TargetHolder m_Target;
};

class MrexReturn_Impl : public MrexInstruction_Impl, public Return_Impl {
 public:
  using MrexInstruction_Impl::MrexInstruction_Impl;
  bool is_return() override { return true; }
  Return_Impl* as_return() override { return this; }
};

class MrexLoad_Impl : public MrexInstruction_Impl, public Load_Impl {
 public:
  using MrexInstruction_Impl::MrexInstruction_Impl;
  bool is_load() override { return true; }
  Load_Impl* as_load() override { return this; }
};

class MrexStore_Impl : public MrexInstruction_Impl, public Store_Impl {
 public:
  using MrexInstruction_Impl::MrexInstruction_Impl;
  bool is_store() override { return true; }
  Store_Impl* as_store() override { return this; }
};

// Blocks for the instruction objects of one executable, freed together with it.
class InstructionArena {
 public:
  InstructionArena() = default;
  InstructionArena(const InstructionArena&) = delete;
  InstructionArena& operator=(const InstructionArena&) = delete;
  void* allocate(std::size_t size, std::size_t alignment);
  void release();

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<unsigned char[]>> m_Blocks;
  std::size_t m_Used = kBlock;
};

// The object for a decoded record, by its kind, in the arena.
Instruction_Impl* make_decoded_instruction(InstructionArena& arena, MrexExecutable_Impl* owner, Procedure procedure,
                                           std::uint64_t address, const InstructionInfo& info);
Instruction_Impl* make_void_instruction(InstructionArena& arena, std::uint64_t address, Procedure procedure);

}  // namespace ov_sym_service
