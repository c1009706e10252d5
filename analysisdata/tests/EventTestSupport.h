#pragma once
// Helpers shared by the event model tests: events of every kind, a log capture and a small fake executable.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"
#include "analysisdata/TraceEvents.h"

namespace vexaov {
namespace testsupport {

// One event of the named interface class, with default ids, made by its factory.
std::shared_ptr<TraceEvent> makeEvent(const std::string& className, TraceDataSetPtr dataSet = nullptr);

// Sends the lines of "vexa.analysisdata" up to `level` to a file while it lives; restores level ERROR on
// standard output afterwards.
class LogCapture {
 public:
  explicit LogCapture(const std::string& level = "DEBUG");
  ~LogCapture();
  // "LEVEL: message" of every line written so far.
  std::vector<std::string> lines() const;

 private:
  std::string m_Path;
};

class FakeProcedure : public ov_sym_service::Procedure_Impl {
 public:
  FakeProcedure(std::string name, std::uint64_t address, ov_sym_service::SourceLocation location = {})
      : m_Name(std::move(name)), m_Address(address), m_Location(std::move(location)) {}
  std::string get_name() override { return m_Name; }
  std::uint64_t get_address() override { return m_Address; }
  ov_sym_service::SourceLocation source_location() override { return m_Location; }

 private:
  std::string m_Name;
  std::uint64_t m_Address;
  ov_sym_service::SourceLocation m_Location;
};

class FakeInstruction : public ov_sym_service::Instruction_Impl {
 public:
  FakeInstruction(std::uint64_t address, std::uint32_t size, FakeProcedure* procedure, std::string disassembly,
                  std::uint64_t relocation = 0)
      : m_Address(address), m_Size(size), m_Procedure(procedure), m_Disassembly(std::move(disassembly)),
        m_Relocation(relocation) {}
  ov_sym_service::Procedure get_procedure() override { return ov_sym_service::Procedure(m_Procedure); }
  std::uint64_t get_runtime_address() override { return m_Address + m_Relocation; }
  ov_sym_service::SourceLocation source_location() override { return {"src/file.c", static_cast<int>(m_Address)}; }
  std::uint32_t get_size() override { return m_Size; }
  std::string get_disassembly() override { return m_Disassembly; }
  std::string get_comment() override { return "; " + m_Disassembly; }

 private:
  std::uint64_t m_Address;
  std::uint32_t m_Size;
  FakeProcedure* m_Procedure;
  std::string m_Disassembly;
  std::uint64_t m_Relocation;
};

// An executable whose instructions are listed by hand.
class FakeExecutable : public ov_sym_service::Executable_Impl {
 public:
  explicit FakeExecutable(std::vector<std::string> files = {"fw.elf"}) : m_Files(std::move(files)) {}
  FakeProcedure* addProcedure(const std::string& name, std::uint64_t address);
  // Instructions [address, address + count * size) of the procedure, each of the given size.
  void addInstructions(FakeProcedure* procedure, std::uint64_t address, int count, std::uint32_t size);
  void addInstruction(FakeProcedure* procedure, std::uint64_t address, std::uint32_t size, const std::string& text);
  void addCodeSymbol(std::uint64_t address, std::uint64_t size) { m_CodeSymbols.emplace_back(address, size); }

  const std::vector<std::string>& get_file_names() override { return m_Files; }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> getCodeSymEntries() override { return m_CodeSymbols; }
  std::uint32_t getBytesPerCodeAddress() override { return 1; }
  ov_sym_service::Instruction populate_instruction(std::uint64_t address, bool) override;

  int lookups = 0;

 private:
  std::vector<std::string> m_Files;
  std::vector<std::unique_ptr<FakeProcedure>> m_Procedures;
  std::map<std::uint64_t, std::unique_ptr<FakeInstruction>> m_Instructions;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> m_CodeSymbols;
};

}  // namespace testsupport
}  // namespace vexaov
