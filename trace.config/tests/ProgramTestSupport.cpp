/*
 * Drives the built kt9.config program as a shell child process and reads back what it produces.
 * runProgram sends the two streams into files of the scratch folder and pins their log times.
 * fixture fills the placeholders of the all-modules XML fixture; FixtureTarget sets up the
 * simulated target it describes, and fixtureWrites lists the writes expected from configuring it.
 * attributeValues reads a configuration file through three batched xmllint sessions: block count,
 * then block names and attribute counts, then attribute names and values.
 */
#include "ProgramTestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace kt9configtest {
namespace {

using vexaov::testing_support::readFile;
using vexaov::testing_support::writeFile;

// Both paths are fixed at compile time by pasting the KT9_BINARY_DIR and KT9_SOURCE_DIR string
// definitions onto a literal.
const char kProgram[] = KT9_BINARY_DIR "/bin/kt9.config";
const char kFixture[] = KT9_SOURCE_DIR "/trace.config/tests/fixtures/all_modules.xml";

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Only a time right after "- " at the start of a line is replaced, so "- 09:01:02.345 [x]" becomes
// "- 12:34:56.789 [x]" and runs compare with fixed text.
std::string pinClock(const std::string& text) {
  static const std::regex time(R"(^- \d\d:\d\d:\d\d\.\d\d\d \[)", std::regex::multiline);
  return std::regex_replace(text, time, "- 12:34:56.789 [");
}

// Answers of "xpath" commands in one xmllint shell session, one per command.
std::vector<std::string> xpathAnswers(const ScratchFolder& folder, const std::string& file,
                                      const std::vector<std::string>& expressions) {
  std::string script;
  // All expressions go into one script so a single xmllint process answers them in order; a
  // non-zero exit status throws.
  for (const auto& expression : expressions) script += "xpath " + expression + "\n";
  writeFile(folder.path("xpath.in"), script);
  std::string command = "xmllint --shell " + quoted(file) + " <" + quoted(folder.path("xpath.in")) + " >" +
                        quoted(folder.path("xpath.out")) + " 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("xmllint failed on " + file);
  std::vector<std::string> answers;
  std::istringstream lines(readFile(folder.path("xpath.out")));
  // xmllint prints each result as "/ > Object is a number : 3". Only number and string results are
  // kept. An empty string still matches because the space after the colon is optional.
  static const std::regex answer(R"(^/ > Object is a (number|string) : ?(.*)$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, answer)) answers.push_back(match[2]);
  }
  // Answer i only means something for expression i, so any other count, such as one caused by a
  // node-set result, throws.
  if (answers.size() != expressions.size()) throw std::runtime_error("xmllint answered in part on " + file);
  return answers;
}

// "0x1F" becomes "31"; decimal text, other words and a bare "0x" come back unchanged.
std::string decimalIfHex(const std::string& value) {
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
    return std::to_string(std::stoull(value.substr(2), nullptr, 16));
  return value;
}

}  // namespace

const char kResetTrue[] = "<BoolAttribute><Name>ResetBeforeConfig</Name><DefaultValue>true</DefaultValue></BoolAttribute>";
const char kResetText[] =
    "<StringAttribute><Name>ResetBeforeConfig</Name><DefaultValue>true</DefaultValue></StringAttribute>";

// Each argument is single-quoted for the shell, and stdin comes from /dev/null so the program
// never waits for input.
ProgramRun runProgram(const ScratchFolder& folder, const std::vector<std::string>& args) {
  std::string command = quoted(kProgram);
  for (const auto& arg : args) command += " " + quoted(arg);
  command += " >" + quoted(folder.path("stdout")) + " 2>" + quoted(folder.path("stderr")) + " </dev/null";
  int status = std::system(command.c_str());
  ProgramRun result;
  // A run that did not exit normally, for example one ended by a signal, reports -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = pinClock(readFile(folder.path("stdout")));
  result.err = pinClock(readFile(folder.path("stderr")));
  return result;
}

std::string fixture(std::uint64_t port, const std::string& method, const std::string& reset,
                    const std::vector<std::pair<std::string, std::string>>& replacements) {
  std::string text = readFile(kFixture);
  std::vector<std::pair<std::string, std::string>> all = {
      {"@PORT@", std::to_string(port)}, {"@METHOD@", method}, {"@RESET@", reset}};
  all.insert(all.end(), replacements.begin(), replacements.end());
  // Each key replaces only its first occurrence and must be present, else logic_error. The three
  // placeholders go first, so later replacements see their results.
  for (const auto& r : all) {
    auto at = text.find(r.first);
    if (at == std::string::npos) throw std::logic_error("fixture has no " + r.first);
    text.replace(at, r.first.size(), r.second);
  }
  return text;
}

FixtureTarget::FixtureTarget() {
  tctest::addSimulatedBlocks(server);
  server.addComponent(tctest::tmcAt("ETR", kEtrBase));
  server.setComponentRegister("ETM", "TRCIDR4", 0x44474144);  // four comparator pairs, four VMID comparators
}

// What configuring the fixture writes: each source after what it depends on (ETF, funnel and port for the core;
// observer on port 3 for the NoC probe; port 2 for the STM), the RISC-V encoder not marked, then the marked data
// stream that no source needs.
tctest::Writes fixtureWrites() {
  // DBAHI 0x12 and DBALO 0x80000000 form 0x1280000000, and RSZ counts 32-bit words, so 0x200000
  // gives 8 MiB. CSTFPCR holds one 3-bit priority per port from bit 3: 1 << 3 | 2 << 6 | 3 << 9 |
  // 4 << 12 is 0x4688.
  return {
      // ETF 0: internal buffer, overwrite.
      {"TMC", "LAR", 0xC5ACCE55}, {"TMC", "CTL", 0}, {"TMC", "PSCR", 0x1B}, {"TMC", "FFCR", 0x1003},
      {"TMC", "MODE", 0}, {"TMC", "CTL", 1},
      // ARM Funnel 0: ports 1 to 3 open, priorities 1 to 4 (the closed port 4 keeps its own).
      {"FUNNEL", "LAR", 0xC5ACCE55}, {"FUNNEL", "CSTFCR", 0x30E}, {"FUNNEL", "CSTFPCR", 1 << 3 | 2 << 6 | 3 << 9 | 4 << 12},
      // Core 0: ETMv4 with timestamps from the generator.
      {"ETM", "TRCOSLAR", 0}, {"ETM", "TRCLAR", 0xC5ACCE55}, {"ETM", "TRCPRGCTLR", 0}, {"TSGEN", "CNTCR", 1},
      {"ETM", "TRCCONFIGR", 0x8C0}, {"ETM", "TRCEVENTCTL0R", 0}, {"ETM", "TRCEVENTCTL1R", 0},
      {"ETM", "TRCTRACEIDR", 0x10}, {"ETM", "TRCSYNCPR", 10}, {"ETM", "TRCTSCTLR", 1}, {"ETM", "TRCVDARCCTLR", 0},
      {"ETM", "TRCVDCTLR", 0}, {"ETM", "TRCVDSACCTLR", 0}, {"ETM", "TRCVIIECTLR", 0}, {"ETM", "TRCVISSCTLR", 0},
      {"ETM", "TRCVICTLR", 0x201}, {"ETM", "TRCPRGCTLR", 1},
      // Main NoC observer (sync period 300 as a power of two), then the packet probe on trace port 3.
      {"OBS", "ATBEN", 0}, {"STP", "STPV2_EN", 0}, {"STP", "ASYNC_PERIOD", 44}, {"OBS", "ATBID", 0x31},
      {"STP", "STPV2_EN", 1}, {"OBS", "ATBEN", 1},
      {"PROBE", "CFGCTL", 0}, {"PROBE", "MAINCTL", 0}, {"PROBE", "MAINCTL", 0x02}, {"PROBE", "TRACEPORT_SEL", 3},
      {"PROBE", "FILTER_LUT", 0xFFFF}, {"PROBE", "CFGCTL", 1},
      // STM without timestamps or hardware events.
      {"STM", "STMLAR", 0xC5ACCE55}, {"STM", "STMTCSR", 0x00400004}, {"STM", "STMTCSR", 0x00400005},
      {"STM", "STMAUXCR", 1}, {"STM", "STMSPER", 0xFFFFFFFF},
      // DDR 0: 8 MiB at 0x1280000000.
      {"ETR", "LAR", 0xC5ACCE55}, {"ETR", "CTL", 0}, {"ETR", "FFCR", 0x5003}, {"ETR", "MODE", 1},
      {"ETR", "DBALO", 0x80000000}, {"ETR", "DBAHI", 0x12}, {"ETR", "RWP", 0x80000000}, {"ETR", "RRP", 0x80000000},
      {"ETR", "RSZ", 0x200000}, {"ETR", "CTL", 1},
  };
}

std::map<std::string, std::string> attributeValues(const ScratchFolder& folder, const std::string& file) {
  // The parentheses index all ConfigBlock elements in document order, nested ones included, rather
  // than the n-th ConfigBlock child of each parent.
  const std::string block = "(//ConfigBlock)";
  auto blocks = std::stoul(xpathAnswers(folder, file, {"count(//ConfigBlock)"})[0]);
  std::vector<std::string> shape;
  // Answers alternate name and count, so block i's pair sits at 2(i-1) and 2(i-1)+1; block 3 uses
  // answers 4 and 5.
  for (unsigned long i = 1; i <= blocks; ++i) {
    std::string at = block + "[" + std::to_string(i) + "]";
    shape.push_back("string(" + at + "/Name)");
    shape.push_back("count(" + at + "/*[DefaultValue])");
  }
  auto names = xpathAnswers(folder, file, shape);
  std::vector<std::string> keys;
  std::vector<std::string> queries;
  for (unsigned long i = 1; i <= blocks; ++i) {
    const std::string& name = names[2 * (i - 1)];
    auto count = std::stoul(names[2 * (i - 1) + 1]);
    for (unsigned long j = 1; j <= count; ++j) {
      // [DefaultValue][j] selects the j-th child that has a DefaultValue, matching the count taken
      // in the previous pass.
      std::string at = block + "[" + std::to_string(i) + "]/*[DefaultValue][" + std::to_string(j) + "]";
      keys.push_back(name);
      queries.push_back("string(" + at + "/Name)");
      queries.push_back("string(" + at + "/DefaultValue)");
    }
  }
  auto answers = xpathAnswers(folder, file, queries);
  std::map<std::string, std::string> values;
  for (std::size_t k = 0; k < keys.size(); ++k)
    values[keys[k] + "/" + answers[2 * k]] = decimalIfHex(answers[2 * k + 1]);
  return values;
}

}  // namespace kt9configtest
