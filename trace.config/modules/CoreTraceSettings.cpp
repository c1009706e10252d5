// Reading a core's configuration block into the settings of its core trace module.
#include "common/Log.h"
#include "target.access/TaProcess.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/CoreTraceMessages.h"
#include "trace.config/modules/GppTraceModule.h"

namespace vexaov {
namespace {
Log logger(kCoreTraceLogChannel);
}  // namespace

bool GppTraceModule::loadCoreSettings(std::shared_ptr<ConfigBlock> block) {
  namespace v = vocabulary;
  if (!m_TimestampGenerator) logger.Get(timestampGeneratorMissingMessage(), logERROR);
  const std::string name = blockName(block);
  auto missing = [&](const std::string& message) {
    logger.Get(message + name, logERROR);
    return false;
  };

  auto traceEnabled = findAttribute<BoolAttribute>(block, v::kEnableTrace);
  if (!traceEnabled) return missing(attributeNotFound(v::kEnableTrace));
  auto memorySpace = findAttribute<StringAttribute>(block, v::kMemSpace);
  if (!memorySpace) return missing(attributeNotFound(v::kMemSpace));
  auto base = findAttribute<Addr64Attribute>(block, v::kModuleBaseAddress);
  if (!base) return missing("[readModuleConfiguration] Could not find 'Module Base Address' for ");

  // The lockstep attributes are optional and kept as soon as they are found.
  if (auto lockstepSpace = findAttribute<StringAttribute>(block, v::kLockstepRegisterMemSpace))
    m_LockstepMemorySpace = lockstepSpace->getValue(false);
  if (auto lockstepStatus = findAttribute<Addr64Attribute>(block, v::kLockstepStatusRegister))
    m_LockstepStatusAddress = lockstepStatus->getValue();
  if (auto mainCluster = findAttribute<BoolAttribute>(block, v::kMainLockstepCluster))
    m_MainLockstepCluster = mainCluster->getValue();

  auto generatorType = findAttribute<StringAttribute>(block, v::kTraceGeneratorType);
  if (!generatorType) return missing(attributeNotFound(v::kTraceGeneratorType));
  auto atbId = findAttribute<UInt32Attribute>(block, v::kAtbId);
  if (!atbId) return missing(attributeNotFound(v::kAtbId));
  auto timestamps = findAttribute<BoolAttribute>(block, v::kTimestamp);
  if (!timestamps) return missing("[readModuleConfiguration]Could not find 'Timestamp' attribute! for ");
  auto cycleCounting = findAttribute<BoolAttribute>(block, v::kCycleCounting);
  if (!cycleCounting) return missing("[readModuleConfiguration]Could not find 'Cycle Counting' attribute for ");
  auto scenarios = findAttribute<EnumAttribute>(block, v::kTraceScenario);
  if (!scenarios) return missing("[readModuleConfiguration]Could not find 'TraceScenario' config block for ");
  auto modes = findAttribute<EnumAttribute>(block, v::kTraceMode);
  if (!modes) return missing("[readModuleConfiguration]Could not find 'TraceMode' config block for ");
  auto logging = findAttribute<BoolAttribute>(block, v::kEnableLogging);
  if (!logging) return missing(enableLoggingNotFound());

  setTraceEnabled(traceEnabled->getValue());
  setMemorySpace(ExtAddress::getMemorySpaceId(memorySpace->getValue(false)));
  m_CycleCounting = cycleCounting->getValue();
  m_LoggingEnabled = logging->getValue();
  m_GeneratorType = generatorType->getValue(false);
  m_TraceModes = selectedValues(*modes);
  m_TraceScenarios = selectedValues(*scenarios);
  m_Timestamps = timestamps->getValue();
  m_AtbId = atbId->getValue();
  m_BlockName = name;
  m_ModuleBaseAddress = base->getValue();
  setName(name);
  markLoaded();
  return true;
}

}  // namespace vexaov
