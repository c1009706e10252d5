/*
 * Implements the shared run-time logic of configuration modules: switching a module on and off
 * together with its dependencies, reading an index from its name and mirroring its state into the
 * block's Enable Trace attribute. Enable registers the module as a holder of each dependency
 * before starting it, while disable releases each holder afterwards and stops a dependency once
 * none remains.
 */
#include "trace.config/ConfigurationModule.h"

#include <sstream>

#include "common/Exception.h"
#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"

namespace vexaov {
namespace {
Log logger("vexaov.ov.tc.config.ConfigurationModule");
}  // namespace

ConfigurationModule::ConfigurationModule(std::string name, std::shared_ptr<ConfigBlock> block)
    : m_Name(std::move(name)), m_Block(std::move(block)) {}

void ConfigurationModule::addDependency(std::shared_ptr<ConfigurationModule> module) {
  m_Dependencies.push_back(std::move(module));
}

bool ConfigurationModule::enable(Access access) {
  for (const auto& dependency : m_Dependencies) {
    // Counted on every call, even when the dependency is already enabled; a failing dependency
    // ends the loop before this module's own state changes.
    ++dependency->m_DependentCount;
    if (!dependency->isEnabled() && !dependency->enable(access)) return false;
  }
  // Set before enableModule runs, so isEnabled already answers true inside it.
  m_Enabled = true;
  try {
    if (!enableModule(access)) return false;
  } catch (const Exception& e) {
    logger.Get("Cannot enable module: " + e.getMessage(), logERROR);
    return false;
  }
  updateEnableTrace();
  return true;
}

bool ConfigurationModule::disable(Access access, bool cascade) {
  m_Enabled = false;
  try {
    if (!disableModule(access)) return false;
  } catch (const Exception& e) {
    logger.Get("Cannot disable module: " + e.getMessage(), logERROR);
    return false;
  }
  for (const auto& dependency : m_Dependencies) {
    // Counts stop at zero; a dependency freed here is disabled without cascade, so further down
    // only modules marked enabled are switched off.
    if (dependency->m_DependentCount > 0) --dependency->m_DependentCount;
    if (dependency->m_DependentCount == 0 && (dependency->isEnabled() || cascade)) dependency->disable(access, false);
  }
  updateEnableTrace();
  return true;
}

bool ConfigurationModule::getIndexFromName(std::uint32_t& index) const {
  std::istringstream words(m_Name);
  std::string last;
  for (std::string word; words >> word;) last = word;
  // For "Core 3" this gives 3 and for "Port 12a" gives 12; a last word starting with a non-digit,
  // or a number too large for 32 bits, gives false.
  if (last.empty() || last[0] < '0' || last[0] > '9') return false;
  std::istringstream number(last);
  std::uint32_t value = 0;
  if (!(number >> value)) return false;
  index = value;
  return true;
}

void ConfigurationModule::updateEnableTrace() {
  if (auto attribute = findAttribute<BoolAttribute>(m_Block, vocabulary::kEnableTrace)) attribute->setValue(m_Enabled);
}

bool ConfigurationModule::requireLoaded() const {
  if (m_Loaded) return true;
  logger.Get("Module " + m_Name + " is incomplete: its settings did not load, so its registers are not accessed.",
             logERROR);
  return false;
}

}  // namespace vexaov
