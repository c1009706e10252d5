// Reading a core's configuration block into the settings of its core trace module.
#include "common/Log.h"
#include "target.access/TaProcess.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/CoreTraceAttributes.h"
#include "trace.config/modules/CoreTraceMessages.h"
#include "trace.config/modules/GppTraceModule.h"

namespace vexaov {
namespace {
Log logger(kCoreTraceLogChannel);
}  // namespace

bool GppTraceModule::loadCoreSettings(std::shared_ptr<ConfigBlock> block) {
  namespace v = vocabulary;
  if (!m_TimestampGenerator) logger.Get(timestampGeneratorMissingMessage(), logERROR);
  CoreTraceAttributeReader reader(block, logger);
  CoreTraceAttributes core;
  if (!reader.readLocation(core)) return false;

  // The lockstep attributes are optional and kept as soon as they are found.
  if (auto lockstepSpace = findAttribute<StringAttribute>(block, v::kLockstepRegisterMemSpace))
    m_LockstepMemorySpace = lockstepSpace->getValue(false);
  if (auto lockstepStatus = findAttribute<Addr64Attribute>(block, v::kLockstepStatusRegister))
    m_LockstepStatusAddress = lockstepStatus->getValue();
  if (auto mainCluster = findAttribute<BoolAttribute>(block, v::kMainLockstepCluster))
    m_MainLockstepCluster = mainCluster->getValue();

  if (!reader.readTraceSettings(core)) return false;
  m_Core = std::move(core);
  setTraceEnabled(m_Core.traceEnabled);
  setMemorySpace(ExtAddress::getMemorySpaceId(m_Core.memorySpace));
  setName(m_Core.blockName);
  markLoaded();
  return true;
}

}  // namespace vexaov
