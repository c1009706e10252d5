#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "disasm/fields/Field.h"

namespace vexaov {
namespace disasm {
namespace fields {

// Field name -> the field object built from its row. Owns the objects.
using FieldMap = std::map<std::string, std::unique_ptr<Field>, std::less<>>;

// Adds a field object for every usable row, in table order; the first row with a name wins, later rows with the
// same name and rows of an unknown kind are skipped.
void build_field_map(const FieldDescriptor* table, std::size_t row_count, FieldMap& map);

// Exact, case-sensitive lookup of the whole name; null for a null name or an unknown one.
const Field* find_field(const FieldMap& map, const char* name);

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
