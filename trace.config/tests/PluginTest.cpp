// The plugin's operations on configurations made in memory, against the simulated target: the reset pass, the
// order sources and data streams come up in, abort, failures (the file stays as it was), the save, switching the
// sources off, selection by kind and the fill level query.
#include <gtest/gtest.h>

#include "ModuleBlocks.h"
#include "ModuleTestSupport.h"
#include "PluginTestSupport.h"
#include "common/tests/ConfigTestSupport.h"
#include "target.access/tests/OutputCapture.h"

namespace {

using namespace tctest;
using vexaov::testing_support::readFile;
using vexaov::testing_support::ScratchFolder;

// An ETR register map placed 0x8000 above the TMC. It is added to the simulator only by the test
// that uses it.
const std::uint64_t kEtrBase = kTmcBase + 0x8000;

// Core 0 and STM, each on a port of "ARM Funnel 0", which sits on "ETF 0"; optionally the RISC-V encoder and a
// NoC probe among the debug modules, both without dependencies.
std::shared_ptr<vexaov::Configuration> funnelledSources(bool tracing, bool moreSources = false) {
  // tracing sets "Enable Trace" on both the core and the STM. The funnel depends on "ETF 0", so
  // enabling any funnelled source also brings up the TMC. The extra sources carry an empty
  // Dependency or none.
  ConfigurationBuilder builder;
  builder.add("Trace Generators:CORE",
              {coreBlock().flag("Enable Trace", tracing).text("Dependency", "ARM Funnel 0 Port 1").build()});
  if (moreSources) {
    builder.add("Trace Generators:QUOR-V", {encoderBlock().text("Dependency", "").build()});
    builder.add("Debug Modules", {probeBlock().build()});
  }
  builder.add("Trace Generators:STM",
              {stmBlock().flag("Enable Trace", tracing).text("Dependency", "ARM Funnel 0 Port 2").build()});
  builder.add("GPP Funnel", {armFunnelBlock("ARM Funnel 0").text("Dependency", "ETF 0").build(),
                             portBlock("ARM Funnel 0 Port 1", true, 1).text("Dependency", "ARM Funnel 0").build(),
                             portBlock("ARM Funnel 0 Port 2", true, 2).text("Dependency", "ARM Funnel 0").build()});
  builder.add("", {dataStreams({"ETF"}, {onChipBlock("Internal", "Overwrite").text("Dependency", "").build()})});
  return builder.build();
}

TEST(TraceTargetConfigPlugin, ResetPassRestsEverySourceAndWhatItDependsOnOnceThenProgrammes) {
  struct Case {
    bool tracing;
    std::vector<std::string> runs;
  } cases[] = {
      {false, {"ETM", "STM", "FUNNEL", "TMC"}},
      {true, {"ETM", "STM", "FUNNEL", "TMC", "FUNNEL", "ETM", "STM"}},
  };
  for (const auto& k : cases) {
    // Without marked sources the reset pass still rests every source and its dependencies, but the
    // programming part brings up no source.
    SCOPED_TRACE(k.tracing ? "sources marked" : "nothing marked");
    SimulatedTarget target;
    ScratchFolder folder;
    auto plugin = pluginWith(funnelledSources(k.tracing), folder.path("out.xml"));
    plugin->setTaProcess(target.access());
    // Turns on the reset pass, which rests modules before anything is programmed.
    plugin->setResetBeforeConfig(true);
    tatest::CoutCapture quiet;
    ASSERT_TRUE(plugin->configure());
    Writes writes = target.writes();
    auto runs = blockRuns(writes);
    // The TMC, enabled first as the funnel's dependency, ends the rest part and begins the enable part.
    EXPECT_EQ(runs, k.runs);
    // The data stream is marked through its "Enable Buffer", so it comes up even when no source does.
    EXPECT_TRUE(plugin->modules().at("ETF 0")->isEnabled());
  }
}

TEST(TraceTargetConfigPlugin, SourcesComeUpInListOrderAfterTheirDependencies) {
  SimulatedTarget target;
  ScratchFolder folder;
  auto configuration = funnelledSources(true, true);
  auto plugin = pluginWith(configuration, folder.path("out.xml"));
  plugin->setTaProcess(target.access());
  tatest::CoutCapture quiet;
  ASSERT_TRUE(plugin->configure());
  // TMC and funnel come up as dependencies of the first source, and the TE and PROBE, which have
  // no dependencies, follow the funnelled sources.
  EXPECT_EQ(blockRuns(target.writes()), (std::vector<std::string>{"TMC", "FUNNEL", "ETM", "STM", "TE", "PROBE"}));
  // Funnel and ports came up once, with the first source; the data stream was not enabled a second time.
  EXPECT_EQ(plugin->modules().at("ARM Funnel 0")->getDependentCount(), 2);
  EXPECT_EQ(plugin->modules().at("ETF 0")->getDependentCount(), 1);
  // configure records the funnel's final state in the configuration object itself.
  EXPECT_TRUE(enableTraceOf(blockAt(*configuration, "GPP Funnel", "ARM Funnel 0")));
}

TEST(TraceTargetConfigPlugin, MarkedDataStreamsComeUpInNameOrderOnce) {
  struct Case {
    const char* name;
    bool sourceOnEtf;
    std::vector<std::string> runs;
  } cases[] = {
      {"no source: name order, not file order", false, {"ETR", "TMC"}},
      {"one of them a source's dependency", true, {"TMC", "ETM", "ETR"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    // The ETR map has to be in the simulator before the plugin writes to kEtrBase. It backs "DDR
    // 0", while the renamed on-chip block "ETF 1" uses the TMC.
    target.server().addComponent(tmcAt("ETR", kEtrBase));
    ConfigurationBuilder builder;
    if (k.sourceOnEtf) builder.add("Trace Generators:CORE", {coreBlock().text("Dependency", "ETF 1").build()});
    builder.add("", {dataStreams({"DDR"}, {renamed(onChipBlock("Internal", "Overwrite").build(), "ETF 1"),
                                           systemMemoryBlock(0x1000, 0x1000).addr("Module Base Address", kEtrBase).build()})});
    ScratchFolder folder;
    auto plugin = pluginWith(builder.build(), folder.path("out.xml"));
    plugin->setTaProcess(target.access());
    tatest::CoutCapture quiet;
    ASSERT_TRUE(plugin->configure());
    // Without a source, "DDR 0" sorts before "ETF 1", so ETR writes precede TMC. With Core 0 on
    // ETF 1, the TMC comes up first with the source and is not enabled again, leaving ETR last.
    EXPECT_EQ(blockRuns(target.writes()), k.runs);
  }
}

TEST(TraceTargetConfigPlugin, AbortBeforeConfigureStopsAtTheFirstModule) {
  struct Case {
    const char* name;
    std::shared_ptr<vexaov::Configuration> configuration;
    bool result;
  } cases[] = {
      {"sources", funnelledSources(true), false},
      {"only a data stream", ConfigurationBuilder().add("", {dataStreams({"ETF"}, {onChipBlock("Internal", "Overwrite").build()})}).build(), false},
      {"nothing", ConfigurationBuilder().build(), true},
  };
  // Abort is requested before configure. Any configuration holding a module fails without a single
  // write and without saving, while an empty one succeeds and saves.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    ScratchFolder folder;
    auto plugin = pluginWith(k.configuration, folder.path("out.xml"));
    plugin->setTaProcess(target.access());
    plugin->abort();
    tatest::CoutCapture quiet;
    EXPECT_EQ(plugin->configure(), k.result);
    EXPECT_TRUE(target.writes().empty());
    EXPECT_EQ(boost::filesystem::exists(folder.path("out.xml")), k.result);
  }
}

TEST(TraceTargetConfigPlugin, FirstFailingModuleStopsEverythingAndTheFileStays) {
  struct Case {
    const char* name;
    bool reset;
    const char* component;
    const char* refused;
    const char* message;
    std::vector<std::string> runs;
  } cases[] = {
      {"first source", false, "ETM", "TRCCONFIGR", "Cannot enable module: Error while writing ETM_TRCCONFIGR",
       {"TMC", "FUNNEL", "ETM"}},
      {"a dependency", false, "FUNNEL", "CSTFCR", "Cannot enable module: Error while writing ", {"TMC", "FUNNEL"}},
      {"reset pass", true, "STM", "STMTCSR", "Cannot disable module: Error while writing ", {"ETM"}},
  };
  // refuseWrites makes the simulator refuse writes to one register. Writing stops at the first
  // refusal: the ETM's refusal still leaves an ETM run, a funnel refusal leaves no ETM run, and in
  // the reset pass only the ETM's rest writes happen before the STM refuses.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    target.server().refuseWrites(k.component, k.refused);
    ScratchFolder folder;
    const std::string path = folder.path("config.xml");
    auto configuration = funnelledSources(true);
    // saveConfig takes a non-const string reference, hence the cast. The file written here is the
    // baseline that must survive the failed configure.
    ASSERT_TRUE(configuration->saveConfig(const_cast<std::string&>(path)));
    const std::string before = readFile(path);
    auto plugin = pluginWith(configuration, path);
    plugin->setTaProcess(target.access());
    plugin->setResetBeforeConfig(k.reset);
    tatest::CoutCapture out;
    EXPECT_FALSE(plugin->configure());
    std::string printed = out.take();
    EXPECT_NE(printed.find(k.message), std::string::npos) << printed;
    EXPECT_EQ(blockRuns(target.writes()), k.runs);
    EXPECT_EQ(readFile(path), before);
  }
}

TEST(TraceTargetConfigPlugin, SavesTheFinalStatesOrSaysWhyItCannot) {
  SimulatedTarget target;
  ScratchFolder folder;
  struct Case {
    std::string path;
    bool saved;
  } cases[] = {{folder.path("out.xml"), true}, {folder.path("missing/out.xml"), false}};
  // The second path lies in a folder that does not exist. Its writes still reach the target, but
  // configure returns false and prints the save error.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    auto plugin = pluginWith(funnelledSources(true), k.path);
    plugin->setTaProcess(target.access());
    tatest::CoutCapture out;
    EXPECT_EQ(plugin->configure(), k.saved);
    std::string printed = out.take();
    EXPECT_EQ(printed.find("ERROR: Cannot save the configuration to " + k.path + "\n") != std::string::npos, !k.saved);
    if (!k.saved) continue;
    // Reloading the saved file shows that the final enable states were written, for a source and
    // for a dependency alike.
    auto saved = vexaov::Plugin::loadConfigFromXml(k.path);
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(enableTraceOf(blockAt(*saved, "Trace Generators:CORE", "Core 0")));
    EXPECT_TRUE(enableTraceOf(blockAt(*saved, "GPP Funnel", "ARM Funnel 0")));
  }
}

TEST(TraceTargetConfigPlugin, DisableSwitchesOffOnlyTheMarkedSourcesAndSavesNothing) {
  SimulatedTarget target;
  ScratchFolder folder;
  auto configuration = funnelledSources(true);
  // The STM is not marked: it stays as it is.
  blockAt(*configuration, "Trace Generators:STM", "STM");
  auto stmTrace = std::dynamic_pointer_cast<vexaov::BoolAttribute>(
      blockAt(*configuration, "Trace Generators:STM", "STM")->getConfigAttribute("Enable Trace"));
  // Clearing the STM's mark leaves only Core 0 to be switched off, so only ETM writes appear and
  // no file is written.
  stmTrace->setValue(false);
  auto plugin = pluginWith(configuration, folder.path("out.xml"));
  plugin->setTaProcess(target.access());
  tatest::CoutCapture quiet;
  EXPECT_TRUE(plugin->disableTraceGenerators());
  EXPECT_EQ(blockRuns(target.writes()), std::vector<std::string>{"ETM"});
  EXPECT_FALSE(plugin->modules().at("Core 0")->isEnabled());
  EXPECT_FALSE(boost::filesystem::exists(folder.path("out.xml")));
}

TEST(TraceTargetConfigPlugin, EnablesTheMarkedSourcesOfOneKind) {
  SimulatedTarget target;
  ScratchFolder folder;
  auto plugin = pluginWith(funnelledSources(true, true), folder.path("out.xml"));
  plugin->setTaProcess(target.access());
  tatest::CoutCapture quiet;
  // Only the probe, which has no dependency, is of this kind, so PROBE is the only run and the
  // file is saved.
  EXPECT_TRUE(plugin->enableTraceGeneratorsOfKind({vexaov::TraceModuleCreator::kNocProbe, "unused"}));
  EXPECT_EQ(blockRuns(target.writes()), std::vector<std::string>{"PROBE"});
  EXPECT_TRUE(boost::filesystem::exists(folder.path("out.xml")));
}

TEST(TraceTargetConfigPlugin, FirstGenerationPutsEverySourceToRestBeforeEnabling) {
  SimulatedTarget target;
  ScratchFolder folder;
  auto plugin = pluginWith(funnelledSources(true), folder.path("out.xml"));
  plugin->setTaProcess(target.access());
  tatest::CoutCapture quiet;
  // Calls the base class's configure explicitly rather than the plugin's own. It rests every
  // source before enabling, even without the reset flag.
  ASSERT_TRUE(plugin->CONFIG_OV::TraceTargetConfigPluginOV::configure());
  // Switching a source off releases its port only: the released port passes no cascade on to the funnel.
  EXPECT_EQ(blockRuns(target.writes()), (std::vector<std::string>{"ETM", "STM", "TMC", "FUNNEL", "ETM", "STM"}));
  EXPECT_TRUE(boost::filesystem::exists(folder.path("out.xml")));
}

TEST(TraceTargetConfigPlugin, FirstGenerationLeavesAnIncompleteSourceOutOfItsRestPass) {
  SimulatedTarget target;
  ScratchFolder folder;
  ConfigurationBuilder builder;
  builder.add("Trace Generators:CORE", {coreBlock().text("Dependency", "").build()});
  // The encoder lacks "Cycle Counting" and is not marked. Its rest pass is skipped, so only ETM
  // rest writes appear.
  builder.add("Trace Generators:QUOR-V", {encoderBlock().without("Cycle Counting").text("Dependency", "").build()});
  auto plugin = pluginWith(builder.build(), folder.path("out.xml"));
  plugin->setTaProcess(target.access());
  tatest::CoutCapture out;
  ASSERT_TRUE(plugin->CONFIG_OV::TraceTargetConfigPluginOV::configure());
  EXPECT_EQ(blockRuns(target.writes()), (std::vector<std::string>{"ETM"}));
  // One line, from the rest pass; the encoder is not marked, so nothing is to be enabled through it.
  const std::string printed = out.take();
  const std::string line = "ERROR: Module QuorVCore 0 is incomplete: ";
  EXPECT_NE(printed.find(line), std::string::npos) << printed;
  // find equal to rfind shows that the incomplete-module line was printed exactly once.
  EXPECT_EQ(printed.find(line), printed.rfind(line)) << printed;
}

TEST(TraceTargetConfigPlugin, EnableTraceGeneratorsWorksOnTheLastBuild) {
  struct Case {
    const char* name;
    bool firstGeneration;
    bool reset;
    std::vector<std::string> runs;
  } cases[] = {
      {"second generation", false, false, {"TMC", "FUNNEL", "ETM", "STM"}},
      {"second generation with the reset pass", false, true, {"ETM", "STM", "FUNNEL", "TMC", "FUNNEL", "ETM", "STM"}},
      {"first generation: all to rest first", true, false, {"ETM", "STM", "TMC", "FUNNEL", "ETM", "STM"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;
    ScratchFolder folder;
    auto plugin = pluginWith(funnelledSources(true), folder.path("out.xml"));
    plugin->setTaProcess(target.access());
    plugin->setResetBeforeConfig(k.reset);
    tatest::CoutCapture quiet;
    // buildModules runs before enabling, so enableTraceGenerators works on these modules rather
    // than building them anew. The base-class variant again rests every source first.
    plugin->buildModules();
    EXPECT_TRUE(k.firstGeneration ? plugin->CONFIG_OV::TraceTargetConfigPluginOV::enableTraceGenerators()
                                  : plugin->enableTraceGenerators());
    EXPECT_EQ(blockRuns(target.writes()), k.runs);
    EXPECT_TRUE(boost::filesystem::exists(folder.path("out.xml")));
  }
}

TEST(TraceTargetConfigPlugin, FillLevelAnswers) {
  auto plugin = pluginWith(funnelledSources(true));
  {
    // The capture sits in its own scope, so the build's output is dropped before the cases are
    // checked.
    tatest::CoutCapture quiet;
    plugin->buildModules();
  }
  struct Case {
    const char* name;
    const char* printed;
  } cases[] = {
      {"No Such Stream", ""},
      {"ARM Funnel 0",
       "- 12:34:56.789 [vexaov.ov.tracetargetconfigplugin.ov2.TraceTargetConfigPluginOV2] ERROR: [getFillLevelTrace]: "
       "Error: Could not find any data stream module.!\n"},
      {"ETF 0", ""},  // no buffer monitoring: a warning, below the reporting level
  };
  // Every query returns 0. Only a name that is a module but not a data stream prints an error,
  // while an unknown name prints nothing.
  for (const auto& k : cases) {
    tatest::CoutCapture out;
    EXPECT_EQ(plugin->getFillLevelTrace(k.name), 0) << k.name;
    EXPECT_EQ(out.take(), k.printed) << k.name;
  }
}

}  // namespace
