// The code coverage report over real code: a RISC-V program of two source files, one of which never runs, traced
// under qemu-user and turned into events. Every expected column comes from the trace and the cross binutils
// (objdump -d for instructions and conditional branches, nm -S for functions and sizes, addr2line for lines).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "processors/CodeCoverageProcessor.h"
#include "processors/tests/ProcessorTestSupport.h"
#include "processors/tests/QemuTraceEvents.h"
#include "sym.services/SymbolServices.h"
#include "testing/TestRequirements.h"

namespace vexaov {
namespace {

using namespace processortest;

// The second file: nothing here runs.
const char* const kIdle = R"(
int idle_twice(int x) {
  if (x > 3)
    return x * 2;
  return x;
}
int idle_sum(int n) {
  int s = 0;
  for (int i = 0; i < n; ++i)
    s += i;
  return s;
}
)";

// Mnemonics counted as conditional branches, including the pseudo-instruction forms objdump may
// print. Unconditional jumps, calls and returns are absent, so they never count toward decision
// coverage.
const std::set<std::string> kConditionalBranches = {"beq",  "bne",  "blt",  "bge",  "bltu", "bgeu", "beqz", "bnez",
                                                    "blez", "bgez", "bltz", "bgtz", "bgt",  "ble",  "bgtu", "bleu"};

// What the oracle knows of one instruction: the listing supplies the address and conditional flag,
// and addLines supplies the file and line.
struct OracleInstruction {
  std::uint64_t address = 0;
  bool conditional = false;
  std::string file;  // base name from addr2line
  // 0 when addr2line gave no usable number; such an instruction still counts as an instruction but
  // not toward any line.
  std::uint32_t line = 0;
};

// The text after the last slash, or the whole path when there is none: "a/b/prog.c" gives
// "prog.c".
std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Address and conditional flag of every instruction in objdump's listing.
std::vector<OracleInstruction> objdumpInstructions(const std::string& text) {
  std::vector<OracleInstruction> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // An instruction line is a space-padded hex address, a colon and a tab, then the encoding, a
    // tab and the mnemonic. Label and header lines do not start with a space and are skipped.
    const std::size_t colon = line.find(":\t");
    if (colon == std::string::npos || line.empty() || line[0] != ' ') continue;
    const std::string address = line.substr(0, colon);
    // Rejects lines whose text before the colon is anything but spaces and hex digits.
    if (address.find_first_not_of(" 0123456789abcdef") != std::string::npos) continue;
    // The mnemonic follows the second tab, after the encoding field.
    const std::size_t mnemonicAt = line.find('\t', colon + 2);
    if (mnemonicAt == std::string::npos) continue;
    std::istringstream rest(line.substr(mnemonicAt + 1));
    std::string mnemonic;
    rest >> mnemonic;
    OracleInstruction instruction;
    // Base-16 parsing skips the leading spaces of the padded address.
    instruction.address = std::stoull(address, nullptr, 16);
    instruction.conditional = kConditionalBranches.count(mnemonic) != 0;
    result.push_back(instruction);
  }
  return result;
}

// Fills file and line of each instruction from addr2line (one output line per address).
void addLines(const std::string& elf, std::vector<OracleInstruction>& instructions) {
  // One addr2line run covers all addresses. It prints one line per address in the same order, and
  // the second loop relies on that order to pair them.
  std::string command = "riscv64-linux-gnu-addr2line -e '" + elf + "'";
  // Room for a space, "0x", 16 hex digits and the terminator.
  char hex[24];
  for (const auto& instruction : instructions) {
    std::snprintf(hex, sizeof hex, " 0x%llx", static_cast<unsigned long long>(instruction.address));
    command += hex;
  }
  std::istringstream out(runCommand(command).output);
  for (auto& instruction : instructions) {
    std::string line;
    std::getline(out, line);
    line = line.substr(0, line.find(' '));  // drops " (discriminator n)"
    const std::size_t colon = line.rfind(':');
    instruction.file = baseName(line.substr(0, colon));
    const std::string number = line.substr(colon + 1);
    // Only an all-digit, non-empty number is parsed; "?" and empty text both give 0.
    instruction.line = number.find_first_not_of("0123456789") == std::string::npos && !number.empty()
                           ? static_cast<std::uint32_t>(std::stoul(number))
                           : 0;
  }
}

std::string fixed2(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A zero whole gives "0.00" instead of dividing by zero; 1 of 3 gives "33.33".
std::string percent(std::uint64_t part, std::uint64_t whole) {
  return fixed2(whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole) * 100.0);
}

// The columns compared: Covered ASM %, Total ASM instructions, the three source %, Total lines, decision, Size.
struct Columns {
  // instructions counts a function's instructions and executed those run at least once. lines
  // counts distinct source lines, of which coveredLines ran fully and partialLines partly.
  // branches counts conditional branches and directions the taken and not-taken outcomes seen, 0
  // to 2 per branch. size is the nm size and time the total run count.
  std::uint64_t instructions = 0, executed = 0, lines = 0, coveredLines = 0, partialLines = 0;
  std::uint64_t branches = 0, directions = 0, size = 0, time = 0;

  void add(const Columns& other) {
    instructions += other.instructions;
    executed += other.executed;
    lines += other.lines;
    coveredLines += other.coveredLines;
    partialLines += other.partialLines;
    branches += other.branches;
    directions += other.directions;
    size += other.size;
    time += other.time;
  }
  // `neverRunFile`: the rows of a file none of whose code ran show no decision coverage.
  std::vector<std::string> fields(bool withTime, bool neverRunFile) const {
    const auto share = [this](std::uint64_t part) {
      // All three source percentages are shares of the distinct line count, and the not-covered
      // one is what remains of 100.
      return lines == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(lines) * 100.0;
    };
    // The field order matches reportFields. Decision coverage is directions over two per branch: 3
    // branches with 4 directions seen give "66.67". No branch or a never-run file gives "N/A", and
    // Time shows "-" when it is not compared.
    return {percent(executed, instructions),
            std::to_string(instructions),
            fixed2(share(coveredLines)),
            fixed2(share(partialLines)),
            fixed2(100.0 - share(coveredLines) - share(partialLines)),
            std::to_string(lines),
            branches == 0 || neverRunFile ? "N/A" : percent(directions, 2 * branches),
            withTime ? std::to_string(time) : "-",
            std::to_string(size)};
  }
};

// Report row -> the compared fields (2 = Covered ASM %, 4, 5, 6, 7, 8, 9, 10 = Time, 11 = Size, zero-based).
std::vector<std::string> reportFields(const std::vector<std::string>& row, bool withTime) {
  // Index 3 is skipped. An uncompared Time becomes "-", the placeholder that fields uses, so the
  // two vectors match on that slot.
  return {row[2], row[4], row[5], row[6], row[7], row[8], row[9], withTime ? row[10] : "-", row[11]};
}

// Rows of the report's summary: kind ("File" or "Function"), name, fields.
struct Row {
  std::string kind, name;
  std::vector<std::string> fields;
};
// Reads from the line "*0" to the first empty line after it. A row's kind is its first quoted text
// and its name the quoted text after ': "'. Fields are the quoted texts from the name on, one per
// "; " separator, so the name itself is field 0.
std::vector<Row> summaryRows(const std::string& report) {
  std::vector<Row> rows;
  std::istringstream in(report);
  bool inSummary = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "*0") {
      inSummary = true;
      continue;
    }
    if (!inSummary) continue;
    if (line.empty()) break;
    Row row;
    row.kind = line.substr(1, line.find('"', 1) - 1);
    const std::size_t body = line.find(": \"") + 3;
    row.name = line.substr(body, line.find('"', body) - body);
    std::string rest = line.substr(body - 1);
    for (std::size_t at = 0; at < rest.size();) {
      const std::size_t open = rest.find('"', at);
      const std::size_t close = rest.find('"', open + 1);
      if (open == std::string::npos || close == std::string::npos) break;
      row.fields.push_back(rest.substr(open + 1, close - open - 1));
      at = rest.find("; ", close);
      if (at == std::string::npos) break;
    }
    rows.push_back(row);
  }
  return rows;
}

// Builds the program and traces it one instruction at a time. Every expected column comes from the
// trace and binutils output alone. The same trace then goes through the processor with and without
// timestamps, and each summary row is compared.
TEST(CodeCoverageQemuTest, ColumnsMatchTheTraceAndTheCrossBinutils) {
  KT9_REQUIRE_COMMANDS("binutils-riscv64-linux-gnu gcc-riscv64-linux-gnu qemu-user", "riscv64-linux-gnu-gcc", "qemu-riscv64", "riscv64-linux-gnu-objdump",
                       "riscv64-linux-gnu-nm", "riscv64-linux-gnu-addr2line");
  TempFolder folder;
  std::ofstream(folder.file("prog.c")) << kRiscvTestProgram;
  std::ofstream(folder.file("idle.c")) << kIdle;
  const std::string elf = folder.file("prog.elf");
  const std::string log = folder.file("exec.log");
  // -O0 with DWARF line info gives addr2line a line for the code. -nostdlib and -static keep the
  // image to the two files' own functions, which the symbol count below depends on.
  ASSERT_EQ(runCommand("cd '" + folder.path() +
                       "' && riscv64-linux-gnu-gcc -g -gdwarf-4 -O0 -ffreestanding -nostdlib -static -o prog.elf "
                       "prog.c idle.c 2>&1")
                .status,
            0);
  // -singlestep makes each translated block one instruction, and nochain stops blocks from jumping
  // to each other without being logged. The exec log therefore has one entry per executed
  // instruction.
  ASSERT_EQ(runCommand("qemu-riscv64 -singlestep -d nochain,exec -D '" + log + "' '" + elf + "' 2>&1").status, 0);
  const std::vector<std::uint64_t> pcs = qemuExecutedPcs(readWholeFile(log));
  const std::string listing = runCommand("riscv64-linux-gnu-objdump -d '" + elf + "'").output;
  // Used below as each instruction's fall-through address: a next pc equal to it means not taken.
  const auto successors = objdumpSuccessors(listing);
  std::vector<OracleInstruction> instructions = objdumpInstructions(listing);
  addLines(elf, instructions);
  const std::vector<SizedSymbol> symbols = nmCodeSymbols(runCommand("riscv64-linux-gnu-nm -S '" + elf + "'").output);
  ASSERT_GT(pcs.size(), 100u);
  // Six code symbols are expected; the function and file rows checked later depend on this count.
  ASSERT_EQ(symbols.size(), 6u);

  // Expected columns per function, and per file as the sum of its functions.
  std::map<std::uint64_t, std::uint64_t> runs;
  std::set<std::uint64_t> taken, notTaken;
  for (std::size_t i = 0; i < pcs.size(); ++i) {
    ++runs[pcs[i]];
    // Each pc but the last is classed by the pc that follows it in the trace, and a pc seen both
    // ways lands in both sets. Only conditional branches read the sets.
    if (i + 1 < pcs.size()) (successors.at(pcs[i]) == pcs[i + 1] ? notTaken : taken).insert(pcs[i]);
  }
  std::map<std::string, Columns> functions;
  std::map<std::string, std::string> fileOf;
  std::map<std::string, Columns> files;
  for (const SizedSymbol& symbol : symbols) {
    Columns& c = functions[symbol.name];
    c.size = symbol.size;
    std::map<std::uint32_t, std::pair<int, int>> lines;  // line -> (instructions, of them run)
    for (const OracleInstruction& instruction : instructions) {
      // Half-open, matching nm's start and size.
      if (instruction.address < symbol.start || instruction.address >= symbol.start + symbol.size) continue;
      const bool ran = runs.count(instruction.address) != 0;
      ++c.instructions;
      c.executed += ran;
      // The expected Time is the sum of run counts, the figure compared against the report in the
      // run without timestamps.
      c.time += ran ? runs[instruction.address] : 0;
      if (instruction.conditional) {
        ++c.branches;
        // Adds 0, 1 or 2 per branch: a branch both taken and fallen through adds 2.
        c.directions += taken.count(instruction.address) + notTaken.count(instruction.address);
      }
      // An instruction without a line counts in the ASM columns only.
      if (instruction.line != 0) {
        ++lines[instruction.line].first;
        lines[instruction.line].second += ran;
      }
      // The function's file comes from its instructions, and the last one seen wins.
      fileOf[symbol.name] = instruction.file;
    }
    c.lines = lines.size();
    for (const auto& line : lines) {
      // A line is covered when all its instructions ran and partial when some but not all did; a
      // line with none run counts only in lines.
      c.coveredLines += line.second.second == line.second.first;
      c.partialLines += line.second.second > 0 && line.second.second < line.second.first;
    }
    // File columns are the sums of their functions' columns.
    files[fileOf[symbol.name]].add(c);
  }
  // Checks on the oracle itself: the idle function belongs to idle.c and never ran, and loop_sum
  // saw more than one branch direction.
  ASSERT_EQ(fileOf["idle_sum"], "idle.c");
  ASSERT_EQ(functions["idle_sum"].executed, 0u);
  ASSERT_GT(functions["loop_sum"].directions, 1u);

  std::vector<std::vector<Row>> reports;  // without and with timestamps
  for (const bool timestamps : {false, true}) {
    SCOPED_TRACE(timestamps);
    // Here the symbol service loads the real ELF rather than a hand-built image.
    EventMaker maker(ov_sym_service::get_executable_for_images({elf}, "RISCV"));
    maker.addSource(0, "CORE_RV_0");
    auto processor =
        std::make_shared<CodeCoverageProcessor>(folder.file("run.csv"), TraceGeneratorTimestamps{{0, timestamps}}, 0);
    // Both runs use the same trace; only source 0's timestamp setting differs.
    for (const auto& event : eventsFromPcs(maker, 0, 1, pcs, successors)) processor->processTraceEvent(event);
    processor->processingFinished();
    const std::string report = readWholeFile(folder.file("run.flatprofiler"));
    const std::vector<Row> rows = summaryRows(report);
    // Two file rows plus one row per function.
    ASSERT_EQ(rows.size(), 2u + symbols.size()) << report.substr(0, 4000);
    std::string file;
    std::set<std::string> seen;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      ASSERT_EQ(row.fields.size(), 12u);
      if (row.kind == "File") {
        // A file row sets the file for the function rows that follow it.
        file = baseName(row.name);
        ASSERT_TRUE(files.count(file));
        // Time is compared only without timestamps, and the never-run flag follows the file's
        // executed count.
        EXPECT_EQ(reportFields(row.fields, !timestamps), files[file].fields(!timestamps, files[file].executed == 0));
      } else {
        ASSERT_TRUE(functions.count(row.name));
        EXPECT_EQ(fileOf[row.name], file);
        EXPECT_EQ(reportFields(row.fields, !timestamps),
                  functions[row.name].fields(!timestamps, files[file].executed == 0));
        seen.insert(row.name);
      }
    }
    EXPECT_EQ(seen.size(), symbols.size());
    // idle.c is the not-covered file, listed after the covered one.
    EXPECT_EQ(baseName(rows[0].name), "prog.c");
    // The idle.c row is third from the end, followed by its two function rows.
    EXPECT_EQ(baseName(rows[rows.size() - 3].name), "idle.c");
    // Raw field 10 is Time, which is 0 for code that never ran.
    EXPECT_EQ(rows[rows.size() - 3].fields[10], "0");
    reports.push_back(rows);
  }
  // Apart from Time the two runs agree row for row.
  ASSERT_EQ(reports[0].size(), reports[1].size());
  // Each row must match the other run in every compared column except Time.
  for (std::size_t i = 0; i < reports[0].size(); ++i) {
    EXPECT_EQ(reportFields(reports[0][i].fields, false), reportFields(reports[1][i].fields, false));
  }
}

}  // namespace
}  // namespace vexaov
