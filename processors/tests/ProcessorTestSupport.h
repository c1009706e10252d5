#pragma once
// Helpers shared by the processor tests, fuzz target and benchmark: a small fake executable with functions and a
// procedure map, a data set that makes events over it, and a unique temporary folder.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"
#include "analysisdata/TraceEvents.h"
#include "common/Log.h"

namespace vexaov {
namespace processortest {

class FakeFunction : public ov_sym_service::Procedure_Impl {
 public:
  FakeFunction(std::string name, std::uint64_t address, std::uint32_t size, bool inlined, bool unknown)
      : m_Name(std::move(name)), m_Address(address), m_Size(size), m_Inlined(inlined), m_Unknown(unknown) {}
  std::string get_name() override { return m_Name; }
  std::uint64_t get_address() override { return m_Address; }
  ov_sym_service::SourceLocation source_location() override { return {}; }
  std::uint32_t get_size() override { return m_Size; }
  bool is_inlined() override { return m_Inlined; }
  bool is_unknown() override { return m_Unknown; }

 private:
  std::string m_Name;
  std::uint64_t m_Address;
  std::uint32_t m_Size;
  bool m_Inlined;
  bool m_Unknown;
};

class FakeInstruction : public ov_sym_service::Instruction_Impl {
 public:
  FakeInstruction(std::uint64_t address, std::uint32_t size, FakeFunction* function)
      : m_Address(address), m_Size(size), m_Function(function) {}
  ov_sym_service::Procedure get_procedure() override { return ov_sym_service::Procedure(m_Function); }
  std::uint64_t get_address() override { return m_Address; }
  std::uint64_t get_runtime_address() override { return m_Address; }
  ov_sym_service::SourceLocation source_location() override { return {}; }
  std::uint32_t get_size() override { return m_Size; }
  std::string get_disassembly() override { return "nop"; }
  std::string get_comment() override { return std::string(); }

 private:
  std::uint64_t m_Address;
  std::uint32_t m_Size;
  FakeFunction* m_Function;
};

// Functions laid out by hand, each filled with instructions of one size; every function is one procedure-map
// segment of its own.
class FakeExecutable : public ov_sym_service::Executable_Impl {
 public:
  FakeFunction* addFunction(const std::string& name, std::uint64_t start, std::uint32_t size,
                            std::uint32_t instructionSize = 4, bool inlined = false, bool unknown = false);

  const std::vector<std::string>& get_file_names() override { return m_Files; }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> getCodeSymEntries() override { return {}; }
  std::uint32_t getBytesPerCodeAddress() override { return 1; }
  ov_sym_service::Instruction populate_instruction(std::uint64_t address, bool) override;
  const ov_sym_service::ProceduresMap& procedures_map() override { return m_Map; }

 private:
  std::vector<std::string> m_Files{"fake.elf"};
  std::vector<std::unique_ptr<FakeFunction>> m_Functions;
  std::map<std::uint64_t, std::unique_ptr<FakeInstruction>> m_Instructions;
  ov_sym_service::ProceduresMap m_Map;
};

// Makes events of one data set whose configuration 0 holds one executable for every source and context.
class EventMaker {
 public:
  // `executable` may be null: a configuration without executables.
  explicit EventMaker(ov_sym_service::Executable_Impl* executable);
  // Over an executable of the symbol services; may be empty.
  explicit EventMaker(std::shared_ptr<ov_sym_service::Executable> executable);

  // A source whose events find the executable, or none when `withExecutable` is false.
  void addSource(int id, const std::string& name, bool withExecutable = true);
  TraceDataSetPtr dataSet() const { return m_DataSet; }

  // Histories of `instructions` entries valued firstValue, firstValue + 1, ...
  std::shared_ptr<TraceEvent> linear(int source, int context, std::uint64_t index, std::uint64_t address,
                                     std::uint32_t instructions, std::uint64_t firstValue = 0) const;
  std::shared_ptr<TraceEvent> branch(int source, int context, std::uint64_t index, std::uint64_t address,
                                     std::uint64_t sourceAddress, std::uint64_t target, std::uint32_t instructions,
                                     std::uint64_t firstValue = 0) const;
  std::shared_ptr<TraceEvent> contextSwitch(int source, int context, std::uint64_t index) const;
  std::shared_ptr<TraceEvent> hardwareContext(int source, int context, std::uint64_t index) const;
  std::shared_ptr<TraceEvent> error(int source, std::uint64_t index) const;
  std::shared_ptr<TraceEvent> info(int source, std::uint64_t index, const std::string& text) const;

 private:
  TraceDataSetPtr m_DataSet;
  std::shared_ptr<ov_sym_service::Executable> m_Executable;
};

// A history of `count` entries whose values are 0, 1, 2, ...
ExecHistory historyOf(std::uint32_t count, std::uint64_t firstValue = 0);

// A new empty folder, removed with its contents at the end of the scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return m_Path; }
  std::string file(const std::string& name) const { return m_Path + "/" + name; }

 private:
  std::string m_Path;
};

// Sends the lines of `log` up to `level` to a file while it lives; restores level ERROR on standard output.
class LogCapture {
 public:
  explicit LogCapture(Log& log, const std::string& level = "DEBUG");
  ~LogCapture();
  // "LEVEL: message" of every line so far.
  std::vector<std::string> lines() const;

 private:
  void configure(const std::string& level, const std::string& destination);
  Log& m_Log;
  TempFolder m_Folder;
  std::string m_File;
};

std::string readWholeFile(const std::string& path);

}  // namespace processortest
}  // namespace vexaov
