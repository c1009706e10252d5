/*
 * Produces program trace events from a real riscv64 program run. runRiscvProgram compiles the
 * source, runs it under qemu with per-instruction exec logging, and collects the logged PCs and
 * the objdump disassembly. objdumpSuccessors maps each disassembled instruction to the one listed
 * after it, and eventsFromPcs walks the PCs, emitting a branch event wherever the traced next PC
 * differs from that static successor. runCommand carries out every external step and reports exit
 * status and captured output.
 */
#include "processors/tests/QemuTraceEvents.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vexaov {
namespace processortest {

// Built without a runtime, _start is the entry point: the ecall with a7 = 93 and a0 = 0 is the
// Linux exit system call with status 0, the endless loop keeps control from falling off the end,
// and the volatile sink keeps the results in use.
const char* const kRiscvTestProgram = R"(
static volatile int sink;
int never_called(int x) { return x * 3 + 1; }
int factorial(int n) { return n <= 1 ? 1 : n * factorial(n - 1); }
int loop_sum(int n) {
  int s = 0;
  for (int i = 0; i < n; ++i) s += i;
  return s;
}
void _start(void) {
  sink = loop_sum(20) + factorial(6);
  register long a0 __asm__("a0") = 0;
  register long a7 __asm__("a7") = 93;
  __asm__ volatile("ecall" : : "r"(a0), "r"(a7));
  for (;;) {
  }
}
)";

bool haveRiscvTools() {
  // `command -v` fails for a missing name and && stops at the first failure, so status 0 means all
  // five tools were found; the printed paths are ignored.
  return runCommand("command -v riscv64-linux-gnu-gcc && command -v qemu-riscv64 && command -v "
                    "riscv64-linux-gnu-objdump && command -v riscv64-linux-gnu-nm && command -v "
                    "riscv64-linux-gnu-addr2line")
             .status == 0;
}

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  // Only standard output is captured, so callers append 2>&1 to capture errors as well; when popen
  // fails, status stays -1 and output is empty.
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
  const int status = pclose(pipe);
  // A command that is killed by a signal or otherwise does not exit normally reports -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

RiscvRun runRiscvProgram(const TempFolder& folder, const std::string& source) {
  RiscvRun run;
  std::ofstream(folder.file("prog.c")) << source;
  run.elf = folder.file("prog.elf");
  const std::string log = folder.file("exec.log");
  const CommandResult built =
      runCommand("riscv64-linux-gnu-gcc -g -gdwarf-4 -O0 -ffreestanding -nostdlib -static -o '" + run.elf + "' '" +
                 folder.file("prog.c") + "' 2>&1");
  if (built.status != 0) {
    run.error = "build failed: " + built.output;
    return run;
  }
  const CommandResult ran =
      runCommand("qemu-riscv64 -singlestep -d nochain,exec -D '" + log + "' '" + run.elf + "' 2>&1");
  if (ran.status != 0) {
    run.error = "run failed: " + ran.output;
    return run;
  }
  run.pcs = qemuExecutedPcs(readWholeFile(log));
  run.objdump = runCommand("riscv64-linux-gnu-objdump -d '" + run.elf + "'").output;
  return run;
}

std::vector<std::uint64_t> qemuExecutedPcs(const std::string& logText) {
  std::vector<std::uint64_t> pcs;
  std::istringstream in(logText);
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 only tests whether the line starts with "Trace ".
    if (line.rfind("Trace ", 0) != 0) continue;
    const std::size_t open = line.find('[');
    const std::size_t slash = line.find('/', open);
    if (open == std::string::npos || slash == std::string::npos) continue;
    // stoull parses hex digits and stops at the first other character, so text "1007c/..." after
    // the slash gives 0x1007c.
    pcs.push_back(std::stoull(line.substr(slash + 1), nullptr, 16));
  }
  return pcs;
}

std::map<std::uint64_t, std::uint64_t> objdumpSuccessors(const std::string& objdumpText) {
  std::vector<std::uint64_t> starts;
  std::istringstream in(objdumpText);
  for (std::string line; std::getline(in, line);) {
    // Instruction lines: blanks, hex address, ":", a tab, the encoding.
    const std::size_t colon = line.find(":\t");
    // Instruction lines begin with a blank; label lines such as "0000000000010078 <_start>:" begin
    // with a digit and are skipped.
    if (colon == std::string::npos || line.empty() || line[0] != ' ') continue;
    const std::string address = line.substr(0, colon);
    // Rejects lines whose text before the colon is anything other than blanks and lowercase hex,
    // such as headers that happen to contain ":\t".
    if (address.find_first_not_of(" 0123456789abcdef") != std::string::npos) continue;
    starts.push_back(std::stoull(address, nullptr, 16));
  }
  std::map<std::uint64_t, std::uint64_t> successors;
  // The successor is simply the next listed instruction, even across functions, so the last
  // instruction of one function maps to the first of the next.
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) successors[starts[i]] = starts[i + 1];
  // The last instruction maps to all ones, so it matches a traced next PC only if that PC is all
  // ones.
  if (!starts.empty()) successors[starts.back()] = ~std::uint64_t(0);
  return successors;
}

std::vector<SizedSymbol> nmCodeSymbols(const std::string& nmText) {
  std::vector<SizedSymbol> symbols;
  std::istringstream in(nmText);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string start, size, type, name;
    // Four fields are needed (start, size, type, name); lines with fewer fail extraction and are
    // skipped.
    if (!(fields >> start >> size >> type >> name)) continue;  // symbols without a size have three fields
    // Only text-section symbols are kept: "T" global and "t" local.
    if (type != "T" && type != "t") continue;
    symbols.push_back({name, std::stoull(start, nullptr, 16), std::stoull(size, nullptr, 16)});
  }
  return symbols;
}

std::vector<std::shared_ptr<TraceEvent>> eventsFromPcs(const EventMaker& maker, int source, int context,
                                                       const std::vector<std::uint64_t>& pcs,
                                                       const std::map<std::uint64_t, std::uint64_t>& successors) {
  std::vector<std::shared_ptr<TraceEvent>> events;
  std::uint64_t index = 0;
  std::size_t runStart = 0;
  // Emits one linear event for pcs[runStart, end), with the count end - runStart and the first
  // history value runStart, its position in the trace; an empty range emits nothing.
  const auto flushLinear = [&](std::size_t end) {
    if (end > runStart) {
      events.push_back(
          maker.linear(source, context, index++, pcs[runStart], static_cast<std::uint32_t>(end - runStart), runStart));
    }
  };
  for (std::size_t i = 0; i < pcs.size(); ++i) {
    // The last PC has no traced successor, so it is never a branch and ends up in the final linear
    // run.
    if (i + 1 == pcs.size()) break;
    const auto next = successors.find(pcs[i]);
    // A sequential step extends the current run; a PC missing from successors is always treated as
    // a branch.
    if (next != successors.end() && next->second == pcs[i + 1]) continue;
    flushLinear(i);
    // Example: pcs 10, 14, 40, 44 with successors 10→14, 14→18, 40→44. At i = 0 the run continues;
    // at i = 1 a linear event at 10 with 1 instruction (value 0) is flushed, then a branch 14→40
    // with value 1; runStart becomes 2, the loop stops at i = 3, and a final linear event at 40
    // with 2 instructions (values 2, 3) follows.
    events.push_back(maker.branch(source, context, index++, pcs[i], pcs[i], pcs[i + 1], 1, i));
    runStart = i + 1;
  }
  flushLinear(pcs.size());
  return events;
}

}  // namespace processortest
}  // namespace vexaov
