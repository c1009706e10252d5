// Behaviour of the element classes built in memory: order lists, presence, choices, lists and copies.
#include "common/xml/ConfigXml.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace vexaov;

namespace {

// Each marshal to text begins with this declaration line, so every expected document below is this
// string followed by the element body.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Marshals the element into a fresh string and records a non-fatal failure if the code is not 0;
// it still returns whatever text was produced, so the caller's comparison shows what differs.
template <class T>
std::string written(const T& element)
{
    std::string text;
    EXPECT_EQ(element.marshal(&text), 0);
    return text;
}

// The order list records each child where it was first set; setting it again leaves it in place,
// and unsetting drops its entry and moves every later child down one place.
TEST(ElementClass, OrderListKeepsFirstSetOrderAndClosesGaps)
{
    c_StringAttribute s;
    s.set_ReadOnly(true);
    s.set_Name("n");
    s.set_DefaultValue("v");
    s.set_Name("m");  // set again: keeps its place
    // Three different children were set, so there are three entries even though Name was set
    // twice.
    EXPECT_EQ(s.sizeorder(), 3u);
    // As these tests use it, getorder given a plain index yields the child at that place, and
    // given a tag yields that tag's place.
    EXPECT_EQ(s.getorder(0), c_StringAttribute::e_ReadOnly);
    EXPECT_EQ(s.getorder(c_StringAttribute::e_Name), 1);
    // Children are written in order-list order: ReadOnly, Name, DefaultValue.
    EXPECT_EQ(written(s), kDeclaration + "<StringAttribute>\n\t<ReadOnly>true</ReadOnly>\n\t<Name>m</Name>\n\t<DefaultValue>v</DefaultValue>\n</StringAttribute>\n");
    s.unset_ReadOnly();
    EXPECT_FALSE(s.isset_ReadOnly());
    EXPECT_TRUE(s.get_ReadOnly());  // the value stays
    // -1 marks a child that is not in the order list; DefaultValue moves from place 2 to place 1.
    EXPECT_EQ(s.getorder(c_StringAttribute::e_ReadOnly), -1);
    EXPECT_EQ(s.getorder(c_StringAttribute::e_DefaultValue), 1);
    // With only Name and DefaultValue left, the occurrence check still passes.
    EXPECT_TRUE(s.is_occurs_ok());

    c_Int32Range r;
    r.set_MinValue(1);
    r.set_MaxValue(2);
    // After the first of the two bounds is unset, MaxValue moves to place 0.
    r.unset_MinValue();
    EXPECT_EQ(r.getorder(c_Int32Range::e_MinValue), -1);
    EXPECT_EQ(r.getorder(c_Int32Range::e_MaxValue), 0);

    c_MinFloatValue b;
    b.set_MinInclusive(true);
    b.set_MinValue(2.5f);
    // The float 2.5 is written as 2.5, after MinInclusive because MinInclusive was set first.
    EXPECT_EQ(written(b), kDeclaration + "<MinFloatValue>\n\t<MinInclusive>true</MinInclusive>\n\t<MinValue>2.5</MinValue>\n</MinFloatValue>\n");
    b.unset_MinInclusive();
    EXPECT_EQ(b.getorder(c_MinFloatValue::e_MinInclusive), -1);
    // Two children were set and one was unset, which leaves one entry.
    EXPECT_EQ(b.sizeorder(), 1u);
}

// The writer outputs whatever the object holds. It writes empty elements and elements that fail
// the occurrence check, and it writes a default value that is not an address.
TEST(ElementClass, WriterWritesWhatIsHeldWithoutChecks)
{
    c_StringAttribute empty;
    EXPECT_EQ(written(empty), kDeclaration + "<StringAttribute>\n</StringAttribute>\n");

    c_StringAttribute partial;
    partial.set_Name("n");
    partial.set_Mutable(false);
    // Name and Mutable alone fail the occurrence check, yet the write below still returns 0.
    EXPECT_FALSE(partial.is_occurs_ok());
    EXPECT_EQ(written(partial), kDeclaration + "<StringAttribute>\n\t<Name>n</Name>\n\t<Mutable>false</Mutable>\n</StringAttribute>\n");

    c_Addr32Attribute a;
    a.set_DefaultValue("not an address");
    a.get_Addr32Range();  // the non-constant getter makes the range a child
    EXPECT_TRUE(a.isset_Addr32Range());
    EXPECT_EQ(written(a), kDeclaration + "<Addr32Attribute>\n\t<DefaultValue>not an address</DefaultValue>\n\t<Addr32Range>\n\t</Addr32Range>\n</Addr32Attribute>\n");

    c_FloatAttribute f;  // sequence: Name and DefaultValue always written
    f.get_FloatRange();
    // In this sequence, an unset Name is written as an empty pair and an unset float as 0.
    EXPECT_EQ(written(f), kDeclaration + "<FloatAttribute>\n\t<Name></Name>\n\t<DefaultValue>0</DefaultValue>\n\t<FloatRange>\n\t</FloatRange>\n</FloatAttribute>\n");

    c_Configuration c;
    c.set_Name("c");
    c.set_Comments("x");
    // Unsetting keeps the stored value (Comments still reads "x"), but the child is left out of
    // the written document.
    c.unset_Comments();
    c.set_default(true);
    c.unset_default();
    // After set and unset, default reads false; ReadOnly above kept true after being unset.
    EXPECT_FALSE(c.get_default());
    EXPECT_EQ(c.get_Comments(), "x");
    EXPECT_FALSE(c.is_occurs_ok());
    // Version was never set, yet it is written as an empty pair. Comments is omitted because it
    // was unset.
    EXPECT_EQ(written(c), kDeclaration + "<Configuration>\n\t<Name>c</Name>\n\t<Version></Version>\n</Configuration>\n");

    c_EnumAttribute e;
    e.set_Name("e");
    e.set_DefaultValue("a");
    EXPECT_EQ(written(e), kDeclaration + "<EnumAttribute>\n\t<Name>e</Name>\n\t<DefaultValue>a</DefaultValue>\n</EnumAttribute>\n");
}

// The choice holder reports e_none until the non-constant getter of an alternative selects that
// alternative.
TEST(ElementClass, ChoiceSelectsReplacesAndReleases)
{
    c_anon_StringAttribute item;
    EXPECT_EQ(item.get_choice(), c_anon_StringAttribute::e_none);
    item.get_StringAttribute().set_Name("s");
    EXPECT_EQ(item.get_choice(), c_anon_StringAttribute::e_StringAttribute);
    const c_StringAttribute* held = &item.get_StringAttribute();

    c_StringAttribute other;
    other.set_Name("t");
    other.set_DefaultValue("u");
    // Assigning the alternative that is already chosen copies into the held object, whose address
    // does not change. The argument is not modified.
    EXPECT_EQ(&item.assign_StringAttribute(other), held);  // same alternative: same held object
    EXPECT_EQ(item.get_StringAttribute().get_Name(), "t");
    EXPECT_EQ(other.get_Name(), "t");

    c_BoolAttribute& b = item.get_BoolAttribute();  // switching discards the string attribute
    EXPECT_EQ(item.get_choice(), 11);
    // A newly selected alternative starts with an empty order list.
    EXPECT_EQ(b.sizeorder(), 0u);
    const c_anon_StringAttribute& citem = item;
    EXPECT_EQ(citem.get_StringAttribute().get_Name(), "");  // not chosen: an empty element, never a wild one

    item.release_choice();
    EXPECT_EQ(item.get_choice(), c_anon_StringAttribute::e_none);

    // This root choice has nothing selected. A write to a stream returns 7 and outputs only the
    // declaration.
    c_VEXAOV_2 doc;
    EXPECT_FALSE(doc.is_occurs_ok());
    std::ostringstream os;
    EXPECT_EQ(doc.marshal(os), 7);
    EXPECT_EQ(os.str(), kDeclaration);
    // Selecting Int32Range through its getter makes it the root element that gets written.
    doc.get_Int32Range().set_MaxValue(-3);
    EXPECT_EQ(doc.get_choice(), c_VEXAOV_2::e_Int32Range);
    EXPECT_EQ(written(doc), kDeclaration + "<Int32Range>\n\t<MaxValue>-3</MaxValue>\n</Int32Range>\n");
}

TEST(ElementClass, BlocksAndListsCopyDeeplyAndKeepOrder)
{
    c_ConfigBlock block;  // Name never set
    // The non-constant getter grows the list so that the index exists: index 2 on an empty list
    // gives 3 items, and the two new ones have nothing chosen.
    block.get_anon_StringAttribute(2).get_Int64Attribute().set_DefaultValue(-5);  // grows the list to 3
    EXPECT_EQ(block.size_anon_StringAttribute(), 3u);
    block.insert_anon_StringAttribute(0);
    block.insert_anon_StringAttribute(99);
    // Inserting at 0 pushes the Int64 item from index 2 to 3. Inserting at 99, past the end, still
    // adds exactly one item, which makes 5.
    EXPECT_EQ(block.size_anon_StringAttribute(), 5u);
    EXPECT_EQ(block.get_anon_StringAttribute(3).get_choice(), c_anon_StringAttribute::e_Int64Attribute);
    block.append_anon_StringAttribute();
    // assign_ConfigBlock returns the held copy, so set_Name names the nested block and not the
    // temporary.
    block.back_anon_StringAttribute().assign_ConfigBlock(c_ConfigBlock()).set_Name("inner");
    // Removing an empty item at the front leaves 5 items, and the Int64 item is back at index 2.
    block.delete_anon_StringAttribute(0);
    EXPECT_FALSE(block.is_occurs_ok());

    c_ConfigBlock copy(block);
    EXPECT_TRUE(copy.is_occurs_ok());  // a copy has Name present
    EXPECT_FALSE(copy.isset_Mutable());
    // The copy is deep, so changing the original leaves the copy's value at -5.
    block.get_anon_StringAttribute(2).get_Int64Attribute().set_DefaultValue(7);
    EXPECT_EQ(copy.get_anon_StringAttribute(2).get_Int64Attribute().get_DefaultValue(), -5);
    // Items with nothing chosen write nothing.
    EXPECT_EQ(written(copy), kDeclaration + "<ConfigBlock>\n\t<Name></Name>\n\t<Int64Attribute>\n\t\t<DefaultValue>-5</DefaultValue>\n\t</Int64Attribute>\n"
                                 "\t<ConfigBlock>\n\t\t<Name>inner</Name>\n\t</ConfigBlock>\n</ConfigBlock>\n");

    c_ConfigBlock none;
    // On an empty list, back and the constant getter throw instead of growing the list as the
    // non-constant getter does.
    EXPECT_THROW(none.back_anon_StringAttribute(), std::out_of_range);
    EXPECT_THROW(static_cast<const c_ConfigBlock&>(none).get_anon_StringAttribute(0), std::out_of_range);

    c_ConfigBlock cleared(copy);
    cleared.set_Mutable(true);
    // Clearing the list leaves other children such as Mutable as they were.
    cleared.clear_anon_StringAttribute();
    EXPECT_EQ(cleared.size_anon_StringAttribute(), 0u);
    EXPECT_TRUE(cleared.isset_Mutable());
    // reset drops every child, including the Name presence that the copy had, so the occurrence
    // check fails again.
    cleared.reset();
    EXPECT_FALSE(cleared.isset_Mutable());
    EXPECT_FALSE(cleared.is_occurs_ok());

    c_Configuration conf;
    conf.append_ConfigBlock();
    conf.back_ConfigBlock().set_Name("b");
    // Assigning at index 2 on a one-item list grows the list to 3 and stores a copy of the
    // five-item block.
    conf.assign_ConfigBlock(2, copy);
    EXPECT_EQ(conf.size_ConfigBlock(), 3u);
    EXPECT_EQ(conf.get_ConfigBlock(2).size_anon_StringAttribute(), 5u);
    c_VEXAOV root;
    // The returned reference is the root's own copy, so setting Version on it leaves conf
    // unchanged.
    root.assign_Configuration(conf).set_Version("9");
    EXPECT_TRUE(root.is_occurs_ok());
    EXPECT_EQ(conf.get_Version(), "");  // the argument is left unchanged
    c_VEXAOV rootCopy = root;
    EXPECT_EQ(rootCopy.get_Configuration().get_ConfigBlock(0).get_Name(), "b");
    EXPECT_TRUE(rootCopy.get_Configuration().is_occurs_ok());
}

// A copy marks required children present, while optional children keep the state they had in the
// source.
TEST(ElementClass, FloatCopiesMarkRequiredChildrenPresent)
{
    c_DoubleAttribute d;
    d.set_Mutable(true);
    c_DoubleAttribute copy(d);
    EXPECT_TRUE(copy.is_occurs_ok());
    EXPECT_TRUE(copy.isset_Mutable());
    EXPECT_FALSE(copy.isset_DoubleRange());

    c_FloatRange r;
    r.get_MinFloatValue().set_MinValue(1);
    r.get_MaxFloatValue().set_MaxValue(2);
    // MaxFloatValue keeps its value in r but is no longer present.
    r.unset_MaxFloatValue();
    c_FloatRange rcopy(r);
    EXPECT_TRUE(rcopy.isset_MinFloatValue());
    EXPECT_EQ(rcopy.get_MaxFloatValue().sizeorder(), 0u);  // an absent bound is not copied
}

} // namespace
