#pragma once
// How a Nexus source id splits into cluster, core and task (or thread) for each architecture, how an id is composed
// from those parts, and the trace-source names made from an id.
#include <cstdint>
#include <string>

namespace DecoderUtils {

// Task value that stands for "no task" when a name is built.
constexpr std::uint32_t kNoTask = 0xFFFFFFFDu;

std::uint32_t getClusterId(std::uint32_t arch, std::uint32_t id);
std::uint32_t getCoreId(std::uint32_t arch, std::uint32_t id);
std::uint32_t getTaskId(std::uint32_t arch, std::uint32_t id);
std::uint32_t getSrcId(std::uint32_t arch, std::uint32_t cluster, std::uint32_t core, std::uint32_t task);
bool isNamedSrcId(std::uint32_t arch, std::uint32_t id);
std::string getSourceName(std::uint32_t arch, std::uint32_t id, bool style);
std::string makeSourceName(std::uint32_t arch, std::uint32_t cluster, std::uint32_t core, std::uint32_t task,
                           bool style);

}  // namespace DecoderUtils
