/*
 * Loads a NoC probe's settings from its block and programs the probe's control registers at
 * "Module Base Address". The constructor loads first, then builds the register set from the stored
 * base address and memory space. The enable sequence holds CFGCTL and MAINCTL at 0, sets MAINCTL,
 * the trace port and the filter, and writes CFGCTL last. Both off paths restore the two control
 * registers' defaults and differ only in order.
 */
#include "trace.config/modules/NocProbeModule.h"

#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"

namespace vexaov {
namespace {

Log logger("vexaov.ov.kt9.config.NocProbeModule");

// NOC_PROBE_MAINCTL bits.
const std::uint32_t kTraceEnable = 0x02;
// Each of these bits is set in MAINCTL only when its flag is true. For example, trace enabled,
// payload on, statistics off and intrusive mode on give 0x02 | 0x04 | 0x40 = 0x46.
const std::uint32_t kPayloadEnable = 0x04;
const std::uint32_t kStatisticsEnable = 0x08;
const std::uint32_t kIntrusiveMode = 0x40;

// Written to the filter table on every enable; no setting of this module changes it.
const std::uint32_t kFilterPassAll = 0xFFFF;

}  // namespace

NocProbeModule::NocProbeModule(std::string name, std::shared_ptr<ConfigBlock> block)
    : ConfigurationModule(std::move(name), block) {
  // A failed load is only logged. The registers are still built, from the default zero base
  // address.
  loadNoCProbeSettings(block);
  m_Registers = RegisterSet(registertables::nocProbe, m_ModuleBaseAddress, getMemorySpace());
}

bool NocProbeModule::loadNoCProbeSettings(std::shared_ptr<ConfigBlock> block) {
  namespace v = vocabulary;
  logger.Get("Load NoC probes settings", logINFO);
  // These texts end in a line feed of their own.
  auto notFound = [&](const char* attribute) {
    logger.Get(std::string("[loadNoCProbeSettings]: Error: Could not find attribute ") + attribute + "\n", logERROR);
    return false;
  };
  // The seven lookups run in this order and stop at the first missing attribute. Nothing is stored
  // unless all are found, so a partly valid block leaves every setting at its default.
  auto traceEnabled = findAttribute<BoolAttribute>(block, v::kEnableTrace);
  if (!traceEnabled) return notFound(v::kEnableTrace);
  auto memorySpace = findAttribute<StringAttribute>(block, v::kMemSpace);
  if (!memorySpace) return notFound(v::kMemSpace);
  auto payload = findAttribute<BoolAttribute>(block, v::kEnablePayload);
  if (!payload) return notFound(v::kEnablePayload);
  auto base = findAttribute<Addr64Attribute>(block, v::kModuleBaseAddress);
  if (!base) {
    logger.Get("[loadDataStreamSettings] Could not find 'Module Base Address' for " + blockName(block), logERROR);
    return false;
  }
  auto statistics = findAttribute<BoolAttribute>(block, v::kEnableStatistics);
  if (!statistics) return notFound(v::kEnableStatistics);
  auto intrusive = findAttribute<BoolAttribute>(block, v::kEnableIntrusiveMode);
  if (!intrusive) return notFound(v::kEnableIntrusiveMode);
  auto tracePort = findAttribute<UInt32Attribute>(block, v::kTracePort);
  if (!tracePort) return notFound(v::kTracePort);

  setTraceEnabled(traceEnabled->getValue());
  setMemorySpace(ExtAddress::getMemorySpaceId(memorySpace->getValue(false)));
  m_ModuleBaseAddress = base->getValue();
  m_Payload = payload->getValue();
  m_Statistics = statistics->getValue();
  m_IntrusiveMode = intrusive->getValue();
  m_TracePort = tracePort->getValue();
  markLoaded();
  return true;
}

bool NocProbeModule::writeEnableRegisters(Access access) {
  if (!requireLoaded()) return false;
  const auto& r = m_Registers;
  // Both control registers are zeroed first, so MAINCTL and the port selection change while the
  // probe is inactive.
  r["NOC_PROBE_CFGCTL"].write(access, 0);
  r["NOC_PROBE_MAINCTL"].write(access, 0);
  // The trace-enable bit follows isEnabled; the other three bits follow the block's flags.
  std::uint32_t main = (isEnabled() ? kTraceEnable : 0) | (m_Payload ? kPayloadEnable : 0) |
                       (m_Statistics ? kStatisticsEnable : 0) | (m_IntrusiveMode ? kIntrusiveMode : 0);
  r["NOC_PROBE_MAINCTL"].write(access, main);
  r["NOC_PROBE_TRACEPORT_SEL"].write(access, m_TracePort);
  r["NOC_PROBE_FILTER_LUT"].write(access, kFilterPassAll);
  // CFGCTL is written last, after the trace port and filter are in place, and only when trace is
  // enabled.
  r["NOC_PROBE_CFGCTL"].write(access, isEnabled() ? 1 : 0);
  return true;
}

bool NocProbeModule::writeDisableRegisters(Access access) {
  if (!requireLoaded()) return false;
  // CFGCTL is restored before MAINCTL here; disableModule below uses the opposite order.
  m_Registers["NOC_PROBE_CFGCTL"].writeDefault(access);
  m_Registers["NOC_PROBE_MAINCTL"].writeDefault(access);
  return true;
}

bool NocProbeModule::disableModule(Access access) {
  if (!requireLoaded()) return false;
  m_Registers["NOC_PROBE_MAINCTL"].writeDefault(access);
  m_Registers["NOC_PROBE_CFGCTL"].writeDefault(access);
  return true;
}

}  // namespace vexaov
