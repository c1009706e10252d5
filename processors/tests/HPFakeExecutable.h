/*
 * Implements the symbol-service function, instruction and executable interfaces entirely in
 * memory. ProfiledExecutable owns every ProfiledFunction and ProfiledInstruction, and each
 * instruction keeps plain pointers back to its executable and its function. The executable must
 * therefore outlive any Instruction or Procedure it hands out. Tests call addFunction first, then
 * place on addresses it created, then pass the executable to whatever reads it; instructions stay
 * plain until placed.
 */
#pragma once
// A fake executable for the profiler's tests, fuzz target and benchmark: functions with ids (and optionally a
// parent they are inlined into), instructions of a given size, and calls, branches and returns placed by hand.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"

namespace vexaov {
namespace processortest {

class ProfiledFunction : public ov_sym_service::Procedure_Impl {
 public:
  ProfiledFunction(std::string name, std::uint64_t address, std::uint32_t size, std::uint32_t id, std::int32_t parentId,
                   bool unknown)
      : m_Name(std::move(name)), m_Address(address), m_Size(size), m_Id(id), m_ParentId(parentId), m_Unknown(unknown) {}
  std::string get_name() override { return m_Name; }
  std::uint64_t get_address() override { return m_Address; }
  // "src/<name>.c", line 10 * id.
  ov_sym_service::SourceLocation source_location() override {
    return {"src/" + m_Name + ".c", static_cast<std::int32_t>(m_Id * 10)};
  }
  std::uint32_t get_size() override { return m_Size; }
  std::uint32_t get_id() override { return m_Id; }
  std::int32_t get_parent_id() override { return m_ParentId; }
  bool is_unknown() override { return m_Unknown; }

 private:
  std::string m_Name;
  std::uint64_t m_Address;
  std::uint32_t m_Size;
  std::uint32_t m_Id;
  // addFunction passes -1 here unless a parent id is given.
  std::int32_t m_ParentId;
  bool m_Unknown;
};

class ProfiledExecutable;

// ConditionalReturn counts as a return and is always conditional; the other kinds are conditional
// only through set's flag.
enum class FakeOp { Plain, Call, Branch, Return, ConditionalReturn };

// One object serves all three roles. The as_* methods hand it out only in the role matching its
// current op, and return nullptr otherwise.
class ProfiledInstruction : public ov_sym_service::Call_Impl,
                            public ov_sym_service::Branch_Impl,
                            public ov_sym_service::Return_Impl {
 public:
  ProfiledInstruction(ProfiledExecutable* owner, std::uint64_t address, std::uint32_t size, ProfiledFunction* function)
      : m_Owner(owner), m_Address(address), m_Size(size), m_Function(function) {}

  ov_sym_service::Procedure get_procedure() override { return ov_sym_service::Procedure(m_Function); }
  std::uint64_t get_address() override { return m_Address; }
  // Runtime and link addresses are the same here.
  std::uint64_t get_runtime_address() override { return m_Address; }
  ov_sym_service::SourceLocation source_location() override { return {}; }
  std::uint32_t get_size() override { return m_Size; }
  std::string get_disassembly() override { return "op"; }
  std::string get_comment() override { return std::string(); }
  bool is_conditional() override { return m_Op == FakeOp::ConditionalReturn || m_Conditional; }
  bool is_branch() override { return m_Op == FakeOp::Branch; }
  bool is_call() override { return m_Op == FakeOp::Call; }
  bool is_return() override { return m_Op == FakeOp::Return || m_Op == FakeOp::ConditionalReturn; }
  ov_sym_service::Call_Impl* as_call() override { return m_Op == FakeOp::Call ? this : nullptr; }
  ov_sym_service::Branch_Impl* as_branch() override { return m_Op == FakeOp::Branch ? this : nullptr; }
  // Covers both return kinds, through is_return.
  ov_sym_service::Return_Impl* as_return() override { return is_return() ? this : nullptr; }
  // The instruction at the target, empty without one.
  ov_sym_service::Instruction get_target() override;

  // Overwrites all three fields each time, so a later place on the same address replaces the
  // earlier one. The target is not checked against existing instructions.
  void set(FakeOp op, std::uint64_t target, bool conditional) {
    m_Op = op;
    m_Target = target;
    m_Conditional = conditional;
  }

 private:
  // Not owned; get_target asks it to resolve m_Target.
  ProfiledExecutable* m_Owner;
  std::uint64_t m_Address;
  std::uint32_t m_Size;
  // Not owned; it is the function whose range this instruction was created in.
  ProfiledFunction* m_Function;
  FakeOp m_Op = FakeOp::Plain;
  std::uint64_t m_Target = ov_sym_service::kNoAddress;
  bool m_Conditional = false;
};

class ProfiledExecutable : public ov_sym_service::Executable_Impl {
 public:
  static constexpr std::uint64_t kNoTarget = ov_sym_service::kNoAddress;

  // Fills [start, start + size) with plain instructions of `instructionSize` bytes.
  ProfiledFunction* addFunction(const std::string& name, std::uint64_t start, std::uint32_t size, std::uint32_t id,
                                std::uint32_t instructionSize = 4, std::int32_t parentId = -1, bool unknown = false);
  // Makes the instruction at `address` a call, branch or return; a target of kNoTarget leaves it without one.
  void place(std::uint64_t address, FakeOp op, std::uint64_t target = kNoTarget, bool conditional = false);
  // Start addresses that is_valid_code_address denies.
  void denyCodeAddress(std::uint64_t address) { m_Denied.push_back(address); }

  const std::vector<std::string>& get_file_names() override { return m_Files; }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> getCodeSymEntries() override { return {}; }
  // Instruction sizes and addresses are therefore both counted in bytes.
  std::uint32_t getBytesPerCodeAddress() override { return 1; }
  ov_sym_service::Instruction populate_instruction(std::uint64_t address, bool) override;
  ov_sym_service::Procedure get_procedure_by_id(std::int32_t id) override;
  bool is_valid_code_address(std::uint64_t address) override;

 private:
  std::vector<std::string> m_Files{"profiled.elf"};
  // Held by unique_ptr, so the pointers stored in instructions and in m_ById stay valid when the
  // vector reallocates.
  std::vector<std::unique_ptr<ProfiledFunction>> m_Functions;
  // Keyed by instruction start address only, so looking up an address inside an instruction finds
  // nothing.
  std::unordered_map<std::uint64_t, std::unique_ptr<ProfiledInstruction>> m_Instructions;
  std::map<std::int32_t, ProfiledFunction*> m_ById;
  // Searched linearly; a duplicate entry changes nothing.
  std::vector<std::uint64_t> m_Denied;
};

}  // namespace processortest
}  // namespace vexaov
