/*
 * Test helpers that build events, capture the library log and fake a symbol service. makeEvent
 * looks a class name up in a table of factory lambdas that pass fixed arguments, and returns null
 * for any name not in the table. LogCapture points the analysisDataLog output at a temporary file
 * by writing a two-line configuration file and having the log read it; its destructor points the
 * log back at standard output. FakeExecutable owns its procedures and instructions, serves
 * instructions by exact address and counts every lookup in its public lookups field.
 */
#include "analysisdata/tests/EventTestSupport.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

#include "analysisdata/AnalysisDataLog.h"

namespace vexaov {
namespace testsupport {

// The table is rebuilt on each call; its lambdas capture ts, history and ds by reference, which
// holds because the chosen one runs before the function returns. Every event gets timestamp 0 and
// the same default-constructed history.
std::shared_ptr<TraceEvent> makeEvent(const std::string& className, TraceDataSetPtr ds) {
  const std::uint64_t ts = 0;
  const ExecHistory history;
  using Maker = std::function<std::shared_ptr<TraceEvent>()>;
  const std::map<std::string, Maker> makers = {
    {"AsmLinearProgramTraceEvent",
     [&] { return createAsmLinearProgramTraceEvent(ds, -1, -1, -1, -1, ts, 0, 0x100, 0, history, -1); }},
    {"AsmBranchEvent",
     [&] { return createAsmBranchEvent(ds, -1, -1, -1, -1, ts, 0, 0x100, 0x104, 0, 0x200, 0, history, -1); }},
    {"AsmFunctionCallEvent",
     [&] { return createAsmFunctionCallEvent(ds, -1, -1, -1, -1, ts, 0, 0x100, 0x104, 0, 0x200, 0, history); }},
    {"AsmFunctionReturnEvent",
     [&] { return createAsmFunctionReturnEvent(ds, -1, -1, -1, -1, ts, 0, 0x100, 0x104, 0, 0x200, 0, history); }},
    {"AsmInterruptEvent",
     [&] { return createAsmInterruptEvent(ds, -1, -1, -1, -1, ts, 0, 0x100, 0x104, 0, 0x200, 0, history); }},
    {"HardwareContextEvent", [&] { return createHardwareContextEvent(ds, -1, -1, -1, -1, ts, 0, 1); }},
    {"SoftwareContextEvent", [&] { return createSoftwareContextEvent(ds, -1, -1, -1, -1, ts, 0, 1); }},
    {"AsmDataAddressEvent",
     [&] { return createAsmDataAddressEvent(ds, -1, -1, -1, -1, ts, 0, 0x10, false, 0, -1, -1, "t"); }},
    {"AsmDataValueEvent", [&] { return createAsmDataValueEvent(ds, -1, -1, -1, -1, ts, 0, 1, -1, "t"); }},
    {"AsmDataReadEvent", [&] { return createAsmDataReadEvent(ds, -1, -1, -1, -1, ts, 0, 0x10, 4, {1}); }},
    {"AsmDataWriteEvent", [&] { return createAsmDataWriteEvent(ds, -1, -1, -1, -1, ts, 0, 0x10, 4, {1}); }},
    {"CustomEvent", [&] { return createCustomEvent(ds, -1, -1, -1, -1, ts, 0, {{1}}, "c"); }},
    {"InfoEvent", [&] { return createInfoEvent(ds, -1, -1, -1, -1, ts, 0, "i", -1); }},
    {"SignalEvent", [&] { return createSignalEvent(ds, -1, -1, -1, -1, ts, 0, "s", true); }},
    {"ErrorEvent", [&] { return createErrorEvent(ds, -1, -1, -1, -1, ts, 0, 1, 2, "e"); }},
  };
  auto found = makers.find(className);
  return found == makers.end() ? nullptr : found->second();
}

namespace {
void configureLog(const std::string& level, const std::string& destination) {
  char path[] = "/tmp/analysisdata-logconf-XXXXXX";
  // mkstemp creates a uniquely named file and fills in the XXXXXX; the descriptor is closed at
  // once because only the name is used.
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  {
    // Scoped so the stream is flushed and closed before ReadConfiguration opens the file.
    std::ofstream out(path);
    out << "level = " << level << "\n" << "destination = " << destination << "\n";
  }
  analysisDataLog().ReadConfiguration(path);
  // Only the configuration file is deleted here; the log destination named inside it is a separate
  // file.
  std::remove(path);
}
}  // namespace

LogCapture::LogCapture(const std::string& level) {
  char path[] = "/tmp/analysisdata-log-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  // This name becomes the log destination, so captured lines collect in m_Path until the
  // destructor runs.
  m_Path = path;
  configureLog(level, m_Path);
}

LogCapture::~LogCapture() {
  // The log is redirected first, so later lines go to standard output rather than to the file
  // about to be removed.
  configureLog("ERROR", "stdout");
  std::remove(m_Path.c_str());
}

std::vector<std::string> LogCapture::lines() const {
  std::vector<std::string> result;
  std::ifstream in(m_Path);
  std::string line;
  while (std::getline(in, line)) {
    // Everything up to and including the first "] " is dropped, so "[t] INFO: hi" becomes "INFO:
    // hi"; a line without "] " is kept whole.
    const std::size_t cut = line.find("] ");
    result.push_back(cut == std::string::npos ? line : line.substr(cut + 2));
  }
  return result;
}

FakeProcedure* FakeExecutable::addProcedure(const std::string& name, std::uint64_t address) {
  m_Procedures.push_back(std::make_unique<FakeProcedure>(name, address, ov_sym_service::SourceLocation{name + ".c", 10}));
  return m_Procedures.back().get();
}

void FakeExecutable::addInstructions(FakeProcedure* procedure, std::uint64_t address, int count, std::uint32_t size) {
  // Addresses step by size: address 0x100, count 3, size 4 gives 0x100, 0x104 and 0x108 with texts
  // insn 0 to insn 2.
  for (int i = 0; i < count; ++i) addInstruction(procedure, address + i * size, size, "insn " + std::to_string(i));
}

void FakeExecutable::addInstruction(FakeProcedure* procedure, std::uint64_t address, std::uint32_t size,
                                    const std::string& text) {
  // Adding at an address already present replaces and destroys the earlier instruction.
  m_Instructions[address] = std::make_unique<FakeInstruction>(address, size, procedure, text);
}

ov_sym_service::Instruction FakeExecutable::populate_instruction(std::uint64_t address, bool) {
  // Counted before the search, so misses count too; a miss returns a default-constructed
  // Instruction, and the bool argument is ignored.
  ++lookups;
  auto found = m_Instructions.find(address);
  return found == m_Instructions.end() ? ov_sym_service::Instruction()
                                       : ov_sym_service::Instruction(found->second.get());
}

}  // namespace testsupport
}  // namespace vexaov
