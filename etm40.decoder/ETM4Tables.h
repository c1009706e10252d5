#pragma once
#include <cstdint>
#include <string>

namespace ETM4_0 {

// Packet kinds reported to the strategies' packetDecoded, 0 to 64; the names are in packetKindName.
enum ETM4PacketKind : std::uint32_t {
  KindASync = 0,
  KindTraceInfo = 1,
  KindTraceOn = 2,
  KindDiscard = 3,
  KindOverflow = 4,
  KindTimestamp = 5,
  KindFunctionReturn = 6,
  KindException = 7,
  KindExceptionReturn = 8,
  KindCycleCountFormat1 = 9,
  KindCycleCountFormat2 = 10,
  KindCycleCountFormat3 = 11,
  KindCommit = 14,
  KindCancelFormat1 = 15,
  KindCancelFormat2 = 16,
  KindCancelFormat3 = 17,
  KindMispredict = 18,
  KindEventTracing = 27,
  KindShortAddress = 29,
  KindLongAddress = 30,
  KindExactMatch = 31,
  KindContext = 32,
  KindAddressWithContext = 33,
  KindAtomFormat1 = 34,
  KindAtomFormat2 = 35,
  KindAtomFormat3 = 36,
  KindAtomFormat4 = 37,
  KindAtomFormat5 = 38,
  KindAtomFormat6 = 39,
  KindQ = 40,
  KindNumberedDataSyncMarkerDataTrace = 46,
  KindDrop = 63,
  KindUnknown = 64,
};

constexpr std::uint32_t kPacketKindCount = 65;

// Name of a packet kind below kPacketKindCount; nullptr for any other value.
const char* packetKindName(std::uint32_t kind);

// Core kinds derived from the core's "UI Name".
enum CoreKind : std::int32_t { CoreApplicationKind = 0, CoreM7Kind = 1, CoreM33Kind = 4 };

// The exception name that follows "Exception " for an exception type of a core kind: the tables' name,
// "IRQ<n>" for the microcontroller's external interrupts 520-1007, " - unknown type" for other types, and
// nothing for core kinds without a table.
std::string exceptionName(std::int32_t coreKind, std::uint32_t type);

}  // namespace ETM4_0
