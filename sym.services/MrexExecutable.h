#pragma once
// The executable over the MREX loader: one set of ELF images opened, loaded into one loader, with its procedures,
// its instruction cache and its procedures map.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sym.services/ExecutableCache.h"
#include "sym.services/InstructionCache.h"
#include "sym.services/MrexInstruction.h"
#include "sym.services/SymbolServices.h"
#include "symbols/MrexInterface.h"

namespace ov_sym_service {

class Unknown_Procedure_Impl;
class MrexProcedure_Impl;

// Waits for a thread that holds the executable's data lock before teardown goes on.
class PE_Impl_Base {
 public:
  virtual ~PE_Impl_Base() = default;
  virtual void release_barrier() = 0;
};

// A source position: directory part (through the last separator), file part and line.
struct SourcePosition {
  const char* directory = nullptr;
  const char* file = nullptr;
  std::uint64_t line = 0;
};

class MrexExecutable_Impl : public Executable_Impl, public Ref_Counter, public PE_Impl_Base {
 public:
  // Throws MrexError when the first image is missing or the loader cannot be made.
  MrexExecutable_Impl(const ImageMap& images, const std::string& core);
  ~MrexExecutable_Impl() override;

  void handle_acquired() override { add_reference(); }
  void handle_released() override;
  void on_last_release() override;
  void release_barrier() override;
  void set_release_callback(MrexExecutableCallBack* callback) { m_Callback.store(callback); }

  const ProcedureIdMap& procedures() override;
  const ProceduresMap& procedures_map() override;
  void getSymbolsByAddress(std::uint64_t address, std::vector<std::string>& names) override;
  void get_source_for_address(std::uint64_t address, std::uint64_t& line, std::string& file) override;
  Procedure get_procedure_at_address(std::uint64_t address) override;
  Procedure get_procedure_by_id(std::int32_t id) override;
  std::string get_file_name() override;
  const std::vector<std::string>& get_file_names() override { return m_LoadedPaths; }
  bool is_valid_code_address(std::uint64_t address) override;
  Instruction get_instructions_at_address(std::uint64_t address, bool flag) override;
  SymbolAddress get_symbol_link_address_by_name(const std::string& name) override;
  std::uint64_t get_relocation_offset(std::int32_t) override { return 0; }
  std::uint32_t getBytesPerCodeAddress() override;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> getCodeSymEntries() override;
  bool reserved_query() override { return false; }
  SymbolAddress find_address_for_source(const std::string& file, std::int32_t line) override;
  void getInstructionInfo(std::uint64_t address, std::uint32_t& length, bool& conditional) override;
  bool is_inline_entry_address(std::uint64_t address) override;
  Procedure get_innermost_procedure_at_address(std::uint64_t address) override;
  bool DisassembleInstructionAtAddress(std::uint64_t address, std::string& text, std::string& opcode,
                                       std::int32_t& reserved, bool& changesFlow, bool& conditional) override;
  Instruction populate_instruction(std::uint64_t address, bool flag) override;

  // Source position of an address through the loader; false when there is none.
  bool source_position(std::uint64_t address, SourcePosition& position);
  // The same text as every earlier call with equal characters; stable for the executable's life.
  const char* intern(const std::string& text) { return intern_text(text).c_str(); }
  // The same, as the kept string itself.
  const std::string& intern_text(const std::string& text);
  QmvHandle loader() const { return m_Loader; }
  Procedure_Impl* unknown_procedure() const;
  std::recursive_mutex& data_lock() { return m_DataLock; }
  std::size_t cached_instructions() const { return m_Instructions.size(); }

 private:
  // Construction steps.
  QmvHandle open_image(const std::string& path, std::int32_t& status);
  void load_images(const ImageMap& images);
  void load_image(const std::string& path, QmvHandle elf, std::uint64_t loadAddress);
  void load_by_sym_entries(QmvHandle elf, std::uint64_t loadAddress);
  void close_everything();

  // Procedures.
  std::int32_t load_procedures();
  void create_procedures(QmvHandle function, const std::string* path, std::vector<MrexProcedure_Impl*>& made,
                         std::uint32_t depth);
  std::int32_t build_procedures_map();
  const ProcedureSet* segment_at(std::uint64_t address);
  static Procedure_Impl* greatest_id(const ProcedureSet& set, const char* where);

  // Instructions.
  Instruction_Impl* make_instruction(std::uint64_t address);
  bool decode(std::uint64_t address, InstructionInfo& info, std::string* text, std::string* opcode);

  std::unique_ptr<Unknown_Procedure_Impl> m_Unknown;
  std::unique_ptr<Unknown_Procedure_Impl> m_MrexNoDebugInfo;
  std::unique_ptr<Unknown_Procedure_Impl> m_MrexUnknown;
  std::atomic<MrexExecutableCallBack*> m_Callback{nullptr};
  std::recursive_mutex m_DataLock;
  std::mutex m_InternLock;
  std::set<std::string> m_Interned;
  std::atomic<std::int32_t> m_BytesPerCodeAddress{-1};
  std::vector<std::unique_ptr<MrexProcedure_Impl>> m_Procedures;
  ProcedureIdMap m_ProcedureIds;
  std::vector<std::string> m_LoadedPaths;
  QmvHandle m_Loader = 0;
  std::map<std::string, QmvHandle> m_OpenImages;
  std::map<QmvHandle, std::string> m_ImageNames;

  InstructionCache m_Instructions;
  InstructionArena m_Arena;
  ProceduresMap m_ProceduresMap;
  std::atomic<bool> m_MapBuilt{false};
};

}  // namespace ov_sym_service
