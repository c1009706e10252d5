/*
 * Holds the name tables for packet kinds and exception types, plus the two lookups over them;
 * static_asserts make any mismatch between the included tables and the expected counts a compile
 * error.
 */
#include "etm40.decoder/ETM4Tables.h"

namespace ETM4_0 {
namespace {

const char* const kPacketKindNames[] = {
#include "etm40.decoder/ETM4PacketKind_tables.inc"
};
static_assert(sizeof(kPacketKindNames) / sizeof(kPacketKindNames[0]) == kPacketKindCount, "65 packet kind names");

struct ExceptionName {
  std::uint32_t type;
  const char* name;
};
#include "etm40.decoder/ETM4ExceptionNames_tables.inc"
static_assert(sizeof(kApplicationExceptions) / sizeof(kApplicationExceptions[0]) == 12, "12 application names");
static_assert(sizeof(kMicrocontrollerExceptions) / sizeof(kMicrocontrollerExceptions[0]) == 22,
              "22 microcontroller names");

// Linear scan of a fixed-size table: the first row whose type matches wins, and nullptr means no
// row did.
template <std::size_t N>
const char* lookup(const ExceptionName (&table)[N], std::uint32_t type) {
  for (const auto& row : table)
    if (row.type == type) return row.name;
  return nullptr;
}

}  // namespace

const char* packetKindName(std::uint32_t kind) { return kind < kPacketKindCount ? kPacketKindNames[kind] : nullptr; }

// An unmatched type from 520 to 1007 keeps only its low nine bits, so 520 gives "IRQ8" and 1007
// gives "IRQ495".
std::string exceptionName(std::int32_t coreKind, std::uint32_t type) {
  const char* name = nullptr;
  if (coreKind == CoreApplicationKind) {
    name = lookup(kApplicationExceptions, type);
  } else if (coreKind == CoreM7Kind || coreKind == CoreM33Kind) {
    name = lookup(kMicrocontrollerExceptions, type);
    if (!name && type >= 520 && type <= 1007) return "IRQ" + std::to_string(type & 0x1FF);
  } else {
    // Core kinds other than the three known ones produce an empty name and never search a table.
    return std::string();
  }
  return name ? std::string(name) : std::string(" - unknown type");
}

}  // namespace ETM4_0
