// Writes Nexus auxiliary-port bytes for tests and benchmarks from the MSEO rules alone (it shares no code with the
// translator): each packet is cut into 6-bit MDO values, low bits first; its last byte carries MSEO 1, or 3 when
// it ends the message; the other bytes carry MSEO 0.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace nexus_test {

// A packet: its value and width in bits (a width of 0 still takes one byte).
using PacketBits = std::pair<std::uint64_t, unsigned>;

inline void writeMessage(std::vector<std::uint8_t>& out, const std::vector<PacketBits>& packets) {
  for (std::size_t p = 0; p < packets.size(); ++p) {
    const unsigned bytes = packets[p].second == 0 ? 1 : (packets[p].second + 5) / 6;
    for (unsigned b = 0; b < bytes; ++b) {
      const unsigned shift = 6 * b;
      const unsigned mdo = shift < 64 ? static_cast<unsigned>((packets[p].first >> shift) & 0x3F) : 0;
      const unsigned mseo = b + 1 < bytes ? 0 : (p + 1 < packets.size() ? 1 : 3);
      out.push_back(static_cast<std::uint8_t>((mdo << 2) | mseo));
    }
  }
}

// Idle bytes (MSEO 3, MDO 0) up to a whole number of 32-bit words.
inline void padToWords(std::vector<std::uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0x03);
}

}  // namespace nexus_test
