/*
 * Holds the on/off sequences that the second generation plugin inherits. configure rebuilds the
 * modules, switches every loaded generator off, enables the marked ones and saves, and each step
 * runs only when the one before it returned true. enableTraceGenerators does the same on the
 * modules of the last build. abort() sets a flag that the loops check between generators. The file
 * also answers fill-level queries through DataStream modules and looks up a block's dependency
 * name.
 */
#include "trace.config/TraceTargetConfigPluginOV.h"

#include <iostream>

#include "common/ConfigAttribute.h"
#include "common/Configuration.h"
#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/DataStream.h"

namespace CONFIG_OV {
namespace {
// File-local logger used by save, the fill-level query and the dependency lookup of this
// generation.
vexaov::Log logger("vexaov.ov.tc.config.TraceTargetConfigPluginOV");
}  // namespace

TraceTargetConfigPluginOV::TraceTargetConfigPluginOV(std::string uuid, std::string version, std::string path,
                                                     std::string name)
    : vexaov::Plugin(uuid, version, path, name), m_ConfigPath(path) {}

TraceTargetConfigPluginOV::~TraceTargetConfigPluginOV() = default;

bool TraceTargetConfigPluginOV::save(vexaov::Log& log) {
  auto configuration = getConfig();
  // A missing configuration also takes the error branch, so the ERROR line names the path in that
  // case too.
  if (configuration && configuration->saveConfig(m_ConfigPath)) return true;
  log.Get("Cannot save the configuration to " + m_ConfigPath, vexaov::logERROR);
  return false;
}

bool TraceTargetConfigPluginOV::enableMarkedGenerators(bool testAbort) {
  for (const auto& generator : m_TraceGenerators) {
    // The abort flag is only honoured when `testAbort` is set; enableTraceGenerators passes false
    // and so runs through the whole list.
    if (testAbort && m_Abort) return false;
    // Unmarked generators are skipped; the first failed enable stops the loop, and the generators
    // after it stay off.
    if (generator->isTraceEnabled() && !generator->enable(m_Access)) return false;
  }
  return true;
}

// Switching off, an incomplete module is left out with its one line: its registers were never located.
bool TraceTargetConfigPluginOV::disableAllGenerators() {
  for (const auto& generator : m_TraceGenerators) {
    // Unlike the enable loop, this one always honours an abort request.
    if (m_Abort) return false;
    if (generator->requireLoaded() && !generator->disable(m_Access, true)) return false;
  }
  return true;
}

bool TraceTargetConfigPluginOV::configure() {
  buildModules();
  // Enabling starts only after every generator is off, and saving happens only after both steps
  // succeed.
  return disableAllGenerators() && enableMarkedGenerators(true) && save(logger);
}

bool TraceTargetConfigPluginOV::enableTraceGenerators() {
  return disableAllGenerators() && enableMarkedGenerators(false) && save(logger);
}

bool TraceTargetConfigPluginOV::disableTraceGenerators() {
  // Rebuilds first, so the sources switched off are those of the current configuration and not of
  // an earlier build.
  buildModules();
  for (const auto& generator : m_TraceGenerators)
    if (generator->requireLoaded() && generator->isTraceEnabled() && !generator->disable(m_Access, false))
      return false;
  return true;
}

int TraceTargetConfigPluginOV::fillLevelOf(const std::string& name, vexaov::Log& log) {
  auto found = m_Modules.find(name);
  // An unknown name returns 0 without any log line.
  if (found == m_Modules.end()) return 0;
  // A module of that name that is not a DataStream makes the cast yield null.
  auto stream = std::dynamic_pointer_cast<vexaov::DataStream>(found->second);
  if (!stream) {
    log.Get("[getFillLevelTrace]: Error: Could not find any data stream module.!", vexaov::logERROR);
    return 0;
  }
  if (!stream->supportsBufferMonitoring()) {
    log.Get("[getFillLevelTrace]: Error: The data stream module does not support buffer monitoring.",
            vexaov::logWARNING);
    return 0;
  }
  // A stream that can report may itself return 0, so callers cannot tell that case from the error
  // cases above.
  return stream->getFillLevel(m_Access);
}

// Logs through this generation's logger; the second generation overrides this to use its own.
int TraceTargetConfigPluginOV::getFillLevelTrace(std::string name) { return fillLevelOf(name, logger); }

std::string TraceTargetConfigPluginOV::loadConfigBlockDependency(std::shared_ptr<vexaov::ConfigBlock> block) {
  if (!block) {
    // A null block is reported on standard error, not through the logger.
    std::cerr << "[loadConfigBlockDependency]: NULL config block" << std::endl;
    return std::string();
  }
  namespace v = vexaov::vocabulary;
  if (auto dependency = vexaov::findAttribute<vexaov::StringAttribute>(block, v::kDependency))
    return dependency->getValue(false);
  logger.Get(std::string("[loadConfigBlockDependency]: Error: Could not find attribute ") + v::kDependency +
                 " in config block " + block->getName() + ".\n",
             vexaov::logERROR);
  return std::string();
}

}  // namespace CONFIG_OV
