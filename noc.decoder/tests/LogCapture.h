#pragma once
#include <fstream>
#include <iterator>
#include <string>

#include "common/Log.h"
#include "noc.decoder/tests/NoCTestSupport.h"

namespace NOC {
namespace testing {

// Sends a channel's lines at `level` and below to a file for the lifetime of the object, then back to ERROR on
// standard output.
class LogCapture {
 public:
  LogCapture(vexaov::Log& log, const std::string& level) : m_log(log) {
    m_log.ReadConfiguration(m_folder.write("on.cfg", "level=" + level + "\ndestination=" + m_folder.file("log") + "\n"));
  }
  ~LogCapture() { m_log.ReadConfiguration(m_folder.write("off.cfg", "level=ERROR\ndestination=stdout\n")); }
  // The lines written so far.
  std::string text() const {
    std::ifstream in(m_folder.file("log"));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // How many lines hold "LEVEL: message".
  std::size_t count(const std::string& levelAndMessage) const {
    const std::string all = text();
    std::size_t n = 0;
    for (auto at = all.find(levelAndMessage); at != std::string::npos; at = all.find(levelAndMessage, at + 1)) ++n;
    return n;
  }

 private:
  vexaov::Log& m_log;
  TempFolder m_folder;
};

}  // namespace testing
}  // namespace NOC
