#include "common/PathHelpers.h"

namespace vexaov {

std::string expandLongPathName(std::string path) {
  // No short names on this platform: nothing to expand.
  return path;
}

std::string getShortPathName(const std::string&) {
  // No short names on this platform: the lookup always fails.
  return std::string();
}

std::string shortenLongPath(std::string path, bool force) {
  if (path.size() < 260 && !force) return path;
  // Every short-name lookup of the path and of its ancestors fails here, so the input comes back unchanged.
  return path;
}

std::u16string narrowToWide(const std::string& text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (char c : text) wide.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))));
  return wide;
}

std::string wideToNarrow(const char16_t* text) {
  std::size_t length = 0;
  while (text && text[length]) ++length;
  std::string narrow(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] > 0xFF) break;
    narrow[i] = static_cast<char>(text[i]);
  }
  return narrow;
}

}  // namespace vexaov
