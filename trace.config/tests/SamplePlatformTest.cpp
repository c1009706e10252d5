// kt9.config on the sample platform as the sample job runs it (logging target access): it programs and disables
// the modules without an error or warning line, and the register writes carry the file's settings at the
// architected offsets: the ETM's trace ID (TRCTRACEIDR), the RISC-V trace encoder's ATB ID and mode, the funnel's
// enabled ports, the ETF's enable and the STM's trace ID, which must be the STM's ATB ID in the file so that the
// decoders find its stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <regex>
#include <sstream>

#include "ProgramTestSupport.h"

namespace {

using namespace kt9configtest;
using vexaov::testing_support::readFile;
using vexaov::testing_support::writeFile;

const char kSample[] = KT9_SOURCE_DIR "/samples/platform.xml";

// Address -> last value written, from the logging access's "write_mem <address> data=<value> ..." lines.
std::map<std::uint64_t, std::uint64_t> lastWrites(const std::string& out) {
  std::map<std::uint64_t, std::uint64_t> writes;
  static const std::regex line(R"re(^write_mem (0x[0-9a-f]+) data=(0x[0-9a-f]+) )re");
  std::istringstream in(out);
  std::smatch m;
  for (std::string text; std::getline(in, text);)
    if (std::regex_search(text, m, line)) writes[std::stoull(m[1], nullptr, 16)] = std::stoull(m[2], nullptr, 16);
  return writes;
}

void expectNoErrorOrWarning(const ProgramRun& run) {
  static const std::regex bad("error|warning|could not", std::regex::icase);
  std::istringstream in(run.out + run.err);
  for (std::string line; std::getline(in, line);) EXPECT_FALSE(std::regex_search(line, bad)) << line;
}

TEST(SamplePlatform, ProgramsAndDisablesItsModulesThroughTheLoggingAccess) {
  ScratchFolder folder;
  const std::string file = folder.path("platform.xml");
  writeFile(file, readFile(kSample));
  auto values = attributeValues(folder, file);
  ASSERT_EQ(values["Target Access/Target Access Method"], "Logger");
  const std::uint64_t etm = std::stoull(values.at("Core 0/Module Base Address"));
  const std::uint64_t encoder = std::stoull(values.at("Core 1/Module Base Address"));
  const std::uint64_t funnel = std::stoull(values.at("ARM Funnel 0/Module Base Address"));
  const std::uint64_t etf = std::stoull(values.at("ETF 0/Module Base Address"));
  const std::uint64_t stm = std::stoull(values.at("STM/Module Base Address"));

  const ProgramRun configured = runProgram(folder, {"-c", file});
  EXPECT_EQ(configured.status, 0) << configured.out << configured.err;
  EXPECT_NE(configured.out.find("Configuration finished successfully.\n"), std::string::npos) << configured.out;
  expectNoErrorOrWarning(configured);
  auto writes = lastWrites(configured.out);
  EXPECT_EQ(writes[etm + 0x040], std::stoull(values.at("Core 0/ATB ID")));  // TRCTRACEIDR
  EXPECT_EQ(writes[etm + 0x004], 1u);                                      // TRCPRGCTLR: enabled
  EXPECT_EQ(writes[encoder + 0xE00], std::stoull(values.at("Core 1/ATB ID")) << 8);  // ATB sink: the ATB ID
  // Encoder control: active, enabled, instruction trace on, branch messages (mode 3), no source id field.
  EXPECT_EQ(writes[encoder + 0x000], 0x8037u);
  EXPECT_EQ(writes[funnel + 0x000] & 0xFF, 0x0Eu);                        // ports 1, 2 and 3 on
  EXPECT_EQ(writes[etf + 0x020], 1u);                                      // CTL: capture on
  EXPECT_EQ((writes[stm + 0xE80] >> 16) & 0x7F, std::stoull(values.at("STM/ATB ID")));  // STMTCSR.TRACEID
  EXPECT_EQ(writes[stm + 0xE80] & 1, 1u);                                  // STMTCSR.EN

  const ProgramRun disabled = runProgram(folder, {"-c", file, "-d"});
  EXPECT_EQ(disabled.status, 0) << disabled.out << disabled.err;
  EXPECT_NE(disabled.out.find("Trace Generators were successfully disabled.\n"), std::string::npos) << disabled.out;
  expectNoErrorOrWarning(disabled);
  writes = lastWrites(disabled.out);
  EXPECT_EQ(writes[etm + 0x004], 0u);
  EXPECT_EQ(writes[encoder + 0x000], 0x51430008u);  // encoder control back to its reset value
  EXPECT_EQ(writes[stm + 0xE80], 0u);
}

}  // namespace
