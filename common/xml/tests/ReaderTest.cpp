// The pull reader on its own: items, attributes with their decoded values, leaf values and white-space modes.
#include "common/xml/LmxReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The reader skips the declaration and the comment. It decodes entity and character references in
// attribute values, resolves a prefix to its uri through xmlns, and does not list the xmlns
// declaration itself.
TEST(Reader, ItemsAttributesAndValues)
{
    const std::string doc =
        "<?xml version=\"1.0\"?>\n<!-- c -->\n<root xmlns:x=\"urn:x\" a=\"1 &amp; &#50;\" x:b=\"q\">\n"
        "  <leaf> one\n two </leaf>\n  <x:q/>\n</root>tail";
    lmx::c_xml_reader r(doc.data(), doc.size());
    ASSERT_EQ(r.next_item(), 0);
    ASSERT_TRUE(r.at_start("root"));
    ASSERT_EQ(r.attributes().size(), 2u);
    EXPECT_EQ(r.attributes()[0].name, "a");
    EXPECT_EQ(r.attributes()[0].value, "1 & 2");
    EXPECT_EQ(r.attributes()[0].uri, "");
    EXPECT_EQ(r.attributes()[1].name, "b");
    EXPECT_EQ(r.attributes()[1].uri, "urn:x");

    ASSERT_EQ(r.next_item(), 0);
    ASSERT_TRUE(r.at_start("leaf"));
    std::string value;
    // Collapse mode folds the line end and its surrounding spaces into one space and trims both
    // ends. After the value is read, the reader sits at the leaf's end.
    ASSERT_EQ(r.get_value(value, lmx::whitespace::collapse), 0);
    EXPECT_EQ(value, "one two");
    EXPECT_TRUE(r.at_end());

    ASSERT_EQ(r.next_item(), 0);
    EXPECT_TRUE(r.at_start());
    EXPECT_TRUE(r.qualified());
    // The prefixed empty element counts as a start, but matching by plain name fails because the
    // element is qualified.
    EXPECT_FALSE(r.at_start("q"));
    // The empty element also gives its own end item.
    ASSERT_EQ(r.next_item(), 0);
    EXPECT_TRUE(r.at_end());
    ASSERT_EQ(r.next_item(), 0);
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(r.name(), "root");
    ASSERT_EQ(r.next_item(), 0);  // nothing after the root is read
    EXPECT_TRUE(r.at_eof());
}

// The end tag does not match its start tag. The error comes back from get_value, from every later
// next_item, and from last_error.
TEST(Reader, ErrorsAreStickyAndRecorded)
{
    const std::string doc = "<root><a>x</b></root>";
    lmx::c_xml_reader r(doc.data(), doc.size());
    ASSERT_EQ(r.next_item(), 0);
    ASSERT_EQ(r.next_item(), 0);
    std::string value;
    EXPECT_EQ(r.get_value(value, lmx::whitespace::preserve), lmx::ELMX_NOT_WELL_FORMED);
    EXPECT_EQ(r.next_item(), lmx::ELMX_NOT_WELL_FORMED);
    EXPECT_EQ(r.last_error(), lmx::ELMX_NOT_WELL_FORMED);
}

} // namespace
