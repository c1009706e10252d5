#pragma once
// Helpers shared by the event model tests.
#include <memory>
#include <string>

#include "analysisdata/TraceEvents.h"

namespace vexaov {
namespace testsupport {

// One event of the named interface class, with default ids, made by its factory.
std::shared_ptr<TraceEvent> makeEvent(const std::string& className, TraceDataSetPtr dataSet = nullptr);

}  // namespace testsupport
}  // namespace vexaov
