/*
 * Sets a decoder context up from its configuration. setConfig makes a fresh trace data set, then
 * passes every config block through visitConfigBlock, which asks the context's block reader for a
 * configuration of this source. The data set must exist before the blocks are visited, since each
 * found configuration is configured against it. Afterwards one hardware context and one trace
 * configuration are added, and their ids are written into each source configuration.
 */
#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "common/ConfigBlock.h"
#include "common/Configuration.h"
#include "noc.decoder/NoCLog.h"
#include "noc.decoder/NoC_Decoder.h"
#include "noc.decoder/NoC_DecoderContext.h"

namespace NOC {
namespace {

// Data sets of the NoC decoders of a run are numbered in the order they are set up.
std::int32_t s_dataSetCounter = 0;

void logDebug(const char* message) {
  if (decoderLog().isDebugEnabled()) decoderLog().Get(message, vexaov::logDEBUG);
}

}  // namespace

void visitConfigBlock(NoC_DecoderContext* context, const std::shared_ptr<vexaov::ConfigBlock>& block) {
  // A null second member means the block holds nothing for this source; the first member is stored
  // as this source's ATB ID.
  SourceCfgFound found = context->m_blockReader(block, context->m_sourceName);
  if (!found.second) return;
  // A second block for the same source would register its contexts twice.
  if (!context->m_atbIdBySource.emplace(context->m_sourceName, static_cast<std::int32_t>(found.first)).second) {
    decoderLog().Get("The decoder configuration is invalid.", vexaov::logERROR);
    return;
  }
  // The module is the sub-block named after the source; its absence is reported, but the source
  // configuration is then not kept.
  auto module = block->getConfigBlock(context->m_sourceName);
  if (!module) {
    decoderLog().Get("The decoder configuration is invalid.", vexaov::logERROR);
    return;
  }
  found.second->configure(module, context->m_dataSet);
  context->m_sourceConfigs.emplace(found.first, found.second);
}

void setConfig(NoC_DecoderContext* context, const std::shared_ptr<vexaov::Configuration>& configuration) {
  logDebug("[setConfig]");
  if (!context) return;
  if (!configuration) {
    decoderLog().Get("The decoder configuration could not be created - NULL.", vexaov::logERROR);
    return;
  }
  auto blocks = configuration->getConfigBlocks();
  logDebug("[setConfig]: create trace data set");
  // The counter advances even when creation fails, so data set numbers can have gaps.
  context->m_dataSet = vexaov::createTraceDataSet(s_dataSetCounter++);
  if (!context->m_dataSet) return;
  if (blocks) blocks->for_each([context](const std::shared_ptr<vexaov::ConfigBlock>& block) {
    visitConfigBlock(context, block);
  });
  // Only logged: setup continues with no source configurations.
  if (context->m_sourceConfigs.empty())
    decoderLog().Get("At least one decoder configuration(s) must be enabled.", vexaov::logERROR);

  auto hardwareContext = vexaov::createTraceHardwareContext(0, "", 0);
  context->m_dataSet->addHardwareContext(hardwareContext);

  auto cellSync = std::dynamic_pointer_cast<vexaov::BoolAttribute>(
      configuration->getAttribute("NoC Modules:" + context->m_sourceName + ":Has Cell sync"));
  if (cellSync) context->m_hasCellSync = cellSync->getValue();

  // With several source configurations, m_traceSourceId ends as the value read from the last one
  // visited.
  for (const auto& entry : context->m_sourceConfigs) {
    std::int32_t sourceId = 0;
    entry.second->getProperty(TraceSourceId, sourceId);
    context->m_traceSourceId = sourceId;
  }

  auto traceConfiguration = vexaov::createTraceConfigurationWithExecs(0, {}, 0, {});
  context->m_dataSet->addTraceConfiguration(traceConfiguration);
  // The ids are written only after the trace configuration has been added to the data set.
  for (const auto& entry : context->m_sourceConfigs) {
    entry.second->setProperty(TraceConfigurationId, traceConfiguration->getId());
    entry.second->setProperty(HardwareContextId, hardwareContext->getId());
    entry.second->setProperty(HardwareContextName, hardwareContext->getName());
  }
}

}  // namespace NOC
