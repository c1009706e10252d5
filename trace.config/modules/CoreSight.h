#pragma once
#include <cstdint>

namespace vexaov {

// Written to a CoreSight block's lock access register to unlock it before it is programmed.
constexpr std::uint32_t kCoreSightLockAccessKey = 0xC5ACCE55;

}  // namespace vexaov
