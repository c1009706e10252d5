// The plugin's build of the module set from configurations made in memory: port tables handed to funnels,
// dependency links and the order they enable in, data streams chosen by the trace location, the "Dependency"
// report, and the configurations the build refuses in part (cycles, unknown data streams, missing selections).
#include <gtest/gtest.h>

#include <algorithm>
#include <typeindex>

#include "ModuleBlocks.h"
#include "ModuleTestSupport.h"
#include "PluginTestSupport.h"
#include "target.access/TaProcessLogger.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/modules/DataStream.h"

namespace {

using namespace tctest;

const char kCoreDependencyLine[] =
    "- 12:34:56.789 [vexaov.ov.tc.config.TraceTargetConfigPluginOV] ERROR: [loadConfigBlockDependency]: Error: "
    "Could not find attribute Dependency in config block Core 0.\n\n";

// The search resumes one character after each hit, so overlapping hits count: "aa" in "aaa" gives
// 2. An empty part matches at every position, size + 1 times.
std::string::size_type countOccurrences(const std::string& text, const std::string& part) {
  std::string::size_type count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(PluginBuild, PortTablesReachTheirFunnel) {
  struct Case {
    const char* name;
    std::vector<BlockPtr> ports;
    std::uint64_t control;
    std::uint64_t priorities;
    // An empty message means the printed output is not checked for that case.
    const char* message;  // a line the build prints, or ""
  } cases[] = {
      {"ports 0 and 3", {portBlock("ARM Funnel 0 Port 0", true, 2).build(), portBlock("ARM Funnel 0 Port 3", true, 5).build()},
       0x309, 2 | 5 << 9, ""},
      {"closed port keeps its priority", {portBlock("ARM Funnel 0 Port 2", false, 5).build()}, 0x300, 5 << 6, ""},
      {"no port block: the funnel's own settings", {}, 0x300, 0, ""},
      {"port of another funnel", {portBlock("ARM Funnel 1 Port 1", true, 1).build()}, 0x300, 0, ""},
      {"port without a funnel name", {portBlock("Port 2", true, 1).build(), portBlock("ARM Funnel 0 Port 1", true, 1).build()},
       0x302, 1 << 3, "Funnel port Port 2 names no funnel before \"Port\"; it joins no port table.\n"},
      {"port without a number", {portBlock("ARM Funnel 0 Port x", true, 3).build()}, 0x300, 0,
       "Could get module index from name for ARM Funnel 0 Port x\n"},
      {"port number above 7", {portBlock("ARM Funnel 0 Port 9", true, 3).build()}, 0x300, 0,
       "Port number exceeds maximum value (7) for ARM Funnel 0 Port 9\n"},
  };
  // The expected values encode the port table. Control is 0x300 with bit n set for each open port
  // n (ports 0 and 3 give 0x309). Each port's priority sits 3 bits per port at bit 3n (port 3 with
  // 5 gives 5 << 9), and a closed port still contributes its priority.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SimulatedTarget target;  // first: modules take their memory spaces from the process's list
    std::vector<BlockPtr> blocks = {armFunnelBlock("ARM Funnel 0").build()};
    blocks.insert(blocks.end(), k.ports.begin(), k.ports.end());
    auto plugin = pluginWith(ConfigurationBuilder().add("GPP Funnel", blocks).build());
    tatest::CoutCapture out;
    plugin->buildModules();
    std::string printed = out.take();
    if (*k.message) EXPECT_NE(printed.find(k.message), std::string::npos) << printed;
    // A port table that is rejected, or that belongs to another funnel, leaves "ARM Funnel 0"
    // enabling with its own settings.
    ASSERT_TRUE(plugin->modules().at("ARM Funnel 0")->enable(target.access()));
    // The LAR write comes before control and priorities in every case.
    EXPECT_EQ(target.writes(), (Writes{{"FUNNEL", "LAR", 0xC5ACCE55},
                                       {"FUNNEL", "CSTFCR", k.control},
                                       {"FUNNEL", "CSTFPCR", k.priorities}}));
  }
}

// The renamed observer and a port named after it make the build try to treat the observer as a
// funnel. That cast fails and is reported exactly once, and the observer module is still built.
TEST(PluginBuild, ObserverUnderAFunnelNameKeepsItsSettings) {
  auto plugin = pluginWith(ConfigurationBuilder()
                               .add("NoC Modules", {renamed(observerBlock().build(), "Main NoC observer"),
                                                    portBlock("Main NoC observer Port 1", true, 1).build()})
                               .build());
  tatest::CoutCapture out;
  plugin->buildModules();
  EXPECT_EQ(countOccurrences(out.take(), "ERROR: Could not cast to ArmFunnelModule\n"), 1u);
  EXPECT_EQ(plugin->modules().count("Main NoC observer"), 1u);
}

// Core 0 depends on the port and the port on the funnel. The funnel's empty Dependency adds no
// link, so dependencyNames holds only the two entries.
TEST(PluginBuild, SourceOnAPortOnAFunnelEnablesFunnelPortSource) {
  SimulatedTarget target;  // first: modules take their memory spaces from the process's list
  auto configuration =
      ConfigurationBuilder()
          .add("Trace Generators:CORE", {coreBlock().text("Dependency", "ARM Funnel 0 Port 1").build()})
          .add("GPP Funnel", {armFunnelBlock("ARM Funnel 0").text("Dependency", "").build(),
                              portBlock("ARM Funnel 0 Port 1", true, 0).text("Dependency", "ARM Funnel 0").build()})
          .build();
  auto plugin = pluginWith(configuration);
  tatest::CoutCapture out;
  plugin->buildModules();
  // Every block here has a Dependency attribute, so no missing-dependency report appears.
  EXPECT_EQ(countOccurrences(out.take(), "loadConfigBlockDependency"), 0u);
  EXPECT_EQ(plugin->dependencyNames(), (std::map<std::string, std::string>{{"ARM Funnel 0 Port 1", "ARM Funnel 0"},
                                                                           {"Core 0", "ARM Funnel 0 Port 1"}}));
  ASSERT_EQ(plugin->traceGenerators().size(), 1u);
  ASSERT_TRUE(plugin->traceGenerators()[0]->enable(target.access()));
  // Enabling the one source writes the funnel before the ETM, and the port adds no block of its
  // own to the runs.
  EXPECT_EQ(blockRuns(target.writes()), (std::vector<std::string>{"FUNNEL", "ETM"}));
  for (const char* name : {"ARM Funnel 0", "ARM Funnel 0 Port 1", "Core 0"})
    EXPECT_TRUE(plugin->modules().at(name)->isEnabled()) << name;
  // Enabling writes "Enable Trace" back into the funnel's block of the configuration the plugin
  // was built from.
  EXPECT_TRUE(enableTraceOf(blockAt(*configuration, "GPP Funnel", "ARM Funnel 0")));
}

TEST(PluginBuild, TraceLocationChoosesTheSystemMemoryStreams) {
  struct Case {
    std::vector<std::string> location;
    bool systemMemory;
  } cases[] = {{{"ETF"}, false}, {{"DDR"}, true}, {{"ETR over DDR"}, true}, {{"ETF", "DDR"}, false}};
  // The ETF module is built in every case. "DDR 0" is built only when exactly one location is
  // selected and it is "DDR" or "ETR over DDR"; adding "ETF" next to "DDR" drops it.
  for (const auto& k : cases) {
    // Uses location[0], so every case needs at least one selected location.
    SCOPED_TRACE(k.location[0] + " of " + std::to_string(k.location.size()));
    auto plugin = pluginWith(ConfigurationBuilder()
                                 .add("", {dataStreams(k.location, {onChipBlock("Internal", "Overwrite").build(),
                                                                    systemMemoryBlock(0x1000, 0x1000).build()})})
                                 .build());
    tatest::CoutCapture quiet;
    plugin->buildModules();
    ASSERT_EQ(plugin->modules().count("ETF 0"), 1u);
    // The type_index comparison checks the exact dynamic type, not merely a base class.
    EXPECT_EQ(std::type_index(typeid(*plugin->modules().at("ETF 0"))), std::type_index(typeid(vexaov::TobraModule)));
    EXPECT_EQ(plugin->modules().count("DDR 0"), k.systemMemory ? 1u : 0u);
    EXPECT_TRUE(plugin->traceGenerators().empty());
  }
}

// Neither block has a Dependency, but only the core in "Trace Generators:CORE" is reported. The
// STM from "Debug Modules" still becomes the second generator, after Core 0.
TEST(PluginBuild, MissingDependencyIsReportedForSourcesOnly) {
  auto plugin = pluginWith(ConfigurationBuilder()
                               .add("Trace Generators:CORE", {coreBlock().build()})
                               .add("Debug Modules", {stmBlock().build()})
                               .build());
  tatest::CoutCapture out;
  plugin->buildModules();
  std::string printed = out.take();
  EXPECT_EQ(countOccurrences(printed, "loadConfigBlockDependency"), 1u);
  EXPECT_EQ(countOccurrences(printed, kCoreDependencyLine), 1u);
  ASSERT_EQ(plugin->traceGenerators().size(), 2u);
  EXPECT_EQ(plugin->traceGenerators()[0]->getName(), "Core 0");
  EXPECT_EQ(plugin->traceGenerators()[1]->getName(), "STM");
}

TEST(PluginBuild, RefusedPartsLeaveTheRestBuiltAndLinked) {
  // This logger name differs from the one in kCoreDependencyLine, so each case's line is matched
  // with this prefix.
  const std::string prefix = "- 12:34:56.789 [vexaov.ov.tracetargetconfigplugin.ov2.TraceTargetConfigPluginOV2] ERROR: ";
  auto onPort = coreBlock().text("Dependency", "ARM Funnel 0 Port 1").build();
  auto port = portBlock("ARM Funnel 0 Port 1", true, 0).text("Dependency", "ARM Funnel 0").build();
  auto funnel = armFunnelBlock("ARM Funnel 0").text("Dependency", "").build();
  auto etf = onChipBlock("Internal", "Overwrite").text("Dependency", "").build();
  struct Case {
    const char* name;
    std::vector<BlockPtr> core;
    std::vector<BlockPtr> links;
    std::vector<BlockPtr> streams;  // the "Data Streams" block, if any
    std::string message;
    std::vector<std::string> enabledWithFirstSource;
  } cases[] = {
      {"source depends on itself", {coreBlock().text("Dependency", "Core 0").build()}, {}, {},
       "Dependency of Core 0 on Core 0 would close a dependency cycle; it is not linked.\n", {"Core 0"}},
      {"funnel and port depend on each other",
       {onPort},
       {armFunnelBlock("ARM Funnel 0").text("Dependency", "ARM Funnel 0 Port 1").build(), port},
       {},
       "Dependency of ARM Funnel 0 Port 1 on ARM Funnel 0 would close a dependency cycle; it is not linked.\n",
       {"Core 0", "ARM Funnel 0 Port 1"}},
      {"data stream that makes no module",
       {onPort},
       {funnel, port},
       {dataStreams({"ETF"}, {BlockBuilder("Mystery Sink").text("Dependency", "").build(), etf})},
       "Data stream config block Mystery Sink makes no module; it is skipped.\n",
       {"Core 0", "ARM Funnel 0 Port 1", "ARM Funnel 0"}},
      {"no data streams block", {onPort}, {funnel, port}, {},
       "Could not find config block Data Streams; no data stream is built.\n",
       {"Core 0", "ARM Funnel 0 Port 1", "ARM Funnel 0"}},
      {"no trace location",
       {onPort},
       {funnel, port},
       {withChildren(BlockBuilder("Data Streams").build(), {etf})},
       "Could not find attribute TraceLocation in config block Data Streams; no data stream is built.\n",
       {"Core 0", "ARM Funnel 0 Port 1", "ARM Funnel 0"}},
      {"no selected trace location",
       {onPort},
       {funnel, port},
       {dataStreams({}, {etf})},
       "Attribute TraceLocation of config block Data Streams has no selected value; no data stream is built.\n",
       {"Core 0", "ARM Funnel 0 Port 1", "ARM Funnel 0"}},
  };
  // For the cycle cases, the link that would close the loop is refused and the others stay. The
  // port's link to the funnel is the refused one, so only Core 0 and the port come up together.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ConfigurationBuilder builder;
    builder.add("Trace Generators:CORE", k.core).add("GPP Funnel", k.links).add("", k.streams);
    auto plugin = pluginWith(builder.build());
    tatest::CoutCapture out;
    plugin->buildModules();
    EXPECT_EQ(countOccurrences(out.take(), prefix + k.message), 1u);
    // A skipped unknown stream block does not stop the other stream blocks from being built.
    if (!k.streams.empty() && k.message.find("Mystery") != std::string::npos) EXPECT_EQ(plugin->modules().count("ETF 0"), 1u);
    // A TaProcessLogger is enough here because only the enabled flags are checked, not writes.
    // Every case has Core 0 as its first generator.
    ASSERT_TRUE(plugin->traceGenerators()[0]->enable(std::make_shared<vexaov::TaProcessLogger>()));
    std::vector<std::string> enabled;
    for (const auto& entry : plugin->modules())
      if (entry.second->isEnabled()) enabled.push_back(entry.first);
    // Both lists are sorted, so the order of plugin->modules() does not matter.
    std::sort(enabled.begin(), enabled.end());
    auto expected = k.enabledWithFirstSource;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(enabled, expected);
  }
}

}  // namespace
