/*
 * Holds an in-memory configuration built from a parsed XML element or from a list of blocks, and
 * writes it back as a file. Blocks live in two views: m_Index maps each name to the first block of
 * that name, and m_Blocks keeps every block in insertion order. Name lookups go through the index,
 * splitting paths at "." and ":", while add and remove change both views under the index lock,
 * taking the index lock before the list lock. Saving walks the index, so only one block per name
 * reaches the file, in name order.
 */
#include "common/ConfigurationLMX.h"

#include <sstream>
#include <vector>

#include "common/ConfigBlockLMX.h"
#include "common/ConfigXmlAccess.h"
#include "common/Log.h"
#include "common/Plugin.h"

namespace vexaov {

namespace {

Log s_Log("vexaov.configuration.lmx");

// Splits at every "." and ":"; each separator ends a part, so adjacent separators leave an empty part.
std::vector<std::string> splitPath(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t separator = name.find_first_of(".:", start);
    if (separator == std::string::npos) {
      parts.push_back(name.substr(start));
      return parts;
    }
    parts.push_back(name.substr(start, separator - start));
    start = separator + 1;
  }
}

}  // namespace

// Every construction draws a new UUID.
ConfigurationLMX::ConfigurationLMX() : m_UUID(Plugin::new_uuid()), m_Blocks(std::make_shared<ConfigBlockList>()) {}

ConfigurationLMX::~ConfigurationLMX() = default;

// A copy receives its own UUID, not the source's.
ConfigurationLMX::ConfigurationLMX(const ConfigurationLMX& other)
    : Configuration(),
      m_UUID(Plugin::new_uuid()),
      m_Name(other.getName()),
      m_Version(other.getVersion()),
      m_Comments(other.getComments()) {
  // Taking the source's index means only the first block of each name is cloned, in name order.
  ConfigBlockMap snapshot(other.m_Index);
  m_Blocks = cloneConfigBlocks(snapshot);
  // The index is rebuilt from the new list so that it points at the clones rather than at the
  // source's blocks.
  ConfigBlockMap built = getConfigBlocksAsMap();
  built.for_each([this](const std::string& name, const std::shared_ptr<ConfigBlock>& block) {
    m_Index.insert(name, block);
  });
}

std::shared_ptr<Configuration> ConfigurationLMX::create(const c_Configuration& element) {
  // The destructor is protected, so the shared pointer deletes through the nested deleter, which
  // has access to it.
  std::shared_ptr<ConfigurationLMX> configuration(new ConfigurationLMX(), deleter());
  configuration->m_Name = xml::configurationName(element);
  configuration->m_Version = xml::configurationVersion(element);
  configuration->m_Comments = xml::configurationComments(element);
  const std::size_t count = xml::blockCount(element);
  for (std::size_t i = 0; i < count; ++i) {
    const c_ConfigBlock& blockElement = xml::blockAt(element, i);
    // The block's "Mutable" flag chooses the implementation; each block gets the configuration's
    // name as its parent name.
    std::shared_ptr<ConfigBlock> block =
        xml::blockIsMutable(blockElement)
            ? MutableConfigBlockLMX::create(blockElement, configuration->m_Name)
            : ConfigBlockLMX::create(blockElement, configuration->m_Name);
    // A repeated name keeps its first block in the index, without a message; the list keeps them all.
    configuration->m_Index.insert(block->getName(), block);
    configuration->m_Blocks->push_back(block);
  }
  return configuration;
}

std::shared_ptr<Configuration> ConfigurationLMX::create(std::shared_ptr<ConfigBlockList> blocks) {
  std::shared_ptr<ConfigurationLMX> configuration(new ConfigurationLMX(), deleter());
  if (blocks) {
    // The snapshot is taken under the list's lock; blocks are shared, and name, version and
    // comments stay empty.
    for (const auto& block : blocks->snapshot()) {
      configuration->m_Blocks->push_back(block);
      configuration->m_Index.insert(block->getName(), block);
    }
  }
  return configuration;
}

std::shared_ptr<Configuration> ConfigurationLMX::clone() const {
  return std::shared_ptr<ConfigurationLMX>(new ConfigurationLMX(*this), deleter());
}

std::shared_ptr<ConfigBlock> ConfigurationLMX::getConfigBlock(const std::string& name) const {
  const std::vector<std::string> parts = splitPath(name);
  // Only the first part goes through the index; each later part is a nested block lookup, and the
  // first miss yields an empty pointer.
  std::shared_ptr<ConfigBlock> block = m_Index.find(parts.front());
  for (std::size_t i = 1; block && i < parts.size(); ++i) block = block->getConfigBlock(parts[i]);
  return block;
}

// The blocks are shared, not cloned, one per name in name order.
std::shared_ptr<ConfigBlockList> ConfigurationLMX::getConfigBlocks() const {
  auto result = std::make_shared<ConfigBlockList>();
  CopyConfigBlockSPVisitor visitor(result);
  m_Index.for_each([&visitor](const std::string& name, const std::shared_ptr<ConfigBlock>& block) {
    visitor.visit(name, block);
  });
  return result;
}

// Example: "Target Access.ServerPort" finds the block "Target Access" and then its attribute
// "ServerPort"; with "A.B.C", A is found through the index, B among A's nested blocks, and C is
// read as an attribute of B.
std::shared_ptr<ConfigAttribute> ConfigurationLMX::getAttribute(const std::string& name) const {
  const std::vector<std::string> parts = splitPath(name);
  if (parts.size() < 2) {
    s_Log.Get(
        "Configuration attribute requested without qualified path, name must contain both configuration block name "
        "and attribute name, separated by '.' or ':'. Name used:" +
            name,
        logWARNING);
    return nullptr;
  }
  std::shared_ptr<ConfigBlock> block = getConfigBlock(parts.front());
  for (std::size_t i = 1; block && i + 1 < parts.size(); ++i) block = block->getConfigBlock(parts[i]);
  return block ? block->getConfigAttribute(parts.back()) : nullptr;
}

void ConfigurationLMX::addCopy(const std::string& name,
                               const std::function<std::shared_ptr<ConfigBlock>()>& makeCopy) {
  // The name test, the append and the index entry form one step under the index lock (index before list).
  ConfigBlockMap::Lock guard(m_Index.mutex());
  if (m_Index.contains(name)) {
    s_Log.Get("duplicate config block", logERROR);
    return;
  }
  // The copy is made only after the name test passes, so a duplicate costs no clone.
  std::shared_ptr<ConfigBlock> copy = makeCopy();
  m_Blocks->push_back(copy);
  m_Index.insert(name, copy);
}

void ConfigurationLMX::addConfigBlock(const ConfigBlock& block) {
  addCopy(block.getName(), [&block] { return ConfigBlockLMX::clone(block); });
}

void ConfigurationLMX::addMutableConfigBlock(const MutableConfigBlock& block) {
  addCopy(block.getName(), [&block] { return MutableConfigBlockLMX::clone(block); });
}

// Removal is decided by the index: an unknown name returns false and leaves the list untouched,
// while a known name removes every list entry of that name, including duplicates.
bool ConfigurationLMX::removeConfigBlock(const std::string& name) {
  ConfigBlockMap::Lock guard(m_Index.mutex());
  if (!m_Index.erase(name)) return false;
  m_Blocks->erase_all_if(MatchConfigBlock(name));
  return true;
}

// insert keeps the first entry of each key, so a repeated name maps to its earliest block in list
// order.
ConfigBlockMap ConfigurationLMX::getConfigBlocksAsMap() const {
  ConfigBlockMap result;
  CopyConfigBlockSPVisitorToMap visitor(result);
  m_Blocks->for_each([&visitor](const std::shared_ptr<ConfigBlock>& block) { visitor.visit(block); });
  return result;
}

// The clones are appended in key order.
std::shared_ptr<ConfigBlockList> ConfigurationLMX::cloneConfigBlocks(ConfigBlockMap blocks) const {
  auto result = std::make_shared<ConfigBlockList>();
  CloneConfigBlockSPVisitor visitor(result);
  blocks.for_each([&visitor](const std::string& name, const std::shared_ptr<ConfigBlock>& block) {
    visitor.visit(name, block);
  });
  return result;
}

std::shared_ptr<ConfigAttribute> ConfigurationLMX::GetConfigBlockAttribute(std::string path,
                                                                           const ConfigBlock& block) const {
  // Without ":" the path names an attribute of this block; "." is no separator here.
  if (path.find(':') == std::string::npos) {
    std::shared_ptr<ConfigAttributeList> attributes = block.getConfigAttributes();
    return attributes ? attributes->find_first_if(MatchConfigAttribute(path)) : nullptr;
  }
  std::shared_ptr<ConfigBlockList> blocks = block.getConfigBlocks();
  return blocks ? GetConfigBlockVecAttribute(path, *blocks) : nullptr;
}

std::shared_ptr<ConfigAttribute> ConfigurationLMX::GetConfigBlockVecAttribute(std::string path,
                                                                              ConfigBlockList& blocks) const {
  // Example: "Sub:Port" finds the nested block "Sub", then looks for "Port" among its attributes.
  const std::size_t separator = path.find(':');
  const std::string head = separator == std::string::npos ? path : path.substr(0, separator);
  const std::string tail = separator == std::string::npos ? path : path.substr(separator + 1);
  std::shared_ptr<ConfigBlock> block = blocks.find_first_if(MatchConfigBlock(head));
  return block ? GetConfigBlockAttribute(tail, *block) : nullptr;
}

void ConfigurationLMX::populate(c_Configuration& element) {
  xml::setConfigurationHeader(element, m_Name, m_Version, m_Comments);
  PopulateConfigBlockXMLVisitor123 visitor(element);
  // Blocks are appended in name order, one per name from the index.
  m_Index.for_each([&visitor](const std::string&, const std::shared_ptr<ConfigBlock>& block) { visitor.visit(block); });
}

bool ConfigurationLMX::saveConfig(std::string& path) {
  return xml::saveConfigurationDocument(*this, path);
}

}  // namespace vexaov

void PopulateConfigBlockXMLVisitor123::visit(const std::shared_ptr<vexaov::ConfigBlock>& block) {
  vexaov::c_ConfigBlock& element = vexaov::xml::appendBlock(m_Element);
  // The mutable implementation is tried first, so a mutable block is always written through its
  // own populate.
  if (auto mutableBlock = std::dynamic_pointer_cast<vexaov::MutableConfigBlockLMX>(block)) {
    mutableBlock->populate(element);
  } else if (auto readOnlyBlock = std::dynamic_pointer_cast<vexaov::ConfigBlockLMX>(block)) {
    readOnlyBlock->populate(element);
  } else {
    vexaov::s_Log.Get("Unsupported configuration type", vexaov::logERROR);
  }
}
