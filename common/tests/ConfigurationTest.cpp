/*
 * Tests Configuration objects built by Plugin::loadConfigFromXml and by ConfigurationLMX. The
 * areas covered are qualified lookups of attributes and blocks, cloning, saving and reloading,
 * saves that fail without harm, and adding and removing top-level blocks. The fixture document
 * lists its blocks out of name order, repeats a top-level name and nests a block beside an
 * attribute with the same name. kPlatformSaved fixes the exact text a save writes. Other tests
 * build configurations directly from a ConfigBlockList, including one holding a block class
 * unknown to the XML binding, and check how the plugin loader treats file names and read errors.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/ConfigAttributeLMX.h"
#include "common/ConfigBlockLMX.h"
#include "common/Plugin.h"
#include "common/tests/ConfigTestSupport.h"

namespace vexaov {
namespace {

using testing_support::readFile;
using testing_support::ScratchFolder;
using testing_support::writeFile;

// Blocks out of name order, a repeated top-level name, a nested block and a default flag.
const char kPlatformDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<VEXAOV>
  <Configuration>
    <Name>Platform</Name>
    <Version>2.1</Version>
    <Comments>test platform</Comments>
    <ConfigBlock>
      <Name>Target Access</Name>
      <Mutable>true</Mutable>
      <StringAttribute><Name>ServerAddress</Name><DefaultValue>localhost</DefaultValue></StringAttribute>
      <UInt32Attribute><Name>ServerPort</Name><Mutable>true</Mutable><DefaultValue>2331</DefaultValue></UInt32Attribute>
      <StringAttribute><Name>SOC</Name><DefaultValue>SOC_A</DefaultValue></StringAttribute>
    </ConfigBlock>
    <ConfigBlock>
      <Name>B</Name>
      <Int32Attribute><Name>Depth</Name><DefaultValue>3</DefaultValue></Int32Attribute>
      <ConfigBlock>
        <Name>Inner</Name>
        <Mutable>true</Mutable>
        <BoolAttribute><Name>On</Name><DefaultValue>true</DefaultValue></BoolAttribute>
      </ConfigBlock>
      <StringAttribute><Name>Inner</Name><DefaultValue>same name as the block</DefaultValue></StringAttribute>
    </ConfigBlock>
    <ConfigBlock>
      <Name>A</Name>
      <StringAttribute><Name>Which</Name><DefaultValue>first</DefaultValue></StringAttribute>
    </ConfigBlock>
    <ConfigBlock>
      <Name>A</Name>
      <StringAttribute><Name>Which</Name><DefaultValue>second</DefaultValue></StringAttribute>
    </ConfigBlock>
    <default>true</default>
  </Configuration>
</VEXAOV>
)";

// The platform as saved after ServerPort was set to 4000: blocks once per name in name order, attributes before
// nested blocks, no default flag, no XML declaration.
const char kPlatformSaved[] =
    "<VEXAOV>\n"
    "\t<Configuration>\n"
    "\t\t<Name>Platform</Name>\n"
    "\t\t<Version>2.1</Version>\n"
    "\t\t<Comments>test platform</Comments>\n"
    "\t\t<ConfigBlock>\n"
    "\t\t\t<Name>A</Name>\n"
    "\t\t\t<StringAttribute>\n"
    "\t\t\t\t<Name>Which</Name>\n"
    "\t\t\t\t<DefaultValue>first</DefaultValue>\n"
    "\t\t\t</StringAttribute>\n"
    "\t\t</ConfigBlock>\n"
    "\t\t<ConfigBlock>\n"
    "\t\t\t<Name>B</Name>\n"
    "\t\t\t<Int32Attribute>\n"
    "\t\t\t\t<Name>Depth</Name>\n"
    "\t\t\t\t<DefaultValue>3</DefaultValue>\n"
    "\t\t\t</Int32Attribute>\n"
    "\t\t\t<StringAttribute>\n"
    "\t\t\t\t<Name>Inner</Name>\n"
    "\t\t\t\t<DefaultValue>same name as the block</DefaultValue>\n"
    "\t\t\t</StringAttribute>\n"
    "\t\t\t<ConfigBlock>\n"
    "\t\t\t\t<Name>Inner</Name>\n"
    "\t\t\t\t<Mutable>true</Mutable>\n"
    "\t\t\t\t<BoolAttribute>\n"
    "\t\t\t\t\t<Name>On</Name>\n"
    "\t\t\t\t\t<DefaultValue>true</DefaultValue>\n"
    "\t\t\t\t</BoolAttribute>\n"
    "\t\t\t</ConfigBlock>\n"
    "\t\t</ConfigBlock>\n"
    "\t\t<ConfigBlock>\n"
    "\t\t\t<Name>Target Access</Name>\n"
    "\t\t\t<Mutable>true</Mutable>\n"
    "\t\t\t<StringAttribute>\n"
    "\t\t\t\t<Name>ServerAddress</Name>\n"
    "\t\t\t\t<DefaultValue>localhost</DefaultValue>\n"
    "\t\t\t</StringAttribute>\n"
    "\t\t\t<UInt32Attribute>\n"
    "\t\t\t\t<Name>ServerPort</Name>\n"
    "\t\t\t\t<Mutable>true</Mutable>\n"
    "\t\t\t\t<DefaultValue>4000</DefaultValue>\n"
    "\t\t\t</UInt32Attribute>\n"
    "\t\t\t<StringAttribute>\n"
    "\t\t\t\t<Name>SOC</Name>\n"
    "\t\t\t\t<DefaultValue>SOC_A</DefaultValue>\n"
    "\t\t\t</StringAttribute>\n"
    "\t\t</ConfigBlock>\n"
    "\t</Configuration>\n"
    "</VEXAOV>\n";

// Loads kPlatformDocument from a scratch folder and keeps whatever the load printed to stdout, so
// a test can check that the load was silent.
class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Path = m_Folder.path("platform.xml");
    writeFile(m_Path, kPlatformDocument);
    ::testing::internal::CaptureStdout();
    m_Configuration = Plugin::loadConfigFromXml(m_Path);
    m_LoadLog = ::testing::internal::GetCapturedStdout();
    // The assertion comes after the capture ends, so a failed load does not leave stdout captured
    // for the tests that follow.
    ASSERT_TRUE(m_Configuration);
  }

  ScratchFolder m_Folder;
  std::string m_Path;
  std::shared_ptr<Configuration> m_Configuration;
  std::string m_LoadLog;
};

// Returns the names in snapshot order; the tests use it to check that top-level blocks are kept
// sorted by name with one entry per name.
std::vector<std::string> namesOf(const ConfigBlockList& blocks) {
  std::vector<std::string> names;
  for (const auto& block : blocks.snapshot()) names.push_back(block->getName());
  return names;
}

// getAttribute needs at least one block part before the attribute name, and either '.' or ':'
// separates the parts. An empty part or a difference in case finds nothing. A block and an
// attribute may share a name inside one block: B.Inner resolves to the attribute, while B:Inner:On
// goes through the block.
TEST_F(ConfigurationTest, QualifiedLookups) {
  EXPECT_EQ(m_Configuration->getName(), "Platform");
  EXPECT_EQ(m_Configuration->getVersion(), "2.1");
  EXPECT_EQ(m_Configuration->getComments(), "test platform");
  // The repeated block A is dropped without a message while loading; the first one wins.
  EXPECT_EQ(m_LoadLog, "");

  // getAttribute returns the stored shared pointer, so the table can compare identities rather
  // than values.
  const auto port = m_Configuration->getAttribute("Target Access.ServerPort");
  ASSERT_TRUE(port);
  const struct {
    const char* name;
    std::shared_ptr<ConfigAttribute> expected;
  } attributes[] = {
      {"Target Access:ServerPort", port},
      {"Target Access..ServerPort", nullptr},
      {"Target Access.serverport", nullptr},
      {".ServerPort", nullptr},
      {"ServerPort", nullptr},
      {"B.Inner", m_Configuration->getConfigBlock("B")->getConfigAttribute("Inner")},
      {"B:Inner:On", m_Configuration->getConfigBlock("B")->getConfigBlock("Inner")->getConfigAttribute("On")},
      {"A.Which", m_Configuration->getConfigBlocks()->operator[](0)->getConfigAttribute("Which")},
  };
  ::testing::internal::CaptureStdout();
  for (const auto& c : attributes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m_Configuration->getAttribute(c.name), c.expected);
  }
  // A name without a block is reported at warning level only, which the default level does not write.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

  EXPECT_EQ(std::dynamic_pointer_cast<UInt32Attribute>(port)->getValue(), 2331u);
  // A unique name joins the configuration name, the block path and the attribute name with '.',
  // and spaces inside names are kept.
  EXPECT_EQ(port->getUniqueName(), "Platform.Target Access.ServerPort");
  EXPECT_EQ(std::dynamic_pointer_cast<StringAttribute>(m_Configuration->getAttribute("A.Which"))->getValue(false),
            "first");
  EXPECT_TRUE(std::dynamic_pointer_cast<BoolAttribute>(m_Configuration->getAttribute("B.Inner.On"))->getValue());

  auto inner = m_Configuration->getConfigBlock("B.Inner");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->getUniqueName(), "Platform.B.Inner");
  // A block marked Mutable in the document loads as a MutableConfigBlockLMX.
  EXPECT_TRUE(std::dynamic_pointer_cast<MutableConfigBlockLMX>(inner));
  EXPECT_EQ(m_Configuration->getConfigBlock("B:Inner"), inner);
  // A path whose last part names an attribute does not resolve as a block.
  EXPECT_FALSE(m_Configuration->getConfigBlock("B")->getConfigBlock("Inner.On"));
  EXPECT_FALSE(m_Configuration->getConfigBlock("C"));
  // Top-level blocks come back sorted by name, with one block per name, whatever their order in
  // the document.
  EXPECT_EQ(namesOf(*m_Configuration->getConfigBlocks()), (std::vector<std::string>{"A", "B", "Target Access"}));
}

// clone makes a deep copy with a new UUID, in which attributes and blocks are distinct objects, so
// setting the copy's port leaves the original at 4000. The original's save must match
// kPlatformSaved exactly, and reloading and saving that file reproduces it byte for byte.
TEST_F(ConfigurationTest, EditCloneSaveAndReload) {
  // The port is set before cloning, so both the clone and the save start from the edited value.
  std::dynamic_pointer_cast<UInt32Attribute>(m_Configuration->getAttribute("Target Access:ServerPort"))->setValue(4000);

  auto copy = m_Configuration->clone();
  EXPECT_NE(copy->getUUID(), m_Configuration->getUUID());
  EXPECT_EQ(copy->getName(), "Platform");
  EXPECT_EQ(copy->getVersion(), "2.1");
  EXPECT_EQ(copy->getComments(), "test platform");
  EXPECT_NE(copy->getAttribute("Target Access.ServerPort"), m_Configuration->getAttribute("Target Access.ServerPort"));
  EXPECT_NE(copy->getConfigBlock("B.Inner"), m_Configuration->getConfigBlock("B.Inner"));
  std::dynamic_pointer_cast<UInt32Attribute>(copy->getAttribute("Target Access.ServerPort"))->setValue(1);
  EXPECT_EQ(std::dynamic_pointer_cast<UInt32Attribute>(m_Configuration->getAttribute("Target Access.ServerPort"))
                ->getValue(),
            4000u);

  std::string saved = m_Folder.path("saved.xml");
  ASSERT_TRUE(m_Configuration->saveConfig(saved));
  EXPECT_EQ(readFile(saved), kPlatformSaved);

  // Reloading the saved file and saving it again changes nothing more; the reload is a new configuration.
  auto reloaded = Plugin::loadConfigFromXml(saved);
  ASSERT_TRUE(reloaded);
  EXPECT_NE(reloaded->getUUID(), m_Configuration->getUUID());
  std::string again = m_Folder.path("again.xml");
  ASSERT_TRUE(reloaded->saveConfig(again));
  EXPECT_EQ(readFile(again), kPlatformSaved);

  // The clone saves its own value.
  std::string copyPath = m_Folder.path("copy.xml");
  ASSERT_TRUE(copy->saveConfig(copyPath));
  EXPECT_NE(readFile(copyPath).find("<DefaultValue>1</DefaultValue>"), std::string::npos);
}

// The test expects saveConfig to replace the target only once the whole document is written. A
// writer failure leaves the old bytes in place, and a missing folder produces no file at all.
TEST_F(ConfigurationTest, FailedSaveLeavesTheOldFileUntouched) {
  std::string target = m_Folder.path("platform.xml");
  const std::string before = readFile(target);
  // A text XML cannot hold makes the writer fail half-way through the document.
  std::dynamic_pointer_cast<StringAttribute>(m_Configuration->getAttribute("Target Access.SOC"))
      ->setValue(std::string("bad\x01text"));
  EXPECT_FALSE(m_Configuration->saveConfig(target));
  EXPECT_EQ(readFile(target), before);

  std::string missingFolder = m_Folder.path("no/such/folder/out.xml");
  // The SOC text is made valid again, so the second save can fail only because of the missing
  // folder.
  std::dynamic_pointer_cast<StringAttribute>(m_Configuration->getAttribute("Target Access.SOC"))->setValue("ok");
  EXPECT_FALSE(m_Configuration->saveConfig(missingFolder));
  EXPECT_FALSE(boost::filesystem::exists(missingFolder));

  // Only the fixture is left in the folder: no temporary file survives.
  std::size_t entries = 0;
  for (boost::filesystem::directory_iterator it(m_Folder.folder()), end; it != end; ++it) ++entries;
  // The count is 1 because the folder should hold nothing but the platform.xml that SetUp wrote.
  EXPECT_EQ(entries, 1u);
}

// addMutableConfigBlock stores a copy of the block it is given. A block whose name already exists
// is refused with a log line, and the stored block is kept. Later changes to the source block do
// not reach the stored copy. removeConfigBlock takes one whole top-level name and clears it from
// both the block list and the name map. addConfigBlock stores a read-only block even when its
// source is mutable.
TEST_F(ConfigurationTest, AddingAndRemovingTopLevelBlocks) {
  auto extra = MutableConfigBlock::create("Target Access");
  ::testing::internal::CaptureStdout();
  m_Configuration->addMutableConfigBlock(*extra);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("ERROR: duplicate config block\n"), std::string::npos);
  // The original Target Access, with its SOC attribute, is still the block that is stored.
  EXPECT_NE(m_Configuration->getConfigBlock("Target Access")->getConfigAttribute("SOC"), nullptr);

  EXPECT_FALSE(m_Configuration->removeConfigBlock("B.Inner"));  // a whole name, never split
  EXPECT_FALSE(m_Configuration->removeConfigBlock("C"));
  // Removing Target Access frees the name, so the same source block can be added again below.
  EXPECT_TRUE(m_Configuration->removeConfigBlock("Target Access"));
  EXPECT_FALSE(m_Configuration->getConfigBlock("Target Access"));

  m_Configuration->addMutableConfigBlock(*extra);
  auto stored = m_Configuration->getConfigBlock("Target Access");
  ASSERT_TRUE(stored);
  EXPECT_NE(stored.get(), extra.get());
  extra->addMutableAttribute(*MutableStringAttribute::create("Late", false));
  EXPECT_FALSE(stored->getConfigAttribute("Late"));  // the configuration holds its own copy
  EXPECT_TRUE(std::dynamic_pointer_cast<MutableConfigBlock>(stored));
  // The name map indexes the same stored object, so its lookup agrees with getConfigBlock.
  EXPECT_EQ(std::dynamic_pointer_cast<ConfigurationLMX>(m_Configuration)->getConfigBlocksAsMap().find("Target Access"),
            stored);

  // A read-only copy of a mutable block.
  auto readOnlySource = MutableConfigBlock::create("D");
  m_Configuration->addConfigBlock(*readOnlySource);
  EXPECT_TRUE(std::dynamic_pointer_cast<ConfigBlockLMX>(m_Configuration->getConfigBlock("D")));
  // D takes its place in name order, between B and Target Access.
  EXPECT_EQ(namesOf(*m_Configuration->getConfigBlocks()),
            (std::vector<std::string>{"A", "B", "D", "Target Access"}));

  // Removing A drops both blocks of that name.
  EXPECT_TRUE(m_Configuration->removeConfigBlock("A"));
  EXPECT_FALSE(m_Configuration->getConfigBlock("A"));
  EXPECT_TRUE(std::dynamic_pointer_cast<ConfigurationLMX>(m_Configuration)->getConfigBlocksAsMap().find("A") ==
              nullptr);
}

// ConfigurationLMX::create copies the list it receives. Blocks pushed onto the caller's list
// afterwards are not seen, and blocks added to the configuration do not grow the caller's list.
// The blocks themselves are shared, so the first Y is the very object held in the list, and the
// second Y is dropped. A configuration built this way has an empty name.
TEST(ConfigurationListTest, CreatedFromAListKeepsItsOwnCopyOfTheList) {
  auto blocks = std::make_shared<ConfigBlockList>();
  blocks->push_back(MutableConfigBlock::create("Z"));
  blocks->push_back(MutableConfigBlock::create("Y"));
  blocks->push_back(MutableConfigBlock::create("Y"));
  auto configuration = ConfigurationLMX::create(blocks);
  blocks->push_back(MutableConfigBlock::create("X"));
  EXPECT_FALSE(configuration->getConfigBlock("X"));
  EXPECT_EQ(configuration->getConfigBlock("Y"), (*blocks)[1]);
  EXPECT_EQ(namesOf(*configuration->getConfigBlocks()), (std::vector<std::string>{"Y", "Z"}));
  EXPECT_EQ(configuration->getName(), "");
  configuration->addMutableConfigBlock(*MutableConfigBlock::create("X"));
  EXPECT_EQ(blocks->size(), 4u);
}

// A block of an implementation the XML binding does not know.
class ForeignBlock : public ConfigBlock {
 public:
  // Each member returns a fixed or empty result, so this block has a name but no attributes or
  // nested blocks.
  std::shared_ptr<ConfigBlock> clone() const override { return std::make_shared<ForeignBlock>(); }
  std::string getName() const override { return "Foreign"; }
  std::string getUniqueName() const override { return "Foreign"; }
  std::shared_ptr<ConfigBlock> getConfigBlock(const std::string&) const override { return nullptr; }
  std::shared_ptr<ConfigBlockList> getConfigBlocks() const override { return std::make_shared<ConfigBlockList>(); }
  std::shared_ptr<ConfigAttribute> getConfigAttribute(const std::string&) const override { return nullptr; }
  std::shared_ptr<ConfigAttributeList> getConfigAttributes() const override {
    return std::make_shared<ConfigAttributeList>();
  }
  void accept(ConfigBlockVisitor& visitor) override { visitor.visit(*this); }
  void accept(ConstConfigBlockVisitor& visitor) const override { visitor.visit(*this); }
};

// Saving a configuration that holds a ForeignBlock logs an unsupported-type error and writes an
// empty ConfigBlock in its place instead of failing. Name and Version are empty because the
// configuration was built from a list.
TEST(ConfigurationListTest, BlocksOfAnUnknownClassAreSavedEmpty) {
  auto blocks = std::make_shared<ConfigBlockList>();
  blocks->push_back(std::make_shared<ForeignBlock>());
  auto configuration = ConfigurationLMX::create(blocks);
  ::testing::internal::CaptureStdout();
  // savedConfiguration writes the Configuration element on a single line, which makes the
  // exact-text comparison below practical.
  const std::string saved = testing_support::savedConfiguration(configuration);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("[vexaov.configuration.lmx] ERROR: Unsupported configuration type\n"), std::string::npos) << log;
  EXPECT_EQ(saved, "<Configuration><Name></Name><Version></Version><ConfigBlock><Name></Name></ConfigBlock>"
                   "</Configuration>");
}

// Plugin::loadConfigFromXml accepts names containing '.xml' or '.XML', cfg.xml.bak included, but
// refuses the mixed-case '.Xml' and other extensions without logging. Only names that pass this
// check and then fail to read log an error carrying the path and the parser's code. That happens
// when the file is missing or when the document lacks the Configuration Name element.
TEST(PluginLoadingTest, FileNamesAndReadErrors) {
  ScratchFolder folder;
  const std::string document = testing_support::documentWithBlock("");
  struct Case {
    const char* file;
    bool create;
    bool loads;
    const char* log;  // expected log text, "" for none
  };
  const Case cases[] = {
      {"cfg.xml", true, true, ""},
      {"cfg.XML", true, true, ""},
      {"cfg.xml.bak", true, true, ""},
      {"cfg.Xml", true, false, ""},
      {"cfg.txt", true, false, ""},
      {"missing.xml", false, false, "ELMX Error Code: 1\n"},
      {"broken.xml", true, false, "ELMX Error Code: 21\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.path(c.file);
    if (c.create)
      writeFile(path, std::string(c.file) == "broken.xml" ? "<VEXAOV><Configuration><Version>1</Version>"
                                                             "</Configuration></VEXAOV>"
                                                           : document);
    ::testing::internal::CaptureStdout();
    auto configuration = Plugin::loadConfigFromXml(path);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(configuration != nullptr, c.loads);
    if (*c.log) {
      EXPECT_NE(log.find("[vexa.ov.common] ERROR: An error occurred while reading XML (" + path + ") " + c.log),
                std::string::npos)
          << log;
    } else {
      EXPECT_EQ(log, "");
    }
  }
  const std::string path = folder.path("cfg.xml");
  // Each load creates a new configuration with its own UUID, even when the file is the same.
  EXPECT_NE(Plugin::loadConfigFromXml(path)->getUUID(), Plugin::loadConfigFromXml(path)->getUUID());

  std::string uuid = "id";
  std::string version = "1.0";
  std::string name = "Loader";
  ::testing::internal::CaptureStdout();
  // A Plugin whose configuration file fails to load is still constructed; getConfig returns null,
  // and the name passed in is kept.
  Plugin failed(uuid, version, folder.path("missing.xml"), name);
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(failed.getConfig());
  EXPECT_EQ(failed.getName(), "Loader");
  // The configuration's name comes from the document (Cfg) and is separate from the plugin's own
  // name.
  Plugin loaded(uuid, version, path, name);
  ASSERT_TRUE(loaded.getConfig());
  EXPECT_EQ(loaded.getConfig()->getName(), "Cfg");
}

}  // namespace
}  // namespace vexaov
