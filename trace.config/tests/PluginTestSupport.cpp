/*
 * Assembles trace configurations in memory for the plugin tests. ConfigurationBuilder's add only
 * records (path, blocks) pairs. build splits each colon-separated path into a tree of Node groups,
 * builds each group bottom-up into a MutableConfigBlock, and hands the top-level groups, then the
 * path-less blocks, to ConfigurationLMX. The other helpers rename or extend blocks, look up a
 * nested block, wrap a configuration in a plugin with console output swallowed, and fold writes
 * into runs per component.
 */
#include "PluginTestSupport.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include "common/ConfigurationLMX.h"
#include "target.access/tests/OutputCapture.h"

namespace tctest {
namespace {

// A group tree built bottom-up, because adding a block stores a copy of it.
struct Node {
  // Child group names in first-use order; the map alone would give them back sorted by name.
  std::vector<std::string> order;
  std::map<std::string, Node> groups;
  // Blocks given for exactly this path; build appends them after the child groups.
  std::vector<BlockPtr> blocks;

  // Returns the named child, creating it on first use; the name is recorded only then, so a path
  // given twice reuses one group.
  Node& at(const std::string& name) {
    if (!groups.count(name)) order.push_back(name);
    return groups[name];
  }
  // Recurses so each child group is complete before it is added, since addConfigBlock stores a
  // copy. For paths "A:B" and "A", group A gets child B first, then the blocks given for "A".
  BlockPtr build(const std::string& name) const {
    auto block = vexaov::MutableConfigBlock::create(name);
    for (const auto& child : order) block->addConfigBlock(*groups.at(child).build(child));
    for (const auto& child : blocks) block->addConfigBlock(*child);
    return block;
  }
};

}  // namespace

ConfigurationBuilder& ConfigurationBuilder::add(const std::string& path, std::vector<BlockPtr> blocks) {
  m_Groups.emplace_back(path, std::move(blocks));
  return *this;
}

std::shared_ptr<vexaov::Configuration> ConfigurationBuilder::build() const {
  Node root;
  std::vector<BlockPtr> topBlocks;
  for (const auto& group : m_Groups) {
    // An empty path puts the blocks at the top level, where they follow every group whatever the
    // order of add calls.
    if (group.first.empty()) {
      topBlocks.insert(topBlocks.end(), group.second.begin(), group.second.end());
      continue;
    }
    Node* node = &root;
    std::istringstream parts(group.first);
    for (std::string part; std::getline(parts, part, ':');) node = &node->at(part);
    node->blocks.insert(node->blocks.end(), group.second.begin(), group.second.end());
  }
  auto list = std::make_shared<vexaov::ConfigBlockList>();
  for (const auto& name : root.order) list->push_back(root.groups.at(name).build(name));
  for (const auto& block : topBlocks) list->push_back(block);
  return vexaov::ConfigurationLMX::create(list);
}

// Only attributes are carried over; child blocks of the source are not.
BlockPtr renamed(const BlockPtr& block, const std::string& name) {
  auto copy = vexaov::MutableConfigBlock::create(name);
  auto attributes = block->getConfigAttributes();
  for (std::size_t i = 0; i < attributes->size(); ++i) copy->addAttribute(*(*attributes)[i]);
  return copy;
}

BlockPtr withChildren(BlockPtr block, const std::vector<BlockPtr>& children) {
  // Only blocks created as MutableConfigBlock accept children; the input block itself gains them
  // and is returned.
  auto writable = std::dynamic_pointer_cast<vexaov::MutableConfigBlock>(block);
  if (!writable) throw std::logic_error("not a writable block");
  for (const auto& child : children) writable->addConfigBlock(*child);
  return block;
}

BlockPtr dataStreams(const std::vector<std::string>& location, const std::vector<BlockPtr>& streams) {
  return withChildren(BlockBuilder("Data Streams").choice("TraceLocation", location).build(), streams);
}

BlockBuilder armFunnelBlock(const std::string& name) {
  return BlockBuilder(name)
      .flag("Enable Trace", false)
      .text("MemSpace", "DAPv6_DM_APB")
      .addr("Module Base Address", kFunnelBase);
}

BlockBuilder portBlock(const std::string& name, bool enabled, std::uint32_t priority) {
  return BlockBuilder(name).flag("Enable Port", enabled).u32("Port Priority", priority);
}

BlockPtr blockAt(const vexaov::Configuration& configuration, const std::string& group, const std::string& name) {
  auto parent = configuration.getConfigBlock(group);
  auto block = parent ? parent->getConfigBlock(name) : nullptr;
  // A missing group and a missing block both throw, with "group:name" in the message.
  if (!block) throw std::logic_error("no block " + group + ":" + name);
  return block;
}

std::shared_ptr<CONFIG_OV2::TraceTargetConfigPluginOV2> pluginWith(std::shared_ptr<vexaov::Configuration> configuration,
                                                                   const std::string& path) {
  tatest::CoutCapture quiet;  // the plugin base reports that the path holds no configuration yet
  auto plugin = std::make_shared<CONFIG_OV2::TraceTargetConfigPluginOV2>("uuid", "1.0.0", path,
                                                                         "TraceTargetConfigPluginOV2");
  plugin->setConfig(std::move(configuration));
  return plugin;
}

// Only consecutive writes merge: components TMC, TMC, ETM, TMC give TMC, ETM, TMC.
std::vector<std::string> blockRuns(const Writes& writes) {
  std::vector<std::string> runs;
  for (const auto& write : writes)
    if (runs.empty() || runs.back() != write.component) runs.push_back(write.component);
  return runs;
}

}  // namespace tctest
