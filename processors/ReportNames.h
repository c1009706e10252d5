#pragma once
// How the processors name their report files and their trace sources.
#include <string>

namespace vexaov {

// The output path with its extension (the last path element from its last dot) replaced by `extension`, or with
// `extension` appended when there is none; a missing leading dot is added.
std::string reportFileName(const std::string& outputPath, const std::string& extension);

// The source name split at every "_", every part after the first lower-cased (ASCII), joined by `separator`.
std::string joinLowerCasedParts(const std::string& sourceName, char separator);

// The timeline's display name: "CORE_A53_0" -> "CORE a53 0".
inline std::string timelineSourceName(const std::string& sourceName) { return joinLowerCasedParts(sourceName, ' '); }
// The name the code coverage and profile reports give a source: "CORE_A53_0" -> "CORE_a53_0".
inline std::string coverageSourceName(const std::string& sourceName) { return joinLowerCasedParts(sourceName, '_'); }

}  // namespace vexaov
