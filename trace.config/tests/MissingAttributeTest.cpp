// Every loader with one attribute missing (or of another kind): the one exact ERROR line, the module's
// trace-enabled flag, and whether the module is complete enough to reach its registers. An incomplete module
// makes no access, answers false and names itself in one ERROR line.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>

#include "ModuleBlocks.h"
#include "ModuleTestSupport.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/modules/ArmFunnelModule.h"
#include "trace.config/modules/DataStream.h"
#include "trace.config/modules/GppTraceModule.h"
#include "trace.config/modules/NocObserverModule.h"
#include "trace.config/modules/NocProbeModule.h"
#include "trace.config/modules/QuorVTraceModule.h"
#include "trace.config/modules/StmModule.h"

namespace {

using namespace tctest;
using Module = std::shared_ptr<vexaov::ConfigurationModule>;
using Block = std::shared_ptr<vexaov::ConfigBlock>;

class CerrCapture {
 public:
  // m_Saved is initialised from m_Buffer's streambuf, which works only because m_Buffer is
  // declared first and so is built first; swapping the two declarations would hand std::cerr the
  // buffer of a stream not yet constructed.
  CerrCapture() : m_Saved(std::cerr.rdbuf(m_Buffer.rdbuf())) {}
  // Puts the saved buffer back, so std::cerr never points into m_Buffer after the capture is gone.
  ~CerrCapture() { std::cerr.rdbuf(m_Saved); }
  // Returns everything written to std::cerr since construction; the buffer is not cleared, so a
  // second call would repeat the earlier text.
  std::string take() { return m_Buffer.str(); }

 private:
  std::ostringstream m_Buffer;
  std::streambuf* m_Saved;
};

std::string line(const std::string& module, const std::string& text) {
  return "- 12:34:56.789 [vexaov.ov.kt9.config." + module + "] ERROR: " + text + "\n";
}

// Expected line for a register sequence asked of an incomplete module. It is logged under
// ConfigurationModule rather than the concrete class, and is named by the block's name.
std::string incompleteLine(const std::string& module) {
  return "- 12:34:56.789 [vexaov.ov.tc.config.ConfigurationModule] ERROR: Module " + module +
         " is incomplete: its settings did not load, so its registers are not accessed.\n";
}

// Each factory builds one module kind from a block and names it after that block. gpp, quorV and
// stm also receive a timestamp generator with halt on debug off.
Module gpp(Block b) { return std::make_shared<vexaov::GppTraceModule>(b->getName(), b, timestampGenerator(false)); }
Module quorV(Block b) { return std::make_shared<vexaov::QuorVTraceModule>(b->getName(), b, timestampGenerator(false)); }
Module funnel(Block b) { return std::make_shared<vexaov::ArmFunnelModule>(b->getName(), b); }
Module observer(Block b) { return std::make_shared<vexaov::NocObserverModule>(b->getName(), b); }
Module probe(Block b) { return std::make_shared<vexaov::NocProbeModule>(b->getName(), b); }
Module stm(Block b) { return std::make_shared<vexaov::StmModule>(b->getName(), b, timestampGenerator(false)); }
Module onChip(Block b) { return std::make_shared<vexaov::TobraModule>(b->getName(), b); }
Module systemMemory(Block b) { return std::make_shared<vexaov::TobraModuleDDR>(b->getName(), b); }

// Each case removes one attribute or gives it another kind (text for a number, flag for a choice)
// and builds the module. It compares the loader's exact output on both streams and the
// trace-enabled flag, then checks whether the disable sequence still reaches the target.
TEST(MissingAttribute, OneLineAndTheModulesState) {
  // Message prefixes copied exactly from the loaders. stream has no trailing space, so some
  // expected texts join it with a space and some without, matching each loader's wording.
  const std::string notFound = "[readModuleConfiguration]: Error: Could not find attribute ";
  const std::string observerNotFound = "[loadNoCObserverSettings]: Error: Could not find attribute ";
  const std::string probeNotFound = "[loadNoCProbeSettings]: Error: Could not find attribute ";
  const std::string stmNotFound = "[loadSTMSettings]: Error: Could not find attribute ";
  const std::string stream = "[loadDataStreamSettings]";
  struct Case {
    // One of the factories above, applied to the built block.
    std::function<Module(Block)> make;
    // The complete block for the module kind with this case's defect applied.
    BlockBuilder block;
    // Exact standard output of construction, or empty when the loader prints nothing there.
    std::string out;
    // Exact standard error of construction. Only the STM case without Enable Trace writes here,
    // and its standard output is then empty.
    std::string err;
    // Expected isTraceEnabled() after loading. It is true only for the STM case given Bank Event
    // ID, whose missing "Enable Hw Events Trace" is logged but still leaves trace on.
    bool traceEnabled;
    // Whether writeDisableRegisters succeeds and writes. This holds even with an ERROR line for
    // the ETF's missing or empty TraceCollectionMode, the DDR's missing buffer address or size,
    // and the STM Bank Event ID case.
    bool complete;
  } cases[] = {
      {gpp, coreBlock().without("Enable Trace"), line("GppTraceModule", notFound + "Enable Trace for Core 0"), "",
       false, false},
      {gpp, coreBlock().without("MemSpace"), line("GppTraceModule", notFound + "MemSpace for Core 0"), "", false,
       false},
      {gpp, coreBlock().without("Module Base Address"),
       line("GppTraceModule", "[readModuleConfiguration] Could not find 'Module Base Address' for Core 0"), "", false,
       false},
      {gpp, coreBlock().without("Trace Generator Type"),
       line("GppTraceModule", notFound + "Trace Generator Type for Core 0"), "", false, false},
      {gpp, coreBlock().text("ATB ID", "16"), line("GppTraceModule", notFound + "ATB ID for Core 0"), "", false, false},
      {gpp, coreBlock().without("Timestamp"),
       line("GppTraceModule", "[readModuleConfiguration]Could not find 'Timestamp' attribute! for Core 0"), "", false,
       false},
      {gpp, coreBlock().without("Cycle Counting"),
       line("GppTraceModule", "[readModuleConfiguration]Could not find 'Cycle Counting' attribute for Core 0"), "",
       false, false},
      {gpp, coreBlock().without("TraceScenario"),
       line("GppTraceModule", "[readModuleConfiguration]Could not find 'TraceScenario' config block for Core 0"), "",
       false, false},
      {gpp, coreBlock().flag("TraceMode", true),
       line("GppTraceModule", "[readModuleConfiguration]Could not find 'TraceMode' config block for Core 0"), "",
       false, false},
      {gpp, coreBlock().without("Enable Logging"),
       line("GppTraceModule", "[loadCoreSettings]: Error: Could not find attribute Enable Logging for Core 0"), "",
       false, false},

      {quorV, encoderBlock().without("Cycle Counting"),
       line("GppTraceModule", "[readModuleConfiguration]Could not find 'Cycle Counting' attribute for QuorVCore 0"), "",
       false, false},
      {quorV, encoderBlock().without("Enable Logging"),
       line("GppTraceModule", "[loadCoreSettings]: Error: Could not find attribute Enable Logging for QuorVCore 0"),
       "", false, false},
      {quorV, encoderBlock().without("Trace Encoder Inhibit Source ID"),
       line("GppTraceModule",
            "[readModuleConfiguration]Could not find 'Trace Encoder Inhibit Source ID' attribute! for QuorVCore 0"),
       "", false, false},
      {quorV, encoderBlock().without("Data Acquisition Messages"),
       line("GppTraceModule",
            "[readModuleConfiguration]Could not find 'Data Acquisition Messages' attribute! for QuorVCore 0"),
       "", false, false},
      {quorV, encoderBlock().without("Trace Encoder Source ID"),
       line("GppTraceModule",
            "[readModuleConfiguration]Could not find 'Trace Encoder Source ID' attribute! for QuorVCore 0"),
       "", false, false},
      {quorV, encoderBlock().without("Timestamp Frequency"),
       line("GppTraceModule", notFound + "Timestamp Frequency for QuorVCore 0"), "", false, false},
      {quorV, encoderBlock().without("Support Instruction Trace Modes"),
       line("GppTraceModule",
            "[readModuleConfiguration]Could not find 'Support Instruction Trace Modes' config block for QuorVCore 0"),
       "", false, false},
      {quorV, encoderBlock().choice("Support Instruction Trace Modes", {}),
       line("GppTraceModule", "[readModuleConfiguration]Could not get value for 'Support Instruction Trace Modes' "
                              "config block for QuorVCore 0"),
       "", false, false},

      {funnel, funnelBlock().flag("Enable Trace", true).without("MemSpace"),
       line("ArmFunnelModule", notFound + "MemSpace for GPP Cluster Funnel 0"), "", false, false},
      {funnel, funnelBlock().without("Module Base Address"),
       line("ArmFunnelModule", notFound + "Module Base Address for GPP Cluster Funnel 0"), "", false, false},

      {observer, observerBlock().without("Enable Trace"), line("NocObserverModule", observerNotFound + "Enable Trace\n"),
       "", false, false},
      {observer, observerBlock().without("Module Base Address"),
       line("NocObserverModule", "[readModuleConfiguration] Could not find 'Module Base Address' for Main NoC Observer"),
       "", false, false},
      {observer, observerBlock().flag("Enable Trace", true).without("STP Base Address"),
       line("NocObserverModule", "[readModuleConfiguration] Could not find 'STP Base Address' for Main NoC Observer"),
       "", false, false},
      {observer, observerBlock().without("MemSpace"),
       line("NocObserverModule", "[loadDataStreamSettings] No memory space string attribute (MemSpace) could be found."),
       "", false, false},
      {observer, observerBlock().without("SyncPeriod"), line("NocObserverModule", observerNotFound + "SyncPeriod\n"),
       "", false, false},
      {observer, observerBlock().flag("Enable Trace", true).text("ATB ID", "49"),
       line("NocObserverModule", observerNotFound + "ATB ID\n"), "", false, false},

      {probe, probeBlock().without("Enable Payload"), line("NocProbeModule", probeNotFound + "Enable Payload\n"), "",
       false, false},
      {probe, probeBlock().without("Module Base Address"),
       line("NocProbeModule", stream + " Could not find 'Module Base Address' for Main NoC packet Probe 0"), "", false,
       false},
      {probe, probeBlock().without("Enable Statistics"), line("NocProbeModule", probeNotFound + "Enable Statistics\n"),
       "", false, false},
      {probe, probeBlock().without("Trace Port"), line("NocProbeModule", probeNotFound + "Trace Port\n"), "", false,
       false},

      {stm, stmBlock().without("Enable Trace"), "", stmNotFound + "Enable Trace\n", false, false},
      {stm, stmBlock().without("MemSpace"), line("StmModule", stmNotFound + "MemSpace\n"), "", false, false},
      {stm, stmBlock().without("Module Base Address"),
       line("StmModule", stream + " Could not find 'Module Base Address' for STM"), "", false, false},
      {stm, stmBlock().without("Timestamp"), line("StmModule", stmNotFound + "Timestamp\n"), "", false, false},
      {stm, stmBlock().u32("Bank Event ID", 2), line("StmModule", stmNotFound + "Enable Hw Events Trace\n"), "", true,
       true},

      {onChip, onChipBlock("Internal", "OneBuffer").without("BufferMode"),
       line("TobraModule", stream + " Could not find attribute BufferMode"), "", false, false},
      {onChip, onChipBlock("Internal", "OneBuffer").choice("BufferMode", {}),
       line("TobraModule", stream + " No trace location selected"), "", false, false},
      {onChip, onChipBlock("Internal", "OneBuffer").without("Enable Buffer"),
       line("TobraModule", stream + " Could not find attribute Enable Buffer for ETF 0"), "", false, false},
      {onChip, onChipBlock("Internal", "OneBuffer").without("MemSpace"),
       line("TobraModule", stream + " No memory space string attribute (MemSpace) could be found for ETF 0"), "",
       false, false},
      {onChip, onChipBlock("Internal", "OneBuffer").without("Module Base Address"),
       line("TobraModule", stream + " Could not find 'Module Base Address' for ETF 0"), "", false, false},
      {onChip, onChipBlock("Internal", "OneBuffer").without("TraceCollectionMode"),
       line("TobraModule", stream + "Could not find 'TraceCollectionMode' config block for ETF 0"), "", false, true},
      {onChip, onChipBlock("Internal", "OneBuffer").choice("TraceCollectionMode", {}),
       line("TobraModule", stream + "Could not get value for 'TraceCollectionMode' config block for ETF 0"), "", false,
       true},
      {systemMemory, systemMemoryBlock(0x80000000, 0x1000).without("Enable Buffer"),
       line("TobraModuleDDR", stream + " Could not find attribute Enable Buffer for DDR 0"), "", false, false},
      {systemMemory, systemMemoryBlock(0x80000000, 0x1000).without("Trace Buffer Base Address"),
       line("TobraModuleDDR", stream + " Could not find 'Trace Buffer Base Address' config block for DDR 0"), "",
       false, true},
      {systemMemory, systemMemoryBlock(0x80000000, 0x1000).without("Trace Buffer Size"),
       line("TobraModuleDDR", stream + " Could not find 'Trace Buffer Size' config block for DDR 0"), "", false, true},
  };
  for (auto& k : cases) {
    // The failing case is labelled by its expected texts. A fresh target per case means writes()
    // reflects this module alone.
    Block block = k.block.build();
    SCOPED_TRACE(k.out + k.err);
    SimulatedTarget target;
    tatest::CoutCapture out;
    CerrCapture err;
    // Construction runs the loader, so everything it prints falls inside both captures.
    Module module = k.make(block);
    EXPECT_EQ(out.take(), k.out);
    EXPECT_EQ(err.take(), k.err);
    EXPECT_EQ(module->isTraceEnabled(), k.traceEnabled);
    EXPECT_EQ(module->getName(), block->getName());

    // The rest sequence is the one every module has; an incomplete module makes no access.
    EXPECT_EQ(module->writeDisableRegisters(target.access()), k.complete);
    // A complete module must make at least one write, and an incomplete one none.
    EXPECT_EQ(target.writes().empty(), !k.complete);
    // The disable call prints exactly one incomplete line for an incomplete module and nothing for
    // a complete one.
    EXPECT_EQ(out.take(), k.complete ? "" : incompleteLine(block->getName()));
  }
}

// A core and a funnel both lacking MemSpace must refuse enable and disable alike, each refusal
// logging its own line and none touching the target.
TEST(MissingAttribute, IncompleteModuleRefusesEveryRegisterSequence) {
  SimulatedTarget target;
  tatest::CoutCapture out;
  auto etm = gpp(coreBlock().without("MemSpace").build());
  auto link = funnel(funnelBlock().without("MemSpace").build());
  // Drops the loaders' ERROR lines so only the four refusal lines are compared below.
  out.take();
  EXPECT_FALSE(etm->enable(target.access()));
  EXPECT_FALSE(etm->disable(target.access(), false));
  EXPECT_FALSE(link->enable(target.access()));
  EXPECT_FALSE(link->disable(target.access(), false));
  EXPECT_EQ(target.writes(), Writes{});
  // One line per refused call in call order: twice for the core, then twice for the funnel.
  EXPECT_EQ(out.take(), incompleteLine("Core 0") + incompleteLine("Core 0") + incompleteLine("GPP Cluster Funnel 0") +
                            incompleteLine("GPP Cluster Funnel 0"));
}

}  // namespace
