// The build of the module set: one module per recognised block, funnel ports handed to their funnels, data streams
// chosen by the trace location, dependencies linked by name.
#include <array>
#include <bitset>
#include <functional>

#include "common/ConfigAttribute.h"
#include "common/Configuration.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/PluginOV2Log.h"
#include "trace.config/TraceTargetConfigPluginOV2.h"
#include "trace.config/modules/ArmFunnelModule.h"
#include "trace.config/modules/ArmFunnelPortModule.h"

namespace CONFIG_OV2 {
namespace {

namespace v = vexaov::vocabulary;
using vexaov::ConfigBlock;
using vexaov::ConfigurationModule;
using vexaov::logERROR;

using Block = std::shared_ptr<ConfigBlock>;

// Calls `visit` for each sub-block of the block at `path`, in file order; nothing when the block is absent.
void forEachSubBlock(vexaov::Configuration& configuration, const char* path, const std::function<void(Block)>& visit) {
  auto group = configuration.getConfigBlock(path);
  if (!group) return;
  auto blocks = group->getConfigBlocks();
  if (!blocks) return;
  const auto size = blocks->size();
  for (std::size_t i = 0; i < size; ++i) visit((*blocks)[i]);
}

// The port settings of one funnel, gathered from its port blocks.
struct PortTable {
  std::bitset<vexaov::ArmFunnelModule::kPorts> enabled;
  vexaov::ArmFunnelModule::PortPriorities priorities{};
};

// The funnel a port belongs to: its name up to the last "Port", less the separator before it; empty when nothing
// stands there.
std::string funnelNameOf(const std::string& portName) {
  auto at = portName.rfind(v::kPort);
  if (at == std::string::npos || at < 2) return std::string();
  return portName.substr(0, at - 1);
}

void enterPort(vexaov::ArmFunnelPortModule& port, std::map<std::string, PortTable>& tables) {
  std::string funnel = funnelNameOf(port.getName());
  if (funnel.empty()) {
    pluginOV2Log().Get("Funnel port " + port.getName() + " names no funnel before \"Port\"; it joins no port table.",
                       logERROR);
    return;
  }
  std::uint32_t number = 0;
  // Its loader has reported a name without a number or a number above the highest port.
  if (!port.getIndexFromName(number) || number > vexaov::ArmFunnelPortModule::kMaximum) return;
  auto& table = tables[funnel];
  table.enabled[number] = port.isPortEnabled();
  table.priorities[number] = port.getPriority();
}

void handPortTables(const std::map<std::string, PortTable>& tables,
                    const std::map<std::string, std::shared_ptr<ConfigurationModule>>& modules) {
  for (const auto& entry : tables) {
    auto found = modules.find(entry.first);
    if (found == modules.end() || found->second->getModuleType() != ConfigurationModule::Link) continue;
    auto funnel = std::dynamic_pointer_cast<vexaov::ArmFunnelModule>(found->second);
    if (!funnel) {
      pluginOV2Log().Get("Could not cast to ArmFunnelModule", logERROR);
      continue;
    }
    funnel->setPortTables(entry.second.enabled, entry.second.priorities);
  }
}

// The first selected "TraceLocation" of the "Data Streams" block; false (after an ERROR line naming the block)
// when there is none.
bool traceLocationOf(const Block& streams, std::string& location) {
  auto attribute = vexaov::findAttribute<vexaov::EnumAttribute>(streams, v::kTraceLocation);
  if (!attribute) {
    pluginOV2Log().Get(std::string("Could not find attribute ") + v::kTraceLocation + " in config block " +
                           v::kDataStreams + "; no data stream is built.",
                       logERROR);
    return false;
  }
  auto values = attribute->getValues();
  if (!values || values->size() == 0) {
    pluginOV2Log().Get(std::string("Attribute ") + v::kTraceLocation + " of config block " + v::kDataStreams +
                           " has no selected value; no data stream is built.",
                       logERROR);
    return false;
  }
  location = (*values)[0];
  return true;
}

}  // namespace

vexaov::Log& pluginOV2Log() {
  static vexaov::Log logger("vexaov.ov.tracetargetconfigplugin.ov2.TraceTargetConfigPluginOV2");
  return logger;
}

void TraceTargetConfigPluginOV2::buildModules() {
  m_Creator = std::make_shared<vexaov::TraceModuleCreator>();
  m_Modules.clear();
  m_DependencyNames.clear();
  m_TraceGenerators.clear();
  auto configuration = getConfig();
  if (!configuration) return;
  // First, so that the sources get the new generator.
  m_Creator->createModule(configuration->getConfigBlock(v::kTimestampGenerator));
  buildSources(*configuration);
  buildDebugModules(*configuration);
  buildLinksAndPorts(*configuration);
  buildDataStreams(*configuration);
  linkDependencies();
}

void TraceTargetConfigPluginOV2::buildSources(vexaov::Configuration& configuration) {
  for (const char* path : {v::kTraceGeneratorsCore, v::kTraceGeneratorsKpqi, v::kTraceGeneratorsKdqi,
                           v::kTraceGeneratorsNocMain, v::kTraceGeneratorsStm, v::kTraceGeneratorsQuorV}) {
    forEachSubBlock(configuration, path, [this](Block block) {
      auto module = m_Creator->createModule(block);
      std::string dependency = loadConfigBlockDependency(block);
      if (!module) return;
      m_TraceGenerators.push_back(module);
      m_Modules[module->getName()] = module;
      if (!dependency.empty()) m_DependencyNames[module->getName()] = dependency;
    });
  }
}

void TraceTargetConfigPluginOV2::buildDebugModules(vexaov::Configuration& configuration) {
  forEachSubBlock(configuration, v::kDebugModules, [this](Block block) {
    auto module = m_Creator->createModule(block);
    if (!module) return;
    m_TraceGenerators.push_back(module);
    m_Modules[module->getName()] = module;
  });
}

void TraceTargetConfigPluginOV2::buildLinksAndPorts(vexaov::Configuration& configuration) {
  std::map<std::string, PortTable> tables;
  for (const char* path : {v::kSocModules, v::kGppFunnel, v::kNocModules}) {
    forEachSubBlock(configuration, path, [this, &tables](Block block) {
      auto module = m_Creator->createModule(block);
      std::string dependency = loadConfigBlockDependency(block);
      if (!module) return;
      if (module->getModuleType() == ConfigurationModule::FunnelPort) {
        auto port = std::dynamic_pointer_cast<vexaov::ArmFunnelPortModule>(module);
        if (!port) {
          pluginOV2Log().Get("ArmFunnelPortModule cast failed. Check configModule returned from creator.", logERROR);
          return;
        }
        enterPort(*port, tables);
      }
      m_Modules[module->getName()] = module;
      if (!dependency.empty()) m_DependencyNames[module->getName()] = dependency;
    });
  }
  handPortTables(tables, m_Modules);
}

void TraceTargetConfigPluginOV2::buildDataStreams(vexaov::Configuration& configuration) {
  auto streams = configuration.getConfigBlock(v::kDataStreams);
  if (!streams) {
    pluginOV2Log().Get(std::string("Could not find config block ") + v::kDataStreams + "; no data stream is built.",
                       logERROR);
    return;
  }
  std::string location;
  if (!traceLocationOf(streams, location)) return;
  const bool systemMemory = location.find(v::kDdr) != std::string::npos;
  auto blocks = streams->getConfigBlocks();
  if (!blocks) {
    pluginOV2Log().Get("Data Streams config block has no Config Blocks.", logERROR);
    return;
  }
  for (std::size_t i = 0; i < blocks->size(); ++i) {
    Block block = (*blocks)[i];
    std::string name = block->getName();
    if (name.find(v::kDdr) != std::string::npos && !systemMemory) continue;
    auto module = m_Creator->createModule(block);
    if (!module) {
      pluginOV2Log().Get("Data stream config block " + name + " makes no module; it is skipped.", logERROR);
      continue;
    }
    std::string dependency = loadConfigBlockDependency(block);
    m_Modules[name] = module;
    if (!dependency.empty()) m_DependencyNames[name] = dependency;
  }
}

void TraceTargetConfigPluginOV2::linkDependencies() {
  // Each module has at most one dependency, so the links made so far form chains; a link whose dependency's chain
  // leads back to the module would close a cycle, and `enable` would never end.
  std::map<std::string, std::string> linked;
  auto leadsTo = [&linked](std::string from, const std::string& target) {
    for (;;) {
      if (from == target) return true;
      auto next = linked.find(from);
      if (next == linked.end()) return false;
      from = next->second;
    }
  };
  for (const auto& entry : m_DependencyNames) {
    auto module = m_Modules.find(entry.first);
    auto dependency = m_Modules.find(entry.second);
    if (module == m_Modules.end() || dependency == m_Modules.end()) continue;
    if (leadsTo(entry.second, entry.first)) {
      pluginOV2Log().Get("Dependency of " + entry.first + " on " + entry.second +
                             " would close a dependency cycle; it is not linked.",
                         logERROR);
      continue;
    }
    module->second->addDependency(dependency->second);
    linked[entry.first] = entry.second;
  }
}

}  // namespace CONFIG_OV2
