#pragma once
// Helpers of the tests that compare with outside tools: a unique temporary folder, running a tool and reading its output, and building a
// small image with clang-14 and ld.lld.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace symtest {

inline std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/symsvcXXXXXX";
    const char* made = mkdtemp(pattern);
    m_Path = made ? made : "";
  }
  ~TempDir() {
    if (!m_Path.empty()) run("rm -rf '" + m_Path + "'");
  }
  const std::string& path() const { return m_Path; }

 private:
  std::string m_Path;
};

// A file of a test directory's fixtures, e.g. fixture("sym.services", "flow.c").
inline std::string fixture(const std::string& directory, const std::string& name) {
  return std::string(KT9_SOURCE_DIR) + "/" + directory + "/tests/fixtures/" + name;
}

// Compiles and links one C file for a clang target; the image path, or "" when the tools fail.
inline std::string build_image(const TempDir& dir, const std::string& target, const std::string& source,
                               const std::string& extra = "", const std::string& name = "") {
  const std::string out = dir.path() + "/" + (name.empty() ? target : name) + ".elf";
  const std::string command = "clang-14 --target=" + target + " -O2 -g -gdwarf-4 -ffreestanding -nostdlib " +
                              "-fuse-ld=lld -Wl,-e,start " + extra + " '" + source + "' -o '" + out + "'";
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return "";
  return out;
}

}  // namespace symtest
