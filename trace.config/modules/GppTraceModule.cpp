#include "trace.config/modules/GppTraceModule.h"

#include <algorithm>

#include "common/Exception.h"
#include "common/Log.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/CoreSight.h"
#include "trace.config/modules/CoreTraceMessages.h"

namespace vexaov {
namespace {

Log logger(kCoreTraceLogChannel);


// TRCCONFIGR bits.
const std::uint32_t kContextIdTracing = 0x40;
const std::uint32_t kVmidTracing = 0x80;
const std::uint32_t kGlobalTimestamps = 0x800;
const std::uint32_t kCycleCountingBit = 0x10;
const std::uint32_t kDataAddressTracing = 0x10006;  // load/store instructions as P0 elements, data addresses
const std::uint32_t kDataValueTracing = 0x20006;    // load/store instructions as P0 elements, data values

const std::uint32_t kSyncPeriod = 10;             // 2^10 bytes between synchronisation packets
const std::uint32_t kCycleCountThreshold = 0x200;
// ViewInst event: resource selector 1 (always true); start/stop logic in the started state.
const std::uint32_t kViewInstAlways = 0x201;

std::uint32_t field(std::uint32_t value, int low, int bits) { return (value >> low) & ((1u << bits) - 1); }

}  // namespace

GppTraceModule::GppTraceModule(std::string name, std::shared_ptr<ConfigBlock> block,
                               std::shared_ptr<TimestampUtils> timestamps)
    : ConfigurationModule(std::move(name), block), m_TimestampGenerator(std::move(timestamps)) {
  loadCoreSettings(block);
  m_Registers = RegisterSet(registertables::etm, m_Core.moduleBaseAddress, getMemorySpace());
  m_Registers.add(registertables::etmDeclaredOnly, m_Core.moduleBaseAddress, getMemorySpace());
  // The lockstep status register lies at exactly the configured address, in the space as written.
  if (m_LockstepStatusAddress != 0 && !m_LockstepMemorySpace.empty())
    m_LockstepStatus = std::make_unique<Register<std::uint32_t>>(m_LockstepStatusAddress, 0, m_LockstepMemorySpace,
                                                                 "LOCKSTEP_STATUS");
}

bool GppTraceModule::isLockstepMode(Access access) {
  if (access && access->getType() == 1) return false;
  if (!m_LockstepStatus) {
    logger.Get("Platform does not have lockstep mode.", logINFO);
    return false;
  }
  try {
    return (m_LockstepStatus->read(access) & 1) != 0;
  } catch (const Exception& e) {
    logger.Get("Error reading lockstep status register." + e.getMessage(), logERROR);
    return false;
  }
}

bool GppTraceModule::isLockstepPartner(Access access) { return isLockstepMode(access) && !m_MainLockstepCluster; }

// The OS lock is cleared before the lock-access key is written.
void GppTraceModule::unlockTraceUnit(Access access) {
  m_Registers["ETM_TRCOSLAR"].write(access, 0);
  m_Registers["ETM_TRCLAR"].write(access, kCoreSightLockAccessKey);
}

void GppTraceModule::readTraceUnitResources(Access access) {
  m_Registers["ETM_TRCIDR2"].read(access);
  std::uint32_t idr4 = m_Registers["ETM_TRCIDR4"].read(access);
  std::uint32_t addressComparators = 2 * field(idr4, 0, 4);
  m_Registers.bank64("ETM_TRCACVR").resize(addressComparators);
  m_Registers.bank64("ETM_TRCACATR").resize(addressComparators);
  auto& selectors = m_Registers.bank32("ETM_TRCRSCTLR");
  selectors.resize(2 * field(idr4, 16, 4) + 2);
  // Selectors 0 and 1 are the fixed ones (always false, always true).
  selectors.markUsed(0);
  selectors.markUsed(1);
  m_Registers.bank64("ETM_TRCVMIDCVR").resize(field(idr4, 28, 4));
}

bool GppTraceModule::hasScenario(const char* scenario) const {
  return std::find(m_Core.traceScenarios.begin(), m_Core.traceScenarios.end(), scenario) != m_Core.traceScenarios.end();
}

bool GppTraceModule::writeEnableRegisters(Access access) {
  if (!requireLoaded()) return false;
  if (isLockstepPartner(access)) return true;
  unlockTraceUnit(access);
  const auto& r = m_Registers;
  r["ETM_TRCPRGCTLR"].write(access, 0);
  readTraceUnitResources(access);
  if (m_Core.timestamps) TimestampUtils::enableFor(m_TimestampGenerator, access, logger, getName());

  bool dataAddress = hasScenario(vocabulary::kDataAddress);
  bool dataValue = hasScenario(vocabulary::kDataValue);
  std::uint32_t config = kContextIdTracing;
  if (!r.bank64("ETM_TRCVMIDCVR").registers.empty()) config |= kVmidTracing;
  if (m_Core.timestamps) config |= kGlobalTimestamps;
  if (m_Core.cycleCounting) config |= kCycleCountingBit;
  if (dataAddress) config |= kDataAddressTracing;
  if (dataValue) config |= kDataValueTracing;
  r["ETM_TRCCONFIGR"].write(access, config);

  // The filter settings keep their "no filtering" values, so no context-ID or VMID comparator is programmed.
  r["ETM_TRCEVENTCTL0R"].write(access, 0);
  r["ETM_TRCEVENTCTL1R"].write(access, 0);
  r["ETM_TRCTRACEIDR"].write(access, m_Core.atbId);
  r["ETM_TRCSYNCPR"].write(access, kSyncPeriod);
  if (m_Core.cycleCounting) r["ETM_TRCCCCTLR"].write(access, kCycleCountThreshold);
  r["ETM_TRCTSCTLR"].write(access, m_Core.timestamps ? 1 : 0);
  r["ETM_TRCVDARCCTLR"].write(access, 0);
  r["TRCVDCTLR"].write(access, dataAddress || dataValue ? 1 : 0);
  r["TRCVDSACCTLR"].write(access, 0);
  // No address range and no start/stop point: no address comparator is allocated.
  r["ETM_TRCVIIECTLR"].write(access, 0);
  r["ETM_TRCVISSCTLR"].write(access, 0);
  r["ETM_TRCVICTLR"].write(access, kViewInstAlways);
  r["ETM_TRCPRGCTLR"].write(access, isEnabled() ? 1 : 0);
  return true;
}

bool GppTraceModule::writeDisableRegisters(Access access) {
  if (!requireLoaded()) return false;
  if (isLockstepPartner(access)) return true;
  unlockTraceUnit(access);
  readTraceUnitResources(access);
  const auto& r = m_Registers;
  for (const char* name : {"ETM_TRCVICTLR", "ETM_TRCVISSCTLR", "ETM_TRCEVENTCTL0R", "ETM_TRCEVENTCTL1R",
                           "ETM_TRCPRGCTLR", "ETM_TRCVIIECTLR", "ETM_TRCCIDCCTLR0"})
    r[name].writeDefault(access);
  // Kept as the trace unit expects it: the test counts address comparators, not context-ID comparators.
  if (r.bank64("ETM_TRCACVR").registers.size() > 4) r["ETM_TRCCIDCCTLR1"].writeDefault(access);
  for (const char* bank : {"ETM_TRCACVR", "ETM_TRCACATR", "ETM_TRCVMIDCVR"})
    for (const auto& reg : r.bank64(bank).registers) reg->writeDefault(access);
  return true;
}

}  // namespace vexaov
