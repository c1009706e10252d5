/*
 * Builds and configures Nexus decoder contexts. createNexusDecoderContext picks the OV or R900
 * implementation by architecture, resolves the client mode and registers the analyzers. The
 * configure calls add trace sources to the data set and executables to trace configuration 0, and
 * they store per-source client records and data-comparator bases. The lookup calls find client
 * records, fall back to cluster-level records in client mode 0, and create default records when
 * none exist. R900 contexts attach data-trace state to the program-trace record, whereas the OV
 * context keeps a separate data-client map keyed by cluster-level id.
 */
#include "nexus.decoder/DecoderContext.h"

#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "common/Exception.h"
#include "nexus.decoder/DecoderUtils.h"

namespace Nexus {

void DecoderContext_OV::configureLUT(const LookupTable& table) {
  // Map insert keeps an existing key, so for a key given twice the first value stays.
  for (const auto& entry : table) m_lut.insert(entry);
}

// This and the id helpers below forward to DecoderUtils with the context's architecture.
std::string DecoderContext_OV::getSourceName(std::uint32_t sourceId, bool style) {
  return DecoderUtils::getSourceName(m_arch, sourceId, style);
}
std::uint32_t DecoderContext_OV::getClusterId(std::uint32_t id) { return DecoderUtils::getClusterId(m_arch, id); }
std::uint32_t DecoderContext_OV::getCoreId(std::uint32_t id) { return DecoderUtils::getCoreId(m_arch, id); }
std::uint32_t DecoderContext_OV::getTaskId(std::uint32_t id) { return DecoderUtils::getTaskId(m_arch, id); }
std::uint32_t DecoderContext_OV::getSrcId(std::uint32_t cluster, std::uint32_t core, std::uint32_t task) {
  return DecoderUtils::getSrcId(m_arch, cluster, core, task);
}

std::uint64_t DecoderContext_OV::lookupLUT(std::uint32_t key) {
  auto it = m_lut.find(key);
  // A key that is missing yields all ones, 0xFFFFFFFFFFFFFFFF.
  return it != m_lut.end() ? it->second : ~std::uint64_t(0);
}

NexusClientInfo& DecoderContextImpl::getProgramTraceInfo(std::uint32_t sourceId) {
  auto it = m_programClients.find(sourceId);
  if (it != m_programClients.end()) return it->second;
  // The shown three-argument configure throws. The lookup succeeds on a miss only if an override
  // of that overload inserts a record for the source.
  configureProgramTraceClientImpl(sourceId, ExecutablePtr(), true);
  it = m_programClients.find(sourceId);
  if (it == m_programClients.end()) VEXAOV_THROW("Unable to obtain program info for source id: 0x%x", sourceId);
  return it->second;
}

void DecoderContextImpl::configureProgramTraceClientImpl(std::uint32_t sourceId, ExecutablePtr, bool) {
  VEXAOV_THROW("Unable to configure Nexus program client with source id: 0x%x", sourceId);
}

std::shared_ptr<MsgAnalyzer> DecoderContextImpl::analyzerFor(unsigned tcode) const {
  auto it = m_analyzers.find(tcode);
  return it != m_analyzers.end() ? it->second : nullptr;
}

// Trace configuration 0 is created up front because configureProgramTraceClientImpl registers
// executables in it. A data set that fails to be created throws here.
DecoderContext_OVImpl::DecoderContext_OVImpl(int dataSetId, std::uint32_t architecture,
                                             std::uint32_t returnStackDepth, int clientMode) {
  m_arch = architecture;
  m_returnStackDepth = returnStackDepth;
  m_clientMode = clientMode;
  m_traceDataSet = vexaov::createTraceDataSet(dataSetId);
  if (!m_traceDataSet) VEXAOV_THROW("Cannot create trace data set");
  m_traceDataSet->addTraceConfiguration(vexaov::createTraceConfiguration(0));
}

std::uint32_t DecoderContext_OVImpl::clusterLevelId(std::uint32_t sourceId) {
  // Arch 0 keeps only the cluster bits: 0x75 has cluster 1, so it maps to 0x40. Arch 1 maps every
  // id to 0, and other architectures return the id unchanged.
  return getSrcId(getClusterId(sourceId), 0, 0);
}

void DecoderContext_OVImpl::configureProgramTraceClient(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                                        ExecutablePtr executable, std::uint64_t dataAddress0,
                                                        std::uint64_t dataAddress1, bool timestamps,
                                                        const vexaov::AddressEntrySet* addressMap, bool) {
  if (!m_traceDataSet) VEXAOV_THROW("Invalid trace data set");
  configureProgramTraceClientImpl(sourceId, sources, std::move(executable), timestamps, addressMap);
  // A data-trace client is configured only when at least one comparator base is nonzero.
  if (dataAddress0 != 0 || dataAddress1 != 0)
    configureDataTraceClient(sourceId, dataAddress0, dataAddress1, timestamps);
}

void DecoderContext_OVImpl::configureProgramTraceClientSimple(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                                              ExecutablePtr executable, bool timestamps) {
  configureProgramTraceClientImpl(sourceId, sources, std::move(executable), timestamps, nullptr);
}

void DecoderContext_OVImpl::configureProgramTraceClientImpl(std::uint32_t sourceId, zelkor::SourceInfoMap& sources,
                                                            ExecutablePtr executable, bool timestamps,
                                                            const vexaov::AddressEntrySet* addressMap) {
  std::shared_ptr<vexaov::TraceConfiguration> configuration = m_traceDataSet->getTraceConfiguration(0);
  // Configuration 0 is re-added if it has gone missing, and the call throws if it still cannot be
  // read back.
  if (!configuration) {
    m_traceDataSet->addTraceConfiguration(vexaov::createTraceConfiguration(0));
    configuration = m_traceDataSet->getTraceConfiguration(0);
    if (!configuration) VEXAOV_THROW("Unable to get trace configuration");
  }
  m_traceDataSet->addTraceSource(vexaov::createTraceSource(static_cast<int>(sourceId), sources[sourceId].uiName, 0));

  // In client mode 0, sources of one cluster share an executable. The first source that brings one
  // registers it under the cluster key, and later sources that bring none inherit it.
  if (m_clientMode == 0) {
    const vexaov::ExecKey clusterKey(clusterLevelId(sourceId), vexaov::kAnyContext);
    ExecutablePtr shared = configuration->getExec(clusterKey, 0);
    if (executable && !shared) configuration->addExec(clusterKey, executable);
    if (!executable && shared) executable = shared;
  }
  const vexaov::ExecKey key(sourceId, vexaov::kAnyContext);
  configuration->addExec(key, executable);
  // Address entries are added only when the configuration's address map already holds this
  // source's key.
  if (addressMap && configuration->getAddressMap().count(key)) configuration->addAddressEntries(key, *addressMap);

  // The record is replaced with a fresh program-trace state, so any data-trace state on a previous
  // record for the source is dropped.
  NexusClientInfo client(sourceId, timestamps);
  client.programTrace = std::make_shared<NexusClientInfo::ProgramTraceInfo>(executable, 0, true, m_returnStackDepth);
  m_programClients[sourceId] = client;
}

void DecoderContext_OVImpl::configureDataTraceClient(std::uint32_t sourceId, std::uint64_t dataAddress0,
                                                     std::uint64_t dataAddress1, bool timestamps) {
  // The record goes under the cluster-level id, but the bases go under the source id. emplace
  // leaves existing bases in place, so the first configuration of a source wins. Bases are cut to
  // 32 bits with the low 12 bits cleared: 0x20001234 becomes 0x20001000.
  const std::uint32_t key = clusterLevelId(sourceId);
  NexusClientInfo client(sourceId, timestamps);
  client.dataTrace = std::make_shared<NexusClientInfo::DataTraceInfo>();
  if (!m_traceDataSet->getTraceSource(sourceId))
    m_traceDataSet->addTraceSource(
        vexaov::createTraceSource(static_cast<int>(sourceId), getSourceName(sourceId, true), 0));
  m_dataClients[key] = client;
  m_dataComparatorBases.emplace(sourceId, std::make_pair(static_cast<std::uint32_t>(dataAddress0) & ~0xFFFu,
                                                         static_cast<std::uint32_t>(dataAddress1) & ~0xFFFu));
}

NexusClientInfo& DecoderContext_OVImpl::getDataTraceInfo(std::uint32_t sourceId) {
  auto it = m_dataClients.find(sourceId);
  if (it != m_dataClients.end()) return it->second;
  // In mode 0, a cluster-level record serves every source in that cluster.
  if (m_clientMode == 0) {
    it = m_dataClients.find(clusterLevelId(sourceId));
    if (it != m_dataClients.end()) {
      // The shared record takes the id of the latest source that looked it up, so its events carry
      // that source.
      it->second.sourceId = sourceId;
      if (!m_traceDataSet->getTraceSource(sourceId))
        m_traceDataSet->addTraceSource(
            vexaov::createTraceSource(static_cast<int>(sourceId), getSourceName(sourceId, true), 0));
      return it->second;
    }
  }
  // The default record is stored under the cluster-level id, so the find by source id succeeds
  // only when the two ids are equal; otherwise this throws.
  configureDataTraceClient(sourceId, 0, 0, true);
  it = m_dataClients.find(sourceId);
  if (it == m_dataClients.end()) VEXAOV_THROW("Unable to obtain data info for source id: 0x%x", sourceId);
  return it->second;
}

void DecoderContext_R900Impl::configureProgramTraceClient(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                                          ExecutablePtr executable, std::uint64_t dataAddress0,
                                                          std::uint64_t dataAddress1, bool timestamps,
                                                          const vexaov::AddressEntrySet* addressMap,
                                                          bool ownershipFlag) {
  configureProgramTraceClientR900(sourceId, sources, std::move(executable), timestamps, addressMap, ownershipFlag);
  // Unlike the OV context, the data client is always set up, even when both bases are zero.
  configureDataTraceClientR900(sourceId, dataAddress0, dataAddress1, timestamps);
}

void DecoderContext_R900Impl::configureProgramTraceClientSimple(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                                                ExecutablePtr executable, bool timestamps) {
  configureProgramTraceClientR900(sourceId, sources, std::move(executable), timestamps, nullptr, false);
}

void DecoderContext_R900Impl::configureProgramTraceClientR900(std::uint32_t sourceId, zelkor::SourceInfoMap& sources,
                                                              ExecutablePtr executable, bool timestamps,
                                                              const vexaov::AddressEntrySet* addressMap,
                                                              bool ownershipFlag) {
  configureProgramTraceClientImpl(sourceId, sources, std::move(executable), timestamps, addressMap);
  m_clientFlags[sourceId] = ownershipFlag;
}

void DecoderContext_R900Impl::configureDataTraceClientR900(std::uint32_t sourceId, std::uint64_t dataAddress0,
                                                           std::uint64_t dataAddress1, bool timestamps) {
  // A program record is created first when missing, because the data-trace state lives on the
  // program record here rather than in the data-client map.
  if (!m_programClients.count(sourceId)) configureProgramTraceClientSimple(sourceId, {}, nullptr, timestamps);
  NexusClientInfo& client = m_programClients[sourceId];
  if (!client.dataTrace) client.dataTrace = std::make_shared<NexusClientInfo::DataTraceInfo>();
  // Assignment overwrites earlier bases for the source, unlike the emplace in the OV context; the
  // same low-12-bit clearing applies.
  m_dataComparatorBases[sourceId] = std::make_pair(static_cast<std::uint32_t>(dataAddress0) & ~0xFFFu,
                                                   static_cast<std::uint32_t>(dataAddress1) & ~0xFFFu);
}

std::shared_ptr<DecoderContext_OV> createNexusDecoderContext(std::uint32_t architecture, int dataSetId,
                                                             int clientMode) {
  std::shared_ptr<DecoderContext_OVImpl> context;
  // Architectures 0, 1 and 4 get the OV context with return-stack depth 3. Mode 2 resolves to 0 on
  // architecture 0 and to 1 on architectures 1 and 4.
  if (architecture == 0 || architecture == 1 || architecture == 4) {
    const int mode = clientMode == 2 ? (architecture == 0 ? 0 : 1) : clientMode;
    context = std::make_shared<DecoderContext_OVImpl>(dataSetId, architecture, 3, mode);
  } else {
    // Mode 2 resolves to 1. The return-stack depth is 3 for architecture 3 and 0 for the others.
    const int mode = clientMode == 2 ? 1 : clientMode;
    context = std::make_shared<DecoderContext_R900Impl>(dataSetId, architecture, architecture == 3 ? 3 : 0, mode);
  }
  context->registerAnalyzers(architecture);
  return context;
}

}  // namespace Nexus
