#pragma once
// Small helpers shared by the unformatter tests.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "unformatter/ITraceUnformatter.h"

namespace vexaov {
namespace testing_bytes {

using Bytes = std::vector<std::uint8_t>;

// "03 1a ff" -> {0x03, 0x1a, 0xff}; blanks and line breaks are ignored.
inline Bytes hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string item;
  while (in >> item) out.push_back(static_cast<std::uint8_t>(std::stoul(item, nullptr, 16)));
  return out;
}

inline std::string toHex(const Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Per-ID streams of a run list, for comparing it with the map form.
inline AtbPayloadMap mergeRuns(const AtbPayloadRuns& runs) {
  AtbPayloadMap merged;
  for (const auto& run : runs) merged[run.first].insert(merged[run.first].end(), run.second.begin(), run.second.end());
  return merged;
}

}  // namespace testing_bytes
}  // namespace vexaov
