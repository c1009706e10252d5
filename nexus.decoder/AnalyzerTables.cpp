// The TCODE tables of the decoder contexts.
#include <iterator>

#include "nexus.decoder/BranchMsgAnalyzers.h"
#include "nexus.decoder/DataMsgAnalyzers.h"
#include "nexus.decoder/DecoderContext.h"
#include "nexus.decoder/ProfileMsgAnalyzers.h"
#include "nexus.decoder/StatusMsgAnalyzers.h"
#include "nexus.decoder/SyncMsgAnalyzers.h"
#include "nexus.decoder/TQPUMsgAnalyzers.h"

namespace Nexus {

namespace {

using Factory = std::shared_ptr<MsgAnalyzer> (*)(DecoderContext_OVImpl*);

// One TCODE and the factory that builds its analyzer for a context.
struct TableEntry {
  unsigned tcode;
  Factory make;
};

// The context is passed twice, so both constructor parameters receive the same object.
template <typename Analyzer>
std::shared_ptr<MsgAnalyzer> make(DecoderContext_OVImpl* context) {
  return std::make_shared<Analyzer>(context, context);
}

// Installed for every selector except 4, and the only source of the R900 context's analyzers
// besides the device id.
const TableEntry kNetworkProcessorSet[] = {
    {0, make<DebugStatusMsgAnalyzer_OV>},
    {2, make<OwnershipTraceMsgAnalyzer_OV>},
    {3, make<DirectBranchMsgAnalyzer_OV>},
    {4, make<IndirectBranchMsgAnalyzer_OV>},
    {5, make<DataWriteMsgAnalyzer_OV>},
    {6, make<DataReadMsgAnalyzer_OV>},
    {7, make<DataAcquisitionMsgAnalyzer_OV>},
    {8, make<ErrorMsgAnalyzer_OV>},
    {9, make<SyncMsgAnalyzer_OV>},
    {11, make<DirectBranchWithSyncMsgAnalyzer_OV>},
    {12, make<IndirectBranchWithSyncMsgAnalyzer_OV>},
    {13, make<DataWriteWithSyncMsgAnalyzer_OV>},
    {14, make<DataReadWithSyncMsgAnalyzer_OV>},
    {15, make<WatchpointMsgAnalyzer_OV>},
    {27, make<ResourceFullMsgAnalyzer_OV>},
    {28, make<IndirectBranchHistoryMsgAnalyzer_OV>},
    {29, make<IndirectBranchHistoryWithSyncMsgAnalyzer_OV>},
    {33, make<ProgramCorrelationMsgAnalyzer_OV>},
    {35, make<PerformanceProfileMsgAnalyzer_OV>},
};

// Used for selector 4 alone; same TCODEs as the network-processor set, with RISC-V analyzers.
const TableEntry kRiscvSet[] = {
    {0, make<DebugStatusMsgAnalyzer_RISCV>},
    {2, make<OwnershipTraceMsgAnalyzer_RISCV>},
    {3, make<DirectBranchMsgAnalyzer_RISCV>},
    {4, make<IndirectBranchMsgAnalyzer_RISCV>},
    {5, make<DataWriteMsgAnalyzer_RISCV>},
    {6, make<DataReadMsgAnalyzer_RISCV>},
    {7, make<DataAcquisitionMsgAnalyzer_RISCV>},
    {8, make<ErrorMsgAnalyzer_RISCV>},
    {9, make<SyncMsgAnalyzer_RISCV>},
    {11, make<DirectBranchWithSyncMsgAnalyzer_RISCV>},
    {12, make<IndirectBranchWithSyncMsgAnalyzer_RISCV>},
    {13, make<DataWriteWithSyncMsgAnalyzer_RISCV>},
    {14, make<DataReadWithSyncMsgAnalyzer_RISCV>},
    {15, make<WatchpointMsgAnalyzer_RISCV>},
    {27, make<ResourceFullMsgAnalyzer_RISCV>},
    {28, make<IndirectBranchHistoryMsgAnalyzer_RISCV>},
    {29, make<IndirectBranchHistoryWithSyncMsgAnalyzer_RISCV>},
    {33, make<ProgramCorrelationMsgAnalyzer_RISCV>},
    {35, make<PerformanceProfileMsgAnalyzer_RISCV>},
};

// Only for architecture-0 contexts.
const TableEntry kTqpuTaskSet[] = {
    {53, make<WorkSchedulerFrameAddress_OV>},
    {54, make<ProgramTaskExecuteMsgAnalyzer_OV>},
    {55, make<WorkSchedulerTaskAlocateMsgAnalyzer_OV>},
    {57, make<ProgramTaskAccelCallOrderScopeMsgAnalyzer_OV>},
    {58, make<ProgramTaskAccelCallOrderScopeHistoryMsgAnalyzer_OV>},
    {59, make<TaskStateTrackerTraceMsgAnalyzer_OV>},
    {60, make<TaskReadyMsgAnalyzer_OV>},
    {61, make<OrderScopeTraceTaskMsgAnalyzer_OV>},
    {62, make<AccelSchedTraceAccelGrantMsgAnalyzer_OV>},
};

// Installed last in every context.
const TableEntry kTimestampCorrelation = {56, make<TstampCorrelationMsgAnalyzer_OV>};
// TCODE 56 for selector-4 contexts.
const TableEntry kTimestampCorrelationRiscv = {56, make<TstampCorrelationMsgAnalyzer_RISCV>};

// R900 contexts install the network-processor analyzers of these TCODEs only, and the device id analyzer, which
// is theirs alone.
const TableEntry kDeviceId = {1, make<DeviceIdMsgAnalyzer_OV>};
// Each TCODE listed here must also be in kNetworkProcessorSet; the R900 loop installs nothing for
// one that is missing.
const unsigned kR900Tcodes[] = {0, 2, 7, 8, 9, 13, 15, 27, 28, 29, 33};

// Assignment replaces an analyzer already under the same TCODE, so the table installed later wins.
template <std::size_t N>
void install(std::map<unsigned, std::shared_ptr<MsgAnalyzer>>& table, const TableEntry (&entries)[N],
             DecoderContext_OVImpl* context) {
  for (const TableEntry& entry : entries)
    table[entry.tcode] = entry.make(context);
}

}  // namespace

// Selector 4 returns before the TQPU set, whatever m_arch is. Example: selector 1 with m_arch 0
// installs 19 + 9 TCODEs plus 56, 29 in all, with no overlaps.
void DecoderContext_OVImpl::registerAnalyzers(unsigned selector) {
  if (selector == 4) {
    install(m_analyzers, kRiscvSet, this);
    m_analyzers[56] = kTimestampCorrelationRiscv.make(this);
    return;
  }
  install(m_analyzers, kNetworkProcessorSet, this);
  if (m_arch == 0) install(m_analyzers, kTqpuTaskSet, this);
  m_analyzers[56] = kTimestampCorrelation.make(this);
}

// The selector is ignored. The device id, 11 network-processor TCODEs and 56 make 13 entries.
void DecoderContext_R900Impl::registerAnalyzers(unsigned) {
  m_analyzers[kDeviceId.tcode] = kDeviceId.make(this);
  for (unsigned tcode : kR900Tcodes)
    for (const TableEntry& entry : kNetworkProcessorSet)
      if (entry.tcode == tcode) m_analyzers[tcode] = entry.make(this);
  // Always the network-processor timestamp correlation analyzer, even though no RISC-V table is
  // involved.
  m_analyzers[kTimestampCorrelation.tcode] = kTimestampCorrelation.make(this);
}

}  // namespace Nexus
