// Writing: refused characters, safe file replacement, and the codes of the file and string forms.
#include "common/xml/ConfigXml.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace vexaov;

namespace {

std::string read_file(const std::string& path)
{
    // The file is read in binary so that comparisons are byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// Counts the entries in the folder other than . and .. to show that a failed write leaves no extra
// file behind.
int count_entries(const std::string& dir)
{
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            ++n;
    closedir(d);
    return n;
}

// Each test gets its own new temporary folder, which is removed afterwards.
class Writer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template must be a writable array.
        char dir[] = "/tmp/common_xml_writer.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    std::string m_dir;
};

TEST_F(Writer, TextXmlCannotHoldFailsTheWriteAndKeepsTheOldFile)
{
    // The first value is built with an explicit length of 5 so that its embedded null byte is
    // kept.
    const std::string bad[] = {std::string("nul\0x", 5), "\x01", "\x1b[0m", "\xff", "\xc3", "\xed\xa0\x80",
                               "\xef\xbf\xbe", "\xc0\xaf"};
    const std::string path = m_dir + "/config.xml";
    c_StringAttribute good;
    good.set_Name("good");
    good.set_DefaultValue("v");
    // A good file is written first so that each failed write can be compared against it.
    ASSERT_EQ(good.marshal(path.c_str()), 0);
    const std::string before = read_file(path);

    for (const std::string& b : bad) {
        c_StringAttribute s;
        s.set_Name("n");
        s.set_DefaultValue("ok" + b);
        EXPECT_EQ(s.marshal(path.c_str()), lmx::ELMX_CHARACTER_NOT_ALLOWED);
        EXPECT_EQ(read_file(path), before);
        EXPECT_EQ(count_entries(m_dir), 1);  // no temporary file left behind

        std::string text = "unchanged";
        // A failed write to a string leaves the target string untouched.
        EXPECT_EQ(s.marshal(&text), lmx::ELMX_CHARACTER_NOT_ALLOWED);
        EXPECT_EQ(text, "unchanged");

        const std::string fresh = m_dir + "/fresh.xml";
        EXPECT_EQ(s.marshal(fresh.c_str()), lmx::ELMX_CHARACTER_NOT_ALLOWED);
        // A failed write to a path that did not exist creates no file.
        EXPECT_NE(access(fresh.c_str(), F_OK), 0);
    }
}

TEST_F(Writer, FileFormsReportTheirCodes)
{
    c_VEXAOV_2 nothing;
    const std::string path = m_dir + "/doc.xml";
    // With nothing chosen, the file write fails with ELMX_BAD_CHOICE before any file is created.
    EXPECT_EQ(nothing.marshal(path.c_str()), lmx::ELMX_BAD_CHOICE);
    EXPECT_NE(access(path.c_str(), F_OK), 0);

    c_ConfigBlock block;
    block.set_Name("b");
    EXPECT_EQ(block.marshal((m_dir + "/missing/doc.xml").c_str()), lmx::ELMX_UNABLE_TO_OPEN_FILE);
    // A path whose folder is missing and a path that is itself a folder both report
    // ELMX_UNABLE_TO_OPEN_FILE.
    EXPECT_EQ(block.marshal(m_dir.c_str()), lmx::ELMX_UNABLE_TO_OPEN_FILE);  // a folder

    // A new file gets the usual mode; replacing keeps the permissions of the file it replaces.
    mode_t old = umask(022);
    // Under umask 022 a new file gets 0666 & ~022 = 0644.
    ASSERT_EQ(block.marshal(path.c_str()), 0);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    chmod(path.c_str(), 0640);
    // After chmod to 0640, replacing the file keeps 0640 instead of going back to 0644.
    ASSERT_EQ(block.marshal(path.c_str()), 0);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A symbolic link stays a link; the file it points to is replaced.
    const std::string link = m_dir + "/link.xml";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    block.set_Name("through the link");
    ASSERT_EQ(block.marshal(link.c_str()), 0);
    struct stat lst;
    ASSERT_EQ(lstat(link.c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_NE(read_file(path).find("through the link"), std::string::npos);
    block.set_Name("b");
    // Name is restored to b so that the read below finds it.
    ASSERT_EQ(block.marshal(path.c_str()), 0);

    // err starts at -1 so the checks show that each constructor actually wrote a code.
    lmx::elmx_error err = -1;
    c_VEXAOV missing((m_dir + "/none.xml").c_str(), &err);
    EXPECT_EQ(err, lmx::ELMX_UNABLE_TO_OPEN_FILE);
    c_VEXAOV folder(m_dir.c_str(), &err);
    EXPECT_EQ(err, lmx::ELMX_UNABLE_TO_OPEN_FILE);

    c_ConfigBlock back;
    EXPECT_EQ(back.unmarshal(path.c_str()), 0);
    EXPECT_EQ(back.get_Name(), "b");
    const char doc[] = "<ConfigBlock><Name>m</Name></ConfigBlock>";
    // sizeof counts the array's terminating null, and the -1 drops it from the length.
    c_ConfigBlock fromMemory(doc, sizeof doc - 1, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(fromMemory.get_Name(), "m");
}

TEST_F(Writer, ReadingAfterAnErrorKeepsWhatWasRead)
{
    lmx::elmx_error err = -1;
    c_ConfigBlock block(std::string("<ConfigBlock><Name>b</Name><StringAttribute><Name>s</Name><DefaultValue>v</DefaultValue></StringAttribute>"
                                    "<Int32Attribute><Name>i</Name><Mutable>maybe</Mutable></Int32Attribute></ConfigBlock>"),
                        &err);
    // Reading stops at the bad Mutable value, but the two list items read so far stay, including
    // the second one's Name.
    EXPECT_EQ(err, 35);
    ASSERT_EQ(block.size_anon_StringAttribute(), 2u);
    EXPECT_EQ(block.get_anon_StringAttribute(1).get_Int32Attribute().get_Name(), "i");

    // Reading does not clear the object first: a child held already is a repeat.
    c_Int32Attribute attr;
    attr.set_Name("x");
    EXPECT_EQ(attr.unmarshal("<Int32Attribute><Name>i</Name><DefaultValue>1</DefaultValue></Int32Attribute>", 76), 2);
}

// 300 nested blocks are refused with ELMX_NESTING_TOO_DEEP, while 200 are read with code 0.
TEST_F(Writer, DeepNestingIsRefusedWithACode)
{
    std::string doc;
    for (int i = 0; i < 300; ++i)
        doc += "<ConfigBlock><Name>b</Name>";
    for (int i = 0; i < 300; ++i)
        doc += "</ConfigBlock>";
    lmx::elmx_error err = -1;
    c_ConfigBlock block(doc, &err);
    EXPECT_EQ(err, lmx::ELMX_NESTING_TOO_DEEP);

    std::string ok;
    for (int i = 0; i < 200; ++i)
        ok += "<ConfigBlock><Name>b</Name>";
    for (int i = 0; i < 200; ++i)
        ok += "</ConfigBlock>";
    c_ConfigBlock deep(ok, &err);
    EXPECT_EQ(err, 0);
}

TEST(ErrorTable, SizeAndKnownRows)
{
    // The table has 24 rows, yet code 45 has a description, so the codes are not consecutive. A
    // code with no row, such as 1000, gets "Unknown error".
    EXPECT_EQ(lmx::error_table_size(), 24u);
    EXPECT_STREQ(lmx::get_error_description(0), "No Error");
    EXPECT_STREQ(lmx::get_error_description(2), "Violation of xs:all cardinality constraints");
    EXPECT_STREQ(lmx::get_error_description(31), "Unknown element in complexContent");
    EXPECT_STREQ(lmx::get_error_description(45), "Type not set");
    EXPECT_STREQ(lmx::get_error_description(1000), "Unknown error");
}

} // namespace
