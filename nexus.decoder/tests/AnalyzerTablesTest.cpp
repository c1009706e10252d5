// Which analyzer each context installs per TCODE, and the message text tables.
#include <gtest/gtest.h>

#include <map>
#include <typeindex>

#include "nexus.decoder/AnalyzerTexts.h"
#include "nexus.decoder/BranchMsgAnalyzers.h"
#include "nexus.decoder/DataMsgAnalyzers.h"
#include "nexus.decoder/DecoderContext.h"
#include "nexus.decoder/ProfileMsgAnalyzers.h"
#include "nexus.decoder/StatusMsgAnalyzers.h"
#include "nexus.decoder/SyncMsgAnalyzers.h"
#include "nexus.decoder/TQPUMsgAnalyzers.h"

namespace nexus_test {
namespace {

using namespace Nexus;
using Table = std::map<unsigned, std::type_index>;

// Builds a context for the given architecture and records each TCODE's analyzer by its dynamic
// type, because typeid on the dereferenced pointer names the most-derived class. If the cast
// fails, the pointer is null and the test crashes.
Table installed(std::uint32_t arch) {
  auto context = std::dynamic_pointer_cast<DecoderContextImpl>(createNexusDecoderContext(arch, 0, 2));
  Table table;
  for (const auto& entry : context->analyzers()) table.emplace(entry.first, typeid(*entry.second));
  return table;
}

TEST(AnalyzerTablesTest, EachContextInstallsItsSet) {
  // The network-processor set: twenty TCODEs, each with its _OV analyzer.
  const Table networkProcessor = {
      {0, typeid(DebugStatusMsgAnalyzer_OV)},
      {2, typeid(OwnershipTraceMsgAnalyzer_OV)},
      {3, typeid(DirectBranchMsgAnalyzer_OV)},
      {4, typeid(IndirectBranchMsgAnalyzer_OV)},
      {5, typeid(DataWriteMsgAnalyzer_OV)},
      {6, typeid(DataReadMsgAnalyzer_OV)},
      {7, typeid(DataAcquisitionMsgAnalyzer_OV)},
      {8, typeid(ErrorMsgAnalyzer_OV)},
      {9, typeid(SyncMsgAnalyzer_OV)},
      {11, typeid(DirectBranchWithSyncMsgAnalyzer_OV)},
      {12, typeid(IndirectBranchWithSyncMsgAnalyzer_OV)},
      {13, typeid(DataWriteWithSyncMsgAnalyzer_OV)},
      {14, typeid(DataReadWithSyncMsgAnalyzer_OV)},
      {15, typeid(WatchpointMsgAnalyzer_OV)},
      {27, typeid(ResourceFullMsgAnalyzer_OV)},
      {28, typeid(IndirectBranchHistoryMsgAnalyzer_OV)},
      {29, typeid(IndirectBranchHistoryWithSyncMsgAnalyzer_OV)},
      {33, typeid(ProgramCorrelationMsgAnalyzer_OV)},
      {35, typeid(PerformanceProfileMsgAnalyzer_OV)},
      {56, typeid(TstampCorrelationMsgAnalyzer_OV)},
  };
  // The TQPU set adds the nine task TCODEs 53-55 and 57-62 to the network set; 56 is already
  // there.
  Table tqpu = networkProcessor;
  // insert never overwrites an existing key, so none of these TCODEs may clash with the network
  // set.
  tqpu.insert({{53, typeid(WorkSchedulerFrameAddress_OV)},
               {54, typeid(ProgramTaskExecuteMsgAnalyzer_OV)},
               {55, typeid(WorkSchedulerTaskAlocateMsgAnalyzer_OV)},
               {57, typeid(ProgramTaskAccelCallOrderScopeMsgAnalyzer_OV)},
               {58, typeid(ProgramTaskAccelCallOrderScopeHistoryMsgAnalyzer_OV)},
               {59, typeid(TaskStateTrackerTraceMsgAnalyzer_OV)},
               {60, typeid(TaskReadyMsgAnalyzer_OV)},
               {61, typeid(OrderScopeTraceTaskMsgAnalyzer_OV)},
               {62, typeid(AccelSchedTraceAccelGrantMsgAnalyzer_OV)}});
  // The reduced set: the device id at TCODE 1 plus twelve network entries. at() throws if a listed
  // TCODE is missing from networkProcessor.
  Table r900 = {{1, typeid(DeviceIdMsgAnalyzer_OV)}};
  for (unsigned tcode : {0, 2, 7, 8, 9, 13, 15, 27, 28, 29, 33, 56}) r900.emplace(tcode, networkProcessor.at(tcode));
  // The same twenty TCODEs as the network set, each with its _RISCV analyzer.
  const Table riscv = {
      {0, typeid(DebugStatusMsgAnalyzer_RISCV)},
      {2, typeid(OwnershipTraceMsgAnalyzer_RISCV)},
      {3, typeid(DirectBranchMsgAnalyzer_RISCV)},
      {4, typeid(IndirectBranchMsgAnalyzer_RISCV)},
      {5, typeid(DataWriteMsgAnalyzer_RISCV)},
      {6, typeid(DataReadMsgAnalyzer_RISCV)},
      {7, typeid(DataAcquisitionMsgAnalyzer_RISCV)},
      {8, typeid(ErrorMsgAnalyzer_RISCV)},
      {9, typeid(SyncMsgAnalyzer_RISCV)},
      {11, typeid(DirectBranchWithSyncMsgAnalyzer_RISCV)},
      {12, typeid(IndirectBranchWithSyncMsgAnalyzer_RISCV)},
      {13, typeid(DataWriteWithSyncMsgAnalyzer_RISCV)},
      {14, typeid(DataReadWithSyncMsgAnalyzer_RISCV)},
      {15, typeid(WatchpointMsgAnalyzer_RISCV)},
      {27, typeid(ResourceFullMsgAnalyzer_RISCV)},
      {28, typeid(IndirectBranchHistoryMsgAnalyzer_RISCV)},
      {29, typeid(IndirectBranchHistoryWithSyncMsgAnalyzer_RISCV)},
      {33, typeid(ProgramCorrelationMsgAnalyzer_RISCV)},
      {35, typeid(PerformanceProfileMsgAnalyzer_RISCV)},
      {56, typeid(TstampCorrelationMsgAnalyzer_RISCV)},
  };
  // Map equality compares every key and type, so an extra, missing or different analyzer fails.
  // Architecture 0 gets the TQPU set, 1 the network set, 2, 3 and 7 the reduced set, and 4 the
  // RISC-V set.
  EXPECT_EQ(installed(0), tqpu);
  EXPECT_EQ(installed(1), networkProcessor);
  EXPECT_EQ(installed(2), r900);
  EXPECT_EQ(installed(3), r900);
  EXPECT_EQ(installed(7), r900);
  EXPECT_EQ(installed(4), riscv);
}

TEST(AnalyzerTextsTest, TablesHoldTheirRows) {
  using namespace Nexus::texts;
  EXPECT_EQ(std::string(kCoreStatus[4].text), " Core in debug mode.");
  // Indexes count rows, not codes: row 10 of kThreadStatus holds code 0x4.
  EXPECT_EQ(kThreadStatus[10].code, 0x4u);
  EXPECT_EQ(std::string(kThreadStatus[10].text), " External stop event.");
  EXPECT_EQ(std::string(findText(kErrorTypes, 5)), "Invalid access opcode (Nexus Register unimplemented). ");
  // findText answers nullptr for a code the table lacks; the RISC-V error table has no code 5.
  EXPECT_EQ(findText(kErrorTypesRiscv, 5), nullptr);
  EXPECT_EQ(kErrorCodes[5].code, 0x20u);
  EXPECT_EQ(std::string(kErrorCodesRiscvTrailer), " Message(s) lost. ");
  EXPECT_EQ(kWatchpoints[17].code, 1u << 26);
  EXPECT_EQ(std::string(findText(kCorrelationRequests, 2)), "low power mode exit");
  // Code 136 (0x88) has its own row, so orderScopeCodeText returns that text without composing
  // one.
  EXPECT_EQ(std::string(findText(kOrderScopeCodes, 136)), "Task Inhibit Release Notify.");
  std::string bits;
  // 0x21 is bits 0x01 and 0x20, and 0x20 is kErrorCodes[5] above; the text for each set bit is
  // appended to bits.
  appendBitTexts(kErrorCodes, 0x21, bits);
  EXPECT_EQ(bits, "Watchpoint Trace Message(s) lost. Data Acquisition Message(s) lost. ");
}

}  // namespace
}  // namespace nexus_test
