#pragma once
// Messages that can repeat once per event or instruction: each is written the first few times and then only
// counted, and the number left out is written when the processor finishes, so a trace without matching symbols
// does not flood the log.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Log.h"

namespace vexaov {

class RepeatedMessageLog {
 public:
  static constexpr std::uint64_t kWrittenPerMessage = 10;

  explicit RepeatedMessageLog(Log& log) : m_Log(log) {}

  // Writes `message` followed by `detail` at `level` while the message has been seen at most
  // kWrittenPerMessage times; later ones are only counted. `message` is the fixed text, the key of the count.
  void write(const char* message, const std::string& detail, TLogLevel level);
  void write(const char* message, TLogLevel level) { write(message, std::string(), level); }

  // Writes, for every message that was left out, how many times; then starts counting afresh.
  void finish();

  // Times the message was asked for so far.
  std::uint64_t count(const char* message) const;

 private:
  struct Entry {
    std::string message;
    TLogLevel level;
    std::uint64_t count;
  };
  Entry& entryFor(const char* message, TLogLevel level);

  Log& m_Log;
  std::vector<Entry> m_Entries;  // a processor has a handful of messages: a short list beats a map
};

}  // namespace vexaov
