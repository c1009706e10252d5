/*
 * Builds the version text once, from the compile-time date and time of this file.
 */
#include "common/Version.h"

#include <cstdio>
#include <cstring>

namespace vexaov {

std::string isoBuildStamp(const char* compilerDate, const char* compilerTime) {
  static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int month = 0;
  if (std::strlen(compilerDate) >= 11) {
    const char* hit = std::strstr(months, std::string(compilerDate, 3).c_str());
    // Each name is three letters long, so "Mar" found at offset 6 gives 6 / 3 + 1 = 3; an unknown
    // name leaves 0.
    if (hit) month = static_cast<int>((hit - months) / 3) + 1;
  }
  int day = 0, year = 0;
  std::sscanf(compilerDate + 3, "%d %d", &day, &year);
  char text[32];
  // %.8s keeps at most the eight characters of "hh:mm:ss".
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%.8s", year, month, day, compilerTime);
  return text;
}

const std::string& versionText() {
  static const std::string text = "3.5.10 (built on " + isoBuildStamp(__DATE__, __TIME__) + ")";
  return text;
}

}  // namespace vexaov
