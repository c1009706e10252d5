#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace NOC {

// Reading position in the data bits of one packet: bits 62 down to 0 of each cell, first cell first (bit 63 is the
// last-cell flag).
struct FieldCursor {
  enum Overrun { None, PastEnd, SplitPastEnd };

  explicit FieldCursor(const std::vector<std::uint64_t>& packet) : cells(packet) {}

  const std::vector<std::uint64_t>& cells;
  std::size_t cell = 0;
  unsigned bitsRead = 0;  // data bits of `cell` already read, 0 to 63
  // The first overrun of the packet, for its one log line.
  Overrun overrun = None;
};

// Reads the next field of `width` bits (0 to 64) at the cursor; a field that continues into the next cell takes its
// high-order bits from the earlier cell. A field past the last cell reads 0 and records the overrun.
std::uint64_t getFieldValue(FieldCursor& cursor, unsigned width);

// The 9-bit item at data bit offset `bit` of cell `cell`: bits 62 - bit down to 54 - bit.
inline unsigned itemAt(std::uint64_t cell, unsigned bit) { return static_cast<unsigned>((cell >> (54 - bit)) & 0x1FF); }

}  // namespace NOC
