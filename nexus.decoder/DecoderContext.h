#pragma once
// Decoder contexts: what a Nexus decoder remembers between messages (trace data set, TCODE table of analyzers,
// message index, one client record per configured source).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "analysisdata/TraceConfiguration.h"
#include "nexus.decoder/NexusClientInfo.h"
#include "pipeline/SourceInfo.h"

namespace vexaov {
class TraceDataSet;
}

namespace Nexus {

class MsgAnalyzer;

using ExecutablePtr = std::shared_ptr<ov_sym_service::Executable>;
using LookupTable = std::map<std::uint32_t, std::uint64_t>;
using ClientMap = std::map<std::uint32_t, NexusClientInfo>;

// The operations the decoder forwards to its context.
class DecoderContext {
 public:
  virtual std::shared_ptr<vexaov::TraceDataSet> getTraceDataSet() = 0;
  virtual void configureProgramTraceClient(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                           ExecutablePtr executable, std::uint64_t dataAddress0,
                                           std::uint64_t dataAddress1, bool timestamps,
                                           const vexaov::AddressEntrySet* addressMap, bool ownershipFlag) = 0;
  virtual void configureProgramTraceClientSimple(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                                 ExecutablePtr executable, bool timestamps) = 0;
  virtual void configureDataTraceClient(std::uint32_t sourceId, std::uint64_t dataAddress0,
                                        std::uint64_t dataAddress1, bool timestamps) = 0;
  virtual void configureLUT(const LookupTable& table) = 0;
  virtual ~DecoderContext() = default;
};

// Architecture, lookup table and source-id rules of a context.
class DecoderContext_OV : public DecoderContext {
 public:
  void configureLUT(const LookupTable& table) override;
  virtual std::string getSourceName(std::uint32_t sourceId, bool style);
  virtual std::uint32_t getClusterId(std::uint32_t sourceId);
  virtual std::uint32_t getCoreId(std::uint32_t sourceId);
  virtual std::uint32_t getTaskId(std::uint32_t sourceId);
  virtual std::uint32_t getSrcId(std::uint32_t cluster, std::uint32_t core, std::uint32_t task);
  virtual std::uint32_t getMessageIndex() = 0;
  virtual void setMessageIndex(std::uint32_t index) = 0;
  virtual std::uint64_t lookupLUT(std::uint32_t key);

  std::uint32_t architecture() const { return m_arch; }
  std::uint32_t returnStackDepth() const { return m_returnStackDepth; }
  int clientMode() const { return m_clientMode; }
  const std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>& dataComparatorBases() const {
    return m_dataComparatorBases;
  }

 protected:
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> m_dataComparatorBases;
  LookupTable m_lut;
  std::uint32_t m_arch = 0;
  std::uint32_t m_returnStackDepth = 3;
  int m_clientMode = 1;
};

// Client maps, analyzers and the message index: the side the decode loop and the analyzers use.
class DecoderContextImpl : public DecoderContext {
 public:
  std::shared_ptr<vexaov::TraceDataSet> getTraceDataSet() override { return m_traceDataSet; }

  ClientMap& getProgramTraceInfoMap() { return m_programClients; }
  ClientMap& getDataTraceInfoMap() { return m_dataClients; }
  virtual NexusClientInfo& getProgramTraceInfo(std::uint32_t sourceId);
  virtual NexusClientInfo& getDataTraceInfo(std::uint32_t sourceId) = 0;
  virtual std::uint32_t clusterLevelId(std::uint32_t sourceId) = 0;

  // The analyzer of the TCODE, or an empty pointer.
  std::shared_ptr<MsgAnalyzer> analyzerFor(unsigned tcode) const;
  const std::map<unsigned, std::shared_ptr<MsgAnalyzer>>& analyzers() const { return m_analyzers; }

  std::uint32_t messageIndex() const { return m_messageIndex; }
  void advanceMessageIndex() { ++m_messageIndex; }

  // Timestamp base raised by timestamp-counter overflows of architecture-0 sources; it applies to every
  // absolute-timestamp client of this context once set.
  std::uint64_t sharedTimestampBase = 0;
  bool sharedTimestampBaseSet = false;

 protected:
  // Without a configured client a program-trace source cannot be followed.
  virtual void configureProgramTraceClientImpl(std::uint32_t sourceId, ExecutablePtr executable, bool flag);

  std::map<unsigned, std::shared_ptr<MsgAnalyzer>> m_analyzers;
  std::shared_ptr<vexaov::TraceDataSet> m_traceDataSet;
  std::uint32_t m_messageIndex = 0;
  ClientMap m_programClients;
  ClientMap m_dataClients;
};

// The context of architectures 0 (TQPU), 1 (MC) and 4 (RISC-V).
class DecoderContext_OVImpl : public DecoderContext_OV, public DecoderContextImpl {
 public:
  DecoderContext_OVImpl(int dataSetId, std::uint32_t architecture, std::uint32_t returnStackDepth, int clientMode);

  std::shared_ptr<vexaov::TraceDataSet> getTraceDataSet() override { return m_traceDataSet; }
  void configureProgramTraceClient(std::uint32_t sourceId, zelkor::SourceInfoMap sources, ExecutablePtr executable,
                                   std::uint64_t dataAddress0, std::uint64_t dataAddress1, bool timestamps,
                                   const vexaov::AddressEntrySet* addressMap, bool ownershipFlag) override;
  void configureProgramTraceClientSimple(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                         ExecutablePtr executable, bool timestamps) override;
  void configureDataTraceClient(std::uint32_t sourceId, std::uint64_t dataAddress0, std::uint64_t dataAddress1,
                                bool timestamps) override;
  void configureLUT(const LookupTable& table) override { DecoderContext_OV::configureLUT(table); }
  std::uint32_t getMessageIndex() override { return m_messageIndex; }
  void setMessageIndex(std::uint32_t index) override { m_messageIndex = index; }
  NexusClientInfo& getDataTraceInfo(std::uint32_t sourceId) override;
  std::uint32_t clusterLevelId(std::uint32_t sourceId) override;

  // Fills the TCODE table: selector 4 installs the RISC-V set, any other the network-processor set.
  virtual void registerAnalyzers(unsigned selector);
  virtual void configureProgramTraceClientImpl(std::uint32_t sourceId, zelkor::SourceInfoMap& sources,
                                               ExecutablePtr executable, bool timestamps,
                                               const vexaov::AddressEntrySet* addressMap);
};

// The context of the R900 architectures (2, 3 and any other code but 0, 1 and 4).
class DecoderContext_R900Impl : public DecoderContext_OVImpl {
 public:
  using DecoderContext_OVImpl::DecoderContext_OVImpl;

  void configureProgramTraceClient(std::uint32_t sourceId, zelkor::SourceInfoMap sources, ExecutablePtr executable,
                                   std::uint64_t dataAddress0, std::uint64_t dataAddress1, bool timestamps,
                                   const vexaov::AddressEntrySet* addressMap, bool ownershipFlag) override;
  void configureProgramTraceClientSimple(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                         ExecutablePtr executable, bool timestamps) override;
  void registerAnalyzers(unsigned selector) override;
  virtual void configureProgramTraceClientR900(std::uint32_t sourceId, zelkor::SourceInfoMap& sources,
                                               ExecutablePtr executable, bool timestamps,
                                               const vexaov::AddressEntrySet* addressMap, bool ownershipFlag);
  virtual void configureDataTraceClientR900(std::uint32_t sourceId, std::uint64_t dataAddress0,
                                            std::uint64_t dataAddress1, bool timestamps);

  const std::map<std::uint32_t, bool>& clientFlags() const { return m_clientFlags; }

 private:
  std::map<std::uint32_t, bool> m_clientFlags;
};

// The context for the architecture, with its analyzers registered (see the table in the source).
std::shared_ptr<DecoderContext_OV> createNexusDecoderContext(std::uint32_t architecture, int dataSetId,
                                                             int clientMode);

}  // namespace Nexus
