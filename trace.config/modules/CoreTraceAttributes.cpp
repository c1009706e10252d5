/*
 * Reads a core's trace settings from its configuration block in two steps, readLocation and
 * readTraceSettings. Each step fills a CoreTraceAttributes only after all of its attributes are
 * found. Every missing attribute goes through missing, which appends the block name captured at
 * construction and logs on the caller's logger.
 */
#include "trace.config/modules/CoreTraceAttributes.h"

#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/CoreTraceMessages.h"

namespace vexaov {

CoreTraceAttributeReader::CoreTraceAttributeReader(std::shared_ptr<ConfigBlock> block, Log& logger)
    : m_Block(std::move(block)), m_BlockName(vexaov::blockName(m_Block)), m_Logger(logger) {}

bool CoreTraceAttributeReader::missing(const std::string& message) const {
  // The messages passed in end in " for ", so the appended block name completes the sentence.
  m_Logger.Get(message + m_BlockName, logERROR);
  return false;
}

bool CoreTraceAttributeReader::readLocation(CoreTraceAttributes& into) const {
  namespace v = vocabulary;
  // The lookup order decides which attribute is reported when several are absent; only the first
  // missing one is logged.
  auto traceEnabled = findAttribute<BoolAttribute>(m_Block, v::kEnableTrace);
  if (!traceEnabled) return missing(attributeNotFound(v::kEnableTrace));
  auto memorySpace = findAttribute<StringAttribute>(m_Block, v::kMemSpace);
  if (!memorySpace) return missing(attributeNotFound(v::kMemSpace));
  auto base = findAttribute<Addr64Attribute>(m_Block, v::kModuleBaseAddress);
  if (!base) return missing("[readModuleConfiguration] Could not find 'Module Base Address' for ");
  into.traceEnabled = traceEnabled->getValue();
  into.memorySpace = memorySpace->getValue(false);
  into.moduleBaseAddress = base->getValue();
  // Nothing is written to into before all three lookups succeed, so a failed readLocation leaves
  // it unchanged.
  into.blockName = m_BlockName;
  return true;
}

bool CoreTraceAttributeReader::readTraceSettings(CoreTraceAttributes& into) const {
  namespace v = vocabulary;
  // If one of these seven lookups fails, into keeps only what readLocation stored earlier, and the
  // later lookups are not attempted.
  auto generatorType = findAttribute<StringAttribute>(m_Block, v::kTraceGeneratorType);
  if (!generatorType) return missing(attributeNotFound(v::kTraceGeneratorType));
  auto atbId = findAttribute<UInt32Attribute>(m_Block, v::kAtbId);
  if (!atbId) return missing(attributeNotFound(v::kAtbId));
  auto timestamps = findAttribute<BoolAttribute>(m_Block, v::kTimestamp);
  if (!timestamps) return missing("[readModuleConfiguration]Could not find 'Timestamp' attribute! for ");
  auto cycleCounting = findAttribute<BoolAttribute>(m_Block, v::kCycleCounting);
  if (!cycleCounting) return missing("[readModuleConfiguration]Could not find 'Cycle Counting' attribute for ");
  auto scenarios = findAttribute<EnumAttribute>(m_Block, v::kTraceScenario);
  if (!scenarios) return missing("[readModuleConfiguration]Could not find 'TraceScenario' config block for ");
  auto modes = findAttribute<EnumAttribute>(m_Block, v::kTraceMode);
  if (!modes) return missing("[readModuleConfiguration]Could not find 'TraceMode' config block for ");
  auto logging = findAttribute<BoolAttribute>(m_Block, v::kEnableLogging);
  if (!logging) return missing(enableLoggingNotFound());
  into.generatorType = generatorType->getValue(false);
  into.atbId = atbId->getValue();
  into.timestamps = timestamps->getValue();
  into.cycleCounting = cycleCounting->getValue();
  // An empty selection is accepted here and gives an empty list; the values keep their selection
  // order.
  into.traceScenarios = selectedValues(*scenarios);
  into.traceModes = selectedValues(*modes);
  into.loggingEnabled = logging->getValue();
  return true;
}

}  // namespace vexaov
