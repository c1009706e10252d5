// The module creator: kinds by name in rule order, the core type rule, the classes made, and the process-wide
// timestamp generator that modules keep from the moment they are made.
#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>

#include "ModuleBlocks.h"
#include "ModuleTestSupport.h"
#include "PluginTestSupport.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/TraceModuleCreator.h"
#include "trace.config/modules/ArmFunnelModule.h"
#include "trace.config/modules/ArmFunnelPortModule.h"
#include "trace.config/modules/DataStream.h"
#include "trace.config/modules/GppTraceModule.h"
#include "trace.config/modules/NocObserverModule.h"
#include "trace.config/modules/NocProbeModule.h"
#include "trace.config/modules/QuorVTraceModule.h"
#include "trace.config/modules/StmModule.h"

namespace {

using namespace tctest;
using vexaov::TraceModuleCreator;

// A name can match several rules; the first matching rule in order gives the kind, and the
// trailing comments name which rule wins. Matching is case-sensitive, "Debug" needs the blank
// after it, and a name matching no rule gives 255.
TEST(TraceModuleCreator, KindsByNameInRuleOrder) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {
      {"HSIO Funnel Port 1", 7},      // before "Port"
      {"ARM Funnel 0 Port 2", 6},     // "Port" before "ARM Funnel"
      {"STM Port 1", 6},              // "Port" before "STM"
      {"SoC Funnel", 5},
      {"GPP Cluster Funnel 0", 4},
      {"Timestamp Generator", 14},
      {"ETF observer", 8},            // before "ETF"
      {"DDR OBS", 8},                 // before "DDR"
      {"Data Streams", 9},
      {"ETF 0", 10},
      {"ARM Funnel ETF", 10},         // "ETF" before "ARM Funnel"
      {"DDR 0", 11},
      {"STM", 3},
      {"Debug STM", 3},               // "STM" before "Debug "
      {"ARM Funnel 1", 12},
      {"Main NoC packet Probe 0", 2},
      {"NoC xaction sniffer", 2},
      {"Probe", 2},
      {"Debug Access", 15},
      {"Debug", 255},                 // no blank after it
      {"etf 0", 255},                 // case counts
      {"Core 0", 255},
      {"", 255},
  };
  // One creator serves every case, so getModuleKind keeps no state from one name to the next.
  TraceModuleCreator creator;
  for (const auto& k : cases) EXPECT_EQ(creator.getModuleKind(k.name), k.kind) << k.name;
}

// Most classes follow the name's kind, but a core block is judged by its "Trace Generator Type"
// text. Text containing "QUOR-V" wins over "ETM", while another type, a missing one or a non-text
// attribute makes no module. "Core STM" becomes a GppTraceModule, not an StmModule, so the core
// rule beats the STM name.
TEST(TraceModuleCreator, ClassFollowsTheNameOrTheCoreType) {
  struct Case {
    const char* name;
    BlockBuilder block;
    std::type_index made;  // typeid(void) for no module
  } cases[] = {
      {"ETM core", coreBlock(), typeid(vexaov::GppTraceModule)},
      {"RISC-V core", coreBlock().text("Trace Generator Type", "QUOR-V"), typeid(vexaov::QuorVTraceModule)},
      {"both texts: RISC-V wins", coreBlock().text("Trace Generator Type", "ETM on QUOR-V"),
       typeid(vexaov::QuorVTraceModule)},
      {"other core type", coreBlock().text("Trace Generator Type", "PTM"), typeid(void)},
      {"core without type", coreBlock().without("Trace Generator Type"), typeid(void)},
      {"core type of another kind", coreBlock().u32("Trace Generator Type", 1), typeid(void)},
      {"core named with STM", BlockBuilder("Core STM").text("Trace Generator Type", "ETM"),
       typeid(vexaov::GppTraceModule)},
      {"debug STM", BlockBuilder("Debug STM"), typeid(vexaov::StmModule)},
      {"debug only", BlockBuilder("Debug Unit"), typeid(void)},
      {"probe", probeBlock(), typeid(vexaov::NocProbeModule)},
      {"observer", BlockBuilder("Main NoC observer"), typeid(vexaov::NocObserverModule)},
      {"observer named in capitals", BlockBuilder("NoC OBS 1"), typeid(vexaov::NocObserverModule)},
      {"ARM funnel", BlockBuilder("ARM Funnel 0"), typeid(vexaov::ArmFunnelModule)},
      {"funnel port", BlockBuilder("ARM Funnel 0 Port 1"), typeid(vexaov::ArmFunnelPortModule)},
      {"HSIO funnel port", BlockBuilder("HSIO Funnel Port 1"), typeid(void)},
      {"cluster funnel", funnelBlock(), typeid(void)},
      {"ETF", onChipBlock("Internal", "Overwrite"), typeid(vexaov::TobraModule)},
      {"DDR", systemMemoryBlock(0x1000, 0x1000), typeid(vexaov::TobraModuleDDR)},
      {"data streams", BlockBuilder("Data Streams"), typeid(void)},
      {"unknown", BlockBuilder("Cache Controller"), typeid(void)},
  };
  TraceModuleCreator creator;
  tatest::CoutCapture quiet;  // loaders report the settings these blocks lack
  for (const auto& k : cases) {
    // Each case builds its block afresh, here and again for the name check below.
    auto module = creator.createModule(k.block.build());
    // Kinds with no class behind them, such as the HSIO funnel port, a cluster funnel, Data
    // Streams or a plain "Debug" unit, return null.
    if (k.made == typeid(void)) {
      EXPECT_EQ(module, nullptr) << k.name;
      continue;
    }
    ASSERT_NE(module, nullptr) << k.name;
    // typeid on the dereferenced module gives its dynamic class, not the pointer's static type.
    EXPECT_EQ(std::type_index(typeid(*module)), k.made) << k.name;
    // The module takes its name from the block.
    EXPECT_EQ(module->getName(), k.block.build()->getName()) << k.name;
  }
  // A null block gives a null module.
  EXPECT_EQ(creator.createModule(nullptr), nullptr);
}

// A "Timestamp Generator" block makes no module but sets a generator that every creator shares.
// Each module keeps the generator that was current when it was made.
TEST(TraceModuleCreator, ModulesKeepTheTimestampGeneratorOfTheirCreation) {
  auto generatorAt = [](std::uint64_t base) {
    return BlockBuilder("Timestamp Generator")
        .addr("Module Base Address", base)
        .flag("Enable Timestamp Generator", true)
        .flag("Halt on Debug", false)
        .text("MemSpace", "APB")
        .u32("Counter Base Frequency", 0)
        .build();
  };
  SimulatedTarget target;  // first: modules take their memory spaces from the process's list
  TraceModuleCreator creator;
  auto timestampedStm = stmBlock().flag("Timestamp", true).build();
  // The generator block returns null, yet timestampGenerator is set from it.
  EXPECT_EQ(creator.createModule(generatorAt(kTimestampBase)), nullptr);
  auto first = creator.timestampGenerator();
  ASSERT_NE(first, nullptr);
  // The early module is made before the generator is replaced.
  auto early = creator.createModule(timestampedStm);
  // Another creator shares the generator, and a new block replaces it for modules made later.
  EXPECT_EQ(TraceModuleCreator().createModule(generatorAt(0x90000000)), nullptr);
  // The new block, given to a different creator, has replaced the generator that this creator
  // reports.
  EXPECT_NE(creator.timestampGenerator(), first);
  auto late = creator.createModule(timestampedStm);

  ASSERT_TRUE(early->enable(target.access()));
  // The early module's generator writes TSGEN between the STM's writes.
  EXPECT_EQ(blockRuns(target.take()), (std::vector<std::string>{"STM", "TSGEN", "STM"}));
  ASSERT_TRUE(late->enable(target.access()));
  // The late module's generator, based at 0x90000000, lies in no block, so its writes appear under
  // an empty block name.
  EXPECT_EQ(blockRuns(target.take()), (std::vector<std::string>{"STM", "", "STM"}));
}

}  // namespace
