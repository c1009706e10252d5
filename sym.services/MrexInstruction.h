#pragma once
// Instruction objects: one decoded instruction per address and executable, by kind, and the void instruction of an
// address that holds no decodable code.
#include <atomic>
#include <cstdint>
#include <string>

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
  std::uint32_t get_size() override { return static_cast<std::uint32_t>(m_Info.length); }
  std::string get_disassembly() override;
  std::string get_opcode_hex() override;
  std::string get_comment() override { return std::string(); }
  bool is_conditional() override { return m_Info.conditional != 0; }
  std::int32_t get_info_reserved() override { return m_Info.reserved; }

  const InstructionInfo& info() const { return m_Info; }

 protected:
  // Relocation offset + the record's target; 0 without a target.
  std::uint64_t target_address();
  // The target instruction, resolved once under the executable's lock (branches ask their procedure first).
  Instruction resolve_target(bool askProcedure);

  MrexExecutable_Impl* m_Owner;
  Procedure m_Procedure;
  std::uint64_t m_Address;
  InstructionInfo m_Info;
  bool m_InlineEntry = false;
  std::atomic<bool> m_TargetResolved{false};
  Instruction_Impl* m_Target = nullptr;
};

class MrexBranch_Impl : public MrexInstruction_Impl, public Branch_Impl {
 public:
  using MrexInstruction_Impl::MrexInstruction_Impl;
  bool is_branch() override { return true; }
  Branch_Impl* as_branch() override { return this; }
  Instruction get_target() override { return resolve_target(true); }
};

class MrexCall_Impl : public MrexInstruction_Impl, public Call_Impl {
 public:
  using MrexInstruction_Impl::MrexInstruction_Impl;
  bool is_call() override { return true; }
  Call_Impl* as_call() override { return this; }
  Instruction get_target() override { return resolve_target(false); }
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

// The object for a decoded record, by its kind.
Instruction_Impl* make_decoded_instruction(MrexExecutable_Impl* owner, Procedure procedure, std::uint64_t address,
                                           const InstructionInfo& info);

}  // namespace ov_sym_service
