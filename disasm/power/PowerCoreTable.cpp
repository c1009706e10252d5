/*
 * Maps each core name from the generated row list to the standard or extended decoder build and
 * its feature word. The map is built once by the private constructor behind instance(), then only
 * read through find and names.
 */
#include "disasm/power/PowerCoreTable.h"

#include <string_view>

namespace vexaov {
namespace disasm {
namespace {

struct CoreRow {
  const char* name;
  bool extendedBuild;
  std::uint64_t features;
};

const CoreRow kCoreRows[] = {
#include "disasm/power/PowerCoreTableRows.inc"
};

}  // namespace

const PowerCoreTable& PowerCoreTable::instance() {
  static const PowerCoreTable table;
  return table;
}

PowerCoreTable::PowerCoreTable() {
  for (const CoreRow& row : kCoreRows) {
    // emplace keeps the first row when a name repeats.
    cores_.emplace(row.name, PowerCore{row.extendedBuild ? power_decode_instruction_extended
                                                         : power_decode_instruction,
                                       row.features});
  }
}

const PowerCore* PowerCoreTable::find(const char* name) const {
  const auto found = cores_.find(std::string_view(name));
  return found == cores_.end() ? nullptr : &found->second;
}

std::string PowerCoreTable::names() const {
  std::string text;
  // Each name gets a trailing comma, e.g. "A,B,"; an empty table yields an empty string.
  for (const auto& core : cores_) text += core.first + ",";
  return text;
}

}  // namespace disasm
}  // namespace vexaov
