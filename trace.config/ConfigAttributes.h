#pragma once
// Attribute lookups of the module loaders: an attribute counts only when it has the kind the loader expects.
#include <memory>
#include <string>
#include <vector>

#include "common/ConfigBlock.h"

namespace vexaov {

// The block's attribute of that name cast to Kind; empty when the block is empty, the attribute is missing or it
// is of another kind.
template <class Kind>
std::shared_ptr<Kind> findAttribute(const std::shared_ptr<ConfigBlock>& block, const std::string& name) {
  if (!block) return nullptr;
  return std::dynamic_pointer_cast<Kind>(block->getConfigAttribute(name));
}

// The block's own name for messages; empty for an empty block.
inline std::string blockName(const std::shared_ptr<ConfigBlock>& block) { return block ? block->getName() : std::string(); }

// The selected values of an enumeration, in stored order.
std::vector<std::string> selectedValues(const EnumAttribute& attribute);

}  // namespace vexaov
