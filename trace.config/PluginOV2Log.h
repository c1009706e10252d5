#pragma once
// The logger of the second-generation trace-configuration plugin, shared by its operations and its build.
#include "common/Log.h"

namespace CONFIG_OV2 {

vexaov::Log& pluginOV2Log();

}  // namespace CONFIG_OV2
