/*
 * Builds one funnel input port from its configuration block. The constructor marks the module
 * loaded before reading anything, then reads the port number from the module's name, the enable
 * flag and the priority, logging the first problem found. The funnel uses only the stored values,
 * through the getters; the register and enable hooks do nothing.
 */
#include "trace.config/modules/ArmFunnelPortModule.h"

#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"

namespace vexaov {
namespace {
Log logger("vexaov.ov.kt9.config.ArmFunnelModule");
}  // namespace

ArmFunnelPortModule::ArmFunnelPortModule(std::string name, std::shared_ptr<ConfigBlock> block)
    : ConfigurationModule(std::move(name), block) {
  // A port touches no register, so whatever its settings it can take part in every pass.
  markLoaded();
  readModuleConfiguration(block);
}

bool ArmFunnelPortModule::readModuleConfiguration(std::shared_ptr<ConfigBlock> block) {
  namespace v = vocabulary;
  // A null block returns false without logging and keeps the defaults: port 0, disabled, priority
  // 0.
  if (!block) return false;
  const std::string tag = "[readModuleConfiguration]: Error: ";
  auto fail = [&](const std::string& message) {
    logger.Get(tag + message, logERROR);
    return false;
  };
  // "Could get" (without "not") is the message as operators know it.
  if (!getIndexFromName(m_PortNumber)) return fail("Could get module index from name for " + block->getName());
  auto enabled = findAttribute<BoolAttribute>(block, v::kEnablePort);
  if (!enabled) return fail(std::string("Could not find attribute ") + v::kEnablePort + " for " + block->getName());
  m_PortEnabled = enabled->getValue();
  auto priority = findAttribute<UInt32Attribute>(block, v::kPortPriority);
  if (!priority) return fail(std::string("Could not find attribute ") + v::kPortPriority + " for " + block->getName());
  m_Priority = priority->getValue();
  // The range checks run only after both attributes are stored. A port number above 7 therefore
  // returns false with the enable flag and priority already set, but with setTraceEnabled never
  // called.
  if (m_PortNumber > kMaximum) return fail("Port number exceeds maximum value (7) for " + block->getName());
  // A priority of 9, for example, is stored as 7 (the lowest) and still reported as a failure, so
  // setTraceEnabled is skipped.
  if (m_Priority > kMaximum) {
    m_Priority = kMaximum;
    return fail("Port priority exceeds maximum value (7) for " + block->getName() + ". Priority will be set to lowest.");
  }
  setTraceEnabled(m_PortEnabled);
  return true;
}

}  // namespace vexaov
