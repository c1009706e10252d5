/*
 * Loads a NoC observer's six settings from its block and drives its two register groups. The
 * constructor loads the settings, then builds the register set from both base addresses and the
 * memory space. The enable sequence reprograms the ATB ID and the ASYNC period while both enables
 * are off. writeDisableRegisters returns all four registers to their defaults, while disableModule
 * clears only the two enables.
 */
#include "trace.config/modules/NocObserverModule.h"

#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"

namespace vexaov {
namespace {
Log logger("vexaov.ov.kt9.config.NocObserverModule");
}  // namespace

NocObserverModule::NocObserverModule(std::string name, std::shared_ptr<ConfigBlock> block)
    : ConfigurationModule(std::move(name), block) {
  // A failed load is only logged. The register set below is built anyway, from the still-zero base
  // addresses, and markLoaded is not reached.
  loadNoCObserverSettings(block);
  m_Registers = RegisterSet(registertables::nocObserver, m_ModuleBaseAddress, getMemorySpace(), m_StpBaseAddress);
}

bool NocObserverModule::loadNoCObserverSettings(std::shared_ptr<ConfigBlock> block) {
  namespace v = vocabulary;
  auto fail = [&](const std::string& message) {
    logger.Get(message, logERROR);
    return false;
  };
  // These texts end in a line feed of their own.
  auto notFound = [&](const char* attribute) {
    return fail(std::string("[loadNoCObserverSettings]: Error: Could not find attribute ") + attribute + "\n");
  };
  // The lookups run in this order and stop at the first missing attribute, so only that one is
  // logged. Nothing is stored until all six are found.
  auto traceEnabled = findAttribute<BoolAttribute>(block, v::kEnableTrace);
  if (!traceEnabled) return notFound(v::kEnableTrace);
  auto base = findAttribute<Addr64Attribute>(block, v::kModuleBaseAddress);
  if (!base) return fail("[readModuleConfiguration] Could not find 'Module Base Address' for " + blockName(block));
  auto stpBase = findAttribute<Addr64Attribute>(block, v::kStpBaseAddress);
  if (!stpBase) return fail("[readModuleConfiguration] Could not find 'STP Base Address' for " + blockName(block));
  auto memorySpace = findAttribute<StringAttribute>(block, v::kMemSpace);
  if (!memorySpace) return fail("[loadDataStreamSettings] No memory space string attribute (MemSpace) could be found.");
  auto syncPeriod = findAttribute<UInt32Attribute>(block, v::kSyncPeriod);
  if (!syncPeriod) return notFound(v::kSyncPeriod);
  auto atbId = findAttribute<UInt32Attribute>(block, v::kAtbId);
  if (!atbId) return notFound(v::kAtbId);

  setTraceEnabled(traceEnabled->getValue());
  m_ModuleBaseAddress = base->getValue();
  m_StpBaseAddress = stpBase->getValue();
  setMemorySpace(ExtAddress::getMemorySpaceId(memorySpace->getValue(false)));
  // Only the low eight bits are kept: a configured 300 becomes 44 (300 − 256).
  m_SyncPeriod = static_cast<std::uint8_t>(syncPeriod->getValue() % 256);
  m_AtbId = atbId->getValue();
  markLoaded();
  return true;
}

// The output is off while the ATB ID and the ASYNC period change; the packer comes on before the ATB output.
bool NocObserverModule::writeEnableRegisters(Access access) {
  if (!requireLoaded()) return false;
  logger.Get("Write NoC Observer registers", logINFO);
  const auto& r = m_Registers;
  // Both enables are cleared before the ATB ID and period change. Otherwise the stream would run
  // with a half-updated setup.
  r["ATBEN"].write(access, 0);
  r["STPV2_EN"].write(access, 0);
  r["ASYNC_PERIOD"].write(access, m_SyncPeriod);
  r["ATBID"].write(access, m_AtbId);
  // With trace disabled, the ATB ID and period are still written, but both enables stay at 0.
  std::uint32_t on = isEnabled() ? 1 : 0;
  r["STPV2_EN"].write(access, on);
  r["ATBEN"].write(access, on);
  return true;
}

bool NocObserverModule::writeDisableRegisters(Access access) {
  if (!requireLoaded()) return false;
  // The defaults are restored in this order: ATB output first, the packer last.
  for (const char* name : {"ATBEN", "ATBID", "ASYNC_PERIOD", "STPV2_EN"}) m_Registers[name].writeDefault(access);
  return true;
}

bool NocObserverModule::disableModule(Access access) {
  if (!requireLoaded()) return false;
  // The ATB output is switched off before the packer, the reverse of the enable order.
  m_Registers["ATBEN"].writeDefault(access);
  m_Registers["STPV2_EN"].writeDefault(access);
  return true;
}

}  // namespace vexaov
