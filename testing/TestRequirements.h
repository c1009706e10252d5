#pragma once
// The one way a test asks for an independent tool or a data file: when either is missing the test fails and says
// what is missing and where it comes from, so a machine without the oracles never passes by skipping them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include <unistd.h>

#include "testing/TestData.h"

namespace kt9test {

inline bool haveCommand(const std::string& command) {
  return std::system(("command -v '" + command + "' > /dev/null 2>&1").c_str()) == 0;
}

// Empty when every command is on the PATH, else a message that names the first missing one and its package.
inline std::string missingCommand(std::initializer_list<const char*> commands, const std::string& package) {
  for (const char* command : commands) {
    if (!haveCommand(command)) {
      return std::string(command) + " is not installed: it comes with the Debian package " + package +
             " (bash scripts/setup.sh installs it)";
    }
  }
  return "";
}

// Empty when the file is readable, else a message naming it.
inline std::string missingFile(const std::string& path, const std::string& provider) {
  if (access(path.c_str(), R_OK) == 0) return "";
  return path + " is missing: it comes with " + provider;
}

}  // namespace kt9test

// Fails the current test (and returns from it) when a command it compares against is missing.
#define KT9_REQUIRE_COMMANDS(package, ...)                                                    \
  do {                                                                                        \
    const std::string kt9MissingCommand = kt9test::missingCommand({__VA_ARGS__}, package);     \
    if (!kt9MissingCommand.empty()) GTEST_FAIL() << kt9MissingCommand;                        \
  } while (false)

// Fails the current test (and returns from it) when a file it reads is missing.
#define KT9_REQUIRE_FILE(path, provider)                                              \
  do {                                                                                \
    const std::string kt9MissingFile = kt9test::missingFile(path, provider);          \
    if (!kt9MissingFile.empty()) GTEST_FAIL() << kt9MissingFile;                      \
  } while (false)

// Reference data under testdata/ that a test reads.
#define KT9_REQUIRE_TEST_DATA(relative) \
  KT9_REQUIRE_FILE(kt9test::testData(relative), "the repository's testdata/ folder (see testdata/README.md)")
