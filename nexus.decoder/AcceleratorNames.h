#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace Nexus {

// Accelerator ids of the TQPU task messages and their names.
extern const std::map<std::uint32_t, std::string> acceleratorNames;

// The name of the id, or the name of 0xFFFFFFFF ("Other Acelerator") for an id without an entry.
const std::string& acceleratorName(std::uint32_t id);

}  // namespace Nexus
