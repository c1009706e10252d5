/*
 * Declares two procedure classes. MrexProcedure_Impl stands for code with debug information: it
 * fills its instruction range lazily and records inlining links by id. Unknown_Procedure_Impl is a
 * placeholder for an image's code without debug information. It has no address or size and hands
 * instruction look-ups to the executable.
 */
#pragma once
// Procedures: one function or one inlined copy as the debug information describes it, and the placeholders of code
// without debug information.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"

namespace ov_sym_service {

class MrexExecutable_Impl;

// Inlining is kept as ids, filled after construction through set_parent_id, add_inlined_id and
// set_inline_depth; a parent id of -1 marks a top-level function.
class MrexProcedure_Impl : public Procedure_Impl {
 public:
  MrexProcedure_Impl(MrexExecutable_Impl* owner, std::string imagePath, std::uint64_t address, std::string name,
                     std::uint32_t id, std::uint32_t size);

  const std::vector<Instruction>& reserved_list_a() override;
  const std::vector<Instruction>& reserved_list_b() override;
  const std::vector<Instruction>& reserved_list_c() override;
  const std::vector<Instruction>& reserved_list_d() override;
  const std::vector<Instruction>& reserved_list_e() override;
  const std::vector<Instruction>& reserved_list_f() override;
  // Before a successful look-up this is the empty range with kNoAddress bounds.
  const InstructionRange& instructions() override;
  const std::vector<Instruction>& reserved_list_g() override;
  std::string get_name() override { return m_Name; }
  void set_name(const std::string& name) override { m_Name = name; }
  std::shared_ptr<Executable> get_executable() override;
  std::uint64_t get_address() override { return m_Address; }
  // The entry is the start address; no separate entry point is kept.
  std::uint64_t get_entry_address() override { return m_Address; }
  SourceLocation source_location() override;
  std::uint32_t get_size() override { return m_Size; }
  // Always image 0, so its instructions' runtime addresses use the relocation offset of image 0.
  std::int32_t get_image_index() override { return 0; }
  std::uint32_t get_id() override { return m_Id; }
  std::int32_t get_parent_id() override { return m_ParentId; }
  // Returns a copy of the ids.
  std::vector<std::int32_t> get_inlined_ids() override { return m_InlinedIds; }
  // Any parent id other than -1 counts as inlined, including 0.
  bool is_inlined() override { return m_ParentId != -1; }
  std::uint32_t get_inline_depth() override { return m_Depth; }

  void set_parent_id(std::int32_t id) { m_ParentId = id; }
  void add_inlined_id(std::int32_t id) { m_InlinedIds.push_back(id); }
  void set_inline_depth(std::uint32_t depth) { m_Depth = depth; }
  const std::string& image_path() const { return m_ImagePath; }

 private:
  // Looks the instructions up once, under the process-wide procedure lock.
  void get_instructions();

  // Holds kNotLooked, kLooking or kDone (0, 1, 2), as defined in MrexProcedure.cpp.
  std::atomic<std::int32_t> m_LoadState{0};
  std::vector<Instruction> m_Reserved;
  InstructionRange m_Range{nullptr, kNoAddress, kNoAddress, false};
  MrexExecutable_Impl* m_Owner;
  std::uint64_t m_Address;
  std::string m_Name;
  std::uint32_t m_Id;
  std::int32_t m_ParentId = -1;
  std::vector<std::int32_t> m_InlinedIds;
  std::uint32_t m_Size;
  std::uint32_t m_Depth = 0;
  std::string m_ImagePath;
};

class Unknown_Procedure_Impl : public Procedure_Impl {
 public:
  Unknown_Procedure_Impl(MrexExecutable_Impl* owner, std::int32_t imageIndex, std::int32_t id, std::string name)
      : m_Owner(owner), m_Id(id), m_Name(std::move(name)), m_ImageIndex(imageIndex) {}

  std::string get_name() override { return m_Name; }
  bool is_unknown() override { return true; }
  std::shared_ptr<Executable> get_executable() override;
  // There is no address, entry or size; look-ups go by instruction address instead.
  std::uint64_t get_address() override { return 0; }
  std::uint64_t get_entry_address() override { return 0; }
  SourceLocation source_location() override { return SourceLocation(); }
  Instruction get_instruction_at_address(std::uint64_t address) override;
  std::uint32_t get_size() override { return 0; }
  std::int32_t get_image_index() override { return m_ImageIndex; }
  // The signed id is reinterpreted as unsigned, so an id of -1 reads as 4294967295.
  std::uint32_t get_id() override { return static_cast<std::uint32_t>(m_Id); }
  // The parent id is 0 here, unlike the -1 of a top-level MrexProcedure_Impl; is_inlined answers
  // false directly.
  std::int32_t get_parent_id() override { return 0; }
  // Returns a new map on every call; the caller owns it and must delete it.
  std::map<std::uint64_t, std::uint64_t>* new_reserved_map() override {
    return new std::map<std::uint64_t, std::uint64_t>();
  }
  bool is_inlined() override { return false; }

 private:
  MrexExecutable_Impl* m_Owner;
  std::int32_t m_Id;
  std::string m_Name;
  std::int32_t m_ImageIndex;
};

// The file text of a source position: directory part then file part.
SourceLocation location_of(MrexExecutable_Impl& owner, std::uint64_t address);

}  // namespace ov_sym_service
