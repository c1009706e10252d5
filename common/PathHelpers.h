#pragma once
#include <string>

namespace vexaov {

// Path preparation for paths from the command line and configuration files. The 8.3 short-name forms exist only
// on Windows file systems; on Linux there are no short names, so every lookup fails and the helpers return their
// input unchanged, exactly as they do on Windows for a path that cannot be resolved.
std::string expandLongPathName(std::string path);
std::string shortenLongPath(std::string path, bool force);
std::string getShortPathName(const std::string& path);

// One 16-bit unit per byte, the byte sign-extended (0xE9 becomes 0xFFE9).
std::u16string narrowToWide(const std::string& text);
// One byte per unit in the "C" locale; the first unit above 0xFF ends the conversion, the rest stays zero.
std::string wideToNarrow(const char16_t* text);

}  // namespace vexaov
