/*
 * Builds an in-memory executable from a list of FakeCode entries and serves it through the
 * symbol-service interfaces. FakeImage owns one FakeImageInstruction per listed address, and
 * populate_instruction returns it only on an exact address match, otherwise an empty Instruction.
 * Each instruction answers the classification queries from its kind letter alone. It resolves its
 * direct target by asking its owning image, so a target that was not listed also comes back empty.
 * All instructions share the single procedure held by the image.
 */
#pragma once
// A traced image listed by hand: instructions with their size, class and direct target, for the program-flow
// tests of the ETMv4 decoder.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"

namespace ETM4_0 {
namespace testing {

// o: plain, l: load, s: store, b: branch, c: call, r: return, w: plain kind that writes the PC (pop {pc}),
// i: instruction barrier.
struct FakeCode {
  std::uint64_t address;
  std::uint32_t size;
  char kind;
  std::uint64_t target = ov_sym_service::kNoAddress;  // direct target of a branch or call
};

class FakeImageProcedure : public ov_sym_service::Procedure_Impl {
 public:
  std::string get_name() override { return "code"; }
  std::uint64_t get_address() override { return 0; }
  ov_sym_service::SourceLocation source_location() override { return {}; }
};

class FakeImageInstruction : public ov_sym_service::Call_Impl, public ov_sym_service::Branch_Impl {
 public:
  FakeImageInstruction(const FakeCode& code, ov_sym_service::Executable_Impl* owner, FakeImageProcedure* procedure)
      : m_Code(code), m_Owner(owner), m_Procedure(procedure) {}
  ov_sym_service::Procedure get_procedure() override { return ov_sym_service::Procedure(m_Procedure); }
  std::uint64_t get_runtime_address() override { return m_Code.address; }
  ov_sym_service::SourceLocation source_location() override { return {}; }
  std::uint32_t get_size() override { return m_Code.size; }
  std::string get_disassembly() override { return std::string(1, m_Code.kind); }
  std::string get_comment() override { return std::string(); }
  bool is_branch() override { return m_Code.kind == 'b'; }
  bool is_call() override { return m_Code.kind == 'c'; }
  bool is_return() override { return m_Code.kind == 'r'; }
  // 'w' counts as a load as well as a waypoint, so a pop {pc} entry reports both.
  bool is_load() override { return m_Code.kind == 'l' || m_Code.kind == 'w'; }
  bool is_store() override { return m_Code.kind == 's'; }
  // Only 'o', 'l' and 's' are not waypoints; every other kind ends a run of plain instructions.
  bool is_waypoint() override { return m_Code.kind == 'w' || is_barrier() || is_branch() || is_call() || is_return(); }
  bool is_barrier() override { return m_Code.kind == 'i'; }
  // 'r' and 'w' give neither a call nor a branch view, even though they change the PC.
  ov_sym_service::Call_Impl* as_call() override { return is_call() ? this : nullptr; }
  ov_sym_service::Branch_Impl* as_branch() override { return is_branch() ? this : nullptr; }
  ov_sym_service::Instruction get_target() override {
    if (m_Code.target == ov_sym_service::kNoAddress) return ov_sym_service::Instruction();
    // The second argument is unused by FakeImage, and an unlisted target gives an empty
    // Instruction.
    return m_Owner->populate_instruction(m_Code.target, false);
  }

 private:
  FakeCode m_Code;
  ov_sym_service::Executable_Impl* m_Owner;
  FakeImageProcedure* m_Procedure;
};

class FakeImage : public ov_sym_service::Executable_Impl {
 public:
  explicit FakeImage(const std::vector<FakeCode>& code) {
    // A later entry with the same address replaces the earlier one, because this is map
    // assignment.
    for (const auto& c : code) m_Code[c.address] = std::make_unique<FakeImageInstruction>(c, this, &m_Procedure);
  }
  const std::vector<std::string>& get_file_names() override { return m_Files; }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> getCodeSymEntries() override { return {}; }
  // One byte per code address, so FakeCode addresses and sizes are in bytes.
  std::uint32_t getBytesPerCodeAddress() override { return 1; }
  ov_sym_service::Instruction populate_instruction(std::uint64_t address, bool) override {
    auto it = m_Code.find(address);
    return it == m_Code.end() ? ov_sym_service::Instruction() : ov_sym_service::Instruction(it->second.get());
  }

 private:
  std::vector<std::string> m_Files{"fake.elf"};
  // Declared before m_Code, so it is destroyed after the instructions that hold a pointer to it.
  FakeImageProcedure m_Procedure;
  std::map<std::uint64_t, std::unique_ptr<FakeImageInstruction>> m_Code;
};

}  // namespace testing
}  // namespace ETM4_0
