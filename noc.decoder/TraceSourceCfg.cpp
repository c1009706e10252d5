/*
 * Builds and queries the configuration objects of the trace sources. readNoCModule turns a
 * module's sub-block of the "NoC Modules" block into an NOCCfg that holds the module name and ATB
 * ID. configure then adds a software context to the data set, records its id and name as
 * properties, and calls the virtual makeTraceSource. For NOCCfg, makeTraceSource registers a trace
 * source numbered by the ATB ID.
 */
#include "noc.decoder/TraceSourceCfg.h"

#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "common/ConfigBlock.h"
#include "common/Exception.h"

namespace NOC {

void TraceSourceCfg::makeTraceSource(const std::shared_ptr<vexaov::ConfigBlock>&,
                                     const std::shared_ptr<vexaov::TraceDataSet>&) {}

void TraceSourceCfg::configure(const std::shared_ptr<vexaov::ConfigBlock>& block,
                               const std::shared_ptr<vexaov::TraceDataSet>& dataSet) {
  // An empty block leaves both the data set and the properties untouched.
  if (!block) return;
  auto context = vexaov::createTraceSoftwareContext(0, "", 0, -1);
  dataSet->addSoftwareContext(context);
  // setProperty keeps existing keys, so a second configure adds another software context to the
  // data set but keeps the first id and name.
  setProperty(SoftwareContextId, context->getId());
  setProperty(SoftwareContextName, context->getName());
  makeTraceSource(block, dataSet);
}

void TraceSourceCfg::getProperty(std::int32_t key, std::int32_t& value) const {
  auto it = m_properties.find(key);
  if (it == m_properties.end()) return;
  try {
    // std::get throws when the stored value is a string; that exception is rethrown as
    // BadCastException with the library message appended.
    value = std::get<std::int32_t>(it->second);
  } catch (const std::bad_variant_access& e) {
    throw vexaov::BadCastException("NoC_Decoder", 156, std::string("Unknown property type. ") + e.what());
  }
}

void NOCCfg::makeTraceSource(const std::shared_ptr<vexaov::ConfigBlock>&,
                             const std::shared_ptr<vexaov::TraceDataSet>& dataSet) {
  dataSet->addTraceSource(vexaov::createTraceSource(static_cast<int>(m_atbId), m_name, 3));
  // The property records the same number the trace source was created with.
  setProperty(TraceSourceId, static_cast<std::int32_t>(m_atbId));
}

SourceCfgFound readNoCModule(const std::shared_ptr<vexaov::ConfigBlock>& block, const std::string& sourceName) {
  // Every failing step returns (0, empty), so the caller sees the same result whichever step
  // failed.
  if (!block || block->getName() != "NoC Modules") return {0, nullptr};
  auto module = block->getConfigBlock(sourceName);
  if (!module) return {0, nullptr};
  // The attribute must be a UInt32Attribute; any other type casts to null and counts as absent.
  auto atbId = std::dynamic_pointer_cast<vexaov::UInt32Attribute>(module->getConfigAttribute("ATB ID"));
  if (!atbId) return {0, nullptr};
  auto config = std::make_shared<NOCCfg>();
  config->m_name = module->getName();
  config->m_atbId = atbId->getValue();
  return {atbId->getValue(), config};
}

}  // namespace NOC
