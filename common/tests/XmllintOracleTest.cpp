// Files this library writes, and values its workaround reader reads, checked against xmllint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/ConfigAttributeLMX.h"
#include "common/ConfigBlockLMX.h"
#include "common/WorkaroundsXml.h"
#include "common/tests/ConfigTestSupport.h"
#include "testing/TestRequirements.h"

namespace vexaov {
namespace {

using testing_support::ScratchFolder;
using testing_support::writeFile;

// Runs the command through the shell and collects everything it prints on standard output. fgets
// takes at most 255 characters per call, so long lines arrive in pieces that are appended in
// order. If popen fails the result is empty, which no expected value in these tests matches.
std::string run(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

// xmllint ends its answer with one line end.
std::string xpath(const std::string& file, const std::string& expression) {
  // Single quotes shield the expression and the file name from the shell, so neither may itself
  // contain a single quote; with diagnostics sent to /dev/null, a failed query yields an empty
  // string.
  std::string answer = run("xmllint --xpath '" + expression + "' '" + file + "' 2>/dev/null");
  // For example count(//Workaround) prints "2" and a line end; dropping the line end lets the
  // answer equal std::to_string(2).
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

// The registry text holds cases a reader can get wrong: spaces around an Id, line ends inside
// State, a negative Priority, an entity and a CDATA section in SocName, and a comment before the
// root.
TEST(XmllintOracleTest, WorkaroundValuesMatchXmllint) {
  KT9_REQUIRE_COMMANDS("libxml2-utils", "xmllint");
  ScratchFolder folder;
  const std::string path = folder.path("w.waconfig");
  writeFile(path,
            "<?xml version=\"1.0\"?>\n<!-- registry -->\n<WorkaroundsRegistry>\n <Version>2.3.4</Version>\n"
            " <Workarounds>\n  <Workaround><Id> 23127 </Id><State>0</State><Priority>-3</Priority>"
            "<SocName>A&amp;B, C</SocName></Workaround>\n"
            "  <Workaround><Id>5</Id><State>\n1\n</State><Priority>9</Priority><SocName><![CDATA[x<y]]></SocName>"
            "</Workaround>\n </Workarounds>\n</WorkaroundsRegistry>\n");
  // Because code starts at -1, the assertion passes only when the constructor stored 0.
  lmx::elmx_error code = -1;
  c_WorkaroundsRegistry registry(path.c_str(), &code);
  ASSERT_EQ(code, 0);
  const c_Workarounds& list = registry.get_Workarounds();
  ASSERT_EQ(std::to_string(list.size_Workaround()), xpath(path, "count(//Workaround)"));
  EXPECT_EQ(registry.get_Version(), xpath(path, "string(/WorkaroundsRegistry/Version)"));
  for (std::size_t i = 0; i < list.size_Workaround(); ++i) {
    // XPath counts positions from 1, so entry i is //Workaround[i + 1].
    const std::string at = "//Workaround[" + std::to_string(i + 1) + "]/";
    const c_Workaround& entry = list.get_Workaround(i);
    // number() ignores surrounding white space, so " 23127 " has to read as 23127 here too.
    EXPECT_EQ(std::to_string(entry.get_Id()), xpath(path, "number(" + at + "Id)"));
    EXPECT_EQ(std::to_string(entry.get_State()), xpath(path, "number(" + at + "State)"));
    EXPECT_EQ(std::to_string(entry.get_Priority()), xpath(path, "number(" + at + "Priority)"));
    EXPECT_EQ(entry.get_SocName(), xpath(path, "string(" + at + "SocName)"));
  }

  // What the registry writes is well-formed and says the same.
  const std::string written = folder.path("written.waconfig");
  ASSERT_EQ(registry.marshal(written.c_str()), 0);
  EXPECT_EQ(std::system(("xmllint --noout '" + written + "'").c_str()), 0);
  // The expected texts are unescaped, so these checks pass only when the writer escapes & and < in
  // a form xmllint reads back.
  EXPECT_EQ(xpath(written, "string(//Workaround[1]/SocName)"), "A&B, C");
  EXPECT_EQ(xpath(written, "string(//Workaround[2]/SocName)"), "x<y");
}

TEST(XmllintOracleTest, SavedConfigurationIsWellFormed) {
  KT9_REQUIRE_COMMANDS("libxml2-utils", "xmllint");
  ScratchFolder folder;
  auto block = MutableConfigBlock::create("Block <&> \"quoted\"");
  auto text = MutableStringAttribute::create("Text", false);
  text->setValue("a < b & 'c' \"d\"");
  block->addMutableAttribute(*text);
  auto real = MutableDoubleAttribute::create("Real", false);
  real->setValue(0.1);
  real->setMin(-1e300);
  block->addMutableAttribute(*real);
  auto configuration = ConfigurationLMX::create(std::make_shared<ConfigBlockList>());
  configuration->setName("N");
  configuration->addMutableConfigBlock(*block);
  std::string path = folder.path("saved.xml");
  ASSERT_TRUE(configuration->saveConfig(path));
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  EXPECT_EQ(xpath(path, "string(//ConfigBlock/Name)"), "Block <&> \"quoted\"");
  EXPECT_EQ(xpath(path, "string(//StringAttribute/DefaultValue)"), "a < b & 'c' \"d\"");
  EXPECT_EQ(xpath(path, "number(//DoubleAttribute/DefaultValue)"), "0.1");
  // Comparing inside the expression makes xmllint print just true or false, whatever way it would
  // print the number itself.
  EXPECT_EQ(xpath(path, "number(//MinDoubleValue/MinValue) = -1e300"), "true");
}

}  // namespace
}  // namespace vexaov
