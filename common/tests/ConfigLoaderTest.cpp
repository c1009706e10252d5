/*
 * Exercises ConfigLoader against one platform document. SetUp writes that document to a scratch
 * folder and loads it, so every test starts from a freshly parsed configuration. Values are read
 * back as text through getValue, and typed values are written through setValue by pointer. The
 * tests also add and remove attributes and blocks, save and reload, and read the SoC name from the
 * Target Access block. Log output is captured around single calls, so each expected message is
 * tied to the call that makes it. Paths separate their parts with either '.' or ':', and the tests
 * use both forms.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/ConfigLoader.h"
#include "common/Configuration.h"
#include "common/tests/ConfigTestSupport.h"

namespace vexaov {
namespace {

using testing_support::readFile;
using testing_support::ScratchFolder;
using testing_support::writeFile;

// Target Access is not marked Mutable, and the edit tests expect adding to it or removing from it
// to fail. Values holds one attribute per value type, with defaults near type limits: a UInt32
// above the Int32 range and a UInt64 above the Int64 range. A nests B, and B nests C, three levels
// deep; C and Fixed are not marked Mutable.
const char kPlatform[] = R"(<VEXAOV><Configuration><Name>P</Name><Version>1</Version>
<ConfigBlock><Name>Target Access</Name>
  <StringAttribute><Name>SOC</Name><DefaultValue>SOC_A</DefaultValue></StringAttribute>
</ConfigBlock>
<ConfigBlock><Name>Values</Name><Mutable>true</Mutable>
  <StringAttribute><Name>S</Name><DefaultValue>text</DefaultValue></StringAttribute>
  <PathAttribute><Name>P</Name><DefaultValue>/tmp/x</DefaultValue></PathAttribute>
  <FileAttribute><Name>F</Name><DefaultValue>f.elf</DefaultValue></FileAttribute>
  <Int32Attribute><Name>I32</Name><DefaultValue>-5</DefaultValue></Int32Attribute>
  <UInt32Attribute><Name>U32</Name><DefaultValue>4000000000</DefaultValue></UInt32Attribute>
  <Int64Attribute><Name>I64</Name><DefaultValue>-9000000000</DefaultValue></Int64Attribute>
  <UInt64Attribute><Name>U64</Name><DefaultValue>18000000000000000000</DefaultValue></UInt64Attribute>
  <Addr32Attribute><Name>A32</Name><DefaultValue>0x1000</DefaultValue></Addr32Attribute>
  <Addr64Attribute><Name>A64</Name><DefaultValue>0x00FF00000000</DefaultValue></Addr64Attribute>
  <FloatAttribute><Name>Fl</Name><DefaultValue>0.1</DefaultValue></FloatAttribute>
  <DoubleAttribute><Name>D1</Name><DefaultValue>1e10</DefaultValue></DoubleAttribute>
  <DoubleAttribute><Name>D2</Name><DefaultValue>123456789</DefaultValue></DoubleAttribute>
  <BoolAttribute><Name>Bo</Name><DefaultValue>true</DefaultValue></BoolAttribute>
  <EnumAttribute><Name>E2</Name><DefaultValue>A;B</DefaultValue><EnumValues>A,B,C</EnumValues></EnumAttribute>
  <EnumAttribute><Name>E0</Name><DefaultValue></DefaultValue><EnumValues>A</EnumValues></EnumAttribute>
</ConfigBlock>
<ConfigBlock><Name>A</Name><Mutable>true</Mutable>
  <ConfigBlock><Name>B</Name><Mutable>true</Mutable>
    <ConfigBlock><Name>C</Name></ConfigBlock>
  </ConfigBlock>
  <ConfigBlock><Name>Fixed</Name></ConfigBlock>
</ConfigBlock>
</Configuration></VEXAOV>
)";

// Each test gets its own scratch folder, a platform.xml written from kPlatform and a loader that
// has already loaded it; the folder and its files are deleted when the fixture is destroyed.
class ConfigLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Path = m_Folder.path("platform.xml");
    writeFile(m_Path, kPlatform);
    // A fatal failure here stops the test body from running against a loader that holds no
    // configuration.
    ASSERT_TRUE(m_Loader.loadConfig(m_Path));
  }

  // The loader writes its tagged ERROR lines to stdout; the capture is ended before returning, so
  // calls to logOf and errorsOf can follow one another but must not be nested inside one another.
  std::string logOf(const std::function<void()>& action) {
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
  }
  // Remove operations and the SoC-name lookups write bare messages to stderr without the logger
  // prefix, so those messages are captured here.
  std::string errorsOf(const std::function<void()>& action) {
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
  }

  ScratchFolder m_Folder;
  std::string m_Path;
  ConfigLoader m_Loader;
};

// The loader accepts names containing '.xml' anywhere (cfg.xml.bak) and the '.resultsConfig'
// suffix, and the check is case-sensitive, so cfg.XML is refused. A path whose '.xml' is only in a
// folder name is refused as well. Rejected names fail silently; only accepted names that cannot be
// read log an error.
TEST_F(ConfigLoaderTest, AcceptedFileNames) {
  // Creates a folder named dir.xml so that the dir.xml/cfg.txt case can be written, with '.xml'
  // appearing only in the folder part of its path.
  boost::filesystem::create_directories(m_Folder.path("dir.xml"));
  const struct {
    const char* file;
    bool loads;
    bool logs;
  } cases[] = {
      {"cfg.xml", true, false},      {"cfg.xml.bak", true, false}, {"run.resultsConfig", true, false},
      {"cfg.XML", false, false},     {"dir.xml/cfg.txt", false, false}, {"missing.xml", false, true},
      {"missing.resultsConfig", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = m_Folder.path(c.file);
    // Files named with 'missing' are left uncreated, so their load passes the name check and then
    // fails on reading.
    if (std::string(c.file).find("missing") == std::string::npos) writeFile(path, kPlatform);
    // A fresh loader for each case keeps a configuration from an earlier case out of
    // getConfiguration.
    ConfigLoader loader;
    std::shared_ptr<Configuration> result;
    const std::string log = logOf([&] { result = loader.loadConfig(path); });
    EXPECT_EQ(result != nullptr, c.loads);
    // getConfiguration returns the same pointer that loadConfig returned, including null after a
    // failed load.
    EXPECT_EQ(loader.getConfiguration(), result);
    if (c.logs)
      EXPECT_NE(log.find("[vexa.ov.common] ERROR: An error occurred while reading XML (" + path + ")\n"),
                std::string::npos)
          << log;
    else
      EXPECT_EQ(log, "");
  }
  // A loader whose only load failed holds no configuration; getValue then returns empty text and
  // logs an invalid-configuration error instead of failing.
  ConfigLoader empty;
  logOf([&] { empty.loadConfig(m_Folder.path("missing.xml")); });
  const std::string log = logOf([&] { EXPECT_EQ(empty.getValue("Values.S", ConfigValueString).value, ""); });
  EXPECT_NE(log.find("ERROR: [getValue]: Invalid configuration !\n"), std::string::npos) << log;
}

// The requested kind must match the attribute, with the exceptions the table shows. A Path also
// reads as a String, and an Addr32 reads as a UInt32 (0x1000 gives 4096), while a String read as a
// Path, or an Int32 read as a UInt32, gives empty text. Addresses print in lowercase hex without
// 0x or leading zeros. Doubles keep six significant digits, so 123456789 becomes 1.23457e+08. The
// enum default 'A;B' reads back as 'A,B', and a block reads as its own name.
TEST_F(ConfigLoaderTest, ValuesAsText) {
  const struct {
    const char* name;
    ConfigValueType kind;
    const char* text;
  } cases[] = {
      {"Values.S", ConfigValueString, "text"},
      {"Values.P", ConfigValueString, "/tmp/x"},  // a path is a string attribute
      {"Values.P", ConfigValuePath, "/tmp/x"},
      {"Values.S", ConfigValuePath, ""},
      {"Values.F", ConfigValueFile, "f.elf"},
      {"Values.I32", ConfigValueInt32, "-5"},
      {"Values.I32", ConfigValueUInt32, ""},
      {"Values.U32", ConfigValueUInt32, "4000000000"},
      {"Values.I64", ConfigValueInt64, "-9000000000"},
      {"Values.U64", ConfigValueUInt64, "18000000000000000000"},
      {"Values.A32", ConfigValueAddr32, "1000"},
      {"Values.A32", ConfigValueUInt32, "4096"},
      {"Values:A64", ConfigValueAddr64, "ff00000000"},
      {"Values.Fl", ConfigValueFloat, "0.1"},
      {"Values.D1", ConfigValueDouble, "1e+10"},
      {"Values.D2", ConfigValueDouble, "1.23457e+08"},
      {"Values.Bo", ConfigValueBool, "true"},
      {"Values.E2", ConfigValueEnum, "A,B"},
      {"Values.E0", ConfigValueEnum, ""},
      {"A.B", ConfigValueConfigBlock, "B"},
      {"A:B:C", ConfigValueConfigBlock, "C"},
      {"Values.Missing", ConfigValueString, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.kind));
    const ConfigValue value = m_Loader.getValue(c.name, c.kind);
    // The returned type echoes the requested kind even when the text comes back empty.
    EXPECT_EQ(value.type, c.kind);
    EXPECT_EQ(value.value, c.text);
  }
  const std::string log = logOf([&] {
    // A kind value that the loader does not handle is logged as an invalid attribute type, yet the
    // result still carries that kind, with empty text.
    const ConfigValue value = m_Loader.getValue("Values.S", static_cast<ConfigValueType>(14));
    EXPECT_EQ(value.type, 14);
    EXPECT_EQ(value.value, "");
  });
  EXPECT_NE(log.find("ERROR: An error occurred while reading XML attribute value. Invalid attribute type!\n"),
            std::string::npos);
  // Only the String, Path and File attributes of Values appear in the result, keyed and ordered by
  // name; the numeric, boolean and enum attributes are left out.
  EXPECT_EQ(m_Loader.getConfigBlockAttributes("Values"),
            (std::map<std::string, std::string>{{"F", "f.elf"}, {"P", "/tmp/x"}, {"S", "text"}}));
  // Only direct children are listed, so C, which sits under B, does not appear.
  EXPECT_EQ(m_Loader.getConfigBlocksName("A"), (std::vector<std::string>{"B", "Fixed"}));
  EXPECT_TRUE(m_Loader.configBlockExists("A:B"));
  // A missing block makes configBlockExists return false and also log an error.
  EXPECT_NE(logOf([&] { EXPECT_FALSE(m_Loader.configBlockExists("Nope")); })
                .find("ERROR: [configBlockExists]: Error while loading config block for Nope !\n"),
            std::string::npos);
}

// setValue reads through a pointer whose C++ type matches the kind: int32_t for Int32, uint32_t
// for Addr32, double for Double, unsigned char for Bool and std::string for Enum. An enum
// selection written as 'C:A' reads back as 'C,A', and the address 0xABCD reads back as 'abcd'.
TEST_F(ConfigLoaderTest, SettingValues) {
  const std::int32_t i32 = 77;
  const std::uint32_t address = 0xABCD;
  const double real = 2.5;
  const unsigned char off = 0;
  const std::string choice = "C:A";
  EXPECT_TRUE(m_Loader.setValue("Values.I32", ConfigValueInt32, &i32));
  EXPECT_TRUE(m_Loader.setValue("Values.A32", ConfigValueAddr32, &address));
  EXPECT_TRUE(m_Loader.setValue("Values.D1", ConfigValueDouble, &real));
  EXPECT_TRUE(m_Loader.setValue("Values.Bo", ConfigValueBool, &off));
  EXPECT_TRUE(m_Loader.setValue("Values.E2", ConfigValueEnum, &choice));
  EXPECT_EQ(m_Loader.getValue("Values.I32", ConfigValueInt32).value, "77");
  EXPECT_EQ(m_Loader.getValue("Values.A32", ConfigValueAddr32).value, "abcd");
  EXPECT_EQ(m_Loader.getValue("Values.D1", ConfigValueDouble).value, "2.5");
  EXPECT_EQ(m_Loader.getValue("Values.Bo", ConfigValueBool).value, "false");
  EXPECT_EQ(m_Loader.getValue("Values.E2", ConfigValueEnum).value, "C,A");
  // The loader edits the configuration it handed out.
  auto attribute = std::dynamic_pointer_cast<Int32Attribute>(m_Loader.getConfiguration()->getAttribute("Values.I32"));
  EXPECT_EQ(attribute->getValue(), 77);

  // A kind that differs from the attribute's kind (Int32 given for a UInt32 attribute) is refused
  // without any log text.
  EXPECT_EQ(logOf([&] { EXPECT_FALSE(m_Loader.setValue("Values.U32", ConfigValueInt32, &i32)); }), "");
  // Giving a block path together with a value kind is refused and logged as an invalid type.
  EXPECT_NE(logOf([&] { EXPECT_FALSE(m_Loader.setValue("A", ConfigValueConfigBlock, &i32)); })
                .find("Invalid attribute type!\n"),
            std::string::npos);
  // A null value pointer is refused with a message of its own.
  EXPECT_NE(logOf([&] { EXPECT_FALSE(m_Loader.setValue("Values.I32", ConfigValueInt32, nullptr)); })
                .find("ERROR: The attribute value is NULL!\n"),
            std::string::npos);
}

// The order of steps matters here. Attributes are added to A.B before the block is cleared, D is
// added before the save so that the reloaded file can show it, and C is removed before its
// existence is queried. The save writes over platform.xml, and the result must equal the saveAs
// copy written just before it.
TEST_F(ConfigLoaderTest, EditingBlocksAndSaving) {
  const std::string text = "added";
  const std::uint64_t wide = 0x1234567890ull;
  // For an Enum, the pointed-to string lists the allowed values, and the spaces around each
  // comma-separated item are trimmed to give x, y and z.
  const std::string allowed = "x, y ,z";
  // The arguments are the kind, the new attribute's name, a pointer to its initial value and the
  // block path, which may use either separator.
  EXPECT_TRUE(m_Loader.addMutableAttributeToConfigBlock(ConfigValueString, "New", &text, "A:B"));
  EXPECT_TRUE(m_Loader.addMutableAttributeToConfigBlock(ConfigValueAddr64, "Wide", &wide, "A.B"));
  EXPECT_TRUE(m_Loader.addMutableAttributeToConfigBlock(ConfigValueEnum, "Choice", &allowed, "A"));
  EXPECT_EQ(m_Loader.getValue("A.B.New", ConfigValueString).value, "added");
  EXPECT_EQ(m_Loader.getValue("A.B.Wide", ConfigValueAddr64).value, "1234567890");
  auto choice = std::dynamic_pointer_cast<EnumAttribute>(m_Loader.getConfiguration()->getAttribute("A.Choice"));
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->getAvailableValues()->snapshot(), (std::vector<std::string>{"x", "y", "z"}));
  // Target Access is not Mutable, so adding to it fails, and the message reports the block as not
  // found.
  EXPECT_NE(logOf([&] { EXPECT_FALSE(m_Loader.addMutableAttributeToConfigBlock(ConfigValueString, "N", &text,
                                                                                "Target Access")); })
                .find("ERROR: [addMutableAttributeToConfigBlock]: Could not find 'Target Access' config block!\n"),
            std::string::npos);

  EXPECT_TRUE(m_Loader.addConfigBlockToConfigBlock("D", "A:B"));
  EXPECT_TRUE(m_Loader.configBlockExists("A.B.D"));
  EXPECT_NE(logOf([&] { EXPECT_FALSE(m_Loader.addConfigBlockToConfigBlock("", "A")); })
                .find("ERROR: [addConfigBlockToConfigBlock]: Invalid block name !\n"),
            std::string::npos);

  // The test expects 'A.B' to be reported as a block without a parent, while the same path written
  // with ':' below is removed.
  EXPECT_NE(logOf([&] { EXPECT_FALSE(m_Loader.removeConfigBlock("A.B")); })
                .find("ERROR: [removeConfigBlock]: Config block `A.B` doesn't have a parent block !\n"),
            std::string::npos);
  EXPECT_TRUE(m_Loader.removeConfigBlock("A:B:C"));
  // Once C is gone, the existence query logs an error, so the captured text is not empty.
  EXPECT_NE(logOf([&] { EXPECT_FALSE(m_Loader.configBlockExists("A.B.C")); }), "");
  // The missing parent is named by the path without its last ':' segment.
  EXPECT_EQ(errorsOf([&] { EXPECT_FALSE(m_Loader.removeConfigBlock("Values:Nope:X")); }),
            "[removeConfigBlock]: Could not find 'Values:Nope' config block!\n");
  EXPECT_EQ(errorsOf([&] { EXPECT_FALSE(m_Loader.removeAttributeFromConfigBlock("SOC", "Target Access")); }),
            "[removeAttributeFromConfigBlock]: Could not find 'Target Access' config block!\n");
  // Removing an attribute that is not present from a mutable block still reports success.
  EXPECT_TRUE(m_Loader.removeAttributeFromConfigBlock("Nope", "Values"));
  EXPECT_TRUE(m_Loader.removeAllAttributesFromConfigBlock("A:B"));
  EXPECT_EQ(m_Loader.getValue("A.B.New", ConfigValueString).value, "");

  const std::string copy = m_Folder.path("copy.xml");
  // saveAsConfigToXml writes to the given path, while saveConfigToXml writes back to the file the
  // loader loaded.
  EXPECT_TRUE(m_Loader.saveAsConfigToXml(copy));
  EXPECT_TRUE(m_Loader.saveConfigToXml());
  EXPECT_EQ(readFile(copy), readFile(m_Path));
  ConfigLoader reloaded;
  ASSERT_TRUE(reloaded.loadConfig(m_Path));
  // An enum added with only its allowed values has no selected value, so it reads back as empty
  // text after the reload.
  EXPECT_EQ(reloaded.getValue("A.Choice", ConfigValueEnum).value, "");
  EXPECT_TRUE(reloaded.configBlockExists("A:B:D"));
  // The UInt64 default, which lies above the Int64 range, comes through the save and reload
  // unchanged.
  EXPECT_EQ(reloaded.getValue("Values.U64", ConfigValueUInt64).value, "18000000000000000000");
  // Saving into a folder that does not exist fails, and no folder is created.
  EXPECT_FALSE(m_Loader.saveAsConfigToXml(m_Folder.path("no/folder/x.xml")));
}

// getSoCName reads the SOC string attribute of the Target Access block; loadSoCName does the same
// starting from a file path. Each failing case must return an empty name and write exactly one
// message to stderr. The cases are a missing block, a SOC attribute of a non-string type, and a
// file that does not exist, which surfaces as a null configuration.
TEST_F(ConfigLoaderTest, SoCName) {
  EXPECT_EQ(getSoCName(m_Loader.getConfiguration()), "SOC_A");
  EXPECT_EQ(loadSoCName(m_Path), "SOC_A");
  const struct {
    const char* document;
    const char* message;
  } cases[] = {
      {"<VEXAOV><Configuration><Name>P</Name><Version>1</Version></Configuration></VEXAOV>",
       "[getSoCName - load SoC name]: Unable to get configuration block: 'Target Access'.\n"},
      {"<VEXAOV><Configuration><Name>P</Name><Version>1</Version><ConfigBlock><Name>Target Access</Name>"
       "<Int32Attribute><Name>SOC</Name><DefaultValue>1</DefaultValue></Int32Attribute></ConfigBlock>"
       "</Configuration></VEXAOV>",
       "[getSoCName - load SoC name]: Unable to get SOC attribute\n"},
      {nullptr, "NULL configuration\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string path = m_Folder.path("soc.xml");
    // The file is removed first, so the null-document case finds no file left over from an earlier
    // case.
    boost::filesystem::remove(path);
    if (c.document) writeFile(path, c.document);
    // Starting from a non-empty value means the empty check below shows what the failing call
    // returned.
    std::string name = "unset";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(errorsOf([&] { name = loadSoCName(path); }), c.message);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(name, "");
  }
  // Given a null configuration, getSoCName writes the same message as a file that fails to load.
  EXPECT_EQ(errorsOf([&] { getSoCName(nullptr); }), "NULL configuration\n");
}

}  // namespace
}  // namespace vexaov
