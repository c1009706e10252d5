/*
 * Copies the selected values of an enumeration attribute into a vector, in the order getValues
 * yields them.
 */
#include "trace.config/ConfigAttributes.h"

namespace vexaov {

std::vector<std::string> selectedValues(const EnumAttribute& attribute) {
  std::vector<std::string> values;
  attribute.getValues()->for_each([&](const std::string& value) { values.push_back(value); });
  return values;
}

}  // namespace vexaov
