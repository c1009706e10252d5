#pragma once
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

namespace vexaov {

enum TLogLevel : std::int32_t { logERROR = 0, logWARNING = 1, logINFO = 2, logDEBUG = 3, logTRACE = 4 };

// A named log channel; one static instance per source module. A line is
//   "- HH:MM:SS.mmm [channel] LEVEL: message"
// and is written when its level is at most the channel's reporting level (0 after construction).
// Each line is formatted into one string and written with one call under a process-wide lock, so lines of
// different threads never interleave.
class Log {
 public:
  // Local time of day for a line: `ok` false when the local time could not be obtained.
  struct Clock {
    bool ok;
    std::tm local;
    long milliseconds;
  };
  using ClockSource = Clock (*)();

  explicit Log(std::string name);
  virtual ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void Get(std::string message, TLogLevel level);
  TLogLevel ReportingLevel() const { return m_ReportingLevel; }
  bool isDebugEnabled() const { return m_ReportingLevel == logDEBUG; }
  bool isEnabled(TLogLevel level) const { return level <= m_ReportingLevel; }
  const std::string& name() const { return m_Name; }

  static std::string ToString(TLogLevel level);
  static TLogLevel FromString(std::string text);

  // Reads "level" and "destination" settings from a small text file (see the .cpp for the syntax).
  void ReadConfiguration(std::string path);

  // Sends lines of every channel whose destination is standard output to standard error instead. Programs that
  // write decoded rows to standard output switch this on so that no log line lands among the rows.
  static void setStandardErrorForAll(bool on);
  // Replaces the clock (tests pin it); nullptr restores the system clock.
  static void setClockSource(ClockSource source);
  // The time stamp of a line: "HH:MM:SS.mmm", or "0.mmm" when the local time is unknown.
  static std::string formatTimeStamp(const Clock& clock);

 private:
  enum class Destination { StandardOutput, StandardError, File };

  TLogLevel m_ReportingLevel = logERROR;
  std::unique_ptr<std::ofstream> m_LogFile;
  Destination m_Destination = Destination::StandardOutput;
  std::string m_Name;
};

}  // namespace vexaov
