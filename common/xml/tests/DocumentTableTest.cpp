// One table of document snippets: the code each gives when read, and the exact text written back when it reads.
// Expected texts are written by hand from the format's writing rules.
#include "common/xml/ConfigXml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Declaration the writer emits by default; every expected output begins with it.
const std::string D = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// One row: a label for failure traces, the input document, the code expected from reading it and,
// for code 0, the exact text written back.
struct Case {
    const char* label;
    std::string input;
    int code;
    // Rows with code 0 and an empty output are still written back and, when that text is
    // non-empty, passed to xmllint.
    std::string output;  // empty: not compared (errors)
};

// Builds "<root>children</root>" without blanks, so expected outputs show only the writer's own
// tabs and newlines.
std::string wrap(const char* root, const std::string& children)
{
    return std::string("<") + root + ">" + children + "</" + root + ">";
}

// Reads the snippet through the generic document class and writes it back; returns what was written.
std::string check_case(const Case& c)
{
    // Every expectation below is reported together with the row's label.
    SCOPED_TRACE(c.label);
    // Starts at -1 so a constructor that never stores a code fails the comparison instead of
    // passing by chance.
    lmx::elmx_error err = -1;
    vexaov::c_VEXAOV_2 doc(c.input, &err);
    // The failure message shows the description of the code actually returned.
    EXPECT_EQ(err, c.code) << lmx::get_error_description(err);
    std::string text;
    // Only documents read without error are written back; error rows return an empty text, which
    // check_table skips.
    if (err == 0) {
        EXPECT_EQ(doc.marshal(&text), 0);
        if (!c.output.empty()) {
            EXPECT_EQ(text, c.output);
        }
    }
    return text;
}

// Every document written from the table is well-formed for xmllint (one xmllint run for the whole table).
template <std::size_t N>
void check_table(const Case (&cases)[N])
{
    // Collects every non-empty text written back, including rows whose output is not compared.
    std::vector<std::string> written;
    for (const Case& c : cases) {
        std::string text = check_case(c);
        if (!text.empty())
            written.push_back(text);
    }
    // Without xmllint installed the well-formedness pass is skipped; the per-row checks have
    // already run.
    if (std::system("xmllint --version >/dev/null 2>&1") != 0)
        return;
    // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder;
    // ASSERT_NE leaves the function if it fails.
    char dir[] = "/tmp/common_xml_table.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string files;
    for (std::size_t i = 0; i < written.size(); ++i) {
        std::string path = std::string(dir) + "/" + std::to_string(i) + ".xml";
        // The temporary ofstream is flushed and closed at the end of this statement, before
        // xmllint reads the file.
        std::ofstream(path, std::ios::binary) << written[i];
        files += " " + path;
    }
    // --noout parses every listed file without printing it; the exit status is non-zero when any
    // file is not well-formed.
    EXPECT_EQ(std::system(("xmllint --noout" + files).c_str()), 0);
    // Removes the folder and its files whatever the result.
    std::system((std::string("rm -rf ") + dir).c_str());
}

// Text, boolean and enumeration attributes: the rows expect string, path and file attributes to
// accept children in any order and keep the white space of texts exactly, while booleans are
// collapsed before the exact check and written back as "true" or "false".
TEST(DocumentTable, TextBoolEnumAttributes)
{
    // Expected codes: 2 for a repeated child, 30 for a foreign or qualified child and for text
    // between children, 21 for a missing required child, 32 for an empty or blank-only element, 10
    // for a child inside a leaf, 35 for a bad boolean, 39 for attributes, 31 for an unknown or
    // default-namespaced root. Schema-instance attributes are accepted and dropped on writing.
    // CDATA and character references read as plain text and are re-escaped: "a<b" becomes
    // "a&lt;b", while ">" stays literal.
    const Case cases[] = {
        {"any order kept", "<StringAttribute><ReadOnly>1</ReadOnly><DefaultValue> a\n b </DefaultValue><Name>n</Name></StringAttribute>", 0,
         D + "<StringAttribute>\n\t<ReadOnly>true</ReadOnly>\n\t<DefaultValue> a\n b </DefaultValue>\n\t<Name>n</Name>\n</StringAttribute>\n"},
        {"white space of names kept, booleans collapsed", "<PathAttribute>\n  <Name>  p q  </Name>\n  <DefaultValue></DefaultValue>\n  <Mutable>\n true </Mutable>\n</PathAttribute>", 0,
         D + "<PathAttribute>\n\t<Name>  p q  </Name>\n\t<DefaultValue></DefaultValue>\n\t<Mutable>true</Mutable>\n</PathAttribute>\n"},
        {"escaping", "<FileAttribute><Name>&lt;&amp;&gt;\"'</Name><DefaultValue><![CDATA[a<b]]>&#65;</DefaultValue></FileAttribute>", 0,
         D + "<FileAttribute>\n\t<Name>&lt;&amp;>&quot;&apos;</Name>\n\t<DefaultValue>a&lt;bA</DefaultValue>\n</FileAttribute>\n"},
        {"name twice", "<StringAttribute><Name>a</Name><Name>b</Name><DefaultValue/></StringAttribute>", 2, ""},
        {"foreign child", "<StringAttribute><Name>a</Name><Version>b</Version><DefaultValue/></StringAttribute>", 30, ""},
        {"missing default", "<StringAttribute><Name>a</Name><Mutable>0</Mutable></StringAttribute>", 21, ""},
        {"empty tag", "<StringAttribute/>", 32, ""},
        {"blank content is empty", "<StringAttribute>\n  </StringAttribute>", 32, ""},
        {"text between children", "<StringAttribute><Name>a</Name>x<DefaultValue/></StringAttribute>", 30, ""},
        {"child inside leaf", "<StringAttribute><Name>a<b/></Name><DefaultValue/></StringAttribute>", 10, ""},
        {"capital True", "<StringAttribute><Name>a</Name><DefaultValue/><Mutable>True</Mutable></StringAttribute>", 35, ""},
        {"yes", "<StringAttribute><Name>a</Name><DefaultValue/><ReadOnly>yes</ReadOnly></StringAttribute>", 35, ""},
        {"bool default 1", "<BoolAttribute><Name>b</Name><DefaultValue> 1 </DefaultValue><ValueDescription> d </ValueDescription></BoolAttribute>", 0,
         D + "<BoolAttribute>\n\t<Name>b</Name>\n\t<DefaultValue>true</DefaultValue>\n\t<ValueDescription> d </ValueDescription>\n</BoolAttribute>\n"},
        {"bool default empty", "<BoolAttribute><Name>b</Name><DefaultValue/></BoolAttribute>", 35, ""},
        {"bool default TRUE", "<BoolAttribute><Name>b</Name><DefaultValue>TRUE</DefaultValue></BoolAttribute>", 35, ""},
        {"bool without default", "<BoolAttribute><Name>b</Name></BoolAttribute>", 21, ""},
        {"bool default twice", "<BoolAttribute><DefaultValue>0</DefaultValue><DefaultValue>0</DefaultValue></BoolAttribute>", 2, ""},
        {"enum order", "<EnumAttribute><EnumValues> a, b;c </EnumValues><AllowMultiple>0</AllowMultiple><Name>e</Name><DefaultValue>a</DefaultValue></EnumAttribute>", 0,
         D + "<EnumAttribute>\n\t<EnumValues> a, b;c </EnumValues>\n\t<AllowMultiple>false</AllowMultiple>\n\t<Name>e</Name>\n\t<DefaultValue>a</DefaultValue>\n</EnumAttribute>\n"},
        {"enum empty values", "<EnumAttribute><Name>e</Name><DefaultValue>x</DefaultValue><EnumValues/></EnumAttribute>", 0,
         D + "<EnumAttribute>\n\t<Name>e</Name>\n\t<DefaultValue>x</DefaultValue>\n\t<EnumValues></EnumValues>\n</EnumAttribute>\n"},
        {"enum without values", "<EnumAttribute><Name>e</Name><DefaultValue>x</DefaultValue></EnumAttribute>", 21, ""},
        {"path with value description", "<PathAttribute><Name>e</Name><DefaultValue>x</DefaultValue><ValueDescription/></PathAttribute>", 30, ""},
        {"attribute on element", "<StringAttribute id=\"1\"><Name>a</Name><DefaultValue/></StringAttribute>", 39, ""},
        {"attribute on leaf", "<StringAttribute><Name id=\"1\">a</Name><DefaultValue/></StringAttribute>", 39, ""},
        {"schema instance attribute", "<StringAttribute xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"x\"><Name>a</Name><DefaultValue/></StringAttribute>", 0,
         D + "<StringAttribute>\n\t<Name>a</Name>\n\t<DefaultValue></DefaultValue>\n</StringAttribute>\n"},
        {"qualified child", "<StringAttribute xmlns:p=\"urn:x\"><p:Name>a</p:Name><DefaultValue/></StringAttribute>", 30, ""},
        {"unknown root", "<Foo/>", 31, ""},
        {"default namespace root", "<StringAttribute xmlns=\"urn:x\"><Name>a</Name><DefaultValue/></StringAttribute>", 31, ""},
    };
    // Runs every row, then checks all texts written back with a single xmllint run.
    check_table(cases);
}

// Integer limits are compared as decimal texts after collapsing: the int32 rows hit both limits
// exactly, one past either gives 36 or 37, and forty-digit texts get the same codes without any
// overflow. Written values are normalised: " \n+007 " gives 7 and "-0" gives 0.
TEST(DocumentTable, IntegerAndAddressElements)
{
    // Builds an Int32Attribute named i with the given default; i32out gives the tab-indented text
    // expected back.
    auto i32 = [](const char* v) { return wrap("Int32Attribute", std::string("<Name>i</Name><DefaultValue>") + v + "</DefaultValue>"); };
    auto i32out = [](const char* v) {
        return D + "<Int32Attribute>\n\t<Name>i</Name>\n\t<DefaultValue>" + v + "</DefaultValue>\n</Int32Attribute>\n";
    };
    // Address rows expect 22 unless the text is "0x" with a lowercase x and hex digits, up to
    // eight for Addr32, with nine passing and seventeen failing for Addr64, and no surrounding
    // white space; digits are written back as read, case included.
    auto a32 = [](const char* v) { return wrap("Addr32Attribute", std::string("<Name>a</Name><DefaultValue>") + v + "</DefaultValue>"); };
    auto a64 = [](const char* v) { return wrap("Addr64Attribute", std::string("<Name>a</Name><DefaultValue>") + v + "</DefaultValue>"); };
    // Range rows: a range may precede the default and name, an empty range is written as start and
    // end tags on separate lines, min above max is accepted as is, and a bound outside the type
    // gives 36. A repeated bound gives 2; a foreign child or a range of the wrong kind gives 30.
    const Case cases[] = {
        {"int32 max", i32("2147483647"), 0, i32out("2147483647")},
        {"int32 min", i32("-2147483648"), 0, i32out("-2147483648")},
        {"int32 above", i32("2147483648"), 36, ""},
        {"int32 below", i32("-2147483649"), 37, ""},
        {"plus and zeros", i32(" \n+007 "), 0, i32out("7")},
        {"minus zero", i32("-0"), 0, i32out("0")},
        {"letter", i32("12a"), 35, ""},
        {"empty", i32(""), 35, ""},
        {"hex", i32("0x10"), 35, ""},
        {"point", i32("1.0"), 35, ""},
        {"exponent", i32("1e3"), 35, ""},
        {"inner blank", i32("1 2"), 35, ""},
        {"lone sign", i32("-"), 35, ""},
        {"forty digits", i32("1234567890123456789012345678901234567890"), 36, ""},
        {"forty digits negative", i32("-1234567890123456789012345678901234567890"), 37, ""},
        {"uint32 negative", wrap("UInt32Attribute", "<Name>u</Name><DefaultValue>-1</DefaultValue>"), 37, ""},
        {"uint32 above", wrap("UInt32Attribute", "<Name>u</Name><DefaultValue>4294967296</DefaultValue>"), 36, ""},
        {"uint32 max", wrap("UInt32Attribute", "<DefaultValue>4294967295</DefaultValue><Name>u</Name>"), 0,
         D + "<UInt32Attribute>\n\t<DefaultValue>4294967295</DefaultValue>\n\t<Name>u</Name>\n</UInt32Attribute>\n"},
        {"int64 min", wrap("Int64Attribute", "<Name>l</Name><DefaultValue>-9223372036854775808</DefaultValue>"), 0,
         D + "<Int64Attribute>\n\t<Name>l</Name>\n\t<DefaultValue>-9223372036854775808</DefaultValue>\n</Int64Attribute>\n"},
        {"int64 above", wrap("Int64Attribute", "<Name>l</Name><DefaultValue>9223372036854775808</DefaultValue>"), 36, ""},
        {"uint64 max", wrap("UInt64Attribute", "<Name>l</Name><DefaultValue>18446744073709551615</DefaultValue>"), 0,
         D + "<UInt64Attribute>\n\t<Name>l</Name>\n\t<DefaultValue>18446744073709551615</DefaultValue>\n</UInt64Attribute>\n"},
        {"uint64 above", wrap("UInt64Attribute", "<Name>l</Name><DefaultValue>18446744073709551616</DefaultValue>"), 36, ""},
        {"range first, default before name", wrap("Int32Attribute", "<Int32Range><MaxValue>5</MaxValue><MinValue>-5</MinValue></Int32Range><DefaultValue>9</DefaultValue><Name>i</Name><ReadOnly>0</ReadOnly>"), 0,
         D + "<Int32Attribute>\n\t<Int32Range>\n\t\t<MaxValue>5</MaxValue>\n\t\t<MinValue>-5</MinValue>\n\t</Int32Range>\n\t<DefaultValue>9</DefaultValue>\n\t<Name>i</Name>\n\t<ReadOnly>false</ReadOnly>\n</Int32Attribute>\n"},
        {"empty range", "<Int32Range/>", 0, D + "<Int32Range>\n</Int32Range>\n"},
        {"empty range in attribute", wrap("UInt64Attribute", "<Name>l</Name><DefaultValue>1</DefaultValue><UInt64Range></UInt64Range>"), 0,
         D + "<UInt64Attribute>\n\t<Name>l</Name>\n\t<DefaultValue>1</DefaultValue>\n\t<UInt64Range>\n\t</UInt64Range>\n</UInt64Attribute>\n"},
        {"range min above max", "<Int64Range><MinValue>9</MinValue><MaxValue>1</MaxValue></Int64Range>", 0,
         D + "<Int64Range>\n\t<MinValue>9</MinValue>\n\t<MaxValue>1</MaxValue>\n</Int64Range>\n"},
        {"range bound too big", "<Int32Range><MinValue>2147483648</MinValue></Int32Range>", 36, ""},
        {"range bound empty", "<UInt32Range><MaxValue/></UInt32Range>", 35, ""},
        {"second min", "<Int32Range><MinValue>1</MinValue><MinValue>2</MinValue></Int32Range>", 2, ""},
        {"foreign range child", "<Int32Range><Value>1</Value></Int32Range>", 30, ""},
        {"wrong range kind", wrap("Addr32Attribute", "<Name>a</Name><DefaultValue>0x1</DefaultValue><Addr64Range/>"), 30, ""},
        {"empty attribute", "<Int32Attribute></Int32Attribute>", 32, ""},
        {"name without default", wrap("Int32Attribute", "<Name>i</Name>"), 21, ""},
        {"addr32 zero", a32("0x0"), 0, D + "<Addr32Attribute>\n\t<Name>a</Name>\n\t<DefaultValue>0x0</DefaultValue>\n</Addr32Attribute>\n"},
        {"addr32 mixed case 8", a32("0xDeadBeef"), 0, D + "<Addr32Attribute>\n\t<Name>a</Name>\n\t<DefaultValue>0xDeadBeef</DefaultValue>\n</Addr32Attribute>\n"},
        {"addr32 nine digits", a32("0x123456789"), 22, ""},
        {"addr64 nine digits", a64("0x123456789"), 0, D + "<Addr64Attribute>\n\t<Name>a</Name>\n\t<DefaultValue>0x123456789</DefaultValue>\n</Addr64Attribute>\n"},
        {"addr64 seventeen", a64("0x12345678901234567"), 22, ""},
        {"addr prefix only", a32("0x"), 22, ""},
        {"addr capital X", a32("0X1"), 22, ""},
        {"addr without prefix", a32("1234"), 22, ""},
        {"addr leading blank", a32(" 0x1"), 22, ""},
        {"addr trailing blank", a32("0x1 "), 22, ""},
        {"addr empty", a32(""), 22, ""},
        {"addr range", "<Addr32Range><MaxValue>0xF</MaxValue></Addr32Range>", 0, D + "<Addr32Range>\n\t<MaxValue>0xF</MaxValue>\n</Addr32Range>\n"},
        {"addr range bad bound", "<Addr64Range><MinValue>0xg</MinValue></Addr64Range>", 22, ""},
    };
    check_table(cases);
}

// Float texts go through is_float_form, atofloat and to_float and are written with seven
// significant digits, doubles with fourteen. Unlike string attributes, these children must follow
// their sequence: ReadOnly before Mutable gives 10 and DefaultValue before Name gives 21.
TEST(DocumentTable, FloatAndDoubleElements)
{
    // FloatAttribute and DoubleAttribute builders named f and d, mirroring the integer helpers.
    auto f = [](const char* v) { return wrap("FloatAttribute", std::string("<Name>f</Name><DefaultValue>") + v + "</DefaultValue>"); };
    auto fout = [](const char* v) {
        return D + "<FloatAttribute>\n\t<Name>f</Name>\n\t<DefaultValue>" + v + "</DefaultValue>\n</FloatAttribute>\n";
    };
    auto d = [](const char* v) { return wrap("DoubleAttribute", std::string("<Name>d</Name><DefaultValue>") + v + "</DefaultValue>"); };
    auto dout = [](const char* v) {
        return D + "<DoubleAttribute>\n\t<Name>d</Name>\n\t<DefaultValue>" + v + "</DefaultValue>\n</DoubleAttribute>\n";
    };
    // Worked values: 3.4028235e38 lies below 2^128-2^103 and becomes FLT_MAX ("3.402823e+38"),
    // 3.4028236e38 lies above it and becomes "INF"; 7.1e-46 lies above half of 2^-149 and rounds
    // up to "1.401298e-45", 7e-46 rounds to 0; subnormal 1e-40 keeps fewer bits and prints
    // "9.999946e-41". Double 1e400 is beyond range and prints "INF". Spellings refused by
    // is_float_form give 35.
    const Case cases[] = {
        {"tenth", f("0.1"), 0, fout("0.1")},
        {"third", f("0.333333333333"), 0, fout("0.3333333")},
        {"exponent form", f("123456789"), 0, fout("1.234568e+08")},
        {"2^24", f("16777216"), 0, fout("1.677722e+07")},
        {"small", f("1e-05"), 0, fout("1e-05")},
        {"blanks, plus, capital E", f(" +2.5E-3 "), 0, fout("0.0025")},
        {"point first", f(".5"), 0, fout("0.5")},
        {"point last", f("-1."), 0, fout("-1")},
        {"too big for float", f("1e39"), 0, fout("INF")},
        {"too small for float", f("1e-50"), 0, fout("0")},
        {"largest float", f("3.4028234663852886e38"), 0, fout("3.402823e+38")},
        {"rounds down to largest float", f("3.4028235e38"), 0, fout("3.402823e+38")},
        {"rounds up to infinity", f("3.4028236e38"), 0, fout("INF")},
        {"subnormal float", f("1e-40"), 0, fout("9.999946e-41")},
        {"rounds up to smallest subnormal", f("7.1e-46"), 0, fout("1.401298e-45")},
        {"rounds down to zero", f("7e-46"), 0, fout("0")},
        {"INF", f("INF"), 0, fout("INF")},
        {"-INF", f("-INF"), 0, fout("-INF")},
        {"NaN", f("NaN"), 0, fout("NaN")},
        {"+INF", f("+INF"), 35, ""},
        {"inf", f("inf"), 35, ""},
        {"comma", f("1,5"), 35, ""},
        {"two points", f("1.2.3"), 35, ""},
        {"hex float", f("0x1p3"), 35, ""},
        {"lone sign", f("-"), 35, ""},
        {"lone point", f("."), 35, ""},
        {"exponent only", f("e5"), 35, ""},
        {"exponent without digits", f("1e"), 35, ""},
        {"empty", f(""), 35, ""},
        {"double tenth", d("0.1"), 0, dout("0.1")},
        {"double third", d("0.3333333333333333"), 0, dout("0.33333333333333")},
        {"double 123456789", d("123456789"), 0, dout("123456789")},
        {"double eighteen digits", d("123456789012345678"), 0, dout("1.2345678901235e+17")},
        {"double 1e39", d("1e39"), 0, dout("1e+39")},
        {"double 1e-50", d("1e-50"), 0, dout("1e-50")},
        {"double beyond range", d("1e400"), 0, dout("INF")},
        {"sequence, full", wrap("FloatAttribute", "<Name>f</Name><DefaultValue>1</DefaultValue><Mutable>1</Mutable><ReadOnly>0</ReadOnly><FloatRange><MinFloatValue><MinInclusive>0</MinInclusive><MinValue>-1.5</MinValue></MinFloatValue><MaxFloatValue><MaxValue>2</MaxValue></MaxFloatValue></FloatRange>"), 0,
         D + "<FloatAttribute>\n\t<Name>f</Name>\n\t<DefaultValue>1</DefaultValue>\n\t<Mutable>true</Mutable>\n\t<ReadOnly>false</ReadOnly>\n\t<FloatRange>\n\t\t<MinFloatValue>\n\t\t\t<MinInclusive>false</MinInclusive>\n\t\t\t<MinValue>-1.5</MinValue>\n\t\t</MinFloatValue>\n\t\t<MaxFloatValue>\n\t\t\t<MaxValue>2</MaxValue>\n\t\t</MaxFloatValue>\n\t</FloatRange>\n</FloatAttribute>\n"},
        {"read-only before mutable", wrap("FloatAttribute", "<Name>f</Name><DefaultValue>1</DefaultValue><ReadOnly>0</ReadOnly><Mutable>1</Mutable>"), 10, ""},
        {"default before name", wrap("FloatAttribute", "<DefaultValue>1</DefaultValue><Name>f</Name>"), 21, ""},
        {"name only", wrap("DoubleAttribute", "<Name>f</Name>"), 21, ""},
        {"foreign child after default", wrap("DoubleAttribute", "<Name>f</Name><DefaultValue>1</DefaultValue><Foo/>"), 10, ""},
        {"empty float attribute", "<FloatAttribute/>", 32, ""},
        {"empty range", "<DoubleRange/>", 0, D + "<DoubleRange>\n</DoubleRange>\n"},
        {"upper bound only", "<FloatRange><MaxFloatValue><MaxValue>1</MaxValue><MaxInclusive>1</MaxInclusive></MaxFloatValue></FloatRange>", 0,
         D + "<FloatRange>\n\t<MaxFloatValue>\n\t\t<MaxValue>1</MaxValue>\n\t\t<MaxInclusive>true</MaxInclusive>\n\t</MaxFloatValue>\n</FloatRange>\n"},
        {"upper before lower", "<FloatRange><MaxFloatValue><MaxValue>1</MaxValue></MaxFloatValue><MinFloatValue><MinValue>1</MinValue></MinFloatValue></FloatRange>", 10, ""},
        {"bound inclusive only", "<MinFloatValue><MinInclusive>1</MinInclusive></MinFloatValue>", 21, ""},
        {"bound empty", "<MinDoubleValue/>", 32, ""},
        {"bound inclusive twice", "<MaxDoubleValue><MaxInclusive>1</MaxInclusive><MaxInclusive>1</MaxInclusive></MaxDoubleValue>", 2, ""},
        {"bound foreign child", "<MaxDoubleValue><MinValue>1</MinValue></MaxDoubleValue>", 30, ""},
        {"bound bad number", "<MinDoubleValue><MinValue>x</MinValue></MinDoubleValue>", 35, ""},
    };
    check_table(cases);
}

// Structure rows: configurations, blocks and the VEXAOV root, plus the parser's handling of
// prologs, entities and broken input.
TEST(DocumentTable, StructureElements)
{
    // Common start of a Configuration with its required Name and Version; rows append to it and
    // close the element.
    const std::string conf = "<Configuration><Name>c</Name><Version>1</Version>";
    // Rows expect Name, Version and Comments kept with their white space, a blank default read as
    // false, block items kept in document order at any depth, and an error inside nested blocks
    // reported with the inner code 35. Internal entities are expanded and re-escaped; external
    // general, parameter and unparsed entities give 48, while an external subset is simply not
    // loaded. Empty, declaration-only and truncated inputs give 34; a mismatched end tag or
    // undeclared prefix gives 23; content after the root is not read.
    const Case cases[] = {
        {"configuration root", conf + "</Configuration>", 0,
         D + "<Configuration>\n\t<Name>c</Name>\n\t<Version>1</Version>\n</Configuration>\n"},
        {"blanks of texts kept", "<Configuration><Name> c </Name><Version> 1 </Version><Comments>\n x \n</Comments></Configuration>", 0,
         D + "<Configuration>\n\t<Name> c </Name>\n\t<Version> 1 </Version>\n\t<Comments>\n x \n</Comments>\n</Configuration>\n"},
        {"empty default reads false", conf + "<default> </default></Configuration>", 0,
         D + "<Configuration>\n\t<Name>c</Name>\n\t<Version>1</Version>\n\t<default>false</default>\n</Configuration>\n"},
        {"default bad", conf + "<default>no</default></Configuration>", 35, ""},
        {"default before block", conf + "<default>1</default><ConfigBlock><Name>b</Name></ConfigBlock></Configuration>", 10, ""},
        {"second comments", conf + "<Comments/><Comments/></Configuration>", 10, ""},
        {"second name", "<Configuration><Name>c</Name><Name>d</Name><Version>1</Version></Configuration>", 21, ""},
        {"missing version", "<Configuration><Name>c</Name></Configuration>", 21, ""},
        {"empty configuration", "<Configuration/>", 32, ""},
        {"block mixed items kept in order",
         conf + "<ConfigBlock><Name>b</Name><Mutable>1</Mutable><BoolAttribute><Name>x</Name><DefaultValue>0</DefaultValue></BoolAttribute><ConfigBlock><Name>n</Name></ConfigBlock><StringAttribute><Name>s</Name><DefaultValue>v</DefaultValue></StringAttribute></ConfigBlock></Configuration>",
         0,
         D + "<Configuration>\n\t<Name>c</Name>\n\t<Version>1</Version>\n\t<ConfigBlock>\n\t\t<Name>b</Name>\n\t\t<Mutable>true</Mutable>\n"
             "\t\t<BoolAttribute>\n\t\t\t<Name>x</Name>\n\t\t\t<DefaultValue>false</DefaultValue>\n\t\t</BoolAttribute>\n"
             "\t\t<ConfigBlock>\n\t\t\t<Name>n</Name>\n\t\t</ConfigBlock>\n"
             "\t\t<StringAttribute>\n\t\t\t<Name>s</Name>\n\t\t\t<DefaultValue>v</DefaultValue>\n\t\t</StringAttribute>\n"
             "\t</ConfigBlock>\n</Configuration>\n"},
        {"block starts with mutable", "<ConfigBlock><Mutable>1</Mutable><Name>b</Name></ConfigBlock>", 21, ""},
        {"range directly in block", "<ConfigBlock><Name>b</Name><Int32Range/></ConfigBlock>", 10, ""},
        {"text between blocks", conf + "<ConfigBlock><Name>b</Name></ConfigBlock>x<ConfigBlock><Name>c</Name></ConfigBlock></Configuration>", 10, ""},
        {"error inside nested item", "<ConfigBlock><Name>b</Name><ConfigBlock><Name>n</Name><Int32Attribute><Name>i</Name><DefaultValue>x</DefaultValue></Int32Attribute></ConfigBlock></ConfigBlock>", 35, ""},
        {"block attribute", "<ConfigBlock id=\"7\"><Name>b</Name></ConfigBlock>", 39, ""},
        {"vexaov empty", "<VEXAOV/>", 32, ""},
        {"vexaov without configuration", "<VEXAOV><ConfigBlock><Name>b</Name></ConfigBlock></VEXAOV>", 21, ""},
        {"vexaov two configurations", "<VEXAOV>" + conf + "</Configuration>" + conf + "</Configuration></VEXAOV>", 10, ""},
        {"vexaov", "<VEXAOV>" + conf + "</Configuration></VEXAOV>", 0,
         D + "<VEXAOV>\n\t<Configuration>\n\t\t<Name>c</Name>\n\t\t<Version>1</Version>\n\t</Configuration>\n</VEXAOV>\n"},
        {"content after the root is not read", "<VEXAOV>" + conf + "</Configuration></VEXAOV><junk>&undefined;<", 0, ""},
        {"comments and PIs skipped", "<?xml version=\"1.0\"?><!-- c --><VEXAOV><?pi x?>" + conf + "<!--x--></Configuration></VEXAOV>", 0, ""},
        {"internal entity expanded", "<!DOCTYPE VEXAOV [<!ENTITY e \"E&amp;\">]><StringAttribute><Name>&e;&e;</Name><DefaultValue/></StringAttribute>", 0,
         D + "<StringAttribute>\n\t<Name>E&amp;E&amp;</Name>\n\t<DefaultValue></DefaultValue>\n</StringAttribute>\n"},
        {"external entity refused", "<!DOCTYPE VEXAOV [<!ENTITY e SYSTEM \"/etc/passwd\">]><StringAttribute><Name>&e;</Name><DefaultValue/></StringAttribute>", 48, ""},
        {"external subset not loaded", "<!DOCTYPE StringAttribute SYSTEM \"/etc/passwd\"><StringAttribute><Name>a</Name><DefaultValue/></StringAttribute>", 0, ""},
        {"external parameter entity refused", "<!DOCTYPE StringAttribute [<!ENTITY % p SYSTEM \"/etc/passwd\"> %p;]><StringAttribute><Name>a</Name><DefaultValue/></StringAttribute>", 48, ""},
        {"unparsed entity refused", "<!DOCTYPE StringAttribute [<!NOTATION n SYSTEM \"x\"><!ENTITY u SYSTEM \"x\" NDATA n>]><StringAttribute><Name>a</Name><DefaultValue/></StringAttribute>", 48, ""},
        {"empty input", "", 34, ""},
        {"declaration only", "<?xml version=\"1.0\"?>\n", 34, ""},
        {"truncated", "<VEXAOV><Configuration><Name>c</Na", 34, ""},
        {"mismatched end tag", "<VEXAOV><Configuration></VEXAOV>", 23, ""},
        {"undeclared prefix", "<p:VEXAOV/>", 23, ""},
    };
    check_table(cases);
}

// The configuration reader accepts only "VEXAOV" as the root.
TEST(DocumentTable, RootOfConfigurationReader)
{
    // Each row pairs a document with the code expected from the VEXAOV reader.
    const struct {
        const char* input;
        int code;
    } cases[] = {
        {"<Configuration><Name>c</Name><Version>1</Version></Configuration>", 16},
        {"<VEXAOV xmlns=\"urn:x\"><Configuration><Name>c</Name><Version>1</Version></Configuration></VEXAOV>", 16},
        {"<VEXAOV xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"ov.xsd\"><Configuration><Name>c</Name><Version>1</Version></Configuration></VEXAOV>", 0},
        {"<VEXAOV><Configuration><Name>c</Name><Version>1</Version></Configuration></VEXAOV>trailing", 0},
    };
    for (const auto& c : cases) {
        lmx::elmx_error err = -1;
        // Reads through the typed root class rather than the generic c_VEXAOV_2 used by the tables
        // above.
        vexaov::c_VEXAOV root(std::string(c.input), &err);
        EXPECT_EQ(err, c.code) << c.input;
    }
    lmx::elmx_error err = -1;
    // A typed reader given another element as root also gives 16, here a PathAttribute handed to
    // the StringAttribute reader.
    vexaov::c_StringAttribute s(std::string("<PathAttribute><Name>a</Name><DefaultValue/></PathAttribute>"), &err);
    EXPECT_EQ(err, 16);
}

} // namespace
