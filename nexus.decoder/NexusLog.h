#pragma once
#include "common/Log.h"

#include <cstdint>
#include <string>

namespace Nexus {

// Lower-case hexadecimal digits without prefix.
std::string hexDigits(std::uint64_t value);

// The channel "vexaov.nexusdecoder" that every part of the Nexus decoder logs to.
vexaov::Log& nexusLog();

// Formats and logs a DEBUG line only when DEBUG is on (the per-message progress lines).
template <typename MakeText>
inline void logDebug(MakeText makeText) {
  vexaov::Log& log = nexusLog();
  if (log.isEnabled(vexaov::logDEBUG)) log.Get(makeText(), vexaov::logDEBUG);
}

}  // namespace Nexus
