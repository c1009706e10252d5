/*
 * Declares the procedure, instruction and image types behind the symbol service's handles in these
 * tests. TestImage owns both kinds of object. Each TestProcedure points back at the image for its
 * executable handle. Each TestInstruction gets its procedure and inline-entry flag from the
 * image's populate_instruction, not at construction.
 */
#pragma once
// A hand-built executable for the code coverage tests: procedures with ids, files, lines, entry addresses and
// inlining, and instructions with lines, texts and branch kinds, answering the symbol-service operations the
// coverage model and its report use.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"

namespace vexaov {
namespace cctest {

// Needed because TestProcedure keeps a pointer to its image, and its get_executable is defined
// only once TestImage is complete.
class TestImage;

// One procedure with fields fixed by addProcedure; only m_Inlined and m_Unknown change after
// construction.
class TestProcedure : public ov_sym_service::Procedure_Impl {
 public:
  TestProcedure(TestImage* image, std::uint32_t id, std::string name, std::uint64_t start, std::uint32_t size,
                std::string file, std::int32_t line, std::int32_t parentId, std::uint64_t entry);
  std::string get_name() override { return m_Name; }
  std::uint64_t get_address() override { return m_Start; }
  std::uint64_t get_entry_address() override { return m_Entry; }
  ov_sym_service::SourceLocation source_location() override { return {m_File, m_Line}; }
  std::uint32_t get_size() override { return m_Size; }
  std::uint32_t get_id() override { return m_Id; }
  std::int32_t get_parent_id() override { return m_ParentId; }
  // Returns a copy of the ids gathered as children were added.
  std::vector<std::int32_t> get_inlined_ids() override { return m_Inlined; }
  // Depth is 1 for any procedure with a parent, however long the chain of parents.
  std::uint32_t get_inline_depth() override { return m_ParentId == -1 ? 0 : 1; }
  // Stays false unless a test sets the public field.
  bool is_unknown() override { return m_Unknown; }
  std::shared_ptr<ov_sym_service::Executable> get_executable() override;
  const ov_sym_service::InstructionRange& instructions() override { return m_Range; }

  // Public so that TestImage::addProcedure can append a child's id when the child names this
  // procedure as its parent.
  std::vector<std::int32_t> m_Inlined;
  bool m_Unknown = false;

 private:
  // Not owned; the image owns this procedure and must outlive it.
  TestImage* m_Image;
  std::uint32_t m_Id;
  std::string m_Name;
  std::uint64_t m_Start;
  std::uint32_t m_Size;
  std::string m_File;
  std::int32_t m_Line;
  std::int32_t m_ParentId;
  // Already resolved by the constructor, so it equals m_Start when 0 was passed.
  std::uint64_t m_Entry;
  // Declared last so that it is built after the fields it is made from.
  ov_sym_service::InstructionRange m_Range;
};

// Branch kind of a test instruction. is_branch covers Branch and ConditionalBranch, while Call and
// Return have their own queries.
enum class Kind { Linear, Branch, ConditionalBranch, Call, Return };

// One instruction; everything but its procedure and inline-entry flag is fixed at construction.
class TestInstruction : public ov_sym_service::Instruction_Impl {
 public:
  TestInstruction(std::uint64_t address, std::uint32_t size, std::string file, std::int32_t line, std::string text,
                  Kind kind)
      : m_Address(address), m_Size(size), m_File(std::move(file)), m_Line(line), m_Text(std::move(text)),
        m_Kind(kind) {}
  ov_sym_service::Procedure get_procedure() override { return m_Procedure; }
  // Set by TestImage::populate_instruction, which also sets the inline flag; until then the
  // procedure is default-constructed and the flag is false.
  void set_procedure(ov_sym_service::Procedure procedure) override { m_Procedure = procedure; }
  void set_inline_entry(bool mark) override { m_InlineEntry = mark; }
  bool is_inline_entry() override { return m_InlineEntry; }
  std::uint64_t get_address() override { return m_Address; }
  // No relocation: the runtime address is the link address.
  std::uint64_t get_runtime_address() override { return m_Address; }
  ov_sym_service::SourceLocation source_location() override { return {m_File, m_Line}; }
  std::uint32_t get_size() override { return m_Size; }
  std::string get_disassembly() override { return m_Text; }
  // Test instructions never carry a comment.
  std::string get_comment() override { return std::string(); }
  bool is_conditional() override { return m_Kind == Kind::ConditionalBranch; }
  bool is_branch() override { return m_Kind == Kind::Branch || m_Kind == Kind::ConditionalBranch; }
  bool is_call() override { return m_Kind == Kind::Call; }
  bool is_return() override { return m_Kind == Kind::Return; }

  // Public so that TestImage can read file, line, text and kind directly in its source and
  // disassembly queries.
  std::string m_File;
  std::int32_t m_Line;
  std::string m_Text;
  Kind m_Kind;

 private:
  std::uint64_t m_Address;
  std::uint32_t m_Size;
  ov_sym_service::Procedure m_Procedure;
  bool m_InlineEntry = false;
};

// The executable that the tests build by hand; its queries read the procedure and instruction
// tables filled by the add methods.
class TestImage : public ov_sym_service::Executable_Impl {
 public:
  // A procedure; `parentId` != -1 makes it inlined into that procedure. `entry` 0 means its start.
  TestProcedure* addProcedure(std::uint32_t id, const std::string& name, std::uint64_t start, std::uint32_t size,
                              const std::string& file, std::int32_t line = 1, std::int32_t parentId = -1,
                              std::uint64_t entry = 0);
  // One instruction; its procedure is the covering one with the greatest id.
  TestInstruction* addInstruction(std::uint64_t address, const std::string& file, std::int32_t line,
                                  const std::string& text = "nop", Kind kind = Kind::Linear, std::uint32_t size = 4);
  // Consecutive 4-byte instructions from `start`, one per entry of `lines`, in `file`.
  void addCode(std::uint64_t start, const std::string& file, const std::vector<std::int32_t>& lines);
  // Null when no instruction was added at exactly this address; an address inside an instruction
  // does not match.
  TestInstruction* instructionAt(std::uint64_t address);
  // A new handle over this image.
  std::shared_ptr<ov_sym_service::Executable> handle() { return std::make_shared<ov_sym_service::Executable>(this); }

  // One fixed image name, independent of the source files given to the add methods.
  const std::vector<std::string>& get_file_names() override { return m_Names; }
  // No code symbol entries are reported.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> getCodeSymEntries() override { return {}; }
  // Addresses count bytes, which is why addCode steps by 4 for 4-byte instructions.
  std::uint32_t getBytesPerCodeAddress() override { return 1; }
  ov_sym_service::Instruction populate_instruction(std::uint64_t address, bool) override;
  // Keyed by the procedure id cast to signed, the same key get_procedure_by_id looks up.
  const ov_sym_service::ProcedureIdMap& procedures() override { return m_Ids; }
  ov_sym_service::Procedure get_procedure_by_id(std::int32_t id) override;
  void get_source_for_address(std::uint64_t address, std::uint64_t& line, std::string& file) override;
  void getInstructionInfo(std::uint64_t address, std::uint32_t& length, bool& conditional) override;
  bool is_inline_entry_address(std::uint64_t address) override;
  ov_sym_service::Procedure get_innermost_procedure_at_address(std::uint64_t address) override;
  bool DisassembleInstructionAtAddress(std::uint64_t address, std::string& text, std::string& opcode,
                                       std::int32_t& reserved, bool& changesFlow, bool& conditional) override;

 private:
  // Every procedure whose half-open byte range holds the address, in the order they were added.
  std::vector<TestProcedure*> covering(std::uint64_t address);

  std::vector<std::string> m_Names{"test.elf"};
  // Owning storage; m_Ids holds raw pointers into it.
  std::vector<std::unique_ptr<TestProcedure>> m_Procedures;
  ov_sym_service::ProcedureIdMap m_Ids;
  // Ordered by address and owning, with one instruction per address.
  std::map<std::uint64_t, std::unique_ptr<TestInstruction>> m_Instructions;
};

}  // namespace cctest
}  // namespace vexaov
