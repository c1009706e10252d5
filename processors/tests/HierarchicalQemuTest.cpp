// The profiler over real code: a small RISC-V program run under qemu-user in instruction-count mode. From the
// trace and `objdump -d` alone (calls and returns by mnemonic) the test computes per function the calls, the
// exclusive time (its executed instructions) and the inclusive time (instructions executed while it is on the
// stack, once under recursion), and per caller and callee the calls; the reports must agree. The call counts are
// also checked against callgrind on a native build of the same functions.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "processors/HierarchicalProcessor.h"
#include "processors/tests/ProcessorTestSupport.h"
#include "processors/tests/QemuTraceEvents.h"
#include "sym.services/SymbolServices.h"
#include "testing/TestRequirements.h"

namespace vexaov {
namespace {

using namespace processortest;

const char* const kFunctions = R"(
static volatile int sink;
int bump(int x) { return x + 1; }
int loop(int n) {
  int s = 0;
  for (int i = 0; i < n; ++i) s = bump(s);
  return s;
}
int fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }
int work(void) { return loop(5) + fact(5); }
)";

const char* const kRiscvEntry = R"(
void _start(void) {
  sink = work();
  register long a0 __asm__("a0") = 0;
  register long a7 __asm__("a7") = 93;
  __asm__ volatile("ecall" : : "r"(a0), "r"(a7));
  for (;;) {
  }
}
)";

const char* const kNativeEntry = R"(
int main(void) {
  sink = work();
  return 0;
}
)";

using CallPair = std::pair<std::string, std::string>;

struct FunctionFigures {
  std::uint64_t calls = 0, exclusive = 0, inclusive = 0;
  bool operator==(const FunctionFigures& o) const {
    return calls == o.calls && exclusive == o.exclusive && inclusive == o.inclusive;
  }
};

std::ostream& operator<<(std::ostream& out, const FunctionFigures& f) {
  return out << "{calls " << f.calls << ", exclusive " << f.exclusive << ", inclusive " << f.inclusive << "}";
}

struct Figures {
  std::map<std::string, FunctionFigures> functions;
  std::map<CallPair, std::uint64_t> pairCalls;
};

struct DisassembledInstruction {
  std::string function;
  std::string mnemonic;
  std::string operands;
};

// Instruction start -> its function and mnemonic, from `objdump -d` text.
std::map<std::uint64_t, DisassembledInstruction> disassembly(const std::string& text) {
  std::map<std::uint64_t, DisassembledInstruction> result;
  const std::regex header(R"(^[0-9a-f]+ <([^>]+)>:$)");
  const std::regex instruction(R"(^\s+([0-9a-f]+):\t[0-9a-f ]+\t(\S+)\t?(.*)$)");
  std::istringstream in(text);
  std::string function;
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, match, header)) {
      function = match[1];
    } else if (std::regex_match(line, match, instruction)) {
      result[std::stoull(match[1], nullptr, 16)] = {function, match[2], match[3]};
    }
  }
  return result;
}

bool isCall(const DisassembledInstruction& i) {
  if (i.mnemonic == "call") return true;
  return (i.mnemonic == "jal" || i.mnemonic == "jalr") && i.operands.rfind("zero,", 0) != 0;
}
bool isReturn(const DisassembledInstruction& i) { return i.mnemonic == "ret"; }

// A shadow stack walked along the trace: an instruction belongs to the top function; a call instruction belongs
// to the caller and its successor enters the callee; a return belongs to the callee and leaves it.
Figures figuresFromTrace(const std::vector<std::uint64_t>& pcs,
                         const std::map<std::uint64_t, DisassembledInstruction>& code) {
  Figures figures;
  std::vector<std::string> stack;
  bool entering = true;
  std::string caller;
  for (std::uint64_t pc : pcs) {
    const DisassembledInstruction& instruction = code.at(pc);
    if (entering) {
      ++figures.functions[instruction.function].calls;
      if (!stack.empty()) ++figures.pairCalls[CallPair(stack.back(), instruction.function)];
      stack.push_back(instruction.function);
      entering = false;
    }
    ++figures.functions[stack.back()].exclusive;
    for (const std::string& open : std::set<std::string>(stack.begin(), stack.end())) {
      ++figures.functions[open].inclusive;
    }
    if (isCall(instruction)) {
      entering = true;
    } else if (isReturn(instruction)) {
      stack.pop_back();
    }
  }
  return figures;
}

std::vector<std::string> quotedCells(const std::string& line) {
  std::vector<std::string> cells;
  const std::regex cell("\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), cell); it != std::sregex_iterator(); ++it) {
    cells.push_back((*it)[1]);
  }
  return cells;
}

// Function rows and call-pair rows of the .perf report (a pair is listed in both of its functions' blocks).
Figures figuresFromPerf(const std::string& text) {
  Figures figures;
  std::map<std::tuple<std::string, std::string, std::string>, std::uint64_t> pairs;
  std::istringstream in(text);
  bool data = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "**Data") data = true;
    if (!data) continue;
    const std::vector<std::string> cells = quotedCells(line);
    if (line.rfind("\"Function\": ", 0) == 0) {
      FunctionFigures& f = figures.functions[cells.at(1)];
      f.calls = std::stoull(cells.at(2));
      f.inclusive = std::stoull(cells.at(3));
      f.exclusive = std::stoull(cells.at(8));
    } else if (line.rfind("\"Call Pair\": ", 0) == 0) {
      pairs[std::make_tuple(cells.at(1), cells.at(2), cells.back())] = std::stoull(cells.at(3));
    }
  }
  for (const auto& pair : pairs) {
    figures.pairCalls[CallPair(std::get<0>(pair.first), std::get<1>(pair.first))] += pair.second;
  }
  return figures;
}

// Calls per (caller, callee) of the .calltree rows.
std::map<CallPair, std::uint64_t> callTreeCalls(const std::string& text) {
  std::map<CallPair, std::uint64_t> calls;
  std::istringstream in(text);
  bool data = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "**Data") data = true;
    if (!data || line.rfind("\"Call Pair\": ", 0) != 0) continue;
    const std::vector<std::string> cells = quotedCells(line);
    if (cells.at(3) == "<START>") continue;
    calls[CallPair(cells.at(3), cells.at(7))] += std::stoull(cells.at(8));
  }
  return calls;
}

// Calls per (caller, callee) from `callgrind_annotate --tree=caller`: "< file:caller (Nx)" lines above the
// "* file:callee" line.
std::map<CallPair, std::uint64_t> callgrindCalls(const std::string& text) {
  std::map<CallPair, std::uint64_t> calls;
  const std::regex callerLine(R"(<\s+\S+:(\w+) \((\d+)x\))");
  const std::regex calleeLine(R"(\*\s+\S+:(\w+) \[)");
  std::vector<std::pair<std::string, std::uint64_t>> callers;
  std::istringstream in(text);
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, match, callerLine)) {
      callers.emplace_back(match[1], std::stoull(match[2]));
    } else if (std::regex_search(line, match, calleeLine)) {
      for (const auto& caller : callers) calls[CallPair(caller.first, match[1])] += caller.second;
      callers.clear();
    }
  }
  return calls;
}

TEST(HierarchicalQemuTest, ReportsAgreeWithTheTraceAndCallgrind) {
  KT9_REQUIRE_COMMANDS("binutils-riscv64-linux-gnu gcc-riscv64-linux-gnu qemu-user", "riscv64-linux-gnu-gcc", "qemu-riscv64", "riscv64-linux-gnu-objdump",
                       "riscv64-linux-gnu-nm", "riscv64-linux-gnu-addr2line");
  TempFolder folder;
  const RiscvRun run = runRiscvProgram(folder, std::string(kFunctions) + kRiscvEntry);
  ASSERT_EQ(run.error, "");
  const std::string& elf = run.elf;
  const std::vector<std::uint64_t>& pcs = run.pcs;
  const std::string& objdump = run.objdump;
  ASSERT_GT(pcs.size(), 100u);

  const Figures expected = figuresFromTrace(pcs, disassembly(objdump));
  EXPECT_EQ(expected.pairCalls.at(CallPair("loop", "bump")), 5u);
  EXPECT_EQ(expected.pairCalls.at(CallPair("work", "fact")), 1u);
  EXPECT_EQ(expected.pairCalls.at(CallPair("fact", "fact")), 4u);

  EventMaker maker(ov_sym_service::get_executable_for_images({elf}, "RISCV"));
  maker.addSource(0, "CORE_RV_0");
  HierarchicalProcessor profiler(folder.file("trace.csv"), {{0, false}}, 0);
  for (const auto& event : eventsFromPcs(maker, 0, 1, pcs, objdumpSuccessors(objdump))) {
    profiler.processTraceEvent(event);
  }
  profiler.processingFinished();
  const Figures reported = figuresFromPerf(readWholeFile(folder.file("trace.perf")));
  EXPECT_EQ(reported.functions, expected.functions);
  EXPECT_EQ(reported.pairCalls, expected.pairCalls);
  EXPECT_EQ(callTreeCalls(readWholeFile(folder.file("trace.calltree"))), expected.pairCalls);

  KT9_REQUIRE_COMMANDS("gcc", "gcc");
  KT9_REQUIRE_COMMANDS("valgrind", "valgrind", "callgrind_annotate");
  std::ofstream(folder.file("native.c")) << kFunctions << kNativeEntry;
  const std::string native = folder.file("native");
  ASSERT_EQ(runCommand("gcc -O0 -g -o '" + native + "' '" + folder.file("native.c") + "' 2>&1").status, 0);
  const std::string out = folder.file("callgrind.out");
  ASSERT_EQ(
      runCommand("valgrind --tool=callgrind --separate-recs=1 --callgrind-out-file='" + out + "' '" + native + "' 2>&1")
          .status,
      0);
  const std::map<CallPair, std::uint64_t> callgrind =
      callgrindCalls(runCommand("callgrind_annotate --tree=caller '" + out + "'").output);
  for (const CallPair& pair :
       {CallPair("loop", "bump"), CallPair("work", "fact"), CallPair("fact", "fact"), CallPair("work", "loop")}) {
    SCOPED_TRACE(pair.first + " -> " + pair.second);
    EXPECT_EQ(callgrind.at(pair), expected.pairCalls.at(pair));
  }
}

}  // namespace
}  // namespace vexaov
