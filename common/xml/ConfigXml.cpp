/*
 * Out-of-line parts of the configuration XML binding: integer limit tables, child writing and
 * reading for the text, bool and enum attribute bases, the two choice tables, and the container
 * and root classes. Writing starts at a class's marshal, which wraps marshal_child_elements in a
 * start and an end tag. Reading passes through lmx::read_element into unmarshal_body, which takes
 * children in a fixed order and moves the reader on with next_item after each. Items and any-root
 * documents are c_choice objects whose indexes are positions in item_table() or document_table(),
 * so those tables must stay in step with the enums in ConfigXml.h.
 */
#include "common/xml/ConfigXml.h"

namespace vexaov {

// Limits of the integer children, one pair per child of each element, compared exactly with value texts.
const lmx::c_big_int limit_22_min("-2147483648"), limit_22_max("2147483647");
const lmx::c_big_int limit_23_min("-2147483648"), limit_23_max("2147483647");
const lmx::c_big_int limit_27_min("-2147483648"), limit_27_max("2147483647");
// The unsigned kinds start at 0, so a text such as "-1" is below the minimum; because the bounds
// are big integers, they also catch "4294967296" as one above the 32-bit maximum instead of
// letting it wrap.
const lmx::c_big_int limit_33_min("0"), limit_33_max("4294967295");
const lmx::c_big_int limit_34_min("0"), limit_34_max("4294967295");
const lmx::c_big_int limit_38_min("0"), limit_38_max("4294967295");
const lmx::c_big_int limit_44_min("-9223372036854775808"), limit_44_max("9223372036854775807");
const lmx::c_big_int limit_45_min("-9223372036854775808"), limit_45_max("9223372036854775807");
const lmx::c_big_int limit_49_min("-9223372036854775808"), limit_49_max("9223372036854775807");
const lmx::c_big_int limit_55_min("0"), limit_55_max("18446744073709551615");
const lmx::c_big_int limit_56_min("0"), limit_56_max("18446744073709551615");
const lmx::c_big_int limit_60_min("0"), limit_60_max("18446744073709551615");
// Both patterns need a lowercase 0x prefix before the hexadecimal digits, so "0x1F" fits while
// "0X1F" does not; the second pattern allows up to 16 digits instead of 8.
const lmx::c_pattern limit_0_p0("0x[0-9a-fA-F]{1,8}");
const lmx::c_pattern limit_1_p0("0x[0-9a-fA-F]{1,16}");

namespace xml_detail {

// Per kind: (min, max) of range MinValue, of range MaxValue, of DefaultValue.
const lmx::c_big_int* const int32_limits[6] = {&limit_22_min, &limit_22_max, &limit_23_min,
                                               &limit_23_max, &limit_27_min, &limit_27_max};
// Every table has this layout, so uint32_limits[4] and [5], the DefaultValue pair, point to 0 and
// 4294967295.
const lmx::c_big_int* const uint32_limits[6] = {&limit_33_min, &limit_33_max, &limit_34_min,
                                                &limit_34_max, &limit_38_min, &limit_38_max};
const lmx::c_big_int* const int64_limits[6] = {&limit_44_min, &limit_44_max, &limit_45_min,
                                               &limit_45_max, &limit_49_min, &limit_49_max};
const lmx::c_big_int* const uint64_limits[6] = {&limit_55_min, &limit_55_max, &limit_56_min,
                                                &limit_56_max, &limit_60_min, &limit_60_max};

// Writes the children in the sequence held in m_order. A child that was never set or read is left
// out, and the written order follows m_order rather than the enum.
lmx::elmx_error text_attribute::marshal_child_elements(lmx::c_xml_writer& w, const char* element) const
{
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        lmx::elmx_error e = lmx::ELMX_OK;
        switch (m_order.at(i)) {
        case e_Name: e = w.leaf("Name", m_Name); break;
        case e_DefaultValue: e = w.leaf("DefaultValue", m_DefaultValue); break;
        case e_Mutable: w.leaf("Mutable", m_Mutable); break;
        case e_ReadOnly: w.leaf("ReadOnly", m_ReadOnly); break;
        // A value in m_order that names no child of this element is reported as ELMX_BAD_CHOICE
        // under the given element name.
        default: e = w.handle_error(lmx::ELMX_BAD_CHOICE, element); break;
        }
        // The first failing child ends the loop, so the children after it are not written.
        if (e != lmx::ELMX_OK)
            return e;
    }
    return lmx::ELMX_OK;
}

// Hands read_all_body the child names, m_order and a callback that reads one child into its
// member. The callback's child value is matched against the e_ constants, so the names table has
// to list the names in the order of those constants.
bool text_attribute::unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err,
                                    const char* element)
{
    static const char* const names[4] = {"Name", "DefaultValue", "Mutable", "ReadOnly"};
    return lmx::read_all_body(r, elname, err, element, names, m_order, 3u, [&](std::uint32_t child) {
        switch (child) {
        case e_Name: return lmx::read_text(r, m_Name);
        case e_DefaultValue: return lmx::read_text(r, m_DefaultValue);
        case e_Mutable: return lmx::read_boolean(r, m_Mutable);
        // Every other value falls to ReadOnly, the fourth name.
        default: return lmx::read_boolean(r, m_ReadOnly);
        }
    });
}

// m_order is swapped together with the values, so each object's record of which children are
// present stays true to the values it holds.
void bool_attribute::swap_members(bool_attribute& o)
{
    std::swap(m_order, o.m_order);
    std::swap(m_Name, o.m_Name);
    std::swap(m_DefaultValue, o.m_DefaultValue);
    std::swap(m_Mutable, o.m_Mutable);
    std::swap(m_ReadOnly, o.m_ReadOnly);
    std::swap(m_ValueDescription, o.m_ValueDescription);
}

// Same walk over m_order as for text attributes, with ValueDescription as a fifth, optional child.
lmx::elmx_error bool_attribute::marshal_child_elements(lmx::c_xml_writer& w, const char* element) const
{
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        lmx::elmx_error e = lmx::ELMX_OK;
        switch (m_order.at(i)) {
        case e_Name: e = w.leaf("Name", m_Name); break;
        case e_DefaultValue: w.leaf("DefaultValue", m_DefaultValue); break;
        case e_Mutable: w.leaf("Mutable", m_Mutable); break;
        case e_ReadOnly: w.leaf("ReadOnly", m_ReadOnly); break;
        case e_ValueDescription: e = w.leaf("ValueDescription", m_ValueDescription); break;
        default: e = w.handle_error(lmx::ELMX_BAD_CHOICE, element); break;
        }
        if (e != lmx::ELMX_OK)
            return e;
    }
    return lmx::ELMX_OK;
}

bool bool_attribute::unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err,
                                    const char* element)
{
    // Positions 0 to 4 match e_Name to e_ValueDescription in bool_attribute.
    static const char* const names[5] = {"Name", "DefaultValue", "Mutable", "ReadOnly", "ValueDescription"};
    return lmx::read_all_body(r, elname, err, element, names, m_order, 3u, [&](std::uint32_t child) {
        switch (child) {
        case e_Name: return lmx::read_text(r, m_Name);
        case e_DefaultValue: return lmx::read_boolean(r, m_DefaultValue);
        case e_Mutable: return lmx::read_boolean(r, m_Mutable);
        case e_ReadOnly: return lmx::read_boolean(r, m_ReadOnly);
        // The default branch reads ValueDescription, the fifth name, as text.
        default: return lmx::read_text(r, m_ValueDescription);
        }
    });
}

// Swaps all seven members, m_order included.
void enum_attribute::swap_members(enum_attribute& o)
{
    std::swap(m_order, o.m_order);
    std::swap(m_Name, o.m_Name);
    std::swap(m_DefaultValue, o.m_DefaultValue);
    std::swap(m_EnumValues, o.m_EnumValues);
    std::swap(m_Mutable, o.m_Mutable);
    std::swap(m_ReadOnly, o.m_ReadOnly);
    std::swap(m_AllowMultiple, o.m_AllowMultiple);
}

// EnumValues and DefaultValue are written as plain text; nothing here checks that the default is
// one of the listed values.
lmx::elmx_error enum_attribute::marshal_child_elements(lmx::c_xml_writer& w, const char* element) const
{
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        lmx::elmx_error e = lmx::ELMX_OK;
        switch (m_order.at(i)) {
        case e_Name: e = w.leaf("Name", m_Name); break;
        case e_DefaultValue: e = w.leaf("DefaultValue", m_DefaultValue); break;
        case e_EnumValues: e = w.leaf("EnumValues", m_EnumValues); break;
        case e_Mutable: w.leaf("Mutable", m_Mutable); break;
        case e_ReadOnly: w.leaf("ReadOnly", m_ReadOnly); break;
        case e_AllowMultiple: w.leaf("AllowMultiple", m_AllowMultiple); break;
        default: e = w.handle_error(lmx::ELMX_BAD_CHOICE, element); break;
        }
        if (e != lmx::ELMX_OK)
            return e;
    }
    return lmx::ELMX_OK;
}

bool enum_attribute::unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err,
                                    const char* element)
{
    // Positions 0 to 5 match e_Name to e_AllowMultiple in enum_attribute.
    static const char* const names[6] = {"Name", "DefaultValue", "EnumValues", "Mutable", "ReadOnly", "AllowMultiple"};
    return lmx::read_all_body(r, elname, err, element, names, m_order, 7u, [&](std::uint32_t child) {
        switch (child) {
        case e_Name: return lmx::read_text(r, m_Name);
        case e_DefaultValue: return lmx::read_text(r, m_DefaultValue);
        case e_EnumValues: return lmx::read_text(r, m_EnumValues);
        case e_Mutable: return lmx::read_boolean(r, m_Mutable);
        case e_ReadOnly: return lmx::read_boolean(r, m_ReadOnly);
        // AllowMultiple, the sixth name, takes the default branch.
        default: return lmx::read_boolean(r, m_AllowMultiple);
        }
    });
}

} // namespace xml_detail

// ---- choice tables ----

namespace {

// Alternatives for one item of a ConfigBlock. Each table position equals the
// c_anon_StringAttribute enum value (position 13 is ConfigBlock), so lookup results and select
// indexes mean the same thing.
const lmx::c_alternative* item_table()
{
    // Built once, on the first call; every later call returns the same array.
    static const lmx::c_alternative table[14] = {
        lmx::alternative_of<c_StringAttribute>("StringAttribute"),
        lmx::alternative_of<c_PathAttribute>("PathAttribute"),
        lmx::alternative_of<c_FileAttribute>("FileAttribute"),
        lmx::alternative_of<c_Int32Attribute>("Int32Attribute"),
        lmx::alternative_of<c_UInt32Attribute>("UInt32Attribute"),
        lmx::alternative_of<c_Int64Attribute>("Int64Attribute"),
        lmx::alternative_of<c_UInt64Attribute>("UInt64Attribute"),
        lmx::alternative_of<c_Addr32Attribute>("Addr32Attribute"),
        lmx::alternative_of<c_Addr64Attribute>("Addr64Attribute"),
        lmx::alternative_of<c_FloatAttribute>("FloatAttribute"),
        lmx::alternative_of<c_DoubleAttribute>("DoubleAttribute"),
        lmx::alternative_of<c_BoolAttribute>("BoolAttribute"),
        lmx::alternative_of<c_EnumAttribute>("EnumAttribute"),
        lmx::alternative_of<c_ConfigBlock>("ConfigBlock"),
    };
    return table;
}

// All 28 global elements, in the order of c_VEXAOV_2's enum: position 27 is VEXAOV, and the value
// after the end, 28, is e_none.
const lmx::c_alternative* document_table()
{
    static const lmx::c_alternative table[28] = {
        lmx::alternative_of<c_StringAttribute>("StringAttribute"),
        lmx::alternative_of<c_PathAttribute>("PathAttribute"),
        lmx::alternative_of<c_FileAttribute>("FileAttribute"),
        lmx::alternative_of<c_Int32Range>("Int32Range"),
        lmx::alternative_of<c_Int32Attribute>("Int32Attribute"),
        lmx::alternative_of<c_UInt32Range>("UInt32Range"),
        lmx::alternative_of<c_UInt32Attribute>("UInt32Attribute"),
        lmx::alternative_of<c_Int64Range>("Int64Range"),
        lmx::alternative_of<c_Int64Attribute>("Int64Attribute"),
        lmx::alternative_of<c_UInt64Range>("UInt64Range"),
        lmx::alternative_of<c_UInt64Attribute>("UInt64Attribute"),
        lmx::alternative_of<c_Addr32Range>("Addr32Range"),
        lmx::alternative_of<c_Addr32Attribute>("Addr32Attribute"),
        lmx::alternative_of<c_Addr64Range>("Addr64Range"),
        lmx::alternative_of<c_Addr64Attribute>("Addr64Attribute"),
        lmx::alternative_of<c_MinFloatValue>("MinFloatValue"),
        lmx::alternative_of<c_MaxFloatValue>("MaxFloatValue"),
        lmx::alternative_of<c_FloatRange>("FloatRange"),
        lmx::alternative_of<c_FloatAttribute>("FloatAttribute"),
        lmx::alternative_of<c_MinDoubleValue>("MinDoubleValue"),
        lmx::alternative_of<c_MaxDoubleValue>("MaxDoubleValue"),
        lmx::alternative_of<c_DoubleRange>("DoubleRange"),
        lmx::alternative_of<c_DoubleAttribute>("DoubleAttribute"),
        lmx::alternative_of<c_BoolAttribute>("BoolAttribute"),
        lmx::alternative_of<c_EnumAttribute>("EnumAttribute"),
        lmx::alternative_of<c_ConfigBlock>("ConfigBlock"),
        lmx::alternative_of<c_Configuration>("Configuration"),
        lmx::alternative_of<c_VEXAOV>("VEXAOV"),
    };
    return table;
}

} // namespace

// ---- c_anon_StringAttribute ----

c_anon_StringAttribute::c_anon_StringAttribute() : m_choice(item_table(), e_none) {}

// Copies first and swaps afterwards, so *this changes only once the copy of other exists.
c_anon_StringAttribute& c_anon_StringAttribute::operator=(const c_anon_StringAttribute& other)
{
    c_anon_StringAttribute copy(other);
    swap(copy);
    return *this;
}

// Defined here rather than through VEXAOV_CHOICE_ALTERNATIVE because held<c_ConfigBlock> needs a
// static c_ConfigBlock, and c_ConfigBlock is still incomplete where c_anon_StringAttribute is
// declared.
const c_ConfigBlock& c_anon_StringAttribute::get_ConfigBlock() const
{
    return held<c_ConfigBlock>(e_ConfigBlock);
}

c_ConfigBlock& c_anon_StringAttribute::get_ConfigBlock()
{
    // Selecting makes ConfigBlock the held alternative, so calling this on a non-const item
    // changes what that item writes.
    return *static_cast<c_ConfigBlock*>(m_choice.select(e_ConfigBlock));
}

c_ConfigBlock& c_anon_StringAttribute::assign_ConfigBlock(const c_ConfigBlock& value)
{
    // The copy is taken before select runs, so value may even be an object that the selection
    // replaces.
    c_ConfigBlock copy(value);
    c_ConfigBlock& target = get_ConfigBlock();
    target.swap(copy);
    return target;
}

bool c_anon_StringAttribute::is_member(const lmx::c_xml_reader& r)
{
    // A probe with nothing chosen, used only for lookup; it is shared by every call and never
    // changed.
    static const lmx::c_choice probe(item_table(), e_none);
    return probe.lookup(r) >= 0;
}

bool c_anon_StringAttribute::unmarshal(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err)
{
    // c_ConfigBlock::unmarshal_body calls this only after is_member accepted the tag, so index is
    // not negative on that path.
    int index = m_choice.lookup(r);
    if (index < 0)
        return true;
    // The name is stored before reading, so a caller still learns which element failed.
    if (elname)
        *elname = r.name();
    lmx::elmx_error e = m_choice.unmarshal(r, index);
    // Only a successfully read element moves the reader on to the next item.
    if (e == lmx::ELMX_OK)
        e = r.next_item();
    *err = e;
    return e == lmx::ELMX_OK;
}

// ---- c_ConfigBlock ----

c_ConfigBlock::c_ConfigBlock(const c_ConfigBlock& other)
    : m_Name(other.m_Name), m_Name_present(true), m_Mutable(other.m_Mutable),
      m_Mutable_present(other.m_Mutable_present), m_items(other.m_items)
{
}

// Copy-and-swap, as in c_anon_StringAttribute.
c_ConfigBlock& c_ConfigBlock::operator=(const c_ConfigBlock& other)
{
    c_ConfigBlock copy(other);
    swap(copy);
    return *this;
}

// m_items is swapped through its own swap rather than through std::swap.
void c_ConfigBlock::swap(c_ConfigBlock& other)
{
    std::swap(m_Name, other.m_Name);
    std::swap(m_Name_present, other.m_Name_present);
    std::swap(m_Mutable, other.m_Mutable);
    std::swap(m_Mutable_present, other.m_Mutable_present);
    m_items.swap(other.m_items);
}

c_anon_StringAttribute& c_ConfigBlock::assign_anon_StringAttribute(std::size_t index,
                                                                   const c_anon_StringAttribute& item)
{
    // The target slot is reached first and then filled by swapping with a fresh copy of item.
    c_anon_StringAttribute& target = m_items.get_grow(index);
    c_anon_StringAttribute copy(item);
    target.swap(copy);
    return target;
}

// A child failure returns at once, before the end tag is written.
lmx::elmx_error c_ConfigBlock::marshal(lmx::c_xml_writer& w, const char* name) const
{
    w.start_element(name);
    lmx::elmx_error e = marshal_child_elements(w);
    if (e != lmx::ELMX_OK)
        return e;
    w.end_element(name);
    return lmx::ELMX_OK;
}

lmx::elmx_error c_ConfigBlock::marshal_child_elements(lmx::c_xml_writer& w) const
{
    // Name is written even when m_Name_present is false; only Mutable depends on its flag.
    lmx::elmx_error e = w.leaf("Name", m_Name);
    if (e != lmx::ELMX_OK)
        return e;
    if (m_Mutable_present)
        w.leaf("Mutable", m_Mutable);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Items are written in list order after Name and Mutable, which is the order
        // unmarshal_body expects.
        e = m_items.get(i).marshal_child_elements(w);
        if (e != lmx::ELMX_OK)
            return e;
    }
    return lmx::ELMX_OK;
}

lmx::elmx_error c_ConfigBlock::unmarshal(lmx::c_xml_reader& r, const char* name)
{
    // The lambda turns unmarshal_body's true-or-false result and out-parameter into the single
    // error code read_element takes; false is passed for may_be_empty.
    return lmx::read_element(r, name, false, [&] {
        lmx::elmx_error e = lmx::ELMX_OK;
        std::string elname;
        return unmarshal_body(r, &elname, &e) ? lmx::ELMX_OK : e;
    });
}

bool c_ConfigBlock::unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err)
{
    lmx::elmx_error e = lmx::ELMX_OK;
    // Name must come first; any other element in that place fails with
    // ELMX_MANDATORY_ELEMENT_MISSING.
    if (!r.at_start("Name")) {
        *err = r.handle_error(lmx::ELMX_MANDATORY_ELEMENT_MISSING, "Name");
        return false;
    }
    // Because of the ||, m_Name_present is set only after read_text succeeds and before next_item
    // runs, so a failed move still leaves Name marked present.
    if ((e = lmx::read_text(r, m_Name)) != lmx::ELMX_OK || (m_Name_present = true, e = r.next_item()) != lmx::ELMX_OK) {
        *err = e;
        return false;
    }
    // Mutable is optional: without a Mutable tag the block goes straight to its items, and
    // m_Mutable_present stays unchanged.
    if (r.at_start("Mutable")) {
        if ((e = lmx::read_boolean(r, m_Mutable)) != lmx::ELMX_OK ||
            (m_Mutable_present = true, e = r.next_item()) != lmx::ELMX_OK) {
            *err = e;
            return false;
        }
    }
    // Items are read until the current tag is none of the fourteen item elements, for example the
    // block's own end tag.
    while (c_anon_StringAttribute::is_member(r)) {
        m_items.append();
        // The item is appended before it is read, so on failure the block keeps a partly read last
        // item.
        if (!m_items.back().unmarshal(r, elname, err))
            return false;
    }
    return true;
}

// ---- c_Configuration ----

c_Configuration::c_Configuration(const c_Configuration& other)
    : m_Name(other.m_Name), m_Name_present(true), m_Version(other.m_Version), m_Version_present(true),
      m_Comments(other.m_Comments), m_Comments_present(other.m_Comments_present), m_blocks(other.m_blocks),
      m_default(other.m_default), m_default_present(other.m_default_present)
{
}

c_Configuration& c_Configuration::operator=(const c_Configuration& other)
{
    c_Configuration copy(other);
    swap(copy);
    return *this;
}

void c_Configuration::swap(c_Configuration& other)
{
    std::swap(m_Name, other.m_Name);
    std::swap(m_Name_present, other.m_Name_present);
    std::swap(m_Version, other.m_Version);
    std::swap(m_Version_present, other.m_Version_present);
    std::swap(m_Comments, other.m_Comments);
    std::swap(m_Comments_present, other.m_Comments_present);
    m_blocks.swap(other.m_blocks);
    std::swap(m_default, other.m_default);
    std::swap(m_default_present, other.m_default_present);
}

// Fills the slot the same way as c_ConfigBlock::assign_anon_StringAttribute: reach the slot, then
// swap in a copy.
c_ConfigBlock& c_Configuration::assign_ConfigBlock(std::size_t index, const c_ConfigBlock& block)
{
    c_ConfigBlock& target = m_blocks.get_grow(index);
    c_ConfigBlock copy(block);
    target.swap(copy);
    return target;
}

lmx::elmx_error c_Configuration::marshal(lmx::c_xml_writer& w, const char* name) const
{
    w.start_element(name);
    lmx::elmx_error e = marshal_child_elements(w);
    if (e != lmx::ELMX_OK)
        return e;
    w.end_element(name);
    return lmx::ELMX_OK;
}

lmx::elmx_error c_Configuration::marshal_child_elements(lmx::c_xml_writer& w) const
{
    lmx::elmx_error e;
    // Name and Version are always written, whatever their presence flags say.
    if ((e = w.leaf("Name", m_Name)) != lmx::ELMX_OK || (e = w.leaf("Version", m_Version)) != lmx::ELMX_OK)
        return e;
    if (m_Comments_present && (e = w.leaf("Comments", m_Comments)) != lmx::ELMX_OK)
        return e;
    // Every block is written under the name ConfigBlock, the name the reading loop looks for.
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        if ((e = m_blocks.get(i).marshal(w, "ConfigBlock")) != lmx::ELMX_OK)
            return e;
    // default is written last and only when present, matching the reading order.
    if (m_default_present)
        w.leaf("default", m_default);
    return lmx::ELMX_OK;
}

lmx::elmx_error c_Configuration::unmarshal(lmx::c_xml_reader& r, const char* name)
{
    return lmx::read_element(r, name, false, [&] {
        lmx::elmx_error e = lmx::ELMX_OK;
        std::string elname;
        return unmarshal_body(r, &elname, &e) ? lmx::ELMX_OK : e;
    });
}

// Reads Name, Version and an optional Comments, then ConfigBlock elements while they follow, then
// an optional default. Any failure stores its code in *err and returns false through fail.
bool c_Configuration::unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err)
{
    lmx::elmx_error e = lmx::ELMX_OK;
    auto fail = [&](lmx::elmx_error code) {
        *err = code;
        return false;
    };
    // Reads one text child when it is at the reader. A missing child is an error only if it is
    // required; otherwise the result is ELMX_OK and present is left unchanged. present is set
    // after the text is read and before the reader moves on.
    auto text_child = [&](const char* child, std::string& value, bool& present, bool required) {
        if (!r.at_start(child))
            return required ? r.handle_error(lmx::ELMX_MANDATORY_ELEMENT_MISSING, child) : lmx::ELMX_OK;
        lmx::elmx_error ce = lmx::read_text(r, value);
        if (ce != lmx::ELMX_OK)
            return ce;
        present = true;
        return r.next_item();
    };
    // The chain stops at the first code that is not OK, so a missing Name means Version is never
    // looked at.
    if ((e = text_child("Name", m_Name, m_Name_present, true)) != lmx::ELMX_OK ||
        (e = text_child("Version", m_Version, m_Version_present, true)) != lmx::ELMX_OK ||
        (e = text_child("Comments", m_Comments, m_Comments_present, false)) != lmx::ELMX_OK)
        return fail(e);
    while (r.at_start("ConfigBlock")) {
        // elname follows the most recent ConfigBlock tag.
        if (elname)
            *elname = r.name();
        m_blocks.append();
        // Each block is moved past with next_item, so the loop then tests the element after it; a
        // block that fails to read stays appended in m_blocks.
        if ((e = m_blocks.back().unmarshal(r, "ConfigBlock")) != lmx::ELMX_OK || (e = r.next_item()) != lmx::ELMX_OK)
            return fail(e);
    }
    if (r.at_start("default")) {
        std::string text;
        // Collapsing white space turns " true " into "true", and text made only of spaces into an
        // empty string, which the next step treats as false.
        if ((e = r.get_value(text, lmx::whitespace::collapse)) != lmx::ELMX_OK)
            return fail(e);
        // An empty default reads as false.
        if (text.empty())
            text = "false";
        // Any text that is still not a boolean form is rejected with ELMX_VALUE_BAD_FORMAT naming
        // default.
        if (!lmx::is_boolean_form(text))
            return fail(r.handle_error(lmx::ELMX_VALUE_BAD_FORMAT, "default"));
        lmx::v_to_o(m_default, text);
        m_default_present = true;
        if ((e = r.next_item()) != lmx::ELMX_OK)
            return fail(e);
    }
    return true;
}

// ---- c_VEXAOV ----

c_VEXAOV& c_VEXAOV::operator=(const c_VEXAOV& other)
{
    c_VEXAOV copy(other);
    swap(copy);
    return *this;
}

void c_VEXAOV::swap(c_VEXAOV& other)
{
    m_Configuration.swap(other.m_Configuration);
    std::swap(m_Configuration_present, other.m_Configuration_present);
}

// Marks the Configuration present whatever the argument's own flags are.
c_Configuration& c_VEXAOV::assign_Configuration(const c_Configuration& configuration)
{
    c_Configuration copy(configuration);
    m_Configuration.swap(copy);
    m_Configuration_present = true;
    return m_Configuration;
}

lmx::elmx_error c_VEXAOV::marshal(lmx::c_xml_writer& w, const char* name) const
{
    w.start_element(name);
    lmx::elmx_error e = marshal_child_elements(w);
    if (e != lmx::ELMX_OK)
        return e;
    w.end_element(name);
    return lmx::ELMX_OK;
}

lmx::elmx_error c_VEXAOV::marshal_child_elements(lmx::c_xml_writer& w) const
{
    // Configuration is written even when m_Configuration_present is false.
    return m_Configuration.marshal(w, "Configuration");
}

lmx::elmx_error c_VEXAOV::unmarshal(lmx::c_xml_reader& r, const char* name)
{
    return lmx::read_element(r, name, false, [&] {
        lmx::elmx_error e = lmx::ELMX_OK;
        std::string elname;
        return unmarshal_body(r, &elname, &e) ? lmx::ELMX_OK : e;
    });
}

bool c_VEXAOV::unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err)
{
    // elname gets the current tag name before the Configuration check, so it is set even when that
    // check fails.
    if (elname)
        *elname = r.name();
    if (!r.at_start("Configuration")) {
        *err = r.handle_error(lmx::ELMX_MANDATORY_ELEMENT_MISSING, "Configuration");
        return false;
    }
    // Presence is marked only after the whole Configuration has been read successfully.
    lmx::elmx_error e = m_Configuration.unmarshal(r, "Configuration");
    if (e == lmx::ELMX_OK) {
        m_Configuration_present = true;
        e = r.next_item();
    }
    *err = e;
    return e == lmx::ELMX_OK;
}

// ---- c_VEXAOV_2 ----

c_VEXAOV_2::c_VEXAOV_2() : m_choice(document_table(), e_none) {}

// The error pointer must be valid; it ends up holding lmx::unmarshal's result, 0 when the file was
// read.
c_VEXAOV_2::c_VEXAOV_2(const char* file_name, lmx::elmx_error* error) : c_VEXAOV_2()
{
    *error = lmx::ELMX_UNDEFINED_ERROR;
    *error = lmx::unmarshal(this, file_name);
}

c_VEXAOV_2::c_VEXAOV_2(const char* data, std::size_t length, lmx::elmx_error* error) : c_VEXAOV_2()
{
    *error = lmx::ELMX_UNDEFINED_ERROR;
    *error = lmx::unmarshal(this, data, length);
}

// size() supplies the length, so the whole string is parsed.
c_VEXAOV_2::c_VEXAOV_2(const std::string& text, lmx::elmx_error* error) : c_VEXAOV_2()
{
    *error = lmx::ELMX_UNDEFINED_ERROR;
    *error = lmx::unmarshal(this, text.data(), text.size());
}

c_VEXAOV_2& c_VEXAOV_2::operator=(const c_VEXAOV_2& other)
{
    c_VEXAOV_2 copy(other);
    swap(copy);
    return *this;
}

bool c_VEXAOV_2::is_member(const lmx::c_xml_reader& r)
{
    static const lmx::c_choice probe(document_table(), e_none);
    return probe.lookup(r) >= 0;
}

lmx::elmx_error c_VEXAOV_2::unmarshal(lmx::c_xml_reader& r)
{
    // The first next_item moves the reader onto the document's first item; when nothing is there,
    // at_eof reports an unexpected end.
    lmx::elmx_error e = r.next_item();
    if (e != lmx::ELMX_OK)
        return e;
    if (r.at_eof())
        return r.handle_error(lmx::ELMX_UNEXPECTED_END_OF_MESSAGE, "");
    std::string elname;
    // The bool result is not needed, since e carries the same outcome.
    unmarshal(r, &elname, &e);
    return e;
}

bool c_VEXAOV_2::unmarshal(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err)
{
    if (elname)
        *elname = r.name();
    // The root tag chooses the alternative; an element outside the 28 is reported, with its item
    // text, as ELMX_UNKNOWN_ELEMENT_IN_COMPLEX_CONTENT.
    int index = m_choice.lookup(r);
    if (index < 0) {
        *err = r.handle_error(lmx::ELMX_UNKNOWN_ELEMENT_IN_COMPLEX_CONTENT, r.item_text());
        return false;
    }
    *err = m_choice.unmarshal(r, index);
    return *err == lmx::ELMX_OK;
}

lmx::elmx_error c_VEXAOV_2::marshal(std::ostream& os) const
{
    // The writer is built on os with its default settings.
    lmx::c_xml_writer writer(os);
    return marshal_child_elements(writer);
}

} // namespace vexaov
