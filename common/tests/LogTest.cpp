/*
 * Drives the Log class through a fixture that pins the clock to 14:03:27.007 and captures
 * std::cout and std::cerr. It then checks the exact line format, the level names, settings-file
 * parsing, the destinations, and whether lines written by many threads stay whole. Every expected
 * line has the shape "- time [name] LEVEL: message\n". Because setClockSource and
 * setStandardErrorForAll act on every Log, TearDown resets both so that one case cannot leak into
 * the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "common/Log.h"

namespace vexaov {
namespace {

Log::Clock pinnedClock() {
  Log::Clock clock{};
  clock.ok = true;
  clock.local.tm_hour = 14;
  clock.local.tm_min = 3;
  clock.local.tm_sec = 27;
  clock.milliseconds = 7;
  return clock;
}

// Captures what a test writes to standard output and standard error and pins the clock.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must come before any log call so that every line carries the pinned time.
    Log::setClockSource(&pinnedClock);
    // rdbuf swaps the stream buffers; the old ones are kept so that TearDown can put them back
    // before m_Out and m_Err are destroyed.
    m_OldOut = std::cout.rdbuf(m_Out.rdbuf());
    m_OldErr = std::cerr.rdbuf(m_Err.rdbuf());
  }
  void TearDown() override {
    std::cout.rdbuf(m_OldOut);
    std::cerr.rdbuf(m_OldErr);
    Log::setClockSource(nullptr);
    Log::setStandardErrorForAll(false);
  }
  std::string writeSettings(const std::string& text) {
    // Per process: ctest runs the cases of this file side by side.
    std::string path = ::testing::TempDir() + "log_settings_" + std::to_string(::getpid()) + ".txt";
    // The temporary ofstream is closed at the end of this statement, so the text is on disk before
    // ReadConfiguration opens it.
    std::ofstream(path) << text;
    return path;
  }
  std::ostringstream m_Out, m_Err;
  std::streambuf* m_OldOut = nullptr;
  std::streambuf* m_OldErr = nullptr;
};

TEST_F(LogTest, LineFormatWithPinnedClock) {
  Log log("vexa.ov.common");
  log.Get("cannot open file", logERROR);
  EXPECT_EQ(m_Out.str(), "- 14:03:27.007 [vexa.ov.common] ERROR: cannot open file\n");
}

TEST_F(LogTest, EmptyMessageEndsInColonBlank) {
  Log log("a.b");
  log.Get("", logERROR);
  EXPECT_EQ(m_Out.str(), "- 14:03:27.007 [a.b] ERROR: \n");
}

TEST_F(LogTest, UnknownLocalTimeGivesZero) {
  Log::Clock clock{};
  clock.ok = false;
  clock.milliseconds = 45;
  // Without a valid local time only the milliseconds remain, printed as three digits after "0.".
  EXPECT_EQ(Log::formatTimeStamp(clock), "0.045");
}

TEST_F(LogTest, StartLevelWritesOnlyErrors) {
  Log log("x");
  // Levels 0..4 are written in order and only m0 appears, so the default reporting level admits
  // just logERROR, which is level 0.
  for (int level = 0; level <= 4; ++level) log.Get("m" + std::to_string(level), static_cast<TLogLevel>(level));
  EXPECT_EQ(m_Out.str(), "- 14:03:27.007 [x] ERROR: m0\n");
  EXPECT_EQ(log.ReportingLevel(), logERROR);
}

TEST_F(LogTest, LevelNamesBothWays) {
  const struct { TLogLevel level; const char* text; } table[] = {
      {logERROR, "ERROR"}, {logWARNING, "WARNING"}, {logINFO, "INFO"}, {logDEBUG, "DEBUG"}, {logTRACE, "TRACE"}};
  for (const auto& row : table) {
    EXPECT_EQ(Log::ToString(row.level), row.text);
    EXPECT_EQ(Log::FromString(row.text), row.level);
  }
  // FromString matches exactly: a different case, a trailing space or empty text all fall back to
  // logERROR.
  EXPECT_EQ(Log::FromString("info"), logERROR);
  EXPECT_EQ(Log::FromString("INFO "), logERROR);
  EXPECT_EQ(Log::FromString(""), logERROR);
}

TEST_F(LogTest, SettingsFileChoosesLevelAndDestination) {
  // Each row pins one parsing rule: spaces around '=' are optional, a line without '=' such as "my
  // level TRACE" is still read, text after the value such as "# commented out" leaves the level at
  // logERROR, and a lowercase name is refused. The line counts follow from the level: INFO admits
  // three of the five levels, DEBUG four and TRACE five.
  const struct {
    const char* settings;
    TLogLevel level;
    bool debugEnabled;
    int linesOnStdout;  // of the five levels written
    int linesOnStderr;
  } table[] = {
      {"level = INFO\ndestination = stdout\n", logINFO, false, 3, 0},
      {"level=DEBUG\ndestination=stderr\n", logDEBUG, true, 0, 4},
      {"my level TRACE\ndestination stdout\n", logTRACE, false, 5, 0},
      {"level = TRACE # commented out\ndestination = stdout\n", logERROR, false, 1, 0},
      {"level = info\ndestination = stdout\n", logERROR, false, 1, 0},
  };
  for (const auto& row : table) {
    // Clearing the captured text for each row makes each count cover only that row's five writes.
    m_Out.str("");
    m_Err.str("");
    Log log("s");
    log.ReadConfiguration(writeSettings(row.settings));
    EXPECT_EQ(log.ReportingLevel(), row.level) << row.settings;
    EXPECT_EQ(log.isDebugEnabled(), row.debugEnabled) << row.settings;
    for (int level = 0; level <= 4; ++level) log.Get("m", static_cast<TLogLevel>(level));
    auto count = [](const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); };
    EXPECT_EQ(count(m_Out.str()), row.linesOnStdout) << row.settings;
    EXPECT_EQ(count(m_Err.str()), row.linesOnStderr) << row.settings;
  }
}

TEST_F(LogTest, FileDestinationAndMissingDestination) {
  std::string file = ::testing::TempDir() + "log_out_" + std::to_string(::getpid()) + ".txt";
  {
    // The block ends the Log's life before the file is read back, and the test expects the line to
    // be in the file by then.
    Log log("f");
    log.ReadConfiguration(writeSettings("level = WARNING\ndestination = " + file + "\n"));
    log.Get("to file", logWARNING);
  }
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "- 14:03:27.007 [f] WARNING: to file");

  Log quiet("q");
  quiet.ReadConfiguration(writeSettings("level = INFO\n"));  // no destination: nothing is written anywhere
  quiet.Get("lost", logERROR);
  EXPECT_EQ(m_Out.str(), "");
  EXPECT_EQ(m_Err.str(), "");
}

TEST_F(LogTest, UnreadableSettingsFileChangesNothing) {
  Log log("u");
  // A settings file that cannot be opened leaves the default level and the standard-output
  // destination in place.
  log.ReadConfiguration("/nonexistent/dir/settings");
  EXPECT_EQ(log.ReportingLevel(), logERROR);
  log.Get("still here", logERROR);
  EXPECT_NE(m_Out.str().find("still here"), std::string::npos);
}

TEST_F(LogTest, StandardErrorSwitchMovesLinesOffStandardOutput) {
  Log log("sw");
  // The switch also applies to this already constructed Log.
  Log::setStandardErrorForAll(true);
  log.Get("moved", logERROR);
  EXPECT_EQ(m_Out.str(), "");
  EXPECT_EQ(m_Err.str(), "- 14:03:27.007 [sw] ERROR: moved\n");
}

TEST_F(LogTest, LinesOfManyThreadsNeverInterleave) {
  Log log("t");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&log, t] {
      // Each thread writes 50 copies of its own letter, so any line that mixes two threads' output
      // fails the length check or the uniform-tail check below.
      for (int i = 0; i < 200; ++i) log.Get(std::string(50, static_cast<char>('a' + t)), logERROR);
    });
  for (auto& thread : threads) thread.join();
  std::istringstream lines(m_Out.str());
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    // ASSERT stops at the first bad line, because the substr below assumes the full length.
    ASSERT_EQ(line.size(), std::string("- 14:03:27.007 [t] ERROR: ").size() + 50) << line;
    const char c = line.back();
    EXPECT_EQ(line.substr(line.size() - 50), std::string(50, c));
  }
  // 8 threads x 200 writes must give exactly 1600 whole lines.
  EXPECT_EQ(count, 8 * 200);
}

}  // namespace
}  // namespace vexaov
