/*
 * Builds the name-to-field map from a static descriptor table and looks fields up by name. The map
 * owns the field objects, but each field keeps a reference to its descriptor row, so the table
 * must outlive the map.
 */
#include "disasm/fields/FieldMap.h"

#include <algorithm>

namespace vexaov {
namespace disasm {
namespace fields {

void build_field_map(const FieldDescriptor* table, std::size_t row_count, FieldMap& map) {
  if (!table) return;
  for (std::size_t i = 0; i < row_count; ++i) {
    const FieldDescriptor& row = table[i];
    // Rows with a null name are skipped. The duplicate check runs before any construction, so a
    // later row of the same name never builds an object.
    if (!row.name || map.count(std::string_view(row.name))) continue;
    std::unique_ptr<Field> field;
    switch (row.kind) {
      case kFieldEnumerated:
        field = std::make_unique<EnumeratedField>(row, row.name, row.prefix ? row.prefix : "");
        break;
      case kFieldImmediate:
        field = std::make_unique<ImmediateField>(row, row.name, row.shift);
        break;
      case kFieldTabled: {
        auto tabled = std::make_unique<TabledField>(row, row.name, row.shift);
        // A null entries pointer gives an empty table, and at most 128 entries are read. A later
        // duplicate key overwrites the earlier text through set_entry.
        const std::uint32_t entries = row.entries ? std::min(row.entry_count, kMaxFieldEntries) : 0;
        for (std::uint32_t e = 0; e < entries; ++e) tabled->set_entry(row.entries[e].key, row.entries[e].text);
        field = std::move(tabled);
        break;
      }
      default:
        // For an unknown kind, continue skips the emplace below, so the row adds nothing.
        continue;
    }
    map.emplace(row.name, std::move(field));
  }
}

const Field* find_field(const FieldMap& map, const char* name) {
  if (!name) return nullptr;
  const auto found = map.find(std::string_view(name));
  return found == map.end() ? nullptr : found->second.get();
}

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
