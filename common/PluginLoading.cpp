#include "common/Plugin.h"

namespace vexaov {

// Placeholder until the configuration model lands: no configuration can be read yet.
std::shared_ptr<Configuration> Plugin::loadConfigFromXml(std::string) { return nullptr; }

}  // namespace vexaov
