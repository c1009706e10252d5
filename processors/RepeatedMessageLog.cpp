/*
 * Keeps one entry per distinct message text, in first-seen order. write counts every call but logs
 * only the first kWrittenPerMessage. finish then reports the surplus per message and empties the
 * list, so count reads 0 afterwards.
 */
#include "processors/RepeatedMessageLog.h"

namespace vexaov {

// Entries are matched by text, not by pointer, and the level of the first call is the one finish
// uses.
RepeatedMessageLog::Entry& RepeatedMessageLog::entryFor(const char* message, TLogLevel level) {
  for (Entry& entry : m_Entries) {
    if (entry.message == message) return entry;
  }
  m_Entries.push_back(Entry{message, level, 0});
  return m_Entries.back();
}

void RepeatedMessageLog::write(const char* message, const std::string& detail, TLogLevel level) {
  Entry& entry = entryFor(message, level);
  ++entry.count;
  if (entry.count <= kWrittenPerMessage && m_Log.isEnabled(level)) m_Log.Get(message + detail, level);
}

void RepeatedMessageLog::finish() {
  for (const Entry& entry : m_Entries) {
    if (entry.count > kWrittenPerMessage && m_Log.isEnabled(entry.level)) {
      // Example: 13 calls write 10 lines at once, then "(3 more times not shown)" here.
      m_Log.Get(entry.message + " (" + std::to_string(entry.count - kWrittenPerMessage) + " more times not shown)",
                entry.level);
    }
  }
  m_Entries.clear();
}

std::uint64_t RepeatedMessageLog::count(const char* message) const {
  for (const Entry& entry : m_Entries) {
    if (entry.message == message) return entry.count;
  }
  return 0;
}

}  // namespace vexaov
