// Element classes of the configuration XML (root "VEXAOV" > "Configuration" > "ConfigBlock" > attributes).
//
// API in short (library target common_xml; runtime in LmxErrors.h, LmxReader.h, LmxWriter.h, LmxBinding.h):
//  - Reading a file:   lmx::elmx_error err;  vexaov::c_VEXAOV root(path.c_str(), &err);   // 0 on success
//                      (a `const char*` is a file name; a std::string argument is the document text itself;
//                       (data, length, &err) reads memory). Then root.get_Configuration().
//  - Walking:          conf.size_ConfigBlock(), conf.get_ConfigBlock(i), block.get_Name(), block.isset_Mutable(),
//                      block.size_anon_StringAttribute(), item = block.get_anon_StringAttribute(i),
//                      item.get_choice() (c_anon_StringAttribute::e_StringAttribute ... e_ConfigBlock, e_none),
//                      item.get_Int32Attribute(), attr.get_Name(), attr.get_DefaultValue(), attr.isset_Mutable(),
//                      attr.get_Int32Range().get_MinValue(), ...
//  - Building:         conf.set_Name(..); conf.append_ConfigBlock(); c_ConfigBlock& b = conf.back_ConfigBlock();
//                      b.append_anon_StringAttribute(); b.back_anon_StringAttribute().get_StringAttribute()
//                      (non-const get_ selects that alternative) or .assign_ConfigBlock(nested);
//                      root.assign_Configuration(conf).
//  - Writing:          lmx::c_xml_writer w(stream, /*xml declaration*/ false, "\t", "\n");
//                      root.marshal(w, "VEXAOV");  or  root.marshal("file.xml") (declaration, safe replace),
//                      root.marshal(&text), root.marshal(stream); lmx::write_file_replacing(path, fn) writes a
//                      file through a temporary one.
//  - Any of the 28 global elements as a document root: vexaov::c_VEXAOV_2.
// Every reading and writing operation returns an lmx::elmx_error (LmxErrors.h; lmx::get_error_description).
#pragma once

#include "common/xml/ConfigXmlShapes.h"
#include "common/xml/LmxBinding.h"

#include <cstddef>
#include <string>

// Operations every element class shares: its element name, writing under a given name, reading the element at
// the reader (procedure with attributes, emptiness and end tag), reset, swap and the whole-document forms.
#define VEXAOV_ELEMENT_COMMON(cls, base, name_text, may_be_empty)                                              \
    static const char* element_name() { return name_text; }                                                     \
    lmx::elmx_error marshal(lmx::c_xml_writer& w, const char* name) const                                       \
    {                                                                                                           \
        w.start_element(name);                                                                                  \
        lmx::elmx_error e = marshal_child_elements(w);                                                          \
        if (e != lmx::ELMX_OK)                                                                                  \
            return e;                                                                                           \
        w.end_element(name);                                                                                    \
        return lmx::ELMX_OK;                                                                                    \
    }                                                                                                           \
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w) const                                          \
    {                                                                                                           \
        return base::marshal_child_elements(w, name_text);                                                      \
    }                                                                                                           \
    lmx::elmx_error unmarshal(lmx::c_xml_reader& r, const char* name)                                           \
    {                                                                                                           \
        return lmx::read_element(r, name, may_be_empty, [&] {                                                   \
            lmx::elmx_error e = lmx::ELMX_OK;                                                                   \
            std::string elname;                                                                                 \
            return unmarshal_body(r, &elname, &e) ? lmx::ELMX_OK : e;                                           \
        });                                                                                                     \
    }                                                                                                           \
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err)                        \
    {                                                                                                           \
        return base::unmarshal_body(r, elname, err, name_text);                                                 \
    }                                                                                                           \
    bool unmarshal_attributes(lmx::c_xml_reader&, lmx::elmx_error*) { return false; }                           \
    lmx::elmx_error unmarshal_attributes_check(lmx::c_xml_reader&) { return lmx::ELMX_OK; }                     \
    void swap(cls& other) { base::swap_members(other); }                                                        \
    void reset()                                                                                                \
    {                                                                                                           \
        cls fresh;                                                                                              \
        swap(fresh);                                                                                            \
    }                                                                                                           \
    LMX_ENTRY_POINTS(cls)

namespace vexaov {

// ---- text attributes ----

#define VEXAOV_TEXT_ATTRIBUTE(cls, name_text)                                                                  \
    class cls : public xml_detail::text_attribute {                                                             \
    public:                                                                                                     \
        cls() = default;                                                                                        \
        VEXAOV_ELEMENT_COMMON(cls, xml_detail::text_attribute, name_text, false)                                \
    };

// Each text attribute is text_attribute plus VEXAOV_ELEMENT_COMMON, with may_be_empty false.
// marshal writes the start tag under the name it is given, which may differ from element_name();
// in the base marshal the fixed name_text names the element only in ELMX_BAD_CHOICE reports.
// unmarshal_attributes returns false and its check returns ELMX_OK, so no XML attribute is read.
// reset swaps in a default-constructed object, so every child becomes absent.
VEXAOV_TEXT_ATTRIBUTE(c_StringAttribute, "StringAttribute")
VEXAOV_TEXT_ATTRIBUTE(c_PathAttribute, "PathAttribute")
VEXAOV_TEXT_ATTRIBUTE(c_FileAttribute, "FileAttribute")

// ---- integer and address ranges and attributes ----

#define VEXAOV_VALUE_RANGE(cls, kind, name_text)                                                                \
    class cls : public xml_detail::value_range<xml_detail::kind> {                                              \
    public:                                                                                                     \
        cls() = default;                                                                                        \
        VEXAOV_ELEMENT_COMMON(cls, xml_detail::value_range<xml_detail::kind>, name_text, true)                  \
    };

VEXAOV_VALUE_RANGE(c_Int32Range, int32_kind, "Int32Range")
VEXAOV_VALUE_RANGE(c_UInt32Range, uint32_kind, "UInt32Range")
VEXAOV_VALUE_RANGE(c_Int64Range, int64_kind, "Int64Range")
VEXAOV_VALUE_RANGE(c_UInt64Range, uint64_kind, "UInt64Range")
VEXAOV_VALUE_RANGE(c_Addr32Range, addr32_kind, "Addr32Range")
VEXAOV_VALUE_RANGE(c_Addr64Range, addr64_kind, "Addr64Range")

#define VEXAOV_VALUE_ATTRIBUTE(cls, kind, Range, name_text)                                                     \
    class cls : public xml_detail::value_attribute<xml_detail::kind, c_##Range> {                               \
        typedef xml_detail::value_attribute<xml_detail::kind, c_##Range> base;                                  \
                                                                                                                \
    public:                                                                                                     \
        cls() = default;                                                                                        \
        const c_##Range& get_##Range() const { return m_range; }                                                \
        c_##Range& get_##Range()                                                                                \
        {                                                                                                       \
            m_order.add(e_Range);                                                                               \
            return m_range;                                                                                     \
        }                                                                                                       \
        c_##Range& assign_##Range(const c_##Range& range)                                                       \
        {                                                                                                       \
            m_order.add(e_Range);                                                                               \
            c_##Range copy(range);                                                                              \
            m_range.swap(copy);                                                                                 \
            return m_range;                                                                                     \
        }                                                                                                       \
        bool isset_##Range() const { return m_order.contains(e_Range); }                                        \
        void unset_##Range() { m_order.remove(e_Range); }                                                       \
        VEXAOV_ELEMENT_COMMON(cls, base, name_text, false)                                                      \
    };

VEXAOV_VALUE_ATTRIBUTE(c_Int32Attribute, int32_kind, Int32Range, "Int32Attribute")
VEXAOV_VALUE_ATTRIBUTE(c_UInt32Attribute, uint32_kind, UInt32Range, "UInt32Attribute")
VEXAOV_VALUE_ATTRIBUTE(c_Int64Attribute, int64_kind, Int64Range, "Int64Attribute")
VEXAOV_VALUE_ATTRIBUTE(c_UInt64Attribute, uint64_kind, UInt64Range, "UInt64Attribute")
VEXAOV_VALUE_ATTRIBUTE(c_Addr32Attribute, addr32_kind, Addr32Range, "Addr32Attribute")
VEXAOV_VALUE_ATTRIBUTE(c_Addr64Attribute, addr64_kind, Addr64Range, "Addr64Attribute")

// ---- float and double bounds, ranges and attributes ----

#define VEXAOV_BOUND(cls, kind, is_max, P, name_text)                                                           \
    class cls : public xml_detail::bound_element<xml_detail::kind, is_max> {                                    \
        typedef xml_detail::bound_element<xml_detail::kind, is_max> base;                                       \
                                                                                                                \
    public:                                                                                                     \
        enum elmx_all { e_##P##Value = 0, e_##P##Inclusive = 1 };                                               \
        cls() = default;                                                                                        \
        value_type get_##P##Value() const { return m_value; }                                                   \
        int set_##P##Value(value_type value)                                                                    \
        {                                                                                                       \
            m_value = value;                                                                                    \
            m_order.add(e_##P##Value);                                                                          \
            return 0;                                                                                           \
        }                                                                                                       \
        bool get_##P##Inclusive() const { return m_inclusive; }                                                 \
        int set_##P##Inclusive(bool value)                                                                      \
        {                                                                                                       \
            m_inclusive = value;                                                                                \
            m_order.add(e_##P##Inclusive);                                                                      \
            return 0;                                                                                           \
        }                                                                                                       \
        bool isset_##P##Inclusive() const { return m_order.contains(e_##P##Inclusive); }                        \
        void unset_##P##Inclusive() { m_order.remove(e_##P##Inclusive); }                                       \
        using base::getorder;                                                                                   \
        int getorder(elmx_all child) const { return m_order.place(child); }                                     \
        VEXAOV_ELEMENT_COMMON(cls, base, name_text, false)                                                      \
    };

VEXAOV_BOUND(c_MinFloatValue, float_kind, false, Min, "MinFloatValue")
VEXAOV_BOUND(c_MaxFloatValue, float_kind, true, Max, "MaxFloatValue")
VEXAOV_BOUND(c_MinDoubleValue, double_kind, false, Min, "MinDoubleValue")
VEXAOV_BOUND(c_MaxDoubleValue, double_kind, true, Max, "MaxDoubleValue")

#define VEXAOV_FLOAT_RANGE_CHILD(Child, member, flag)                                                           \
    const c_##Child& get_##Child() const { return member; }                                                     \
    c_##Child& get_##Child()                                                                                    \
    {                                                                                                           \
        flag = true;                                                                                            \
        return member;                                                                                          \
    }                                                                                                           \
    c_##Child& assign_##Child(const c_##Child& child)                                                           \
    {                                                                                                           \
        flag = true;                                                                                            \
        c_##Child copy(child);                                                                                  \
        member.swap(copy);                                                                                      \
        return member;                                                                                          \
    }                                                                                                           \
    bool isset_##Child() const { return flag; }                                                                 \
    void unset_##Child() { flag = false; }

#define VEXAOV_FLOAT_RANGE(cls, Min, Max, name_text)                                                            \
    class cls : public xml_detail::float_range<c_##Min, c_##Max> {                                              \
        typedef xml_detail::float_range<c_##Min, c_##Max> base;                                                 \
                                                                                                                \
    public:                                                                                                     \
        cls() = default;                                                                                        \
        VEXAOV_FLOAT_RANGE_CHILD(Min, m_min, m_min_present)                                                     \
        VEXAOV_FLOAT_RANGE_CHILD(Max, m_max, m_max_present)                                                     \
        VEXAOV_ELEMENT_COMMON(cls, base, name_text, true)                                                       \
    };

VEXAOV_FLOAT_RANGE(c_FloatRange, MinFloatValue, MaxFloatValue, "FloatRange")
VEXAOV_FLOAT_RANGE(c_DoubleRange, MinDoubleValue, MaxDoubleValue, "DoubleRange")

#define VEXAOV_FLOAT_ATTRIBUTE(cls, kind, Range, name_text)                                                     \
    class cls : public xml_detail::float_attribute<xml_detail::kind, c_##Range> {                               \
        typedef xml_detail::float_attribute<xml_detail::kind, c_##Range> base;                                  \
                                                                                                                \
    public:                                                                                                     \
        cls() = default;                                                                                        \
        VEXAOV_FLOAT_RANGE_CHILD(Range, m_range, m_range_present)                                               \
        VEXAOV_ELEMENT_COMMON(cls, base, name_text, false)                                                      \
    };

VEXAOV_FLOAT_ATTRIBUTE(c_FloatAttribute, float_kind, FloatRange, "FloatAttribute")
VEXAOV_FLOAT_ATTRIBUTE(c_DoubleAttribute, double_kind, DoubleRange, "DoubleAttribute")

// ---- bool and enum attributes ----

namespace xml_detail {

// Holds a BoolAttribute's children: the values sit in plain members, while m_order records which
// children are present and the order they are written in. Each set_ stores the value and adds the
// child to m_order. Each unset_ only removes the child, so a get_ after unset_ still returns the
// old value. Name and DefaultValue have no unset_, because is_occurs_ok requires both.
class bool_attribute {
public:
    // These values are both the entries of m_order and the positions in the names table of
    // unmarshal_body, so changing one means changing the switches and the table in ConfigXml.cpp
    // as well.
    enum elmx_all { e_Name = 0, e_DefaultValue = 1, e_Mutable = 2, e_ReadOnly = 3, e_ValueDescription = 4 };
    virtual ~bool_attribute() = default;

    const std::string& get_Name() const { return m_Name; }
    // Every setter returns 0, whatever the value.
    int set_Name(const std::string& value) { m_Name = value, m_order.add(e_Name); return 0; }
    bool get_DefaultValue() const { return m_DefaultValue; }
    // DefaultValue is a bool here and is read with read_boolean, while enum_attribute keeps it as
    // text.
    int set_DefaultValue(bool value) { m_DefaultValue = value, m_order.add(e_DefaultValue); return 0; }
    bool get_Mutable() const { return m_Mutable; }
    int set_Mutable(bool value) { m_Mutable = value, m_order.add(e_Mutable); return 0; }
    // Presence comes from m_order, not from the value: a Mutable read as false still counts as
    // set.
    bool isset_Mutable() const { return m_order.contains(e_Mutable); }
    void unset_Mutable() { m_order.remove(e_Mutable); }
    bool get_ReadOnly() const { return m_ReadOnly; }
    int set_ReadOnly(bool value) { m_ReadOnly = value, m_order.add(e_ReadOnly); return 0; }
    bool isset_ReadOnly() const { return m_order.contains(e_ReadOnly); }
    void unset_ReadOnly() { m_order.remove(e_ReadOnly); }
    const std::string& get_ValueDescription() const { return m_ValueDescription; }
    // ValueDescription is the only optional text child; an empty string set through here is still
    // present and is written.
    int set_ValueDescription(const std::string& value) { m_ValueDescription = value, m_order.add(e_ValueDescription); return 0; }
    bool isset_ValueDescription() const { return m_order.contains(e_ValueDescription); }
    void unset_ValueDescription() { m_order.remove(e_ValueDescription); }

    // getorder(place) turns a position in m_order into a child id and needs place below
    // sizeorder(); getorder(child) goes the other way, through m_order.place.
    int getorder(int place) const { return static_cast<int>(m_order.at(static_cast<std::size_t>(place))); }
    int getorder(elmx_all child) const { return m_order.place(child); }
    std::size_t sizeorder() const { return m_order.size(); }
    // True only when both Name and DefaultValue are recorded; Mutable, ReadOnly and
    // ValueDescription may be absent.
    bool is_occurs_ok() const { return m_order.contains(e_Name) && m_order.contains(e_DefaultValue); }
    // Clears presence only: the member values stay, but none of them is written until it is set
    // again.
    void init() { m_order.clear(); }
    // Every child is a plain member, so there is nothing to free.
    void release() {}
    void swap_members(bool_attribute& o);

    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w, const char* element) const;
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err, const char* element);

protected:
    // Room for five entries, one per child in elmx_all.
    lmx::c_order_list<5> m_order;
    std::string m_Name;
    // These false defaults are what the getters return for a child that was never set or read.
    bool m_DefaultValue = false;
    bool m_Mutable = false;
    bool m_ReadOnly = false;
    std::string m_ValueDescription;
};

// Holds an EnumAttribute's children in the same scheme as bool_attribute: plain members for the
// values, m_order for presence and writing order. Here DefaultValue and EnumValues are text, and
// EnumValues joins Name and DefaultValue as a required child.
class enum_attribute {
public:
    // As in bool_attribute, these values are both m_order entries and positions in the names table
    // in ConfigXml.cpp.
    enum elmx_all { e_Name = 0, e_DefaultValue = 1, e_EnumValues = 2, e_Mutable = 3, e_ReadOnly = 4, e_AllowMultiple = 5 };
    virtual ~enum_attribute() = default;

    const std::string& get_Name() const { return m_Name; }
    int set_Name(const std::string& value) { m_Name = value, m_order.add(e_Name); return 0; }
    const std::string& get_DefaultValue() const { return m_DefaultValue; }
    // The default is stored as given; nothing here ties it to EnumValues.
    int set_DefaultValue(const std::string& value) { m_DefaultValue = value, m_order.add(e_DefaultValue); return 0; }
    const std::string& get_EnumValues() const { return m_EnumValues; }
    // EnumValues is kept and written as one string; this class does not split it.
    int set_EnumValues(const std::string& value) { m_EnumValues = value, m_order.add(e_EnumValues); return 0; }
    bool get_Mutable() const { return m_Mutable; }
    int set_Mutable(bool value) { m_Mutable = value, m_order.add(e_Mutable); return 0; }
    bool isset_Mutable() const { return m_order.contains(e_Mutable); }
    void unset_Mutable() { m_order.remove(e_Mutable); }
    bool get_ReadOnly() const { return m_ReadOnly; }
    int set_ReadOnly(bool value) { m_ReadOnly = value, m_order.add(e_ReadOnly); return 0; }
    bool isset_ReadOnly() const { return m_order.contains(e_ReadOnly); }
    void unset_ReadOnly() { m_order.remove(e_ReadOnly); }
    bool get_AllowMultiple() const { return m_AllowMultiple; }
    // AllowMultiple is optional like Mutable and ReadOnly; its unset_ leaves the value in place.
    int set_AllowMultiple(bool value) { m_AllowMultiple = value, m_order.add(e_AllowMultiple); return 0; }
    bool isset_AllowMultiple() const { return m_order.contains(e_AllowMultiple); }
    void unset_AllowMultiple() { m_order.remove(e_AllowMultiple); }

    int getorder(int place) const { return static_cast<int>(m_order.at(static_cast<std::size_t>(place))); }
    int getorder(elmx_all child) const { return m_order.place(child); }
    std::size_t sizeorder() const { return m_order.size(); }
    // All three required children, Name, DefaultValue and EnumValues, must be recorded.
    bool is_occurs_ok() const
    {
        return m_order.contains(e_Name) && m_order.contains(e_DefaultValue) && m_order.contains(e_EnumValues);
    }
    // As in bool_attribute::init, only presence is cleared.
    void init() { m_order.clear(); }
    void release() {}
    void swap_members(enum_attribute& o);

    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w, const char* element) const;
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err, const char* element);

protected:
    // Six entries, one per child in elmx_all.
    lmx::c_order_list<6> m_order;
    std::string m_Name;
    std::string m_DefaultValue;
    std::string m_EnumValues;
    bool m_Mutable = false;
    bool m_ReadOnly = false;
    bool m_AllowMultiple = false;
};

} // namespace xml_detail

// Element class for BoolAttribute: bool_attribute's children plus the shared element operations,
// with may_be_empty false passed to read_element.
class c_BoolAttribute : public xml_detail::bool_attribute {
public:
    c_BoolAttribute() = default;
    VEXAOV_ELEMENT_COMMON(c_BoolAttribute, xml_detail::bool_attribute, "BoolAttribute", false)
};

// Element class for EnumAttribute, built the same way as c_BoolAttribute.
class c_EnumAttribute : public xml_detail::enum_attribute {
public:
    c_EnumAttribute() = default;
    VEXAOV_ELEMENT_COMMON(c_EnumAttribute, xml_detail::enum_attribute, "EnumAttribute", false)
};

// ---- document and container elements ----

class c_ConfigBlock;
class c_Configuration;
class c_VEXAOV;

// Accessors of one alternative of a choice class: constant get_ (the held object, or an empty one when another
// alternative is held), non-constant get_ (selects it, keeping the held object when it is chosen already) and
// assign_ (selects it and copies the argument in).
#define VEXAOV_CHOICE_ALTERNATIVE(Name, index)                                                                  \
    const c_##Name& get_##Name() const { return held<c_##Name>(index); }                                        \
    c_##Name& get_##Name() { return *static_cast<c_##Name*>(m_choice.select(index)); }                          \
    c_##Name& assign_##Name(const c_##Name& value)                                                              \
    {                                                                                                           \
        c_##Name copy(value);                                                                                   \
        c_##Name& target = get_##Name();                                                                        \
        target.swap(copy);                                                                                      \
        return target;                                                                                          \
    }

#define VEXAOV_CHOICE_ALTERNATIVE_DECL(Name)                                                                    \
    const c_##Name& get_##Name() const;                                                                         \
    c_##Name& get_##Name();                                                                                     \
    c_##Name& assign_##Name(const c_##Name& value);

// One item of a block: one of the thirteen attribute elements or a nested block.
class c_anon_StringAttribute {
public:
    // Each value is the position of its element in item_table() in ConfigXml.cpp; for example
    // e_ConfigBlock is 13. e_none, 14, means nothing is chosen, which is the state a new item
    // starts in.
    enum {
        e_StringAttribute = 0, e_PathAttribute, e_FileAttribute, e_Int32Attribute, e_UInt32Attribute,
        e_Int64Attribute, e_UInt64Attribute, e_Addr32Attribute, e_Addr64Attribute, e_FloatAttribute,
        e_DoubleAttribute, e_BoolAttribute, e_EnumAttribute, e_ConfigBlock, e_none
    };

    c_anon_StringAttribute();
    c_anon_StringAttribute(const c_anon_StringAttribute& other) = default;
    // Copy-and-swap, defined in ConfigXml.cpp.
    c_anon_StringAttribute& operator=(const c_anon_StringAttribute& other);
    virtual ~c_anon_StringAttribute() = default;
    // The choice is the only member, so swapping it swaps the whole item, held alternative
    // included.
    void swap(c_anon_StringAttribute& other) { m_choice.swap(other.m_choice); }

    // Returns the held alternative's enum value, or e_none.
    int get_choice() const { return m_choice.get_choice(); }
    // A non-const get_ acts as a write. On a non-const item holding an Int32Attribute,
    // get_StringAttribute() selects StringAttribute in its place. The const form would instead
    // return a shared empty object and leave the item alone.
    VEXAOV_CHOICE_ALTERNATIVE(StringAttribute, e_StringAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(PathAttribute, e_PathAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(FileAttribute, e_FileAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(Int32Attribute, e_Int32Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(UInt32Attribute, e_UInt32Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(Int64Attribute, e_Int64Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(UInt64Attribute, e_UInt64Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(Addr32Attribute, e_Addr32Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(Addr64Attribute, e_Addr64Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(FloatAttribute, e_FloatAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(DoubleAttribute, e_DoubleAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(BoolAttribute, e_BoolAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(EnumAttribute, e_EnumAttribute)
    VEXAOV_CHOICE_ALTERNATIVE_DECL(ConfigBlock)

    void release_choice() { m_choice.release(); }
    // release, release_choice and no_choice_set all call m_choice.release(), so they do the same
    // thing.
    void release() { m_choice.release(); }
    void no_choice_set() { m_choice.release(); }
    // Swapping with a fresh item leaves this one with nothing chosen.
    void reset()
    {
        c_anon_StringAttribute fresh;
        swap(fresh);
    }
    // An item is accepted whether or not anything is chosen.
    bool is_occurs_ok() const { return true; }
    // Whether the reader's current start tag is one of the fourteen item elements.
    static bool is_member(const lmx::c_xml_reader& r);

    // Writes the held element under its own name; nothing chosen writes nothing.
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w) const { return m_choice.marshal(w, false); }
    // Takes no name, unlike the element classes, because the held element writes under its own
    // name.
    lmx::elmx_error marshal(lmx::c_xml_writer& w) const { return marshal_child_elements(w); }
    // Reads the current element into the alternative it names, then moves to the next item. An element that is
    // not an item element leaves the item unchanged and returns true.
    bool unmarshal(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err);

private:
    // Serves the const get_ accessors: one static empty T per type stands in when another
    // alternative, or none, is held. That object is shared by every item and is returned only by
    // const reference.
    template <class T>
    const T& held(int index) const
    {
        static const T empty;
        return m_choice.holds(index) ? *static_cast<const T*>(m_choice.held()) : empty;
    }

    // Holds at most one alternative, chosen from item_table().
    lmx::c_choice m_choice;
};

// "ConfigBlock": sequence of Name, optional Mutable, then any number of items.
class c_ConfigBlock {
public:
    // Starts with Name and Mutable absent and no items.
    c_ConfigBlock() = default;
    // A copy has Name present whatever the source says.
    c_ConfigBlock(const c_ConfigBlock& other);
    // Copy-and-swap through the copy constructor, so the result also has Name present.
    c_ConfigBlock& operator=(const c_ConfigBlock& other);
    virtual ~c_ConfigBlock() = default;
    void swap(c_ConfigBlock& other);

    const std::string& get_Name() const { return m_Name; }
    // Name has no unset_, because is_occurs_ok requires it.
    int set_Name(const std::string& value) { m_Name = value, m_Name_present = true; return 0; }
    bool get_Mutable() const { return m_Mutable; }
    int set_Mutable(bool value) { m_Mutable = value, m_Mutable_present = true; return 0; }
    // Presence is a separate flag here, not an order list; the children are written in the fixed
    // order of marshal_child_elements.
    bool isset_Mutable() const { return m_Mutable_present; }
    // Only clears the flag; get_Mutable still returns the old value.
    void unset_Mutable() { m_Mutable_present = false; }

    // The const form reads an existing item, so index must be below size_anon_StringAttribute().
    // The non-const form goes through get_grow, the same call assign_anon_StringAttribute uses to
    // reach its target slot.
    const c_anon_StringAttribute& get_anon_StringAttribute(std::size_t index) const { return m_items.get(index); }
    c_anon_StringAttribute& get_anon_StringAttribute(std::size_t index) { return m_items.get_grow(index); }
    c_anon_StringAttribute& assign_anon_StringAttribute(std::size_t index, const c_anon_StringAttribute& item);
    // Appends an item with nothing chosen, which is then filled through
    // back_anon_StringAttribute(); always returns 0.
    int append_anon_StringAttribute() { m_items.append(); return 0; }
    // Inserts an empty item at index; always returns 0.
    int insert_anon_StringAttribute(std::size_t index) { m_items.insert(index); return 0; }
    c_anon_StringAttribute& back_anon_StringAttribute() { return m_items.back(); }
    const c_anon_StringAttribute& back_anon_StringAttribute() const { return m_items.back(); }
    std::size_t size_anon_StringAttribute() const { return m_items.size(); }
    void delete_anon_StringAttribute(std::size_t index) { m_items.erase(index); }
    void clear_anon_StringAttribute() { m_items.clear(); }

    // A block needs only its Name; Mutable and the items are optional.
    bool is_occurs_ok() const { return m_Name_present; }
    // Clears both flags but leaves Name, Mutable and the items as they are.
    void init() { m_Name_present = m_Mutable_present = false; }
    // Drops all items but keeps Name and Mutable with their flags.
    void release() { m_items.clear(); }
    // Swapping with a fresh block empties every member and flag.
    void reset()
    {
        c_ConfigBlock fresh;
        swap(fresh);
    }

    static const char* element_name() { return "ConfigBlock"; }
    lmx::elmx_error marshal(lmx::c_xml_writer& w, const char* name) const;
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w) const;
    lmx::elmx_error unmarshal(lmx::c_xml_reader& r, const char* name);
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err);
    // A block takes no XML attributes.
    bool unmarshal_attributes(lmx::c_xml_reader&, lmx::elmx_error*) { return false; }
    lmx::elmx_error unmarshal_attributes_check(lmx::c_xml_reader&) { return lmx::ELMX_OK; }
    LMX_ENTRY_POINTS(c_ConfigBlock)

private:
    std::string m_Name;
    // Set by set_Name, by a successful read of Name, and always by copying.
    bool m_Name_present = false;
    bool m_Mutable = false;
    bool m_Mutable_present = false;
    // The list owns its items, kept in document order.
    lmx::c_owned_list<c_anon_StringAttribute> m_items;
};

// "Configuration": sequence of Name, Version, optional Comments, any number of ConfigBlock, optional default.
class c_Configuration {
public:
    // Starts with no blocks and every child absent.
    c_Configuration() = default;
    // A copy has Name and Version present whatever the source says.
    c_Configuration(const c_Configuration& other);
    // Copy-and-swap, so the result also has Name and Version present.
    c_Configuration& operator=(const c_Configuration& other);
    virtual ~c_Configuration() = default;
    void swap(c_Configuration& other);

    const std::string& get_Name() const { return m_Name; }
    // Name and Version have no unset_, because is_occurs_ok requires both.
    int set_Name(const std::string& value) { m_Name = value, m_Name_present = true; return 0; }
    const std::string& get_Version() const { return m_Version; }
    int set_Version(const std::string& value) { m_Version = value, m_Version_present = true; return 0; }
    const std::string& get_Comments() const { return m_Comments; }
    int set_Comments(const std::string& value) { m_Comments = value, m_Comments_present = true; return 0; }
    bool isset_Comments() const { return m_Comments_present; }
    // Only clears the flag; the Comments text stays.
    void unset_Comments() { m_Comments_present = false; }
    bool get_default() const { return m_default; }
    // default is the only child written after the blocks.
    int set_default(bool value) { m_default = value, m_default_present = true; return 0; }
    bool isset_default() const { return m_default_present; }
    // Unlike the other unset_ calls, this one also resets the value, so get_default() then returns
    // false.
    void unset_default() { m_default_present = false, m_default = false; }

    // index must be below size_ConfigBlock().
    const c_ConfigBlock& get_ConfigBlock(std::size_t index) const { return m_blocks.get(index); }
    c_ConfigBlock& get_ConfigBlock(std::size_t index) { return m_blocks.get_grow(index); }
    // Reaches the slot for index, then swaps a copy of block into it.
    c_ConfigBlock& assign_ConfigBlock(std::size_t index, const c_ConfigBlock& block);
    // Appends an empty block with nothing present, which is then filled through
    // back_ConfigBlock().
    int append_ConfigBlock() { m_blocks.append(); return 0; }
    int insert_ConfigBlock(std::size_t index) { m_blocks.insert(index); return 0; }
    c_ConfigBlock& back_ConfigBlock() { return m_blocks.back(); }
    const c_ConfigBlock& back_ConfigBlock() const { return m_blocks.back(); }
    std::size_t size_ConfigBlock() const { return m_blocks.size(); }
    void delete_ConfigBlock(std::size_t index) { m_blocks.erase(index); }
    void clear_ConfigBlock() { m_blocks.clear(); }

    // Name and Version must both be present; Comments, blocks and default are optional.
    bool is_occurs_ok() const { return m_Name_present && m_Version_present; }
    // Clears all four presence flags and the default value, but leaves the texts and blocks.
    void init() { m_Name_present = m_Version_present = m_Comments_present = m_default_present = false, m_default = false; }
    // Drops only the blocks.
    void release() { m_blocks.clear(); }
    // Swapping with a fresh object empties everything.
    void reset()
    {
        c_Configuration fresh;
        swap(fresh);
    }

    static const char* element_name() { return "Configuration"; }
    lmx::elmx_error marshal(lmx::c_xml_writer& w, const char* name) const;
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w) const;
    lmx::elmx_error unmarshal(lmx::c_xml_reader& r, const char* name);
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err);
    bool unmarshal_attributes(lmx::c_xml_reader&, lmx::elmx_error*) { return false; }
    lmx::elmx_error unmarshal_attributes_check(lmx::c_xml_reader&) { return lmx::ELMX_OK; }
    LMX_ENTRY_POINTS(c_Configuration)

private:
    std::string m_Name;
    bool m_Name_present = false;
    std::string m_Version;
    bool m_Version_present = false;
    std::string m_Comments;
    bool m_Comments_present = false;
    // Owned blocks, written and read in document order.
    lmx::c_owned_list<c_ConfigBlock> m_blocks;
    // An empty default element reads as false; see unmarshal_body.
    bool m_default = false;
    bool m_default_present = false;
};

// "VEXAOV", the document root: one Configuration.
class c_VEXAOV {
public:
    // Starts with an empty Configuration that is not present.
    c_VEXAOV() = default;
    // A copy has Configuration present whatever the source says.
    c_VEXAOV(const c_VEXAOV& other) : m_Configuration(other.m_Configuration), m_Configuration_present(true) {}
    // Copy-and-swap, so the result has Configuration present.
    c_VEXAOV& operator=(const c_VEXAOV& other);
    virtual ~c_VEXAOV() = default;
    void swap(c_VEXAOV& other);

    // Returns the member whether or not it is present.
    const c_Configuration& get_Configuration() const { return m_Configuration; }
    // Plain access through a non-const root marks the Configuration present, even if nothing is
    // changed.
    c_Configuration& get_Configuration()
    {
        m_Configuration_present = true;
        return m_Configuration;
    }
    c_Configuration& assign_Configuration(const c_Configuration& configuration);

    // The root is complete once its Configuration is present.
    bool is_occurs_ok() const { return m_Configuration_present; }
    void init() { m_Configuration_present = false; }
    // The Configuration is a plain member, so there is nothing to free.
    void release() {}
    // Afterwards the Configuration is empty and marked absent.
    void reset()
    {
        c_VEXAOV fresh;
        swap(fresh);
        m_Configuration_present = false;
    }

    static const char* element_name() { return "VEXAOV"; }
    lmx::elmx_error marshal(lmx::c_xml_writer& w, const char* name) const;
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w) const;
    lmx::elmx_error unmarshal(lmx::c_xml_reader& r, const char* name);
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err);
    bool unmarshal_attributes(lmx::c_xml_reader&, lmx::elmx_error*) { return false; }
    lmx::elmx_error unmarshal_attributes_check(lmx::c_xml_reader&) { return lmx::ELMX_OK; }
    LMX_ENTRY_POINTS(c_VEXAOV)

private:
    c_Configuration m_Configuration;
    // Set by get_Configuration(), assign_Configuration(), a successful read, and any copy.
    bool m_Configuration_present = false;
};

// A document whose root is any of the 28 global elements.
class c_VEXAOV_2 {
public:
    // Each value is the position of its element in document_table() in ConfigXml.cpp; e_none, 28,
    // means no root has been chosen.
    enum {
        e_StringAttribute = 0, e_PathAttribute, e_FileAttribute, e_Int32Range, e_Int32Attribute, e_UInt32Range,
        e_UInt32Attribute, e_Int64Range, e_Int64Attribute, e_UInt64Range, e_UInt64Attribute, e_Addr32Range,
        e_Addr32Attribute, e_Addr64Range, e_Addr64Attribute, e_MinFloatValue, e_MaxFloatValue, e_FloatRange,
        e_FloatAttribute, e_MinDoubleValue, e_MaxDoubleValue, e_DoubleRange, e_DoubleAttribute, e_BoolAttribute,
        e_EnumAttribute, e_ConfigBlock, e_Configuration, e_VEXAOV, e_none
    };

    // Starts with no root chosen.
    c_VEXAOV_2();
    c_VEXAOV_2(const c_VEXAOV_2& other) = default;
    c_VEXAOV_2& operator=(const c_VEXAOV_2& other);
    virtual ~c_VEXAOV_2() = default;
    // Swapping the choice swaps the whole document.
    void swap(c_VEXAOV_2& other) { m_choice.swap(other.m_choice); }

    // Parsing constructors and whole-document forms, as for the element classes.
    c_VEXAOV_2(const char* file_name, lmx::elmx_error* error);
    // Parses length bytes starting at data.
    c_VEXAOV_2(const char* data, std::size_t length, lmx::elmx_error* error);
    c_VEXAOV_2(const std::string& text, lmx::elmx_error* error);
    // Reads the whole document from a file or from memory and returns the result code rather than
    // storing it.
    lmx::elmx_error unmarshal(const char* file_name) { return lmx::unmarshal(this, file_name); }
    lmx::elmx_error unmarshal(const char* data, std::size_t length) { return lmx::unmarshal(this, data, length); }
    // Moves onto the first item and reads it as the root; defined in ConfigXml.cpp.
    lmx::elmx_error unmarshal(lmx::c_xml_reader& reader);
    // Chooses the alternative named by the current tag and reads it; returns false with *err set
    // when the tag is unknown or the read fails.
    bool unmarshal(lmx::c_xml_reader& reader, std::string* elname, lmx::elmx_error* err);
    // Writes the chosen root to os through a writer with default settings.
    lmx::elmx_error marshal(std::ostream& os) const;
    // The file and string forms go through lmx::marshal with the whole object.
    lmx::elmx_error marshal(const char* file_name) const { return lmx::marshal(*this, file_name); }
    lmx::elmx_error marshal(std::string* text) const { return lmx::marshal(*this, text); }
    // Writes the chosen root element; it passes true where c_anon_StringAttribute passes false for
    // its items.
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w) const { return m_choice.marshal(w, true); }

    int get_choice() const { return m_choice.get_choice(); }
    // Unlike in c_anon_StringAttribute, every alternative here, ConfigBlock included, uses the
    // inline macro, since all 28 classes are complete at this point.
    VEXAOV_CHOICE_ALTERNATIVE(StringAttribute, e_StringAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(PathAttribute, e_PathAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(FileAttribute, e_FileAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(Int32Range, e_Int32Range)
    VEXAOV_CHOICE_ALTERNATIVE(Int32Attribute, e_Int32Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(UInt32Range, e_UInt32Range)
    VEXAOV_CHOICE_ALTERNATIVE(UInt32Attribute, e_UInt32Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(Int64Range, e_Int64Range)
    VEXAOV_CHOICE_ALTERNATIVE(Int64Attribute, e_Int64Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(UInt64Range, e_UInt64Range)
    VEXAOV_CHOICE_ALTERNATIVE(UInt64Attribute, e_UInt64Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(Addr32Range, e_Addr32Range)
    VEXAOV_CHOICE_ALTERNATIVE(Addr32Attribute, e_Addr32Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(Addr64Range, e_Addr64Range)
    VEXAOV_CHOICE_ALTERNATIVE(Addr64Attribute, e_Addr64Attribute)
    VEXAOV_CHOICE_ALTERNATIVE(MinFloatValue, e_MinFloatValue)
    VEXAOV_CHOICE_ALTERNATIVE(MaxFloatValue, e_MaxFloatValue)
    VEXAOV_CHOICE_ALTERNATIVE(FloatRange, e_FloatRange)
    VEXAOV_CHOICE_ALTERNATIVE(FloatAttribute, e_FloatAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(MinDoubleValue, e_MinDoubleValue)
    VEXAOV_CHOICE_ALTERNATIVE(MaxDoubleValue, e_MaxDoubleValue)
    VEXAOV_CHOICE_ALTERNATIVE(DoubleRange, e_DoubleRange)
    VEXAOV_CHOICE_ALTERNATIVE(DoubleAttribute, e_DoubleAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(BoolAttribute, e_BoolAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(EnumAttribute, e_EnumAttribute)
    VEXAOV_CHOICE_ALTERNATIVE(ConfigBlock, e_ConfigBlock)
    VEXAOV_CHOICE_ALTERNATIVE(Configuration, e_Configuration)
    VEXAOV_CHOICE_ALTERNATIVE(VEXAOV, e_VEXAOV)

    void release_choice() { m_choice.release(); }
    // Same as release_choice: both drop the chosen root.
    void release() { m_choice.release(); }
    // Swapping with a fresh document leaves nothing chosen.
    void reset()
    {
        c_VEXAOV_2 fresh;
        swap(fresh);
    }
    // Unlike an item, a document is complete only once a root is chosen.
    bool is_occurs_ok() const { return m_choice.get_choice() != e_none; }
    // Tells whether the current tag is one of the 28 root elements, using a shared probe with
    // nothing chosen.
    static bool is_member(const lmx::c_xml_reader& r);

private:
    // Same fallback as in c_anon_StringAttribute: a static empty T stands in when another root, or
    // none, is chosen.
    template <class T>
    const T& held(int index) const
    {
        static const T empty;
        return m_choice.holds(index) ? *static_cast<const T*>(m_choice.held()) : empty;
    }

    // Holds at most one root, chosen from document_table().
    lmx::c_choice m_choice;
};

} // namespace vexaov
