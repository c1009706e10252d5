/*
 * Packs and unpacks Nexus source ids per architecture and formats source names. Arch 0 holds the
 * cluster in bits 6-7, the core in bits 4-5 and the task in bits 0-3, with bit 8 meaning no task.
 * Arch 1 has only a core. Other architectures treat the whole id as the cluster, with the core in
 * bits 3-4.
 */
#include "nexus.decoder/DecoderUtils.h"

#include <cstdio>

#include "nexus.decoder/NexusLog.h"

namespace DecoderUtils {

std::uint32_t getClusterId(std::uint32_t arch, std::uint32_t id) {
  if (arch == 0) return (id & 0xC0u) >> 6;
  if (arch == 1) return 0;
  return id;
}

std::uint32_t getCoreId(std::uint32_t arch, std::uint32_t id) {
  if (arch == 0) return (id & 0x30u) >> 4;
  if (arch == 1) return id & 0x3u;
  return (id & 0x18u) >> 3;
}

std::uint32_t getTaskId(std::uint32_t arch, std::uint32_t id) {
  // Arch 0 reports task 0 when bit 8 is set. Architectures 2 and above, except 4, take the task
  // from bit 5.
  if (arch == 0) return (id & 0x100u) ? 0 : id & 0xFu;
  if (arch == 1 || arch == 4) return 0;
  return (id & 0x20u) >> 5;
}

std::uint32_t getSrcId(std::uint32_t arch, std::uint32_t cluster, std::uint32_t core, std::uint32_t task) {
  // For architectures other than 0 and 1, only the cluster is returned and core and task are
  // dropped. Arch 1 warns about a nonzero cluster or task but still returns the core.
  if (arch == 0) return task | (core << 4) | (cluster << 6);
  if (arch == 1) {
    if (cluster != 0) Nexus::nexusLog().Get("[DecoderUtils::getSrcId] MC does not use clusters", vexaov::logWARNING);
    if (task != 0) Nexus::nexusLog().Get("[DecoderUtils::getSrcId] MC does not use tasks", vexaov::logWARNING);
    return core;
  }
  return cluster;
}

bool isNamedSrcId(std::uint32_t arch, std::uint32_t id) {
  // Arch 0 names ids below 0x200 and arch 4 names ids below 0x10. Every other architecture falls
  // back to hex text such as "0x1234".
  if (arch == 0) return (id & 0xFFFFFE00u) == 0;
  if (arch == 4) return (id & 0xFFFFFFF0u) == 0;
  return false;
}

std::string getSourceName(std::uint32_t arch, std::uint32_t id, bool style) {
  if (!isNamedSrcId(arch, id)) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
  }
  if (arch == 0)
    return makeSourceName(arch, (id & 0xC0u) >> 6, (id & 0x30u) >> 4, (id & 0x100u) ? kNoTask : id & 0xFu, style);
  // Arch 4 keeps the whole id as the cluster and has no task: id 0x9 gives "cluster_9:core_1", or
  // "NQ9_THREAD_9:1" when style is true.
  return makeSourceName(arch, id, (id & 0x18u) >> 3, kNoTask, style);
}

std::string makeSourceName(std::uint32_t arch, std::uint32_t cluster, std::uint32_t core, std::uint32_t task,
                           bool style) {
  if (arch == 1) return "MC_CORE_" + std::to_string(core);
  std::string name;
  if (!style) {
    name = "cluster_" + std::to_string(cluster) + ":core_" + std::to_string(core);
    if (task != kNoTask) name += (arch == 0 ? ":task_" : ":thread_") + std::to_string(task);
    return name;
  }
  // Architectures other than 0 and 2 all take the NQ9 prefix.
  name = arch == 0 ? "TQPU_CORE_" : arch == 2 ? "NQ7_THREAD_" : "NQ9_THREAD_";
  name += std::to_string(cluster) + ":" + std::to_string(core);
  if (task != kNoTask) name += ":" + std::to_string(task);
  return name;
}

}  // namespace DecoderUtils
