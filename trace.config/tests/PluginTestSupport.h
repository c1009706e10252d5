#pragma once
// Helpers of the plugin and program tests: configurations assembled in memory from module blocks, the funnel and
// port blocks of an "ARM Funnel", and a plugin that holds such a configuration and saves it to a chosen file.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ModuleTestSupport.h"
#include "common/Configuration.h"
#include "trace.config/TraceTargetConfigPluginOV2.h"

namespace tctest {

using BlockPtr = std::shared_ptr<vexaov::ConfigBlock>;

// Groups blocks under block paths ("Trace Generators:CORE"); blocks given for one path keep their order.
class ConfigurationBuilder {
 public:
  ConfigurationBuilder& add(const std::string& path, std::vector<BlockPtr> blocks);
  std::shared_ptr<vexaov::Configuration> build() const;

 private:
  std::vector<std::pair<std::string, std::vector<BlockPtr>>> m_Groups;
};

// A copy of the block's attributes under another name.
BlockPtr renamed(const BlockPtr& block, const std::string& name);
// The block with copies of the children appended.
BlockPtr withChildren(BlockPtr block, const std::vector<BlockPtr>& children);
// "Data Streams" with its "TraceLocation" selection and the given streams.
BlockPtr dataStreams(const std::vector<std::string>& location, const std::vector<BlockPtr>& streams);

BlockBuilder armFunnelBlock(const std::string& name);  // in the register space at kFunnelBase
BlockBuilder portBlock(const std::string& name, bool enabled, std::uint32_t priority);

// The block at "<path>" whose last part is a sub-block name; throws when absent.
BlockPtr blockAt(const vexaov::Configuration& configuration, const std::string& group, const std::string& name);

// A plugin holding the configuration; `configure` saves it to `path`.
std::shared_ptr<CONFIG_OV2::TraceTargetConfigPluginOV2> pluginWith(std::shared_ptr<vexaov::Configuration> configuration,
                                                                   const std::string& path = std::string());

// The block names of the writes, one entry per run of writes to the same block.
std::vector<std::string> blockRuns(const Writes& writes);

}  // namespace tctest
