/*
 * Provides named loggers that each build a line of timestamp, name, level and message and write it
 * to standard output, standard error or a file. A process-wide mutex serialises every write and
 * every settings change, so lines from different loggers never interleave. A settings file sets a
 * logger's level and destination. Two process-wide switches affect all loggers: sending
 * standard-output loggers to standard error, and replacing the clock used for timestamps.
 */
#include "common/Log.h"

#include <sys/time.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace vexaov {
namespace {

// The text order matches the level values, which ToString uses directly as indexes.
const char* const kLevelTexts[5] = {"ERROR", "WARNING", "INFO", "DEBUG", "TRACE"};

// Both switches are atomics because Get reads them before it takes the write lock.
std::atomic<bool> g_standardErrorForAll{false};
std::atomic<Log::ClockSource> g_clockSource{nullptr};

std::mutex& writeLock() {
  // A function-local static is constructed on first use, so loggers defined at namespace scope can
  // write during static initialisation.
  static std::mutex lock;
  return lock;
}

// One reading of the clock gives both the time of day and its milliseconds.
Log::Clock systemClock() {
  Log::Clock clock{};
  timeval now{};
  gettimeofday(&now, nullptr);
  time_t seconds = now.tv_sec;
  clock.ok = localtime_r(&seconds, &clock.local) != nullptr;
  clock.milliseconds = static_cast<long>(now.tv_usec / 1000);
  return clock;
}

// The value after `key` in a settings line: skip one blank, one "=", one blank, each if present.
std::string valueAfter(const std::string& line, std::string::size_type keyPos, std::string::size_type keyLength) {
  // Example: "level = DEBUG" and "level=DEBUG" both give "DEBUG"; the rest of the line is kept as
  // is, trailing text included.
  std::string::size_type pos = keyPos + keyLength;
  if (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos < line.size() && line[pos] == '=') ++pos;
  if (pos < line.size() && line[pos] == ' ') ++pos;
  return line.substr(pos);
}

}  // namespace

Log::Log(std::string name) : m_Name(std::move(name)) {}

Log::~Log() {
  if (m_LogFile) m_LogFile->close();
}

std::string Log::ToString(TLogLevel level) {
  if (level < logERROR || level > logTRACE) return std::string();
  return kLevelTexts[level];
}

TLogLevel Log::FromString(std::string text) {
  if (text == "TRACE") return logTRACE;
  if (text == "DEBUG") return logDEBUG;
  if (text == "INFO") return logINFO;
  if (text == "WARNING") return logWARNING;
  // Any unrecognised text falls back to the least verbose level.
  return logERROR;
}

std::string Log::formatTimeStamp(const Clock& clock) {
  char time[11] = "0";
  // "%X" is the locale's time of day, for example "14:03:07", followed here by ".042"; without a
  // valid local time the text is "0" with the milliseconds.
  if (clock.ok) std::strftime(time, sizeof time, "%X", &clock.local);
  char text[32];
  std::snprintf(text, sizeof text, "%s.%03ld", time, clock.milliseconds);
  return text;
}

void Log::setStandardErrorForAll(bool on) { g_standardErrorForAll = on; }

void Log::setClockSource(ClockSource source) { g_clockSource = source; }

void Log::Get(std::string message, TLogLevel level) {
  // Levels rise with verbosity, so a message is dropped when its level is above the reporting
  // level.
  if (m_ReportingLevel < level) return;
  ClockSource source = g_clockSource.load();
  const Clock clock = source ? source() : systemClock();

  std::string line;
  line.reserve(40 + m_Name.size() + message.size());
  // The line is built before the lock is taken, so formatting does not hold up other writers.
  line += "- ";
  line += formatTimeStamp(clock);
  line += " [";
  line += m_Name;
  line += "] ";
  line += ToString(level);
  line += ": ";
  line += message;
  line += '\n';

  std::lock_guard<std::mutex> guard(writeLock());
  std::streambuf* target = nullptr;
  switch (m_Destination) {
    case Destination::StandardOutput:
      target = g_standardErrorForAll ? std::cerr.rdbuf() : std::cout.rdbuf();
      break;
    case Destination::StandardError:
      target = std::cerr.rdbuf();
      break;
    case Destination::File:
      // A file that is missing or failed to open drops the message silently.
      target = (m_LogFile && m_LogFile->is_open()) ? m_LogFile->rdbuf() : nullptr;
      break;
  }
  if (!target) return;
  target->sputn(line.data(), static_cast<std::streamsize>(line.size()));
  // Syncing after every line pushes it out right away.
  target->pubsync();
}

// Settings file: each line without "#" may hold "level" and/or "destination" followed by an optional " = " and
// the value. The destination "stdout" or "stderr" names a standard stream; any other text is a file to create.
void Log::ReadConfiguration(std::string path) {
  std::ifstream in(path);
  if (!in) return;
  std::string levelText, destination, line;
  while (std::getline(in, line)) {
    // A "#" anywhere in a line makes the whole line be skipped.
    if (line.find('#') != std::string::npos) continue;
    auto pos = line.find("level");
    // Later matching lines override earlier ones.
    if (pos != std::string::npos) levelText = valueAfter(line, pos, 5);
    pos = line.find("destination");
    if (pos != std::string::npos) destination = valueAfter(line, pos, 11);
  }
  in.close();

  std::lock_guard<std::mutex> guard(writeLock());
  m_ReportingLevel = FromString(levelText);
  // Any previous file is closed before the new destination is chosen.
  m_LogFile.reset();
  if (destination == "stdout") {
    m_Destination = Destination::StandardOutput;
  } else if (destination == "stderr") {
    m_Destination = Destination::StandardError;
  } else {
    m_Destination = Destination::File;
    // Truncating means every reading of the settings starts the log file afresh.
    m_LogFile = std::make_unique<std::ofstream>(destination, std::ios::out | std::ios::trunc);
  }
}

}  // namespace vexaov
