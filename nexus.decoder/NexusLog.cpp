/*
 * Holds the decoder's single log channel, created on first use, and the hex formatter behind
 * hexDigits.
 */
#include "nexus.decoder/NexusLog.h"

#include <cstdio>

namespace Nexus {

vexaov::Log& nexusLog() {
  static vexaov::Log log("vexaov.nexusdecoder");
  return log;
}

std::string hexDigits(std::uint64_t value) {
  // 24 bytes hold the at most 16 hex digits of a 64-bit value plus the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace Nexus
