/*
 * Drives a CoreSight funnel. The constructor reads the enable flag, memory space and base address
 * from the block, then lays out the funnel register table at that base. The build hands over the
 * port tables later through setPortTables. Enabling writes the lock access key, the port-enable
 * bits with the hold time into CSTFCR, and the packed priorities into CSTFPCR. The rest pass sets
 * both control registers back to their defaults.
 */
#include "trace.config/modules/ArmFunnelModule.h"

#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/CoreSight.h"

namespace vexaov {
namespace {

Log logger("vexaov.ov.kt9.config.ArmFunnelModule");

const std::uint32_t kMinimumHoldTime = 0x300;  // CSTFCR bits 11:8 = 3

}  // namespace

ArmFunnelModule::ArmFunnelModule(std::string name, std::shared_ptr<ConfigBlock> block)
    : ConfigurationModule(std::move(name), block) {
  // The result is not checked: when an attribute is missing, the module stays unloaded with base
  // 0, and every register write method then returns false through requireLoaded.
  readModuleConfiguration(block);
  m_Registers = RegisterSet(registertables::funnel, m_ModuleBaseAddress, getMemorySpace());
}

bool ArmFunnelModule::readModuleConfiguration(std::shared_ptr<ConfigBlock> block) {
  namespace v = vocabulary;
  // Logs the missing attribute and returns false, so reading stops at the first absent attribute
  // and markLoaded is never reached.
  auto missing = [&](const char* attribute) {
    logger.Get(std::string("[readModuleConfiguration]: Error: Could not find attribute ") + attribute + " for " +
                   blockName(block),
               logERROR);
    return false;
  };
  auto traceEnabled = findAttribute<BoolAttribute>(block, v::kEnableTrace);
  if (!traceEnabled) return missing(v::kEnableTrace);
  auto memorySpace = findAttribute<StringAttribute>(block, v::kMemSpace);
  if (!memorySpace) return missing(v::kMemSpace);
  auto base = findAttribute<Addr64Attribute>(block, v::kModuleBaseAddress);
  if (!base) return missing(v::kModuleBaseAddress);
  m_ModuleBaseAddress = base->getValue();
  setMemorySpace(ExtAddress::getMemorySpaceId(memorySpace->getValue(false)));
  setTraceEnabled(traceEnabled->getValue());
  // Marked loaded only after all three attributes were found.
  markLoaded();
  return true;
}

void ArmFunnelModule::setPortTables(std::bitset<kPorts> enabled, PortPriorities priorities) {
  // Replaces both tables as a whole; a port that no port module reported stays closed with
  // priority 0.
  m_PortEnabled = enabled;
  m_PortPriorities = priorities;
}

bool ArmFunnelModule::writeEnableRegisters(Access access) {
  if (!requireLoaded()) return false;
  // A funnel that is not enabled counts as success and writes nothing.
  if (!isEnabled()) return true;
  m_Registers["LAR"].write(access, kCoreSightLockAccessKey);
  // Bit i opens input port i. For example, ports 0 and 2 enabled give 0x05 | 0x300 = 0x305.
  m_Registers["CSTFCR"].write(access, static_cast<std::uint32_t>(m_PortEnabled.to_ulong()) | kMinimumHoldTime);
  // Three bits of priority per port, port 0 lowest.
  std::uint32_t priorities = 0;
  // Port i occupies bits 3i to 3i+2, so for example priority 2 on port 1 contributes 2 << 3 =
  // 0x10.
  for (std::size_t i = 0; i < kPorts; ++i) priorities |= m_PortPriorities[i] << (3 * i);
  m_Registers["CSTFPCR"].write(access, priorities);
  return true;
}

bool ArmFunnelModule::writeDisableRegisters(Access access) {
  if (!requireLoaded()) return false;
  // Only the two control registers are reset; the lock register is not written.
  m_Registers["CSTFCR"].writeDefault(access);
  m_Registers["CSTFPCR"].writeDefault(access);
  return true;
}

bool ArmFunnelModule::disableModule(Access access) {
  if (!requireLoaded()) return false;
  // Only the ports are closed; the priorities written by the last enable stay in place.
  m_Registers["CSTFCR"].writeDefault(access);
  return true;
}

}  // namespace vexaov
