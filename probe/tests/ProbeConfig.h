#pragma once
// Configuration files for the probe in a fresh temporary folder: a "Target Access" block and a "Data Streams" block
// whose TraceLocation selects one of its sub-blocks.
#include <cstdint>
#include <string>
#include <vector>

namespace probetest {

struct StreamBlock {
  std::string name;            // "ETF 0", "DDR", ...
  std::string memSpace;        // empty: no "MemSpace"
  std::uint64_t base = 0;
  bool hasBase = true;
  int enable = -1;             // "Enable Buffer": -1 missing, 0 false, 1 true
};

struct TargetAccess {
  std::string method = "BRQ";  // first value of "Target Access Method"; empty: no attribute
  std::string address = "127.0.0.1";
  std::int64_t port = 0;       // negative: no "ServerPort"
  std::string soc = "soc";     // empty: no "SOC"
  std::string taType;          // empty: no "TaType"
  std::string endianness = "little";
};

// The XML text of a configuration; location empty: no "TraceLocation".
std::string configXml(const TargetAccess& access, const std::string& location, const std::vector<StreamBlock>& blocks);

// A unique folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return m_Path; }
  std::string file(const std::string& name) const { return m_Path + "/" + name; }
  // Writes text to a file in the folder and returns its path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  std::string m_Path;
};

std::vector<std::uint8_t> readFile(const std::string& path);

}  // namespace probetest
