/*
 * Maps a configured memory-space text to the name used in accesses. The text is checked first
 * against the fixed register spaces, then against the list that a target-access process fills in.
 */
#include <algorithm>

#include "common/Log.h"
#include "target.access/TaProcess.h"

namespace {
vexaov::Log logger("vexa.ov.common.ExtAddress");
const char kLoggerMemorySpace[] = "internal-logger-mem-space";
}  // namespace

std::vector<std::string> ExtAddress::memorySpaceIds;

const std::vector<std::string> registerSpaceIds = {"DAPv6_DM_APB", "DAPv5_DM_APB"};

std::string ExtAddress::getMemorySpaceId(std::string name) {
  if (std::find(registerSpaceIds.begin(), registerSpaceIds.end(), name) != registerSpaceIds.end()) return name;
  if (std::find(memorySpaceIds.begin(), memorySpaceIds.end(), name) != memorySpaceIds.end()) return name;
  // An empty list means no process has loaded its spaces, which is logged apart from an unknown
  // name.
  if (memorySpaceIds.empty()) {
    logger.Get("ExtAddress::memorySpaceIds is empty, check device xml files in BRQ.", vexaov::logERROR);
    return std::string();
  }
  // When the sole entry is the logging marker, any name passes unchanged.
  if (memorySpaceIds.size() == 1 && memorySpaceIds[0] == kLoggerMemorySpace) return name;
  logger.Get("Invalid memory space string: \"" + name + "\". Returning empty string.", vexaov::logERROR);
  return std::string();
}
