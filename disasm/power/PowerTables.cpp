/*
 * Looks a key up by binary search in a table sorted by key; a missing key yields the shared
 * kPowerRowNotFound row rather than null.
 */
#include "disasm/power/PowerTables.h"

#include <algorithm>

namespace vexaov {
namespace disasm {

const PowerTableRow kPowerRowNotFound{0, 23, "?????", 0, 0};

const PowerTableRow& PowerTable::find(std::uint32_t key) const {
  const PowerTableRow* end = rows + count;
  const PowerTableRow* row =
      std::lower_bound(rows, end, key, [](const PowerTableRow& r, std::uint32_t k) { return r.key < k; });
  return row != end && row->key == key ? *row : kPowerRowNotFound;
}

}  // namespace disasm
}  // namespace vexaov
