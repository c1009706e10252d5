#pragma once
// Program trace events from a real run: the PCs qemu-user logs with "-singlestep -d nochain,exec" (one "Trace"
// line per executed instruction, the PC second in the brackets), cut into linear and branch events where the next
// PC is not the next instruction of the program's disassembly.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/TraceEvents.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace processortest {

// The C program the processor tests trace: never_called never runs, loop_sum loops, factorial recurses, _start
// exits through the exit system call.
extern const char* const kRiscvTestProgram;

// True when the riscv64 cross compiler and binutils and qemu-riscv64 are installed.
bool haveRiscvTools();

// Exit status and standard output of a shell command.
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult runCommand(const std::string& command);

// A C program built freestanding for riscv64 at -O0 and run under qemu-riscv64, one exec line per instruction.
struct RiscvRun {
  std::string error;  // what failed, empty when all went well
  std::string elf;
  std::vector<std::uint64_t> pcs;
  std::string objdump;  // `objdump -d` of the program
};
// Builds `source` as prog.elf in the folder and runs it; also the exec log and the disassembly.
RiscvRun runRiscvProgram(const TempFolder& folder, const std::string& source);

// The executed PCs of a qemu exec log, in order.
std::vector<std::uint64_t> qemuExecutedPcs(const std::string& logText);

// Instruction start -> the next instruction's start, from `objdump -d` text.
std::map<std::uint64_t, std::uint64_t> objdumpSuccessors(const std::string& objdumpText);

struct SizedSymbol {
  std::string name;
  std::uint64_t start = 0;
  std::uint64_t size = 0;
};
// The code symbols with a size from `nm -S` text.
std::vector<SizedSymbol> nmCodeSymbols(const std::string& nmText);

// The events of an executed PC sequence: an instruction whose successor in the trace is not its successor in the
// program is a branch event (source = it, target = the traced successor, itself the one history entry); the
// instructions between two such make one linear event. History values are the running instruction number.
std::vector<std::shared_ptr<TraceEvent>> eventsFromPcs(const EventMaker& maker, int source, int context,
                                                       const std::vector<std::uint64_t>& pcs,
                                                       const std::map<std::uint64_t, std::uint64_t>& successors);

}  // namespace processortest
}  // namespace vexaov
