/*
 * Covers the workaround registry: parsing of version strings and SoC name lists, the XML reader
 * and writer classes with their error codes, and WorkaroundsManagerImpl, which loads the .waconfig
 * files of a folder and answers isEnabled for an id and a SoC name. Test text is built by entry
 * and registryText, then either parsed directly or written into a ScratchFolder and loaded. The
 * manager tests show that an unknown id counts as enabled, that state 0 turns an id off for every
 * SoC, and that state 1 turns it on only for the listed names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/WorkaroundsManager.h"
#include "common/WorkaroundsXml.h"
#include "common/tests/ConfigTestSupport.h"

namespace vexaov {
namespace {

using testing_support::ScratchFolder;
using testing_support::writeFile;

// The child elements come in the order Id, State, Priority, SocName, which the reader requires:
// ReadingErrors shows that State before Id is refused.
std::string entry(const char* id, const char* state, const char* priority, const char* socs) {
  return std::string("<Workaround><Id>") + id + "</Id><State>" + state + "</State><Priority>" + priority +
         "</Priority><SocName>" + socs + "</SocName></Workaround>";
}

std::string registryText(const char* version, const std::string& entries) {
  return std::string("<WorkaroundsRegistry><Version>") + version + "</Version><Workarounds>" + entries +
         "</Workarounds></WorkaroundsRegistry>";
}

TEST(WorkaroundsTest, VersionsAndSocNameLists) {
  const struct {
    const char* text;
    std::int32_t version;
  } versions[] = {{"1.2.3", 10203}, {"1.100.0", 20000}, {"2.0.0", 20000}, {"0.0.7.9", 7},
                  {"3", 30000},     {"1.x.5", 10000},   {"", 0},          {" 1 . 2 . 3 ", 10203}};
  // A version packs as major*10000 + minor*100 + patch, so "1.2.3" gives 10203. A minor of 100
  // carries into the major, so "1.100.0" equals "2.0.0". A fourth part is ignored, spaces are
  // skipped, and in "1.x.5" neither the x nor the 5 adds anything.
  for (const auto& c : versions) EXPECT_EQ(parseWorkaroundVersion(c.text), c.version) << c.text;

  const struct {
    const char* text;
    std::vector<std::string> names;
  } lists[] = {
      {"A,B", {"A", "B"}},         {"A,,B", {"A", "B"}}, {"A,,,B", {"A", "", "B"}},
      {",A", {"", "A"}},           {"", {}},             {"SOC_A, SOC_B", {"SOC_A", " SOC_B"}},
      {"single", {"single"}},
  };
  // Spaces after a comma stay in the name, so "SOC_A, SOC_B" yields " SOC_B"; a leading comma
  // yields an empty first name, and empty text yields no names.
  for (const auto& c : lists) EXPECT_EQ(splitSocNames(c.text), c.names) << c.text;
}

TEST(WorkaroundsTest, ReadingErrors) {
  // The rows pin the reader's own codes. The Workarounds element may be absent, and Id accepts
  // 4294967295 but refuses one more, a minus sign, a hex form or two numbers. Priority may be
  // padded with spaces. Elements out of order or missing fail, a root other than
  // WorkaroundsRegistry is refused, and so is an unterminated document.
  const struct {
    std::string document;
    lmx::elmx_error code;
  } cases[] = {
      {"<WorkaroundsRegistry><Version>1.0.0</Version></WorkaroundsRegistry>", 0},
      {"<WorkaroundsRegistry><Version>1.0.0</Version><Workarounds/></WorkaroundsRegistry>", 0},
      {registryText("1", entry("4294967295", "-1", " 7 ", " A ")), 0},
      {registryText("1", entry("4294967296", "0", "0", "A")), 36},
      {registryText("1", entry("-1", "0", "0", "A")), 37},
      {registryText("1", entry("0x10", "0", "0", "A")), 35},
      {registryText("1", entry("1", "0", "1 2", "A")), 35},
      {registryText("1", "<Workaround><State>0</State><Id>1</Id><Priority>0</Priority><SocName>A</SocName>"
                         "</Workaround>"),
       21},
      {registryText("1", "<Workaround/>"), 32},
      {"<WorkaroundsRegistry><Workarounds/></WorkaroundsRegistry>", 21},
      {"<WorkaroundsRegistry/>", 32},
      {registryText("1", "<Other/>"), 10},
      {"<Workarounds/>", 16},
      {"<WorkaroundsRegistry><Version>1", 34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    // Starting from -1 proves that the constructor wrote a code, including 0 on success.
    lmx::elmx_error code = -1;
    c_WorkaroundsRegistry registry(c.document, &code);
    EXPECT_EQ(code, c.code);
  }
  lmx::elmx_error code = -1;
  c_WorkaroundsRegistry registry(registryText("1", entry("4294967295", "-1", " 7 ", " A ")), &code);
  ASSERT_EQ(registry.get_Workarounds().size_Workaround(), 1u);
  const c_Workaround& read = registry.get_Workarounds().get_Workaround(0);
  // The largest 32-bit unsigned Id reads back intact, State keeps its sign, the padded Priority
  // reads as 7 and SocName keeps its spaces.
  EXPECT_EQ(read.get_Id(), 4294967295u);
  EXPECT_EQ(read.get_State(), -1);
  EXPECT_EQ(read.get_Priority(), 7);
  EXPECT_EQ(read.get_SocName(), " A ");

  // c_WorkaroundsRegistry_2 accepts any of the three element roots and records through getchosen
  // which one it read.
  c_WorkaroundsRegistry_2 document(std::string("<Workarounds/>"), &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(document.getchosen(), c_WorkaroundsRegistry_2::e_Workarounds);
  c_WorkaroundsRegistry_2 unknown(std::string("<Registry/>"), &code);
  EXPECT_EQ(code, 31);
}

TEST(WorkaroundsTest, DocumentChoiceReadFromStrings) {
  // The constant getters answer an empty element unless that very element is held.
  c_WorkaroundsRegistry_2 document;
  const c_WorkaroundsRegistry_2& view = document;
  EXPECT_EQ(view.get_WorkaroundsRegistry().get_Version(), "");
  EXPECT_EQ(view.get_Workarounds().size_Workaround(), 0u);
  EXPECT_FALSE(view.get_Workaround().is_occurs_ok());

  // Each unmarshal replaces the previous choice, so afterwards only the chosen element's getters
  // return data.
  ASSERT_EQ(document.unmarshal(registryText("2.0.1", entry("5", "1", "3", "X"))), 0);
  ASSERT_EQ(document.getchosen(), c_WorkaroundsRegistry_2::e_WorkaroundsRegistry);
  EXPECT_EQ(view.get_WorkaroundsRegistry().get_Version(), "2.0.1");
  EXPECT_EQ(view.get_WorkaroundsRegistry().get_Workarounds().get_Workaround(0).get_Id(), 5u);
  EXPECT_EQ(view.get_Workarounds().size_Workaround(), 0u);
  EXPECT_EQ(view.get_Workaround().get_SocName(), "");

  ASSERT_EQ(document.unmarshal(std::string("<Workaround><Id>9</Id><State>0</State><Priority>1</Priority>"
                                           "<SocName>S</SocName></Workaround>")),
            0);
  ASSERT_EQ(document.getchosen(), c_WorkaroundsRegistry_2::e_Workaround);
  EXPECT_EQ(view.get_Workaround().get_Id(), 9u);
  EXPECT_EQ(view.get_WorkaroundsRegistry().get_Version(), "");
  // An unknown root is refused with a code of its own.
  EXPECT_EQ(document.unmarshal(std::string("<Registry/>")), 31);

  // The element classes read a document text of their own element, and refuse another root (16).
  c_WorkaroundsRegistry registry;
  EXPECT_EQ(registry.unmarshal(registryText("1.0.0", entry("7", "0", "2", "A,B"))), 0);
  EXPECT_EQ(registry.get_Workarounds().get_Workaround(0).get_SocName(), "A,B");
  c_Workarounds list;
  EXPECT_EQ(list.unmarshal(std::string("<Workarounds>") + entry("1", "1", "1", "C") + "</Workarounds>"), 0);
  EXPECT_EQ(list.size_Workaround(), 1u);
  c_Workaround one;
  EXPECT_EQ(one.unmarshal(std::string("<Workarounds/>")), 16);
}

TEST(WorkaroundsTest, WritingDocuments) {
  std::string text;
  // A default registry still writes its empty Version and Workarounds elements, indented with tabs
  // after the XML declaration.
  ASSERT_EQ(c_WorkaroundsRegistry().marshal(&text), 0);
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<WorkaroundsRegistry>\n"
            "\t<Version></Version>\n"
            "\t<Workarounds>\n"
            "\t</Workarounds>\n"
            "</WorkaroundsRegistry>\n");

  c_WorkaroundsRegistry registry;
  registry.set_Version("1.2.3");
  c_Workarounds& list = registry.get_Workarounds();
  list.append_Workaround();
  // back_Workaround refers to the element that append_Workaround just added.
  list.back_Workaround().set_Id(23127);
  list.back_Workaround().set_State(0);
  list.back_Workaround().set_Priority(-2);
  // The ampersand is written escaped as &amp;.
  list.back_Workaround().set_SocName("A&B");
  // The same string is reused, so the exact comparison below shows that marshal replaces earlier
  // content rather than appending to it.
  ASSERT_EQ(registry.marshal(&text), 0);
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<WorkaroundsRegistry>\n"
            "\t<Version>1.2.3</Version>\n"
            "\t<Workarounds>\n"
            "\t\t<Workaround>\n"
            "\t\t\t<Id>23127</Id>\n"
            "\t\t\t<State>0</State>\n"
            "\t\t\t<Priority>-2</Priority>\n"
            "\t\t\t<SocName>A&amp;B</SocName>\n"
            "\t\t</Workaround>\n"
            "\t</Workarounds>\n"
            "</WorkaroundsRegistry>\n");

  c_WorkaroundsRegistry_2 empty;
  // A choice document with no element chosen is not written and returns a nonzero code.
  EXPECT_EQ(empty.marshal(&text), 7);
}

class WorkaroundsRegistryTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = m_Folder.path(name);
    writeFile(path, text);
    return path;
  }
  // The manager's log lines go to standard output, so capturing it lets tests check what loading
  // reported.
  std::string load() {
    ::testing::internal::CaptureStdout();
    m_Registry.loadDirectory(m_Folder.folder());
    return ::testing::internal::GetCapturedStdout();
  }

  ScratchFolder m_Folder;
  WorkaroundsManagerImpl m_Registry;
};

TEST_F(WorkaroundsRegistryTest, StatesAndSocNames) {
  file("a.waconfig", registryText("1.0.0", entry("1", "0", "0", "SOC_A") + entry("2", "1", "0", "SOC_A, SOC_B")));
  // Only files ending in lowercase .waconfig are loaded, so ids 3 and 4 stay unknown and report
  // enabled.
  file("x.WACONFIG", registryText("9.0.0", entry("3", "0", "0", "SOC_A")));
  file("x.waconfig.bak", registryText("9.0.0", entry("4", "0", "0", "SOC_A")));
  // Loading well-formed files logs nothing at the default level.
  EXPECT_EQ(load(), "");
  const struct {
    std::uint32_t id;
    const char* soc;
    bool enabled;
  } cases[] = {
      {1, "SOC_A", false}, {1, "SOC_B", false}, {2, "SOC_A", true}, {2, "SOC_B", false},
      {2, " SOC_B", true}, {3, "SOC_A", true},  {4, "SOC_A", true}, {99, "ANY", true},
  };
  // Id 1 has state 0, so it is off for SOC_B too, even though only SOC_A is listed; id 2 has state
  // 1 and is on only for the exact listed names, leading space included.
  for (const auto& c : cases) EXPECT_EQ(m_Registry.isEnabled(c.id, c.soc), c.enabled) << c.id << " " << c.soc;
}

// Entries of one number from several files, or from one file in document order: the higher priority decides, at
// equal priority the newer file version, and otherwise the entry read first stays.
TEST_F(WorkaroundsRegistryTest, Merging) {
  // In the first row the second state-1 entry keeps the names (A) but raises the priority to 5, so
  // the state-0 entry at priority 4 loses, leaving the id on for A and off for B. In the last row
  // -1 beats -5, so state 0 wins.
  const struct {
    const char* label;
    std::vector<std::string> files;
    bool enabledForA;
    bool enabledForB;
  } cases[] = {
      {"same state keeps the first names and raises the priority",
       {registryText("1.0.0", entry("7", "1", "0", "A") + entry("7", "1", "5", "B") + entry("7", "0", "4", "B"))},
       true, false},
      {"higher priority wins whatever the versions",
       {registryText("9.0.0", entry("7", "1", "0", "A")), registryText("1.0.0", entry("7", "0", "1", "B"))}, false,
       false},
      {"equal priority, newer version wins",
       {registryText("1.0.0", entry("7", "1", "3", "A")), registryText("1.0.1", entry("7", "0", "3", "B"))}, false,
       false},
      {"equal priority, older version loses",
       {registryText("1.0.1", entry("7", "1", "3", "A")), registryText("1.0.0", entry("7", "0", "3", "A"))}, true,
       false},
      {"a tie leaves the first entry",
       {registryText("1.0.0", entry("7", "1", "3", "A") + entry("7", "0", "3", "A"))}, true, false},
      {"negative priorities compare signed",
       {registryText("1.0.0", entry("7", "0", "-1", "A")), registryText("1.0.0", entry("7", "1", "-5", "A"))}, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder folder;
    for (std::size_t i = 0; i < c.files.size(); ++i)
      writeFile(folder.path(std::to_string(i) + ".waconfig"), c.files[i]);
    // Each case loads a fresh folder into the same registry and relies on a load replacing what
    // the previous case read.
    m_Registry.loadDirectory(folder.folder());
    EXPECT_EQ(m_Registry.isEnabled(7, "A"), c.enabledForA);
    EXPECT_EQ(m_Registry.isEnabled(7, "B"), c.enabledForB);
  }
}

TEST_F(WorkaroundsRegistryTest, BrokenFilesAndFolders) {
  const std::string good = file("good.waconfig", registryText("1.0.0", entry("1", "0", "0", "A")));
  const std::string partial = file(
      "partial.waconfig",
      registryText("1.0.0", entry("2", "0", "0", "A") + entry("3", "0", "0", "A") +
                                "<Workaround><Id>4</Id><Priority>0</Priority><SocName>A</SocName></Workaround>"));
  // A root named Registry is not accepted, so this file reports an error.
  const std::string foreign = file("foreign.waconfig", "<Registry><Version>1</Version></Registry>");
  const std::string log = load();
  // The partial file fails at its third entry, which lacks State, and the error line names the
  // file's path.
  EXPECT_NE(log.find("[vexa.workarounds.manager] ERROR: Error loading workaround configuration " + partial + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ERROR: Error loading workaround configuration " + foreign + "\n"), std::string::npos) << log;
  // A file that reads without error is not mentioned in the log.
  EXPECT_EQ(log.find(good), std::string::npos);
  EXPECT_FALSE(m_Registry.isEnabled(1, "A"));
  // Entries read before the failure are kept: ids 2 and 3 have state 0 and report off.
  EXPECT_FALSE(m_Registry.isEnabled(2, "A"));
  EXPECT_FALSE(m_Registry.isEnabled(3, "A"));
  EXPECT_TRUE(m_Registry.isEnabled(4, "A"));  // the entry whose reading failed is not applied

  // A folder that does not exist empties the registry; the warning is below the default level.
  ::testing::internal::CaptureStdout();
  m_Registry.loadDirectory(m_Folder.path("absent"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // The registry is now empty, so id 1 falls back to enabled.
  EXPECT_TRUE(m_Registry.isEnabled(1, "A"));
}

TEST(WorkaroundsEnvironmentTest, FolderUnderTheEnvironmentVariable) {
  ScratchFolder base;
  // The manager looks in data/qmv.configs.vx.ov.workarounds under the folder named by
  // FW_VX_CONFIG.
  boost::filesystem::create_directories(base.path("data/qmv.configs.vx.ov.workarounds"));
  writeFile(base.path("data/qmv.configs.vx.ov.workarounds/w.waconfig"),
            registryText("1.0.0", entry("23127", "0", "0", "SOC_A")));
  // The variable is saved and restored at the end, because setenv changes it for the whole process
  // and so for later tests.
  const char* saved = std::getenv("FW_VX_CONFIG");
  const std::string previous = saved ? saved : "";

  unsetenv("FW_VX_CONFIG");
  // Without the variable no file is read, so the id is unknown and reports enabled; a newly
  // constructed manager already reflects the variable.
  EXPECT_TRUE(WorkaroundsManagerImpl().isEnabled(23127, "SOC_A"));
  setenv("FW_VX_CONFIG", base.folder().c_str(), 1);
  EXPECT_FALSE(WorkaroundsManagerImpl().isEnabled(23127, "SOC_A"));
  setenv("FW_VX_CONFIG", (base.folder() + "/").c_str(), 1);
  // A trailing slash on the folder gives the same result.
  EXPECT_FALSE(WorkaroundsManagerImpl().isEnabled(23127, "SOC_A"));

  if (saved)
    setenv("FW_VX_CONFIG", previous.c_str(), 1);
  else
    unsetenv("FW_VX_CONFIG");
}

}  // namespace
}  // namespace vexaov
