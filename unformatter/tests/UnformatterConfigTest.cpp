// The ATB version setting read from the "General config" block of a configuration file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "unformatter/UnformatterOvPlugin.h"

namespace vexaov {
namespace {

// Wraps the test's blocks in the fixed envelope of a plugin configuration file; only the blocks
// differ from case to case.
std::string configuration(const std::string& blocks) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VEXAOV><Configuration><Name>Unformatter</Name>"
         "<Version>1.0</Version><Comments>test</Comments>" +
         blocks + "</Configuration></VEXAOV>\n";
}

// A configuration file in a fresh folder, removed again at the end of the test.
class ConfigFile {
 public:
  explicit ConfigFile(const std::string& text) {
    char folder[] = "/tmp/kt9-unformatter-config-XXXXXX";
    if (mkdtemp(folder)) m_Folder = folder;
    m_Path = m_Folder + "/unformatter.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any plugin reads it.
    std::ofstream(m_Path) << text;
  }
  ~ConfigFile() {
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(m_Path.c_str());
    rmdir(m_Folder.c_str());
  }
  std::string& path() { return m_Path; }

 private:
  std::string m_Folder;
  std::string m_Path;
};

// The ATB version is empty unless the block named "General config" holds a StringAttribute named
// "ATB Version"; an attribute of another kind counts as missing, and each failure logs one error
// line on stdout.
TEST(UnformatterConfig, AtbVersionFromTheGeneralConfigBlock) {
  struct Case {
    const char* name;
    std::string blocks;
    std::string atbVersion;
    std::string logged;  // the error line the plugin's logger writes, if any
  };
  const std::vector<Case> cases = {
      {"configured",
       "<ConfigBlock><Name>General config</Name><StringAttribute><Name>ATB Version</Name>"
       "<DefaultValue>1.5</DefaultValue></StringAttribute></ConfigBlock>",
       "1.5", ""},
      {"no General config block",
       "<ConfigBlock><Name>Other</Name><StringAttribute><Name>ATB Version</Name>"
       "<DefaultValue>1.5</DefaultValue></StringAttribute></ConfigBlock>",
       "", "[vexa.ov.unformatter] ERROR: [applyConfig]: missing General config block\n"},
      {"no ATB Version attribute",
       "<ConfigBlock><Name>General config</Name><StringAttribute><Name>Other</Name>"
       "<DefaultValue>1.5</DefaultValue></StringAttribute></ConfigBlock>",
       "", "[vexa.ov.unformatter] ERROR: [applyConfig]: missing 'ATB Version' attr\n"},
      {"ATB Version of another kind",
       "<ConfigBlock><Name>General config</Name><Int32Attribute><Name>ATB Version</Name>"
       "<DefaultValue>2</DefaultValue></Int32Attribute></ConfigBlock>",
       "", "[vexa.ov.unformatter] ERROR: [applyConfig]: missing 'ATB Version' attr\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFile file(configuration(c.blocks));
    std::string uuid = Plugin::new_uuid(), version = "1.0", name = "unformatter";
    ::testing::internal::CaptureStdout();
    UnformatterOvPlugin plugin(uuid, version, file.path(), name);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(plugin.getConfig());
    EXPECT_EQ(plugin.getAtbVersion(), c.atbVersion);
    // The logged line is preceded by a timestamp, so only its end is compared.
    if (c.logged.empty()) {
      EXPECT_EQ(out, "");
    } else {
      // "- HH:MM:SS.mmm " comes first.
      EXPECT_EQ(out.size() > c.logged.size() ? out.substr(out.size() - c.logged.size()) : out, c.logged);
    }
  }
}

TEST(UnformatterConfig, ConfigurationSetLaterCountsFromTheNextReset) {
  ConfigFile file(configuration(
      "<ConfigBlock><Name>General config</Name><StringAttribute><Name>ATB Version</Name>"
      "<DefaultValue>1.5</DefaultValue></StringAttribute></ConfigBlock>"));
  // A plugin built without a configuration file reports "2.0", and keeps it after setConfig until
  // reset() applies the new configuration.
  UnformatterOvPlugin plugin;
  plugin.setConfig(Plugin::loadConfigFromXml(file.path()));
  ASSERT_TRUE(plugin.getConfig());
  EXPECT_EQ(plugin.getAtbVersion(), "2.0");
  plugin.reset();
  EXPECT_EQ(plugin.getAtbVersion(), "1.5");
}

}  // namespace
}  // namespace vexaov
