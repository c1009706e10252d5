#pragma once
// Helpers for tests that compare with the command-line tools of LLVM 14 and the GNU cross binutils.
#include <cstdio>
#include <string>

namespace disasm_test {

// Standard output of a shell command, or empty with `ok` false when it could not be run or failed.
inline std::string runCommand(const std::string& command, bool* ok = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    if (ok) *ok = false;
    return output;
  }
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  if (ok) *ok = status == 0;
  return output;
}

inline bool haveTool(const std::string& tool) {
  bool ok = false;
  runCommand("command -v " + tool + " >/dev/null 2>&1", &ok);
  return ok;
}

}  // namespace disasm_test
