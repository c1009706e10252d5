#pragma once
#include <cstddef>
#include <cstdint>

#include "disasm/dunecore/DncBitset.h"

// Narrowing of one Dunecore instruction: from the ids of the architecture version (and, in versions 3-5, of the
// instruction map that the mode bit selects) through the decode nodes, one byte per node, to a single id, which a
// confirmation pass then checks against every byte of its length.
namespace DNCDisasmLib {

struct DncNarrowResult {
  std::int32_t id = -1;      // -1: the bytes decode as no instruction
  std::int32_t length = 0;   // bytes of the instruction
  std::int32_t walked = 0;   // bytes the walk read before it settled on the id
};

class DncNarrower {
 public:
  // version must lie in 0-5; the starting sets of both mode bits are made once here.
  explicit DncNarrower(int version);
  // The narrower of a version (0-5), made once for the process.
  static const DncNarrower& for_version(int version);

  // bytes: `available` bytes from the instruction's first byte.
  DncNarrowResult narrow(const std::uint8_t* bytes, std::size_t available, int mode_bit) const;

 private:
  bool confirm(std::int32_t id, const std::uint8_t* bytes, std::size_t available, std::size_t taken, int node,
               DncNarrowResult* out) const;

  dc_bitset start_[2];
};

}  // namespace DNCDisasmLib
