#pragma once
// Texts and the log channel shared by the two core trace modules (the RISC-V module logs on the channel of the
// Arm core trace module).
#include <string>

#include "trace.config/ConfigVocabulary.h"

namespace vexaov {

constexpr char kCoreTraceLogChannel[] = "vexaov.ov.kt9.config.GppTraceModule";

inline std::string timestampGeneratorMissingMessage() {
  return std::string("Error: Timestamp module not initialized. Make sure config block ") +
         vocabulary::kTimestampGenerator + " is present.";
}

// "...Could not find attribute <name> for "; the block's name follows.
inline std::string attributeNotFound(const char* attribute) {
  return std::string("[readModuleConfiguration]: Error: Could not find attribute ") + attribute + " for ";
}

// Tagged with the settings loader's own name, unlike the other core messages.
inline std::string enableLoggingNotFound() {
  return std::string("[loadCoreSettings]: Error: Could not find attribute ") + vocabulary::kEnableLogging + " for ";
}

}  // namespace vexaov
