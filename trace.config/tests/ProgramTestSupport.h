#pragma once
// Helpers of the kt9.config program tests: the built program run as a child process with its two streams
// captured, the fixture with every module kind, the simulated target it describes, and the attribute values of a
// configuration file as xmllint reads them.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ModuleTestSupport.h"
#include "common/tests/ConfigTestSupport.h"

namespace kt9configtest {

using vexaov::testing_support::ScratchFolder;

constexpr std::uint64_t kEtrBase = tctest::kTmcBase + 0x8000;

struct ProgramRun {
  int status = -1;
  std::string out;  // log times pinned to 12:34:56.789
  std::string err;
};

// Runs kt9.config with the arguments; its streams go through files in the folder.
ProgramRun runProgram(const ScratchFolder& folder, const std::vector<std::string>& args);

// The fixture with the server's port, the access method and the "ResetBeforeConfig" element put in, and any
// further text replaced (each text must occur).
std::string fixture(std::uint64_t port, const std::string& method, const std::string& reset = "",
                    const std::vector<std::pair<std::string, std::string>>& replacements = {});

extern const char kResetTrue[];  // "ResetBeforeConfig" as a true boolean
extern const char kResetText[];  // "ResetBeforeConfig" as the string "true"

// The simulated target of the fixture: every block of the module tests plus the ETR of the system-memory stream.
struct FixtureTarget {
  FixtureTarget();
  debugserver::DebugServerSim server;
};

// What configuring the fixture writes, in order.
tctest::Writes fixtureWrites();

// "<block>/<attribute>" -> value of every attribute with a value, read with xmllint; numbers written in
// hexadecimal are given in decimal, so that differently padded addresses compare equal.
std::map<std::string, std::string> attributeValues(const ScratchFolder& folder, const std::string& file);

}  // namespace kt9configtest
