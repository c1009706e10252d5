// The TCODE tables of the decoder contexts. The analyzers of the data, status, error, ownership, watchpoint,
// timestamp, performance and TQPU task messages join these tables as they are written; until then their TCODEs
// reach the fallback analyzer.
#include <iterator>

#include "nexus.decoder/BranchMsgAnalyzers.h"
#include "nexus.decoder/DecoderContext.h"
#include "nexus.decoder/SyncMsgAnalyzers.h"

namespace Nexus {

namespace {

using Factory = std::shared_ptr<MsgAnalyzer> (*)(DecoderContext_OVImpl*);

struct TableEntry {
  unsigned tcode;
  Factory make;
};

template <typename Analyzer>
std::shared_ptr<MsgAnalyzer> make(DecoderContext_OVImpl* context) {
  return std::make_shared<Analyzer>(context, context);
}

const TableEntry kNetworkProcessorSet[] = {
    {3, make<DirectBranchMsgAnalyzer_OV>},
    {4, make<IndirectBranchMsgAnalyzer_OV>},
    {9, make<SyncMsgAnalyzer_OV>},
    {11, make<DirectBranchWithSyncMsgAnalyzer_OV>},
    {12, make<IndirectBranchWithSyncMsgAnalyzer_OV>},
    {27, make<ResourceFullMsgAnalyzer_OV>},
    {28, make<IndirectBranchHistoryMsgAnalyzer_OV>},
    {29, make<IndirectBranchHistoryWithSyncMsgAnalyzer_OV>},
    {33, make<ProgramCorrelationMsgAnalyzer_OV>},
};

const TableEntry kRiscvSet[] = {
    {3, make<DirectBranchMsgAnalyzer_RISCV>},
    {4, make<IndirectBranchMsgAnalyzer_RISCV>},
    {9, make<SyncMsgAnalyzer_RISCV>},
    {11, make<DirectBranchWithSyncMsgAnalyzer_RISCV>},
    {12, make<IndirectBranchWithSyncMsgAnalyzer_RISCV>},
    {27, make<ResourceFullMsgAnalyzer_RISCV>},
    {28, make<IndirectBranchHistoryMsgAnalyzer_RISCV>},
    {29, make<IndirectBranchHistoryWithSyncMsgAnalyzer_RISCV>},
    {33, make<ProgramCorrelationMsgAnalyzer_RISCV>},
};

// Only for architecture-0 contexts.
const TableEntry kTqpuTaskSet[] = {{0, nullptr}};

// R900 contexts install the network-processor analyzers of these TCODEs only (1 is theirs alone).
const unsigned kR900Tcodes[] = {1, 0, 2, 7, 8, 9, 13, 15, 27, 28, 29, 33, 56};

template <std::size_t N>
void install(std::map<unsigned, std::shared_ptr<MsgAnalyzer>>& table, const TableEntry (&entries)[N],
             DecoderContext_OVImpl* context) {
  for (const TableEntry& entry : entries)
    if (entry.make) table[entry.tcode] = entry.make(context);
}

}  // namespace

void DecoderContext_OVImpl::registerAnalyzers(unsigned selector) {
  if (selector == 4) {
    install(m_analyzers, kRiscvSet, this);
    return;
  }
  install(m_analyzers, kNetworkProcessorSet, this);
  if (m_arch == 0) install(m_analyzers, kTqpuTaskSet, this);
}

void DecoderContext_R900Impl::registerAnalyzers(unsigned) {
  for (unsigned tcode : kR900Tcodes)
    for (const TableEntry& entry : kNetworkProcessorSet)
      if (entry.tcode == tcode) m_analyzers[tcode] = entry.make(this);
}

}  // namespace Nexus
