// Checks against xmllint (libxml2-utils): what it reads from a file, whether it accepts a document, and that
// every file the writer produces is well-formed.
#include "common/xml/ConfigXml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "testing/TestRequirements.h"

using namespace vexaov;

namespace {

std::string data_path(const char* name)
{
    // KT9_SOURCE_DIR gives the source tree's root, under which the test documents are kept.
    return std::string(KT9_SOURCE_DIR) + "/common/xml/tests/data/" + name;
}

std::string read_whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string shell_quote(const std::string& s)
{
    // Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped
    // quote, reopen), so that it's becomes 'it'\''s' and passes to the shell as one word.
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs xmllint with the arguments; returns its exit status and fills its standard output.
int xmllint(const std::string& args, std::string* out = nullptr)
{
    // Standard error is discarded, so out holds only what xmllint prints on standard output.
    std::string cmd = "xmllint " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    int status = pclose(p);
    if (out)
        *out = text;
    // A process that did not exit normally gives -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xmllint's string value of an XPath expression (it prints a line end after it).
std::string xpath_string(const std::string& file, const std::string& expr)
{
    std::string out;
    // Wrapping the expression in string() makes xmllint print the text value rather than the
    // nodes.
    EXPECT_EQ(xmllint("--xpath " + shell_quote("string(" + expr + ")") + " " + shell_quote(file), &out), 0) << expr;
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

class XmllintOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        KT9_REQUIRE_COMMANDS("libxml2-utils", "xmllint");
        char dir[] = "/tmp/common_xml_tests.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override
    {
        // m_dir stays empty when SetUp returned before creating the folder, and then nothing is
        // removed.
        if (!m_dir.empty())
            std::system(("rm -rf " + shell_quote(m_dir)).c_str());
    }
    std::string m_dir;
};

// xmllint must accept the stored document. Reading it and writing it back to a string, to a file,
// and through a copy must each reproduce it byte for byte.
TEST_F(XmllintOracle, CanonicalFileRoundTripsByteIdentical)
{
    const std::string path = data_path("canonical.xml");
    const std::string original = read_whole_file(path);
    ASSERT_EQ(xmllint("--noout " + shell_quote(path)), 0);

    lmx::elmx_error err = -1;
    c_VEXAOV root(path.c_str(), &err);
    ASSERT_EQ(err, 0) << lmx::get_error_description(err);

    std::string text;
    ASSERT_EQ(root.marshal(&text), 0);
    EXPECT_EQ(text, original);

    const std::string out = m_dir + "/written.xml";
    ASSERT_EQ(root.marshal(out.c_str()), 0);
    EXPECT_EQ(read_whole_file(out), original);
    EXPECT_EQ(xmllint("--noout " + shell_quote(out)), 0);

    // The configuration saver's form: same layout without the declaration.
    std::ostringstream os;
    lmx::c_xml_writer writer(os, false, "\t", "\n");
    ASSERT_EQ(root.marshal(writer, "VEXAOV"), 0);
    // The substring after the first line end is the original without its declaration line.
    EXPECT_EQ(os.str(), original.substr(original.find('\n') + 1));

    // A deep copy writes the same document.
    c_VEXAOV copy(root);
    std::string copied;
    ASSERT_EQ(copy.marshal(&copied), 0);
    EXPECT_EQ(copied, original);
}

TEST_F(XmllintOracle, DecodedValuesAgreeWithXmllint)
{
    const std::string path = data_path("tricky.xml");
    lmx::elmx_error err = -1;
    c_VEXAOV root(path.c_str(), &err);
    ASSERT_EQ(err, 0) << lmx::get_error_description(err);
    const c_Configuration& c = root.get_Configuration();
    // This is the first StringAttribute of the first block, the one the //StringAttribute rows
    // select.
    const c_StringAttribute& s = c.get_ConfigBlock(0).get_anon_StringAttribute(0).get_StringAttribute();
    const struct {
        const char* xpath;
        std::string ours;
    } rows[] = {
        {"/VEXAOV/Configuration/Name", c.get_Name()},
        {"/VEXAOV/Configuration/Version", c.get_Version()},
        {"/VEXAOV/Configuration/Comments", c.get_Comments()},
        {"//StringAttribute/DefaultValue", s.get_DefaultValue()},
        {"//StringAttribute/Name", s.get_Name()},
    };
    // For each row, the value this reader decoded must equal the string value xmllint reports for
    // the same path.
    for (const auto& row : rows)
        EXPECT_EQ(row.ours, xpath_string(path, row.xpath)) << row.xpath;
}

TEST_F(XmllintOracle, WrittenValuesReadBackAsXmllintReadsThem)
{
    // The values contain markup characters, CDATA end sequences, a carriage return, a tab, padding
    // spaces and an empty string, and each must survive the writer's escaping.
    const std::string values[] = {
        "a]]>b", "cr\rlf\n tab\t", "<&>\"'", "  caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x98\x80  ", "", "]]]]>>",
    };
    for (const std::string& v : values) {
        c_StringAttribute s;
        s.set_Name(v);
        s.set_DefaultValue(v + v);
        const std::string out = m_dir + "/value.xml";
        ASSERT_EQ(s.marshal(out.c_str()), 0);
        // On failure, the written file is shown.
        EXPECT_EQ(xmllint("--noout " + shell_quote(out)), 0) << read_whole_file(out);
        // xmllint must read Name back unchanged, including the carriage return and the padding.
        EXPECT_EQ(xpath_string(out, "/StringAttribute/Name"), v);
        lmx::elmx_error err = -1;
        c_StringAttribute back(out.c_str(), &err);
        ASSERT_EQ(err, 0);
        EXPECT_EQ(back.get_Name(), v);
        EXPECT_EQ(back.get_DefaultValue(), v + v);
    }
}

// The reader reports malformed XML (its own codes 11, 23, 34) exactly when xmllint rejects the document.
TEST_F(XmllintOracle, WellFormednessAgreesWithXmllint)
{
    const std::string values[] = {
        "plain", "a&amp;b", "a&b", "a<b", "&#0;", "&#x10FFFF;", "&#xD800;", "&#65", "<![CDATA[x]]>", "]]>",
        "\x01", "\xff\xfe", "\xc3\xa9", "&lt;&gt;&quot;&apos;", "&undefined;", "<!-- ok -->", "<!-- a -- b -->",
        "<?pi data?>", "<?xml bad?>", "<![CDATA[unterminated",
    };
    // The prefixes change what comes before the root: several declarations, one with leading
    // space, and two doctypes.
    const std::string prefixes[] = {"", "\xef\xbb\xbf", "<?xml version=\"1.0\"?>", "<?xml version=\"1.1\"?>",
                                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", " <?xml version=\"1.0\"?>",
                                    "<!DOCTYPE StringAttribute>", "<!DOCTYPE StringAttribute [<!ELEMENT x ANY>]>"};
    const std::string path = m_dir + "/wf.xml";
    auto check = [&](const std::string& prefix, const std::string& v) {
        const std::string doc =
            prefix + "<StringAttribute><Name>" + v + "</Name><DefaultValue>d</DefaultValue></StringAttribute>";
        write_file(path, doc);
        bool xmllintAccepts = xmllint("--noout " + shell_quote(path)) == 0;
        lmx::elmx_error err = -1;
        c_VEXAOV_2 ours(doc, &err);
        // Only these three codes count as malformed, and any other nonzero code is caught by the
        // check below.
        bool malformed = err == 11 || err == 23 || err == 34;
        EXPECT_EQ(!malformed, xmllintAccepts) << "code " << err << " for " << doc;
        if (!malformed) {
            // A document that is not malformed must be read with no error at all.
            EXPECT_EQ(err, 0) << doc;
        }
    };
    for (const std::string& v : values)
        check("", v);
    for (const std::string& prefix : prefixes)
        for (const char* v : {"plain", "\xc3\xa9", "a&b"})
            check(prefix, v);
}

} // namespace
