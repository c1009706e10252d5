/*
 * Reads the timestamp generator block and programs its counter. readModuleConfiguration assigns
 * members only after every attribute is found, so a failed read keeps the defaults, and their
 * all-ones base address makes enable write nothing. enable builds a fresh register set at the
 * stored base on each call. enableFor lets a trace source that was given no generator skip the
 * step with one logged error.
 */
#include "trace.config/modules/TimestampUtils.h"

#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/RegisterSet.h"

namespace vexaov {
namespace {

Log logger("vexaov.ov.tc.config.TimestampUtils");

const std::uint32_t kCounterEnable = 0x1;
const std::uint32_t kHaltOnDebug = 0x2;

}  // namespace

// The result is dropped, so a failed read shows only in the log and in a base address that stays
// unset.
TimestampUtils::TimestampUtils(std::shared_ptr<ConfigBlock> block) { readModuleConfiguration(std::move(block)); }

bool TimestampUtils::readModuleConfiguration(std::shared_ptr<ConfigBlock> block) {
  namespace v = vocabulary;
  if (!block) return false;
  // The base address is checked first, with its own message, before the lambda below is defined.
  auto base = findAttribute<Addr64Attribute>(block, v::kModuleBaseAddress);
  if (!base) {
    logger.Get("[readModuleConfiguration] Could not find 'Module Base Address' for " + block->getName(), logERROR);
    return false;
  }
  auto missing = [&](const char* name) {
    logger.Get("[readModuleConfiguration]: Error: Could not find attribute " + std::string(name) + " for " +
                   block->getName(),
               logERROR);
    return false;
  };
  auto counterEnable = findAttribute<BoolAttribute>(block, v::kEnableTimestampGenerator);
  if (!counterEnable) return missing(v::kEnableTimestampGenerator);
  auto haltOnDebug = findAttribute<BoolAttribute>(block, v::kHaltOnDebug);
  if (!haltOnDebug) return missing(v::kHaltOnDebug);
  auto memorySpace = findAttribute<StringAttribute>(block, v::kMemSpace);
  if (!memorySpace) return missing(v::kMemSpace);
  auto frequency = findAttribute<UInt32Attribute>(block, v::kCounterBaseFrequency);
  if (!frequency) return missing(v::kCounterBaseFrequency);

  m_ModuleBaseAddress = base->getValue();
  m_CounterEnable = counterEnable->getValue();
  m_HaltOnDebug = haltOnDebug->getValue();
  // Used as written: the timestamp generator's space is not looked up among the target's memory spaces.
  m_MemorySpace = memorySpace->getValue(false);
  m_CounterBaseFrequency = frequency->getValue();
  return true;
}

void TimestampUtils::enableFor(const std::shared_ptr<TimestampUtils>& generator, std::shared_ptr<TaProcess> access,
                               Log& logger, const std::string& source) {
  if (generator) {
    // Returns right after enabling, so the error below is logged only for a null generator.
    generator->enable(std::move(access));
    return;
  }
  logger.Get("Timestamps are on but " + source + " has no timestamp generator; the generator is not enabled.",
             logERROR);
}

bool TimestampUtils::enable(std::shared_ptr<TaProcess> access) {
  // Both the 64-bit and the 32-bit all-ones value mean "not set".
  if (m_ModuleBaseAddress == 0xFFFFFFFFFFFFFFFFull || m_ModuleBaseAddress == 0xFFFFFFFFull) return true;
  RegisterSet registers(registertables::timestamp, m_ModuleBaseAddress, m_MemorySpace);
  // Example: counter enable on and halt on debug off writes 0x1; both on writes 0x3.
  registers["ARM_TSMP_CNTCR"].write(access, (m_HaltOnDebug ? kHaltOnDebug : 0) | (m_CounterEnable ? kCounterEnable : 0));
  // A zero frequency leaves CNTFID0 untouched.
  if (m_CounterBaseFrequency != 0) registers["ARM_TSMP_CNTFID0"].write(access, m_CounterBaseFrequency);
  return true;
}

}  // namespace vexaov
