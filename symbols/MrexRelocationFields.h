#pragma once
// Range checks and field insertion shared by the relocation handlers of every family.
#include <cstdint>

#include "symbols/MrexRelocation.h"

namespace ryn {
namespace internal {

struct Check {
    bool on;
    std::int64_t lo;
    std::int64_t hi;  // exclusive
};
inline constexpr Check kNoCheck{false, 0, 0};
inline constexpr Check signed_bits(unsigned n) { return {true, -(std::int64_t(1) << n), std::int64_t(1) << n}; }
inline constexpr Check unsigned_bits(unsigned n) { return {true, 0, std::int64_t(1) << n}; }
// Either a signed n-bit or an unsigned n+1-bit value, as for the data fields of width n+1.
inline constexpr Check data_bits(unsigned n) { return {true, -(std::int64_t(1) << n), std::int64_t(1) << (n + 1)}; }

inline bool passes(const Check& check, std::uint64_t value)
{
    const auto v = static_cast<std::int64_t>(value);
    return !check.on || (v >= check.lo && v < check.hi);
}

// Inserts `bits` under `mask` into the 32-bit word at the position.
inline void insert32(InternalMrexRelaEntry& entry, std::uint8_t* at, std::uint32_t mask, std::uint32_t bits)
{
    const auto word = static_cast<std::uint32_t>(entry.read(at, 4));
    entry.write(at, 4, (word & ~mask) | (bits & mask));
}

}  // namespace internal
}  // namespace ryn
