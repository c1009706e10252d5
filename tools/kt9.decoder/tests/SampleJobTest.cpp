// The sample job's kt9.decoder commands (taken from scripts/run-sample.sh) on the bundled ETMv4 and Nexus samples,
// each checked against the answers its make script captured from the traced run (samples/make_etm_sample.sh,
// samples/make_nexus_sample.sh): the executed addresses and taken branches from qemu, the function and source line
// of every instruction from addr2line, the code symbols from nm. The rows, the coverage, profile and timeline
// reports must all tell that same run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::string kSource = KT9_SOURCE_DIR;

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::uint64_t hex(const std::string& text) { return std::stoull(text, nullptr, 16); }

// A bundled sample: its trace file's stem, and what its decoder makes of a run by its own rules.
struct Sample {
  const char* name;
  // Function Call and Function Return rows for calls and returns; else every taken branch is a Branch row.
  bool callRows;
  // The first row is the sync marker: a Linear row of the first traced instruction, which the next row repeats
  // and the reports count once more.
  bool syncMarker;
  // Linear rows named after a function of the program, at least.
  int functionRows;
};

std::ostream& operator<<(std::ostream& out, const Sample& sample) { return out << sample.name; }

// A taken branch by its mnemonic and operands (objdump's, without blanks after commas): AArch64 `bl`/`blr` call;
// on RISC-V a jump that writes the link register ra or t0 calls, and a jump that writes neither and reads ra or t0
// returns.
enum class BranchKind { Call, Return, Other };

BranchKind kindOf(const std::string& mnemonic, const std::string& operands) {
  const auto isLink = [](const std::string& reg) { return reg == "ra" || reg == "t0"; };
  if (mnemonic == "bl" || mnemonic == "blr" || mnemonic == "c.jal" || mnemonic == "c.jalr") return BranchKind::Call;
  if (mnemonic == "c.jr") return isLink(operands) ? BranchKind::Return : BranchKind::Other;
  if (mnemonic == "jal" || mnemonic == "jalr") {
    if (isLink(operands.substr(0, operands.find(',')))) return BranchKind::Call;
    const std::size_t open = operands.find('(');
    if (mnemonic == "jalr" && open != std::string::npos &&
        isLink(operands.substr(open + 1, operands.find(')') - open - 1)))
      return BranchKind::Return;
  }
  return BranchKind::Other;
}

// What the tools said about the sample program and its run.
struct Answers {
  std::vector<std::uint64_t> executed;
  struct Branch {
    std::uint64_t source, target;
    BranchKind kind;
  };
  std::vector<Branch> branches;
  struct Place {
    std::string function;
    unsigned line = 0;  // 0 where addr2line names no line ("?")
  };
  std::map<std::uint64_t, Place> places;  // every instruction of the program
  struct Symbol {
    std::uint64_t start, size;
  };
  std::map<std::string, Symbol> symbols;
  std::map<std::string, unsigned> calls;  // calls of every function in the run

  const std::string& functionAt(std::uint64_t address) const {
    static const std::string none = "(no instruction)";
    auto it = places.find(address);
    return it == places.end() ? none : it->second.function;
  }
  // The address of the instruction after the one at `address`.
  std::uint64_t nextAddress(std::uint64_t address) const {
    auto it = places.upper_bound(address);
    return it == places.end() ? address + 4 : it->first;
  }
};

Answers readAnswers(const std::string& folder) {
  Answers answers;
  for (const std::string& line : linesOf(readText(folder + "executed.txt"))) answers.executed.push_back(hex(line));
  // "<source> <target> <mnemonic> [<operands>]"
  for (const std::string& line : linesOf(readText(folder + "branches.txt"))) {
    std::istringstream fields(line);
    std::string source, target, mnemonic, operands;
    fields >> source >> target >> mnemonic >> operands;
    answers.branches.push_back({hex(source), hex(target), kindOf(mnemonic, operands)});
  }
  // "<address> <function> <file>:<line>"
  for (const std::string& line : linesOf(readText(folder + "addr2line.txt"))) {
    std::istringstream fields(line);
    std::string address, function, place;
    fields >> address >> function >> place;
    const std::string number = place.substr(place.rfind(':') + 1);
    answers.places[hex(address)] = {function, number == "?" ? 0u : static_cast<unsigned>(std::stoul(number))};
  }
  // "<function> <calls>"
  for (const std::string& line : linesOf(readText(folder + "calls.txt"))) {
    std::istringstream fields(line);
    std::string function;
    unsigned count = 0;
    fields >> function >> count;
    answers.calls[function] = count;
  }
  // "<start> <size> <type> <name>"
  for (const std::string& line : linesOf(readText(folder + "nm.txt"))) {
    std::istringstream fields(line);
    std::string start, size, type, name;
    fields >> start >> size >> type >> name;
    answers.symbols[name] = {hex(start), hex(size)};
  }
  return answers;
}

// The sample job's kt9.decoder line of scripts/run-sample.sh for a sample, run from the repository top with the
// built program and the output folder replaced.
struct SampleRun {
  int status = -1;
  std::string printed;
  std::string folder;
  std::string output;  // the csv path; the reports are beside it
  ~SampleRun() {
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }
};

void runSampleCommand(const std::string& name, SampleRun& run) {
  std::string command;
  for (const std::string& line : linesOf(readText(kSource + "/scripts/run-sample.sh")))
    if (line.rfind("build/bin/kt9.decoder ", 0) == 0 && line.find("samples/" + name + ".bin") != std::string::npos)
      command = line;
  if (command.empty()) {
    ADD_FAILURE() << "scripts/run-sample.sh has no kt9.decoder line for samples/" << name << ".bin";
    return;
  }
  char folder[] = "/tmp/kt9_sample_job_XXXXXX";
  if (!mkdtemp(folder)) {
    ADD_FAILURE() << "no temporary folder";
    return;
  }
  run.folder = folder;
  command.replace(0, std::string("build/bin/").size(), std::string(KT9_BINARY_DIR) + "/bin/");
  command = std::regex_replace(command, std::regex(R"(\$out/)"), std::string(folder) + "/");
  const std::string printed = std::string(folder) + "/printed.txt";
  const int status = std::system(("cd '" + kSource + "' && " + command + " > '" + printed + "' 2>&1").c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.printed = readText(printed);
  run.output = std::string(folder) + "/" + name + ".csv";
}

// One csv row: Index, Source, Type, the two keys, Description, Address, Destination, Timestamp; and the
// instruction lines that follow it.
struct Row {
  std::string type, description;
  std::uint64_t address = 0, destination = 0;
  std::vector<std::uint64_t> instructions;
};

std::vector<Row> readRows(const std::string& csv) {
  std::vector<Row> rows;
  static const std::regex row(R"re(^\d+,[^,]*,([^,]*),[^,]*,[^,]*,"([^"]*)",(0x[0-9a-f]+)?,(0x[0-9a-f]+)?,)re");
  static const std::regex instruction(R"re(^,,,,,"(0x[0-9a-f]+) )re");
  std::smatch m;
  for (const std::string& line : linesOf(csv)) {
    if (std::regex_search(line, m, row)) {
      Row r;
      r.type = m[1];
      r.description = m[2];
      if (m[3].matched) r.address = hex(m[3]);
      if (m[4].matched) r.destination = hex(m[4]);
      rows.push_back(r);
    } else if (std::regex_search(line, m, instruction) && !rows.empty()) {
      rows.back().instructions.push_back(hex(m[1]));
    }
  }
  return rows;
}

bool isChangeOfFlowRow(const std::string& type) {
  return type == "Branch" || type == "Function Call" || type == "Function Return";
}

// The records of a report's data part: the quoted cells of each line, the record kind first.
std::vector<std::vector<std::string>> reportRecords(const std::string& report) {
  std::vector<std::vector<std::string>> records;
  bool data = false;
  static const std::regex cell("\"([^\"]*)\"");
  for (const std::string& line : linesOf(report)) {
    if (line == "**Data") data = true;
    if (!data || line.empty() || line[0] != '"') continue;
    std::vector<std::string> cells;
    for (std::sregex_iterator it(line.begin(), line.end(), cell), end; it != end; ++it) cells.push_back((*it)[1]);
    records.push_back(cells);
  }
  return records;
}

// The answers are read and each sample's command is run once for all cases.
class SampleJob : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    ASSERT_GT(answers().executed.size(), 100u) << "the answers of " << GetParam().name << " are missing";
    ASSERT_EQ(run().status, 0) << run().printed;
  }
  static const Answers& answers() {
    static std::map<std::string, Answers> read;
    const std::string name = GetParam().name;
    if (!read.count(name)) read[name] = readAnswers(kSource + "/samples/" + name + ".expected/");
    return read.at(name);
  }
  static const SampleRun& run() {
    static std::map<std::string, std::unique_ptr<SampleRun>> done;
    std::unique_ptr<SampleRun>& run = done[GetParam().name];
    if (!run) {
      run = std::make_unique<SampleRun>();
      runSampleCommand(GetParam().name, *run);
    }
    return *run;
  }
  static std::string report(const std::string& extension) {
    return readText(run().output.substr(0, run().output.size() - 3) + extension);
  }
  // The executed addresses as the reports count them: the sync marker's instruction once more.
  static std::vector<std::uint64_t> countedExecution() {
    std::vector<std::uint64_t> counted = answers().executed;
    if (GetParam().syncMarker) counted.insert(counted.begin(), counted.front());
    return counted;
  }
};

TEST_P(SampleJob, PrintsNoErrorOrWarning) {
  static const std::regex bad("error|warning|could not|unknown", std::regex::icase);
  for (const std::string& line : linesOf(run().printed)) EXPECT_FALSE(std::regex_search(line, bad)) << line;
}

TEST_P(SampleJob, RowsShowTheExecutedInstructionsInTheirFunctions) {
  std::vector<Row> rows = readRows(readText(run().output));
  if (GetParam().syncMarker) {
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, "Linear");
    EXPECT_EQ(rows[0].instructions, std::vector<std::uint64_t>{answers().executed.front()});
    ASSERT_FALSE(rows[1].instructions.empty());
    EXPECT_EQ(rows[1].instructions.front(), answers().executed.front());
    rows.erase(rows.begin());
  }
  std::vector<std::uint64_t> instructions;
  std::vector<Row> branches;
  int functionRows = 0;
  for (const Row& row : rows) {
    instructions.insert(instructions.end(), row.instructions.begin(), row.instructions.end());
    if (row.type == "Linear") {
      const std::string& function = answers().functionAt(row.address);
      EXPECT_EQ(row.description, "Function " + function);
      for (std::uint64_t address : row.instructions) EXPECT_EQ(answers().functionAt(address), function) << address;
      if (answers().symbols.count(function)) ++functionRows;
    } else if (isChangeOfFlowRow(row.type)) {
      branches.push_back(row);
      EXPECT_EQ(row.description, "Branch from " + answers().functionAt(row.address) + " to " +
                                     answers().functionAt(row.destination));
    } else if (row.type != "Info") {
      ADD_FAILURE() << "unexpected row " << row.type << ": " << row.description;
    }
  }
  EXPECT_EQ(instructions, answers().executed);
  ASSERT_EQ(branches.size(), answers().branches.size());
  for (std::size_t i = 0; i < branches.size(); ++i) {
    SCOPED_TRACE("branch " + std::to_string(i));
    const Answers::Branch& expected = answers().branches[i];
    EXPECT_EQ(branches[i].address, expected.source);
    EXPECT_EQ(branches[i].destination, expected.target);
    const char* type = "Branch";
    if (GetParam().callRows && expected.kind == BranchKind::Call) type = "Function Call";
    if (GetParam().callRows && expected.kind == BranchKind::Return) type = "Function Return";
    EXPECT_EQ(branches[i].type, type);
  }
  EXPECT_GE(functionRows, GetParam().functionRows);
}

// Every instruction of the program under its source line, with its execution count; per function the share of
// instructions that ran.
TEST_P(SampleJob, CoverageReportCountsEveryInstructionUnderItsLine) {
  std::map<std::uint64_t, unsigned> counts;
  for (std::uint64_t address : countedExecution()) ++counts[address];
  std::map<std::string, std::pair<unsigned, unsigned>> perFunction;  // instructions, covered
  for (const auto& place : answers().places) {
    ++perFunction[place.second.function].first;
    if (counts.count(place.first)) ++perFunction[place.second.function].second;
  }
  ASSERT_EQ(perFunction.at("never_called").second, 0u);

  std::set<std::uint64_t> listed;
  std::set<std::string> functions;
  unsigned line = 0;
  for (const auto& record : reportRecords(report("flatprofiler"))) {
    if (record[0] == "Source") {
      line = static_cast<unsigned>(std::stoul(record.at(1)));
    } else if (record[0] == "Assembly") {
      const std::uint64_t address = hex(record.at(1));
      SCOPED_TRACE(record.at(1));
      ASSERT_TRUE(answers().places.count(address));
      EXPECT_TRUE(listed.insert(address).second);
      if (answers().places.at(address).line != 0) {
        EXPECT_EQ(line, answers().places.at(address).line);
      }
      const unsigned count = counts.count(address) ? counts.at(address) : 0;
      EXPECT_EQ(record.at(5), std::to_string(count));
      EXPECT_EQ(record.at(3), count ? "covered" : "not covered");
    } else if (record[0] == "Function") {
      SCOPED_TRACE(record.at(1));
      ASSERT_TRUE(perFunction.count(record.at(1)));
      functions.insert(record.at(1));
      const auto& expected = perFunction.at(record.at(1));
      EXPECT_EQ(record.at(2), "0x" + [&] {
        std::ostringstream text;
        text << std::hex << answers().symbols.at(record.at(1)).start;
        return text.str();
      }());
      char percent[16];
      std::snprintf(percent, sizeof percent, "%.2f", 100.0 * expected.second / expected.first);
      EXPECT_EQ(record.at(3), percent);
      EXPECT_EQ(record.at(5), std::to_string(expected.first));
      if (record.at(1) == "never_called") {
        EXPECT_EQ(record.at(3), "0.00");
      }
    }
  }
  EXPECT_EQ(listed.size(), answers().places.size());
  EXPECT_EQ(functions.size(), answers().symbols.size());
}

// The calls per function are those the run made (calls.txt); each call pair is an executed call instruction (the
// first function is entered once from the start of the trace). With no timestamps the profiler's time is the
// instruction count, so a function's exclusive time is the number of its traced instructions.
TEST_P(SampleJob, ProfileReportsHaveTheCallsAndInstructionsOfTheRun) {
  using Call = std::tuple<std::string, std::string, std::uint64_t>;  // caller, callee, call site
  std::map<Call, unsigned> calls;
  std::map<std::string, unsigned> callsOf, instructionsIn;
  ++callsOf[answers().functionAt(answers().executed.front())];
  for (const auto& branch : answers().branches) {
    if (branch.kind != BranchKind::Call) continue;
    ++calls[Call(answers().functionAt(branch.source), answers().functionAt(branch.target), branch.source)];
    ++callsOf[answers().functionAt(branch.target)];
  }
  // The call instructions are the run's calls: the answers agree with each other.
  std::map<std::string, unsigned> runCalls;
  for (const auto& entry : answers().calls)
    if (entry.second != 0) runCalls.insert(entry);
  ASSERT_EQ(callsOf, runCalls);
  EXPECT_EQ(answers().calls.at("never_called"), 0u);
  for (std::uint64_t address : countedExecution()) ++instructionsIn[answers().functionAt(address)];

  std::map<std::string, unsigned> perfCalls, perfExclusive;
  std::map<Call, unsigned> perfPairs;
  for (const auto& record : reportRecords(report("perf"))) {
    if (record[0] == "Function") {
      perfCalls[record.at(1)] = static_cast<unsigned>(std::stoul(record.at(2)));
      perfExclusive[record.at(1)] = static_cast<unsigned>(std::stoul(record.at(8)));
    } else if (record[0] == "Call Pair") {
      perfPairs[Call(record.at(1), record.at(2), hex(record.back()))] = static_cast<unsigned>(std::stoul(record.at(3)));
    }
  }
  EXPECT_EQ(perfCalls, callsOf);
  EXPECT_EQ(perfExclusive, instructionsIn);
  EXPECT_EQ(perfPairs, calls);

  // The call tree has a node per call path; its counts add up per caller, call site and callee.
  std::map<Call, unsigned> treeCalls;
  for (const auto& record : reportRecords(report("calltree"))) {
    if (record[0] != "Call Pair" || record.at(3) == "<START>") continue;
    treeCalls[Call(record.at(3), record.at(7), std::stoull(record.at(4)))] +=
        static_cast<unsigned>(std::stoul(record.at(8)));
  }
  EXPECT_EQ(treeCalls, calls);
}

// The timeline names every code symbol with its address and size, and its runs of instructions, one record of
// start address and count each, replay the executed addresses.
TEST_P(SampleJob, TimelineReplaysTheRunThroughTheSymbols) {
  std::map<std::string, Answers::Symbol> functions;
  std::vector<std::uint64_t> replayed;
  enum { Before, Functions, Data } part = Before;
  static const std::regex function(R"re(^"([^"]+)",(\d+),(\d+),)re");
  std::smatch m;
  for (const std::string& line : linesOf(report("timeline"))) {
    if (line == "**Functions") part = Functions;
    if (line == "**Data") part = Data;
    if (part == Functions && std::regex_search(line, m, function)) {
      functions[m[1]] = {std::stoull(m[2]), std::stoull(m[3])};
    } else if (part == Data) {
      std::istringstream fields(line);
      std::uint64_t kind, address, context, count;
      if (!(fields >> kind >> address >> context >> count)) continue;
      for (std::uint64_t k = 0; k < count; ++k, address = answers().nextAddress(address)) replayed.push_back(address);
    }
  }
  ASSERT_EQ(functions.size(), answers().symbols.size());
  for (const auto& symbol : answers().symbols) {
    SCOPED_TRACE(symbol.first);
    ASSERT_TRUE(functions.count(symbol.first));
    EXPECT_EQ(functions.at(symbol.first).start, symbol.second.start);
    EXPECT_EQ(functions.at(symbol.first).size, symbol.second.size);
  }
  EXPECT_EQ(replayed, countedExecution());
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleJob,
                         ::testing::Values(Sample{"etm_sample", false, false, 20}, Sample{"nexus_sample", true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
