#pragma once
#include "common/Log.h"

namespace vexaov {

// The trace event model's log channel, "vexa.analysisdata".
Log& analysisDataLog();

}  // namespace vexaov
