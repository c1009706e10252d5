// Element-class templates of the configuration XML: one template per family of elements that differ only in
// their value type and names (text attributes; integer and address ranges and attributes; float and double
// bounds, ranges and attributes). The classes of ConfigXml.h derive from them and add the accessors whose names
// carry the element's kind. Include ConfigXml.h, not this header.
#pragma once

#include "common/xml/LmxBinding.h"

#include <cstdint>
#include <string>

namespace vexaov {

// Integer limits of the configuration XML (one pair per integer child of each element) and the address
// patterns, built at program start.
extern const lmx::c_big_int limit_22_min, limit_22_max, limit_23_min, limit_23_max, limit_27_min, limit_27_max;
extern const lmx::c_big_int limit_33_min, limit_33_max, limit_34_min, limit_34_max, limit_38_min, limit_38_max;
extern const lmx::c_big_int limit_44_min, limit_44_max, limit_45_min, limit_45_max, limit_49_min, limit_49_max;
extern const lmx::c_big_int limit_55_min, limit_55_max, limit_56_min, limit_56_max, limit_60_min, limit_60_max;
extern const lmx::c_pattern limit_0_p0;  // "0x[0-9a-fA-F]{1,8}"
extern const lmx::c_pattern limit_1_p0;  // "0x[0-9a-fA-F]{1,16}"

namespace xml_detail {

// Which integer child a value is read for: it selects the limit pair.
enum value_slot { slot_min = 0, slot_max = 1, slot_default = 2 };

// Integer value kind: Limits points to six bounds, read as three min/max pairs in value_slot
// order. A value read for slot s is checked against Limits[2*s] and Limits[2*s+1]; for example
// slot_max (1) uses Limits[2] and Limits[3], and slot_default (2) uses Limits[4] and Limits[5].
// value_type and arg_type are both T, so accessors pass the value by value.
template <class T, const lmx::c_big_int* const* Limits>
struct integer_kind {
    typedef T value_type;
    typedef T arg_type;
    static lmx::elmx_error read(lmx::c_xml_reader& r, T& value, value_slot slot)
    {
        std::string text;
        // The collapsed text is range-checked before any conversion; on a failed read or check the
        // code is returned and value keeps what it held.
        lmx::elmx_error e = lmx::read_integer(r, *Limits[2 * slot], *Limits[2 * slot + 1], text);
        if (e == lmx::ELMX_OK) {
            // The signedness of T picks the 64-bit parse and the result is cast down to T; both
            // branches are compiled for every T, but only one runs.
            if (std::is_signed<T>::value)
                value = static_cast<T>(lmx::integer_to_int64(text));
            else
                value = static_cast<T>(lmx::integer_to_uint64(text));
        }
        return e;
    }
    // Written as raw decimal text after widening to the 64-bit type of the same signedness, so a
    // negative int32 keeps its sign; the result is always ELMX_OK.
    static lmx::elmx_error write(lmx::c_xml_writer& w, const char* name, T value)
    {
        if (std::is_signed<T>::value)
            w.leaf_raw(name, lmx::integer_text(static_cast<std::int64_t>(value)));
        else
            w.leaf_raw(name, lmx::integer_text(static_cast<std::uint64_t>(value)));
        return lmx::ELMX_OK;
    }
    // Gives the zero that an element's integer children hold before any of them is read or set.
    static void clear(T& value) { value = 0; }
};

// Each table holds six bound pointers in the pair layout that integer_kind::read indexes, one
// table per integer width.
extern const lmx::c_big_int* const int32_limits[6];
extern const lmx::c_big_int* const uint32_limits[6];
extern const lmx::c_big_int* const int64_limits[6];
extern const lmx::c_big_int* const uint64_limits[6];

typedef integer_kind<std::int32_t, int32_limits> int32_kind;
typedef integer_kind<std::uint32_t, uint32_limits> uint32_kind;
typedef integer_kind<std::int64_t, int64_limits> int64_kind;
typedef integer_kind<std::uint64_t, uint64_limits> uint64_kind;

// Address value kind: the value stays text, and every slot is checked against the same Pattern, so
// MinValue, MaxValue and DefaultValue accept the same forms. read_pattern reports a null pattern
// as no match.
template <const lmx::c_pattern* Pattern>
struct address_kind {
    typedef std::string value_type;
    // Strings go to and from the accessors by const reference, while integers go by value.
    typedef const std::string& arg_type;
    static lmx::elmx_error read(lmx::c_xml_reader& r, std::string& value, value_slot)
    {
        return lmx::read_pattern(r, Pattern, value);
    }
    static lmx::elmx_error write(lmx::c_xml_writer& w, const char* name, const std::string& value)
    {
        return w.leaf(name, value);
    }
    static void clear(std::string& value) { value.clear(); }
};

// The two address kinds differ only in the pattern object they check against.
typedef address_kind<&limit_0_p0> addr32_kind;
typedef address_kind<&limit_1_p0> addr64_kind;

// "Int32Range" ... "Addr64Range": any-order group of optional MinValue and MaxValue; may be empty.
template <class Kind>
class value_range {
public:
    // These child numbers are stored in m_order and also index the names array of unmarshal_body,
    // so their values must follow that array's order.
    enum elmx_all { e_MinValue = 0, e_MaxValue = 1 };
    typedef typename Kind::value_type value_type;
    typedef typename Kind::arg_type arg_type;

    // Both values start cleared (zero or empty, by kind), so a get on a child that was never set
    // returns that rather than indeterminate data.
    value_range() { Kind::clear(m_MinValue), Kind::clear(m_MaxValue); }
    virtual ~value_range() = default;
    value_range(const value_range&) = default;
    value_range& operator=(const value_range&) = default;

    arg_type get_MinValue() const { return m_MinValue; }
    // A set adds the child to m_order only if it is absent, so setting MinValue twice keeps its
    // first place, and marshal writes children in the order they were first set or read.
    int set_MinValue(arg_type value) { m_MinValue = value, m_order.add(e_MinValue); return 0; }
    bool isset_MinValue() const { return m_order.contains(e_MinValue); }
    // Unset removes the child from m_order only; the stored value stays, and get still returns it.
    void unset_MinValue() { m_order.remove(e_MinValue); }
    arg_type get_MaxValue() const { return m_MaxValue; }
    int set_MaxValue(arg_type value) { m_MaxValue = value, m_order.add(e_MaxValue); return 0; }
    bool isset_MaxValue() const { return m_order.contains(e_MaxValue); }
    void unset_MaxValue() { m_order.remove(e_MaxValue); }

    // Returns the child number at a place in m_order; a place past the end gives the all-ones
    // sentinel of c_order_list::at, cast to int.
    int getorder(int place) const { return static_cast<int>(m_order.at(static_cast<std::size_t>(place))); }
    // Returns the place of a child in m_order, or -1 when it is not present.
    int getorder(elmx_all child) const { return m_order.place(child); }
    std::size_t sizeorder() const { return m_order.size(); }
    // Both children are optional, so any presence state is valid.
    bool is_occurs_ok() const { return true; }
    // Clears the presence order only; the stored values are kept until they are overwritten.
    void init() { m_order.clear(); }
    void release() {}
    // Order and values are swapped together, so each object keeps a presence list that matches its
    // values.
    void swap_members(value_range& o)
    {
        std::swap(m_order, o.m_order);
        std::swap(m_MinValue, o.m_MinValue);
        std::swap(m_MaxValue, o.m_MaxValue);
    }

    // Writes each present child in m_order, which reproduces the document order. A number other
    // than the two children goes to the writer's handle_error, and the first non-OK code ends the
    // loop.
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w, const char* element) const
    {
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            lmx::elmx_error e = lmx::ELMX_OK;
            switch (m_order.at(i)) {
            case e_MinValue: e = Kind::write(w, "MinValue", m_MinValue); break;
            case e_MaxValue: e = Kind::write(w, "MaxValue", m_MaxValue); break;
            default: e = w.handle_error(lmx::ELMX_BAD_CHOICE, element); break;
            }
            if (e != lmx::ELMX_OK)
                return e;
        }
        return lmx::ELMX_OK;
    }
    // Reads the any-order body with no required children (mask 0), so an empty group is accepted.
    // read_all_body passes only indexes 0 and 1, so any child that is not MinValue is MaxValue,
    // and each is checked against its own slot's limits.
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err, const char* element)
    {
        // The order of these names must match elmx_all.
        static const char* const names[2] = {"MinValue", "MaxValue"};
        return lmx::read_all_body(r, elname, err, element, names, m_order, 0u, [&](std::uint32_t child) {
            return child == e_MinValue ? Kind::read(r, m_MinValue, slot_min) : Kind::read(r, m_MaxValue, slot_max);
        });
    }

protected:
    lmx::c_order_list<2> m_order;
    value_type m_MinValue;
    value_type m_MaxValue;
};

// The Name and DefaultValue (required), Mutable and ReadOnly (optional) children of every attribute element, at
// places 0 to 3 of its any-order group of N children.
template <std::size_t N, class Value, class Arg>
class attribute_children {
public:
    virtual ~attribute_children() = default;

    const std::string& get_Name() const { return m_Name; }
    // Name and DefaultValue have a set but no unset, because they are required and is_occurs_ok
    // checks them by their presence in m_order.
    int set_Name(const std::string& value) { m_Name = value, m_order.add(c_Name); return 0; }
    Arg get_DefaultValue() const { return m_DefaultValue; }
    int set_DefaultValue(Arg value) { m_DefaultValue = value, m_order.add(c_DefaultValue); return 0; }
    bool get_Mutable() const { return m_Mutable; }
    int set_Mutable(bool value) { m_Mutable = value, m_order.add(c_Mutable); return 0; }
    bool isset_Mutable() const { return m_order.contains(c_Mutable); }
    void unset_Mutable() { m_order.remove(c_Mutable); }
    bool get_ReadOnly() const { return m_ReadOnly; }
    int set_ReadOnly(bool value) { m_ReadOnly = value, m_order.add(c_ReadOnly); return 0; }
    bool isset_ReadOnly() const { return m_order.contains(c_ReadOnly); }
    void unset_ReadOnly() { m_order.remove(c_ReadOnly); }

    int getorder(int place) const { return static_cast<int>(m_order.at(static_cast<std::size_t>(place))); }
    std::size_t sizeorder() const { return m_order.size(); }
    // The element is valid only when both required children, Name and DefaultValue, are present in
    // m_order.
    bool is_occurs_ok() const { return m_order.contains(c_Name) && m_order.contains(c_DefaultValue); }
    // Clears presence only; Name, DefaultValue and the flags keep their values.
    void init() { m_order.clear(); }
    void release() {}

protected:
    // These numbers are places 0 to 3, shared with the derived elmx_all enums. A derived class
    // uses the remaining places of N for its own children, as value_attribute does with its range
    // at 4.
    enum shared_child { c_Name = 0, c_DefaultValue = 1, c_Mutable = 2, c_ReadOnly = 3 };

    // Protected so that each derived swap_members can swap the shared children first and then its
    // own.
    void swap_children(attribute_children& o)
    {
        std::swap(m_order, o.m_order);
        std::swap(m_Name, o.m_Name);
        std::swap(m_DefaultValue, o.m_DefaultValue);
        std::swap(m_Mutable, o.m_Mutable);
        std::swap(m_ReadOnly, o.m_ReadOnly);
    }

    // The capacity N is the derived group's child count: 5 with a range, 4 without.
    lmx::c_order_list<N> m_order;
    std::string m_Name;
    // The derived class initialises this value; value_attribute clears it through its kind.
    Value m_DefaultValue;
    bool m_Mutable = false;
    bool m_ReadOnly = false;
};

// "Int32Attribute" ... "Addr64Attribute": any-order group of Name, DefaultValue (required), Mutable, ReadOnly and
// the kind's range (optional).
template <class Kind, class Range>
class value_attribute
    : public attribute_children<5, typename Kind::value_type, typename Kind::arg_type> {
    typedef attribute_children<5, typename Kind::value_type, typename Kind::arg_type> base;

public:
    // e_Range (4) is the child whose element name comes from Range::element_name().
    enum elmx_all { e_Name = 0, e_DefaultValue = 1, e_Mutable = 2, e_ReadOnly = 3, e_Range = 4 };
    typedef typename Kind::value_type value_type;
    typedef typename Kind::arg_type arg_type;

    // Clears DefaultValue through the kind, so an integer default starts at zero and an address
    // default starts empty.
    value_attribute() { Kind::clear(m_DefaultValue); }
    value_attribute(const value_attribute&) = default;
    value_attribute& operator=(const value_attribute&) = default;

    using base::getorder;
    // An elmx_all argument matches this overload exactly, while the using line keeps the base's
    // getorder(int) available for places.
    int getorder(elmx_all child) const { return m_order.place(child); }
    // The range is swapped through its own swap, alongside the shared children.
    void swap_members(value_attribute& o)
    {
        this->swap_children(o);
        m_range.swap(o.m_range);
    }

    // Writes the present children in m_order. The range is written as a nested element under its
    // own name, and an unknown number goes to the writer's handle_error.
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w, const char* element) const
    {
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            lmx::elmx_error e = lmx::ELMX_OK;
            switch (m_order.at(i)) {
            case e_Name: e = w.leaf("Name", m_Name); break;
            case e_DefaultValue: e = Kind::write(w, "DefaultValue", m_DefaultValue); break;
            case e_Mutable: w.leaf("Mutable", m_Mutable); break;
            case e_ReadOnly: w.leaf("ReadOnly", m_ReadOnly); break;
            case e_Range: e = m_range.marshal(w, Range::element_name()); break;
            default: e = w.handle_error(lmx::ELMX_BAD_CHOICE, element); break;
            }
            if (e != lmx::ELMX_OK)
                return e;
        }
        return lmx::ELMX_OK;
    }
    // The required mask 3u sets bits 0 and 1, so at the end tag a missing Name or DefaultValue is
    // reported as code 21 naming the element. DefaultValue is checked against the slot_default
    // pair of the kind's limits.
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err, const char* element)
    {
        // The fifth name is taken from the range class, so each instantiation matches its own
        // range element.
        const char* const names[5] = {"Name", "DefaultValue", "Mutable", "ReadOnly", Range::element_name()};
        return lmx::read_all_body(r, elname, err, element, names, m_order, 3u, [&](std::uint32_t child) {
            switch (child) {
            case e_Name: return lmx::read_text(r, m_Name);
            case e_DefaultValue: return Kind::read(r, m_DefaultValue, slot_default);
            case e_Mutable: return lmx::read_boolean(r, m_Mutable);
            case e_ReadOnly: return lmx::read_boolean(r, m_ReadOnly);
            // Only index 4 reaches the default branch, and the range reads itself as a nested
            // element.
            default: return m_range.unmarshal(r, Range::element_name());
            }
        });
    }

protected:
    using base::m_order;
    using base::m_Name;
    using base::m_DefaultValue;
    using base::m_Mutable;
    using base::m_ReadOnly;
    // The range counts as present only while e_Range is in m_order.
    Range m_range;
};

// "StringAttribute", "PathAttribute", "FileAttribute": any-order group of Name and DefaultValue (text,
// required), Mutable and ReadOnly (optional).
class text_attribute : public attribute_children<4, std::string, const std::string&> {
public:
    // These are the same numbers as the shared children, with no range child, so the order list
    // has capacity 4.
    enum elmx_all { e_Name = 0, e_DefaultValue = 1, e_Mutable = 2, e_ReadOnly = 3 };

    using attribute_children::getorder;
    // This overload is the exact match for child numbers; places go to the base's getorder(int).
    int getorder(elmx_all child) const { return m_order.place(child); }
    void swap_members(text_attribute& o) { swap_children(o); }

    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w, const char* element) const;
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err, const char* element);
};

// Number kinds for bounds and attributes: from_double turns the parsed double into the value type,
// and text formats a value for raw output.
struct float_kind {
    typedef float value_type;
    static float from_double(double v) { return lmx::to_float(v); }
    static std::string text(float v) { return lmx::float_text(v); }
};

// Keeps the parsed double unchanged.
struct double_kind {
    typedef double value_type;
    static double from_double(double v) { return v; }
    static std::string text(double v) { return lmx::double_text(v); }
};

// Parses the leaf as a double and converts it through the kind; on failure value keeps what it
// held.
template <class Kind>
lmx::elmx_error read_number(lmx::c_xml_reader& r, typename Kind::value_type& value)
{
    double d = 0;
    lmx::elmx_error e = lmx::read_number(r, d);
    if (e == lmx::ELMX_OK)
        value = Kind::from_double(d);
    return e;
}

// "MinFloatValue" ... "MaxDoubleValue": any-order group of the bound value (required) and its inclusive flag
// (optional); may not be empty. `IsMax` selects the child names.
template <class Kind, bool IsMax>
class bound_element {
public:
    typedef typename Kind::value_type value_type;

    virtual ~bound_element() = default;

    std::size_t sizeorder() const { return m_order.size(); }
    int getorder(int place) const { return static_cast<int>(m_order.at(static_cast<std::size_t>(place))); }
    // Child 0, the bound value, is required; child 1, the inclusive flag, is optional.
    bool is_occurs_ok() const { return m_order.contains(0); }
    // Clears presence only; m_value and m_inclusive keep their values.
    void init() { m_order.clear(); }
    void release() {}
    void swap_members(bound_element& o)
    {
        std::swap(m_order, o.m_order);
        std::swap(m_value, o.m_value);
        std::swap(m_inclusive, o.m_inclusive);
    }

    // Writes the present children in m_order, with the value as raw number text. An unknown number
    // is passed to handle_error, and a non-OK code from it ends the write.
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w, const char* element) const
    {
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            switch (m_order.at(i)) {
            case 0: w.leaf_raw(value_name(), Kind::text(m_value)); break;
            case 1: w.leaf(inclusive_name(), m_inclusive); break;
            default: {
                lmx::elmx_error e = w.handle_error(lmx::ELMX_BAD_CHOICE, element);
                if (e != lmx::ELMX_OK)
                    return e;
            }
            }
        }
        return lmx::ELMX_OK;
    }
    // Mask 1u requires only the value at the end tag. The value is read through read_number, so a
    // float bound is parsed as a double and then converted.
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err, const char* element)
    {
        // The array is static per instantiation, so a Max bound's table holds MaxValue and
        // MaxInclusive, and a Min bound's table holds the Min names.
        static const char* const names[2] = {value_name(), inclusive_name()};
        return lmx::read_all_body(r, elname, err, element, names, m_order, 1u, [&](std::uint32_t child) {
            return child == 0 ? read_number<Kind>(r, m_value) : lmx::read_boolean(r, m_inclusive);
        });
    }

protected:
    // IsMax picks the child names: for example, bound_element<double_kind, true> reads and writes
    // MaxValue and MaxInclusive.
    static constexpr const char* value_name() { return IsMax ? "MaxValue" : "MinValue"; }
    static constexpr const char* inclusive_name() { return IsMax ? "MaxInclusive" : "MinInclusive"; }

    lmx::c_order_list<2> m_order;
    value_type m_value = 0;
    bool m_inclusive = false;
};

// "FloatRange", "DoubleRange": sequence of the optional lower and upper bound; may be empty.
template <class Min, class Max>
class float_range {
public:
    virtual ~float_range() = default;
    float_range() = default;
    // A copy takes a bound only when it is present; the other stays empty.
    float_range(const float_range& o) : m_min_present(o.m_min_present), m_max_present(o.m_max_present)
    {
        if (o.m_min_present)
            m_min = o.m_min;
        if (o.m_max_present)
            m_max = o.m_max;
    }
    // Copies, then swaps: the copy constructor applies the presence rule, and *this changes only
    // after the copy is built.
    float_range& operator=(const float_range& o)
    {
        float_range copy(o);
        swap_members(copy);
        return *this;
    }

    bool is_occurs_ok() const { return true; }
    // Clears presence only; the bound objects keep their contents.
    void init() { m_min_present = m_max_present = false; }
    void release() {}
    void swap_members(float_range& o)
    {
        m_min.swap(o.m_min);
        std::swap(m_min_present, o.m_min_present);
        m_max.swap(o.m_max);
        std::swap(m_max_present, o.m_max_present);
    }

    // Follows sequence order: the lower bound is always written before the upper one, whatever
    // order they were set in.
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w, const char*) const
    {
        if (m_min_present) {
            lmx::elmx_error e = m_min.marshal(w, Min::element_name());
            if (e != lmx::ELMX_OK)
                return e;
        }
        if (m_max_present)
            return m_max.marshal(w, Max::element_name());
        return lmx::ELMX_OK;
    }
    // Reads the optional Min and then the optional Max, each only when its start tag is current,
    // and leaves whatever item follows to the caller. When neither bound is present it returns
    // true with nothing read.
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err, const char*)
    {
        // elname receives the current item's name before either bound is read.
        if (elname)
            *elname = r.name();
        if (r.at_start(Min::element_name())) {
            if (!read_child(r, m_min, m_min_present, err))
                return false;
        }
        if (r.at_start(Max::element_name())) {
            if (!read_child(r, m_max, m_max_present, err))
                return false;
        }
        return true;
    }

protected:
    // Reads one bound element through its own unmarshal and then advances past it. *err is set on
    // success too, to ELMX_OK, and present becomes true as soon as the element is read, even if
    // advancing then fails.
    template <class T>
    static bool read_child(lmx::c_xml_reader& r, T& child, bool& present, lmx::elmx_error* err)
    {
        lmx::elmx_error e = child.unmarshal(r, T::element_name());
        if (e == lmx::ELMX_OK) {
            present = true;
            e = r.next_item();
        }
        *err = e;
        return e == lmx::ELMX_OK;
    }

    Min m_min;
    bool m_min_present = false;
    Max m_max;
    bool m_max_present = false;
};

// "FloatAttribute", "DoubleAttribute": sequence of Name, DefaultValue (always written), Mutable, ReadOnly and
// the range (written when present).
template <class Kind, class Range>
class float_attribute {
public:
    typedef typename Kind::value_type value_type;

    virtual ~float_attribute() = default;
    float_attribute() = default;
    // A copy has Name and DefaultValue present whatever the source says.
    float_attribute(const float_attribute& o)
        : m_Name(o.m_Name), m_Name_present(true), m_DefaultValue(o.m_DefaultValue), m_DefaultValue_present(true)
    {
        if (o.m_Mutable_present)
            m_Mutable = o.m_Mutable, m_Mutable_present = true;
        if (o.m_ReadOnly_present)
            m_ReadOnly = o.m_ReadOnly, m_ReadOnly_present = true;
        if (o.m_range_present)
            m_range = o.m_range, m_range_present = true;
    }
    // Copies, then swaps, so the copy constructor's rule that Name and DefaultValue count as
    // present also holds for assignment.
    float_attribute& operator=(const float_attribute& o)
    {
        float_attribute copy(o);
        swap_members(copy);
        return *this;
    }

    const std::string& get_Name() const { return m_Name; }
    int set_Name(const std::string& value) { m_Name = value, m_Name_present = true; return 0; }
    value_type get_DefaultValue() const { return m_DefaultValue; }
    // Setting a required child marks it present; Name and DefaultValue have no unset.
    int set_DefaultValue(value_type value) { m_DefaultValue = value, m_DefaultValue_present = true; return 0; }
    bool get_Mutable() const { return m_Mutable; }
    int set_Mutable(bool value) { m_Mutable = value, m_Mutable_present = true; return 0; }
    bool isset_Mutable() const { return m_Mutable_present; }
    void unset_Mutable() { m_Mutable_present = false; }
    bool get_ReadOnly() const { return m_ReadOnly; }
    int set_ReadOnly(bool value) { m_ReadOnly = value, m_ReadOnly_present = true; return 0; }
    bool isset_ReadOnly() const { return m_ReadOnly_present; }
    void unset_ReadOnly() { m_ReadOnly_present = false; }

    // Both required children must be present, so a default-constructed object fails this check
    // until they are set or read.
    bool is_occurs_ok() const { return m_Name_present && m_DefaultValue_present; }
    // Clears all five presence flags; the stored values stay.
    void init() { m_Name_present = m_DefaultValue_present = m_Mutable_present = m_ReadOnly_present = m_range_present = false; }
    void release() {}

    // Name and DefaultValue are written whatever their flags say. Mutable, ReadOnly and the range
    // are written only when present, in that fixed sequence.
    lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& w, const char*) const
    {
        lmx::elmx_error e = w.leaf("Name", m_Name);
        if (e != lmx::ELMX_OK)
            return e;
        w.leaf_raw("DefaultValue", Kind::text(m_DefaultValue));
        if (m_Mutable_present)
            w.leaf("Mutable", m_Mutable);
        if (m_ReadOnly_present)
            w.leaf("ReadOnly", m_ReadOnly);
        if (m_range_present)
            return m_range.marshal(w, Range::element_name());
        return lmx::ELMX_OK;
    }
    // Reads a strict sequence: Name, then DefaultValue, then the optional Mutable, ReadOnly and
    // range in that order, each followed by next_item. A missing required child is code 21 naming
    // that child, and any item after the range is left to the caller.
    bool unmarshal_body(lmx::c_xml_reader& r, std::string* elname, lmx::elmx_error* err, const char*)
    {
        lmx::elmx_error e = lmx::ELMX_OK;
        // Stores the code in *err and returns false, which is the failure result of
        // unmarshal_body.
        auto fail = [&](lmx::elmx_error code) { *err = code; return false; };
        if (elname)
            *elname = r.name();
        if (!r.at_start("Name"))
            return fail(r.handle_error(lmx::ELMX_MANDATORY_ELEMENT_MISSING, "Name"));
        if ((e = lmx::read_text(r, m_Name)) != lmx::ELMX_OK)
            return fail(e);
        m_Name_present = true;
        if ((e = r.next_item()) != lmx::ELMX_OK)
            return fail(e);
        if (!r.at_start("DefaultValue"))
            return fail(r.handle_error(lmx::ELMX_MANDATORY_ELEMENT_MISSING, "DefaultValue"));
        // The value is checked as a number form and parsed as a double before it is converted to
        // the kind's type.
        if ((e = read_number<Kind>(r, m_DefaultValue)) != lmx::ELMX_OK)
            return fail(e);
        m_DefaultValue_present = true;
        if ((e = r.next_item()) != lmx::ELMX_OK)
            return fail(e);
        if (r.at_start("Mutable")) {
            if ((e = lmx::read_boolean(r, m_Mutable)) != lmx::ELMX_OK)
                return fail(e);
            m_Mutable_present = true;
            if ((e = r.next_item()) != lmx::ELMX_OK)
                return fail(e);
        }
        if (r.at_start("ReadOnly")) {
            if ((e = lmx::read_boolean(r, m_ReadOnly)) != lmx::ELMX_OK)
                return fail(e);
            m_ReadOnly_present = true;
            if ((e = r.next_item()) != lmx::ELMX_OK)
                return fail(e);
        }
        // The range is a nested element named by its class and read through its own unmarshal.
        if (r.at_start(Range::element_name())) {
            if ((e = m_range.unmarshal(r, Range::element_name())) != lmx::ELMX_OK)
                return fail(e);
            m_range_present = true;
            if ((e = r.next_item()) != lmx::ELMX_OK)
                return fail(e);
        }
        return true;
    }

    void swap_members(float_attribute& o)
    {
        std::swap(m_Name, o.m_Name);
        std::swap(m_Name_present, o.m_Name_present);
        std::swap(m_DefaultValue, o.m_DefaultValue);
        std::swap(m_DefaultValue_present, o.m_DefaultValue_present);
        std::swap(m_Mutable, o.m_Mutable);
        std::swap(m_Mutable_present, o.m_Mutable_present);
        std::swap(m_ReadOnly, o.m_ReadOnly);
        std::swap(m_ReadOnly_present, o.m_ReadOnly_present);
        m_range.swap(o.m_range);
        std::swap(m_range_present, o.m_range_present);
    }

protected:
    std::string m_Name;
    bool m_Name_present = false;
    value_type m_DefaultValue = 0;
    bool m_DefaultValue_present = false;
    bool m_Mutable = false;
    bool m_Mutable_present = false;
    bool m_ReadOnly = false;
    bool m_ReadOnly_present = false;
    Range m_range;
    bool m_range_present = false;
};

} // namespace xml_detail
} // namespace vexaov
