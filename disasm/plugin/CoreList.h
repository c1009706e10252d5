#pragma once
#include <cstdint>
#include <string>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"

namespace vexaov {
namespace disasm {

// `list_cores` of a plug-in with a core table: every name in map order, each followed by ",".
template <typename CoreTable>
std::int32_t list_core_names(const CoreTable& table, char** out) {
  if (!out) return kResultPointer;
  std::string names;
  for (const auto& row : table) names += row.first + ",";
  *out = api_strdup(names.c_str());
  return kResultOk;
}

}  // namespace disasm
}  // namespace vexaov
