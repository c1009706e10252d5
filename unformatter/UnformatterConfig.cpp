#include "unformatter/UnformatterOvPlugin.h"

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/Configuration.h"
#include "common/Log.h"

namespace vexaov {
namespace {
Log g_configLog("vexa.ov.unformatter");
}  // namespace

// Reads the ATB version from the "General config" block; a missing block or attribute leaves the current value.
void UnformatterOvPlugin::applyConfig() {
  std::shared_ptr<ConfigBlock> block = m_Config->getConfigBlock(k_GeneralCb);
  if (!block) {
    g_configLog.Get("[applyConfig]: missing General config block", logERROR);
    return;
  }
  auto attribute = std::dynamic_pointer_cast<StringAttribute>(block->getConfigAttribute(k_AtbVersionAttr));
  if (!attribute) {
    g_configLog.Get("[applyConfig]: missing 'ATB Version' attr", logERROR);
    return;
  }
  m_AtbVersion = attribute->getValue(false);
}

}  // namespace vexaov
