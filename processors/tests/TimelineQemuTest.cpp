// The timeline over real code: a small RISC-V program run under qemu-user, its executed PCs turned into events and
// loaded through the symbol services. The functions must match `nm -S` and the instruction counts per function
// the trace itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "processors/TimelineProcessor.h"
#include "processors/tests/ProcessorTestSupport.h"
#include "processors/tests/QemuTraceEvents.h"
#include "sym.services/SymbolServices.h"
#include "testing/TestRequirements.h"

namespace vexaov {
namespace {

using namespace processortest;

TEST(TimelineQemuTest, FunctionsAndInstructionCountsMatchTheRun) {
  // The test needs the RISC-V cross compiler, binutils and qemu-riscv64 before it builds and runs
  // the program.
  KT9_REQUIRE_COMMANDS("binutils-riscv64-linux-gnu gcc-riscv64-linux-gnu qemu-user", "riscv64-linux-gnu-gcc", "qemu-riscv64", "riscv64-linux-gnu-objdump",
                       "riscv64-linux-gnu-nm", "riscv64-linux-gnu-addr2line");
  TempFolder folder;
  const RiscvRun run = runRiscvProgram(folder, kRiscvTestProgram);
  ASSERT_EQ(run.error, "");
  const std::string& elf = run.elf;
  const std::vector<std::uint64_t>& pcs = run.pcs;
  // The successors are keyed by instruction address, so the check below proves that every traced
  // PC starts a disassembled instruction before any event is built from it.
  const auto successors = objdumpSuccessors(run.objdump);
  // The nm -S symbols, with their sizes, are the reference for both the Functions section and the
  // per-function counts.
  std::vector<SizedSymbol> symbols = nmCodeSymbols(runCommand("riscv64-linux-gnu-nm -S '" + elf + "'").output);
  ASSERT_GT(pcs.size(), 100u);
  ASSERT_GE(symbols.size(), 4u);
  for (std::uint64_t pc : pcs) ASSERT_TRUE(successors.count(pc)) << "not an instruction start: " << pc;

  // A single source, id 0, named CORE_RV_0. The events from the PCs go into a timeline whose
  // output is trace.csv, and processingFinished writes trace.timeline beside it.
  EventMaker maker(ov_sym_service::get_executable_for_images({elf}, "RISCV"));
  maker.addSource(0, "CORE_RV_0");
  TimelineProcessor timeline(folder.file("trace.csv"), 0);
  for (const auto& event : eventsFromPcs(maker, 0, 1, pcs, successors)) timeline.processTraceEvent(event);
  timeline.processingFinished();
  const std::string report = readWholeFile(folder.file("trace.timeline"));

  // "**Functions" lines against nm.
  std::vector<SizedSymbol> functions;
  std::map<std::string, std::uint64_t> counted;
  std::istringstream in(report);
  bool inFunctions = false, inData = false;
  // A small state machine: the **Functions block ends at its first empty line, and after **Data
  // only records starting with "0 " are counted.
  for (std::string line; std::getline(in, line);) {
    if (line == "**Functions") {
      inFunctions = true;
      continue;
    }
    if (line == "**Data") {
      inData = true;
      continue;
    }
    if (inFunctions) {
      if (line.empty()) {
        inFunctions = false;
        continue;
      }
      // A function line reads "name",start,size. The name lies between the first quote and the
      // `",` sequence. For example, "square",4096,20 gives the name square, start 4096 and size
      // 20.
      const std::size_t close = line.find("\",");
      SizedSymbol function;
      function.name = line.substr(1, close - 1);
      std::istringstream numbers(line.substr(close + 2));
      char comma;
      numbers >> function.start >> comma >> function.size;
      functions.push_back(function);
    } else if (inData && line.rfind("0 ", 0) == 0) {
      std::istringstream fields(line.substr(2));
      std::uint64_t address = 0, index = 0, count = 0;
      fields >> address >> index >> count;
      for (const SizedSymbol& symbol : symbols) {
        if (address >= symbol.start && address < symbol.start + symbol.size) counted[symbol.name] += count;
      }
    }
  }
  // Both lists are sorted by start and then name, so they can be compared element by element
  // whatever order the report used.
  const auto byStart = [](const SizedSymbol& a, const SizedSymbol& b) {
    return std::tie(a.start, a.name) < std::tie(b.start, b.name);
  };
  std::sort(symbols.begin(), symbols.end(), byStart);
  std::sort(functions.begin(), functions.end(), byStart);
  ASSERT_EQ(functions.size(), symbols.size()) << report.substr(0, 2000);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    SCOPED_TRACE(symbols[i].name);
    EXPECT_EQ(functions[i].name, symbols[i].name);
    EXPECT_EQ(functions[i].start, symbols[i].start);
    EXPECT_EQ(functions[i].size, symbols[i].size);
  }

  // Instruction counts of the "0" records per function against the trace.
  std::map<std::string, std::uint64_t> traced;
  // Each traced PC counts once for the symbol that contains it. Because counted must equal this
  // map exactly, the timeline can neither drop an executed instruction nor count one twice.
  for (std::uint64_t pc : pcs) {
    for (const SizedSymbol& symbol : symbols) {
      if (pc >= symbol.start && pc < symbol.start + symbol.size) ++traced[symbol.name];
    }
  }
  EXPECT_EQ(counted, traced);
  // never_called has no entry here, and counted equals traced, so the timeline counted nothing for
  // it either.
  EXPECT_EQ(traced.count("never_called"), 0u);
  EXPECT_GT(traced["factorial"], 0u);
  EXPECT_GT(traced["loop_sum"], 100u);
}

}  // namespace
}  // namespace vexaov
