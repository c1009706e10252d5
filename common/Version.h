#pragma once
#include <string>

namespace vexaov {

// The suite's version text, "3.5.10 (built on YYYY-MM-DDTHH:MM:SS)", shown by every program after "Version: ".
const std::string& versionText();

// Turns the compiler's __DATE__ ("Mmm dd yyyy") and __TIME__ ("hh:mm:ss") into "yyyy-mm-ddThh:mm:ss".
std::string isoBuildStamp(const char* compilerDate, const char* compilerTime);

}  // namespace vexaov
