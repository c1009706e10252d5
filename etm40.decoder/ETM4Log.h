#pragma once
#include <cstdint>
#include <string>

#include "common/Log.h"

namespace ETM4_0 {

// The decoder's logger, "ETM 4.0 Decoder". Packet traces and test events are made only when it is at exactly
// DEBUG level.
vexaov::Log& etmLog();
inline bool etmDebug() { return etmLog().isDebugEnabled(); }
// Lower-case hexadecimal without leading zeros or prefix.
std::string hexText(std::uint64_t value);

}  // namespace ETM4_0
