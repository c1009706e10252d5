#pragma once
// Captures what is written to std::cout (log lines included) and pins the log clock to 12:34:56.789.
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "common/Log.h"

namespace tatest {

class CoutCapture {
 public:
  CoutCapture() : m_Saved(std::cout.rdbuf(m_Buffer.rdbuf())) { vexaov::Log::setClockSource(&fixedClock); }
  ~CoutCapture() {
    std::cout.rdbuf(m_Saved);
    vexaov::Log::setClockSource(nullptr);
  }
  std::string take() {
    std::string text = m_Buffer.str();
    m_Buffer.str(std::string());
    return text;
  }

 private:
  static vexaov::Log::Clock fixedClock() {
    vexaov::Log::Clock clock{};
    clock.ok = true;
    clock.local.tm_hour = 12;
    clock.local.tm_min = 34;
    clock.local.tm_sec = 56;
    clock.milliseconds = 789;
    return clock;
  }
  std::ostringstream m_Buffer;
  std::streambuf* m_Saved;
};

}  // namespace tatest
