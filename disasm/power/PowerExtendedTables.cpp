// The classic tables of the extended decoder build: the standard set with the extended core's primary-31 table.
#include "disasm/power/PowerTables.h"

namespace vexaov {
namespace disasm {
namespace {

#include "disasm/power/PowerExtendedPrimary31Rows.inc"

PowerTableSet makeExtendedTables() {
  PowerTableSet tables = standardPowerTables();
  tables.primary31 = PowerTable{kExtendedPrimary31, sizeof kExtendedPrimary31 / sizeof *kExtendedPrimary31};
  return tables;
}

}  // namespace

const PowerTableSet& extendedPowerTables() {
  static const PowerTableSet tables = makeExtendedTables();
  return tables;
}

}  // namespace disasm
}  // namespace vexaov
