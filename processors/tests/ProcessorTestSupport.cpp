/*
 * Builds the test doubles the processor tests need: a fake executable whose functions are filled
 * with fixed-size instructions and entered as procedure-map segments, an event maker that creates
 * trace events of one data set bound to that executable, and scoped helpers for a temporary folder
 * and log capture. EventMaker creates the data set and its configuration 0 in its constructor, and
 * addSource later adds each source's executable entry to that configuration. LogCapture
 * reconfigures the log by writing a settings file into its own temporary folder and reading it
 * back.
 */
#include "processors/tests/ProcessorTestSupport.h"

#include <fstream>
#include <sstream>

#include <boost/filesystem.hpp>

namespace vexaov {
namespace processortest {

FakeFunction* FakeExecutable::addFunction(const std::string& name, std::uint64_t start, std::uint32_t size,
                                          std::uint32_t instructionSize, bool inlined, bool unknown) {
  // The functions are owned by m_Functions, and the unique_ptr keeps each object in place when the
  // vector grows, so the raw pointer returned here and stored in the instructions stays valid
  // while the executable lives.
  m_Functions.push_back(std::make_unique<FakeFunction>(name, start, size, inlined, unknown));
  FakeFunction* function = m_Functions.back().get();
  // Instructions sit at start, start + instructionSize, ... while below start + size; for example
  // start 4096, size 64 and instruction size 4 give 16 instructions, 4096 to 4156. A size that is
  // not a multiple lets the last instruction reach past the function end.
  for (std::uint64_t address = start; address < start + size; address += instructionSize) {
    // operator[] replaces any instruction already at this address, so a later overlapping function
    // takes over those addresses.
    m_Instructions[address] = std::make_unique<FakeInstruction>(address, instructionSize, function);
  }
  ov_sym_service::ProcedureSet covering;
  covering.insert(function);
  // The segment is right-open, [start, start + size); adding a procedure set to an interval_map
  // joins the sets where segments overlap.
  m_Map += std::make_pair(boost::icl::interval<std::uint64_t>::right_open(start, start + size), covering);
  return function;
}

// An address with no fake instruction, such as a misaligned one, yields a default Instruction; the
// second argument is ignored.
ov_sym_service::Instruction FakeExecutable::populate_instruction(std::uint64_t address, bool) {
  const auto found = m_Instructions.find(address);
  return found == m_Instructions.end() ? ov_sym_service::Instruction()
                                       : ov_sym_service::Instruction(found->second.get());
}

// A null executable becomes a null shared_ptr, so addSource then adds no exec entry.
EventMaker::EventMaker(ov_sym_service::Executable_Impl* executable)
    : EventMaker(executable ? std::make_shared<ov_sym_service::Executable>(executable) : nullptr) {}

EventMaker::EventMaker(std::shared_ptr<ov_sym_service::Executable> executable)
    : m_DataSet(createTraceDataSet(0)), m_Executable(std::move(executable)) {
  // Configuration 0 starts with empty exec and address maps; addSource fills in the executables.
  m_DataSet->addTraceConfiguration(createTraceConfigurationWithExecs(0, ExecutableMap(), 0, AddressMap()));
}

void EventMaker::addSource(int id, const std::string& name, bool withExecutable) {
  m_DataSet->addTraceSource(createTraceSource(id, name, 0));
  if (m_Executable && withExecutable) {
    // kAnyContext makes the one executable apply to every context of this source.
    m_DataSet->getTraceConfiguration(0)->addExec(
        ExecKey(static_cast<std::uint32_t>(id), kAnyContext), m_Executable);
  }
}

// For example count 3 and firstValue 10 give entries 10, 11, 12; count 0 gives an empty history.
ExecHistory historyOf(std::uint32_t count, std::uint64_t firstValue) {
  ExecHistory history;
  for (std::uint32_t i = 0; i < count; ++i) history.pushBack(false, firstValue + i, nullptr);
  return history;
}

std::shared_ptr<TraceEvent> EventMaker::linear(int source, int context, std::uint64_t index, std::uint64_t address,
                                               std::uint32_t instructions, std::uint64_t firstValue) const {
  return createAsmLinearProgramTraceEvent(m_DataSet, 0, source, context, -1, 0, index, address, 0,
                                          historyOf(instructions, firstValue), -1);
}

std::shared_ptr<TraceEvent> EventMaker::branch(int source, int context, std::uint64_t index, std::uint64_t address,
                                               std::uint64_t sourceAddress, std::uint64_t target,
                                               std::uint32_t instructions, std::uint64_t firstValue) const {
  return createAsmBranchEvent(m_DataSet, 0, source, context, -1, 0, index, address, sourceAddress, 0, target, 0,
                              historyOf(instructions, firstValue), -1);
}

std::shared_ptr<TraceEvent> EventMaker::contextSwitch(int source, int context, std::uint64_t index) const {
  return createSoftwareContextEvent(m_DataSet, 0, source, context, -1, 0, index, context);
}

std::shared_ptr<TraceEvent> EventMaker::hardwareContext(int source, int context, std::uint64_t index) const {
  return createHardwareContextEvent(m_DataSet, 0, source, context, -1, 0, index, context);
}

std::shared_ptr<TraceEvent> EventMaker::error(int source, std::uint64_t index) const {
  return createErrorEvent(m_DataSet, 0, source, -1, -1, 0, index, 1, 2, "bad packet");
}

std::shared_ptr<TraceEvent> EventMaker::info(int source, std::uint64_t index, const std::string& text) const {
  return createInfoEvent(m_DataSet, 0, source, -1, -1, 0, index, text, -1);
}

TempFolder::TempFolder() {
  // unique_path replaces each '%' with a random hex digit, so each instance gets its own folder
  // under the system temp directory.
  const boost::filesystem::path path =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("processors-%%%%-%%%%-%%%%");
  boost::filesystem::create_directories(path);
  m_Path = path.string();
}

TempFolder::~TempFolder() {
  // The error_code overload keeps remove_all from throwing inside the destructor; failures are
  // ignored.
  boost::system::error_code ignored;
  boost::filesystem::remove_all(m_Path, ignored);
}

// m_Folder is declared before m_File, so it is constructed first and file() can be used in this
// initializer; reordering the members would break that.
LogCapture::LogCapture(Log& log, const std::string& level) : m_Log(log), m_File(m_Folder.file("log.txt")) {
  configure(level, m_File);
}

// The settings file is written into m_Folder, which still exists here because members are
// destroyed only after the destructor body.
LogCapture::~LogCapture() { configure("ERROR", "stdout"); }

void LogCapture::configure(const std::string& level, const std::string& destination) {
  const std::string settings = m_Folder.file("settings.txt");
  // The temporary ofstream is flushed and closed at the end of this statement, before
  // ReadConfiguration reads the file.
  std::ofstream(settings) << "level = " << level << "\n" << "destination = " << destination << "\n";
  m_Log.ReadConfiguration(settings);
}

std::vector<std::string> LogCapture::lines() const {
  std::vector<std::string> result;
  std::ifstream in(m_File);
  std::string line;
  while (std::getline(in, line)) {
    // Only the first "] " counts: a line like "[x] ERROR: [A][B] msg" becomes "ERROR: [A][B] msg",
    // keeping later brackets of the message; lines without it stay whole.
    const std::size_t cut = line.find("] ");
    result.push_back(cut == std::string::npos ? line : line.substr(cut + 2));
  }
  return result;
}

std::string readWholeFile(const std::string& path) {
  // Read in binary mode with no text translation; a file that cannot be opened gives an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace processortest
}  // namespace vexaov
