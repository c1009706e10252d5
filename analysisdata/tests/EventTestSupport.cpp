#include "analysisdata/tests/EventTestSupport.h"

#include <functional>
#include <map>

namespace vexaov {
namespace testsupport {

std::shared_ptr<TraceEvent> makeEvent(const std::string& className, TraceDataSetPtr ds) {
  const std::uint64_t ts = 0;
  const ExecHistory history;
  using Maker = std::function<std::shared_ptr<TraceEvent>()>;
  const std::map<std::string, Maker> makers = {
    {"AsmLinearProgramTraceEvent",
     [&] { return createAsmLinearProgramTraceEvent(ds, -1, -1, -1, -1, ts, 0, 0x100, 0, history, -1); }},
    {"AsmBranchEvent",
     [&] { return createAsmBranchEvent(ds, -1, -1, -1, -1, ts, 0, 0x100, 0x104, 0, 0x200, 0, history, -1); }},
    {"AsmFunctionCallEvent",
     [&] { return createAsmFunctionCallEvent(ds, -1, -1, -1, -1, ts, 0, 0x100, 0x104, 0, 0x200, 0, history); }},
    {"AsmFunctionReturnEvent",
     [&] { return createAsmFunctionReturnEvent(ds, -1, -1, -1, -1, ts, 0, 0x100, 0x104, 0, 0x200, 0, history); }},
    {"AsmInterruptEvent",
     [&] { return createAsmInterruptEvent(ds, -1, -1, -1, -1, ts, 0, 0x100, 0x104, 0, 0x200, 0, history); }},
    {"HardwareContextEvent", [&] { return createHardwareContextEvent(ds, -1, -1, -1, -1, ts, 0, 1); }},
    {"SoftwareContextEvent", [&] { return createSoftwareContextEvent(ds, -1, -1, -1, -1, ts, 0, 1); }},
    {"AsmDataAddressEvent",
     [&] { return createAsmDataAddressEvent(ds, -1, -1, -1, -1, ts, 0, 0x10, false, 0, -1, -1, "t"); }},
    {"AsmDataValueEvent", [&] { return createAsmDataValueEvent(ds, -1, -1, -1, -1, ts, 0, 1, -1, "t"); }},
    {"AsmDataReadEvent", [&] { return createAsmDataReadEvent(ds, -1, -1, -1, -1, ts, 0, 0x10, 4, {1}); }},
    {"AsmDataWriteEvent", [&] { return createAsmDataWriteEvent(ds, -1, -1, -1, -1, ts, 0, 0x10, 4, {1}); }},
    {"CustomEvent", [&] { return createCustomEvent(ds, -1, -1, -1, -1, ts, 0, {{1}}, "c"); }},
    {"InfoEvent", [&] { return createInfoEvent(ds, -1, -1, -1, -1, ts, 0, "i", -1); }},
    {"SignalEvent", [&] { return createSignalEvent(ds, -1, -1, -1, -1, ts, 0, "s", true); }},
    {"ErrorEvent", [&] { return createErrorEvent(ds, -1, -1, -1, -1, ts, 0, 1, 2, "e"); }},
  };
  auto found = makers.find(className);
  return found == makers.end() ? nullptr : found->second();
}

}  // namespace testsupport
}  // namespace vexaov
