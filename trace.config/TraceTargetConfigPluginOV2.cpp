/*
 * configure rebuilds the modules, runs the rest pass when setResetBeforeConfig(true) was called,
 * enables the marked generators, then the marked data streams, and saves. Each step runs only if
 * the one before it succeeded. The rest pass collects the generators plus every module reachable
 * through m_DependencyNames and writes their disable registers. enableTraceGeneratorsOfKind
 * filters the generators by the creator's name classification.
 */
#include "trace.config/TraceTargetConfigPluginOV2.h"

#include <set>
#include <vector>

#include "common/Exception.h"
#include "common/Log.h"
#include "trace.config/PluginOV2Log.h"

namespace CONFIG_OV2 {

TraceTargetConfigPluginOV2::TraceTargetConfigPluginOV2(std::string uuid, std::string version, std::string path,
                                                       std::string name)
    : TraceTargetConfigPluginOV(std::move(uuid), std::move(version), std::move(path), std::move(name)) {}

bool TraceTargetConfigPluginOV2::enableMarkedDataStreams() {
  // m_Modules is a std::map, so streams are visited in name order, not build order.
  for (const auto& entry : m_Modules) {
    if (m_Abort) return false;
    const auto& module = entry.second;
    // Streams that are already enabled are skipped so that they are not enabled a second time.
    if (module->getModuleType() == vexaov::ConfigurationModule::DataStreamType && !module->isEnabled() &&
        module->isTraceEnabled() && !module->enable(m_Access))
      return false;
  }
  return true;
}

bool TraceTargetConfigPluginOV2::configure() {
  buildModules();
  // A failed rest pass stops the run before anything is enabled.
  if (m_ResetBeforeConfig && !resetTraceGenerators()) return false;
  return enableMarkedGenerators(true) && enableMarkedDataStreams() && save(pluginOV2Log());
}

bool TraceTargetConfigPluginOV2::enableTraceGenerators() {
  // No rebuild here: this works on the modules of the last build.
  if (m_ResetBeforeConfig && !resetTraceGenerators()) return false;
  return enableMarkedGenerators(false) && save(pluginOV2Log());
}

bool TraceTargetConfigPluginOV2::enableTraceGeneratorsOfKind(TraceGeneratorSelector selector) {
  buildModules();
  for (const auto& generator : m_TraceGenerators) {
    // Compares the creator's name classification, not the kind the module was built as, and
    // ignores `selector.text`. There is no abort check here.
    if (!generator->isTraceEnabled() || m_Creator->getModuleKind(generator->getName()) != selector.kind) continue;
    if (!generator->enable(m_Access)) return false;
  }
  // Saves even when no generator matched the kind.
  return save(pluginOV2Log());
}

int TraceTargetConfigPluginOV2::getFillLevelTrace(std::string name) { return fillLevelOf(name, pluginOV2Log()); }

bool TraceTargetConfigPluginOV2::resetTraceGenerators() {
  // The sources, then (closed over the dependency names) everything they depend on, each name once.
  std::vector<std::string> names;
  std::set<std::string> listed;
  for (const auto& generator : m_TraceGenerators)
    if (generator && listed.insert(generator->getName()).second) names.push_back(generator->getName());
  // An index loop, because `names` grows while it is walked; every appended dependency is
  // processed in turn. For example, generators A and B with A→F and F→S give A, B, F, S, and the
  // set stops repeats and cycles.
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto dependency = m_DependencyNames.find(names[i]);
    if (dependency != m_DependencyNames.end() && listed.insert(dependency->second).second)
      names.push_back(dependency->second);
  }
  for (const auto& name : names) {
    auto found = m_Modules.find(name);
    // Dependency names that match no built module are skipped.
    if (found == m_Modules.end()) continue;
    if (m_Abort) return false;
    // An incomplete module is left out with its one line: it fails the run only when something is to be enabled
    // through it.
    if (!found->second->requireLoaded()) continue;
    try {
      if (!found->second->writeDisableRegisters(m_Access)) return false;
    } catch (const vexaov::Exception& e) {
      pluginOV2Log().Get("Cannot disable module: " + e.getMessage(), vexaov::logERROR);
      return false;
    }
  }
  return true;
}

}  // namespace CONFIG_OV2
