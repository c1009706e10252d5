// Generic shapes of the XML binding runtime, shared by every element-class binding (configuration XML, and the
// later workaround, Nexus and NoC descriptions):
//  - c_order_list<N>: presence and order of the children of an any-order group (xs:all);
//  - c_owned_list<T>: a repeated child as a list of owned elements, copied deeply;
//  - c_choice: a choice with a "none" index, holding one owned alternative described by a c_alternative table;
//  - read_element / read_all_body / read_root: the element-reading procedure, the any-order body rules and the
//    document root check, with the codes of the format;
//  - lmx::marshal / lmx::unmarshal: whole-document entry points to files, memory and strings;
//  - LMX_ENTRY_POINTS(cls): declares the parsing constructors and the file, memory, stream and string forms
//    of an element class that has unmarshal(reader, name), marshal(writer, name) and element_name().
#pragma once

#include "common/xml/LmxErrors.h"
#include "common/xml/LmxReader.h"
#include "common/xml/LmxValues.h"
#include "common/xml/LmxWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lmx {

// Child numbers of an any-order group, in the order read or first set; each number at most once.
template <std::size_t N>
class c_order_list {
public:
    bool contains(std::uint32_t child) const { return place(child) >= 0; }
    int place(std::uint32_t child) const
    {
        for (std::size_t i = 0; i < m_size; ++i)
            if (m_order[i] == child)
                return static_cast<int>(i);
        return -1;
    }
    void add(std::uint32_t child)
    {
        if (!contains(child) && m_size < N)
            m_order[m_size++] = child;
    }
    void remove(std::uint32_t child)
    {
        int p = place(child);
        if (p < 0)
            return;
        for (std::size_t i = static_cast<std::size_t>(p) + 1; i < m_size; ++i)
            m_order[i - 1] = m_order[i];
        --m_size;
    }
    void clear() { m_size = 0; }
    std::size_t size() const { return m_size; }
    std::uint32_t at(std::size_t place) const { return place < m_size ? m_order[place] : ~std::uint32_t(0); }

private:
    std::uint32_t m_order[N] = {};
    std::size_t m_size = 0;
};

// A repeated child: owned elements in document order, never null.
template <class T>
class c_owned_list {
public:
    c_owned_list() = default;
    c_owned_list(const c_owned_list& other)
    {
        m_items.reserve(other.m_items.size());
        for (const auto& p : other.m_items)
            m_items.push_back(std::make_unique<T>(*p));
    }
    c_owned_list& operator=(const c_owned_list& other)
    {
        c_owned_list copy(other);
        swap(copy);
        return *this;
    }
    c_owned_list(c_owned_list&&) = default;
    c_owned_list& operator=(c_owned_list&&) = default;
    ~c_owned_list() { clear(); }

    std::size_t size() const { return m_items.size(); }
    const T& get(std::size_t i) const { return *m_items.at(i); }
    // Appends empty elements until the index exists.
    T& get_grow(std::size_t i)
    {
        while (m_items.size() <= i)
            m_items.push_back(std::make_unique<T>());
        return *m_items[i];
    }
    // The last element; an empty list throws std::out_of_range rather than reading past it.
    T& back() { return *m_items.at(m_items.size() - 1); }
    const T& back() const { return *m_items.at(m_items.size() - 1); }
    void append() { m_items.push_back(std::make_unique<T>()); }
    void insert(std::size_t i)
    {
        if (i >= m_items.size())
            append();
        else
            m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(i), std::make_unique<T>());
    }
    void erase(std::size_t i)
    {
        if (i < m_items.size())
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void clear()
    {
        while (!m_items.empty())
            m_items.pop_back();
    }
    void swap(c_owned_list& other) { m_items.swap(other.m_items); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

// One alternative of a choice: its element name and the operations on an object of its class.
struct c_alternative {
    const char* name;
    void* (*create)();
    void (*destroy)(void*);
    void* (*copy)(const void*);
    elmx_error (*marshal)(const void*, c_xml_writer&, const char*);
    elmx_error (*unmarshal)(void*, c_xml_reader&, const char*);
};

template <class T>
c_alternative alternative_of(const char* name)
{
    return {name,
            []() -> void* { return new T(); },
            [](void* p) { delete static_cast<T*>(p); },
            [](const void* p) -> void* { return new T(*static_cast<const T*>(p)); },
            [](const void* p, c_xml_writer& w, const char* n) { return static_cast<const T*>(p)->marshal(w, n); },
            [](void* p, c_xml_reader& r, const char* n) { return static_cast<T*>(p)->unmarshal(r, n); }};
}

// A choice of `count` alternatives; index `count` means nothing chosen.
class c_choice {
public:
    c_choice(const c_alternative* table, int count) : m_table(table), m_count(count), m_choice(count) {}
    c_choice(const c_choice& other) : m_table(other.m_table), m_count(other.m_count), m_choice(other.m_count)
    {
        if (other.m_ptr && other.m_choice < m_count) {
            m_ptr = m_table[other.m_choice].copy(other.m_ptr);
            m_choice = other.m_choice;
        }
    }
    c_choice& operator=(const c_choice& other)
    {
        c_choice copy(other);
        swap(copy);
        return *this;
    }
    ~c_choice() { release(); }

    int get_choice() const { return m_choice; }
    int none() const { return m_count; }
    bool holds(int index) const { return m_choice == index && m_ptr; }

    // Selects an alternative: keeps the held object when it is the same one, else replaces it by a fresh one.
    void* select(int index)
    {
        if (m_choice == index && m_ptr)
            return m_ptr;
        release();
        m_ptr = m_table[index].create();
        m_choice = index;
        return m_ptr;
    }
    const void* held() const { return m_ptr; }
    void release()
    {
        if (m_ptr && m_choice < m_count)
            m_table[m_choice].destroy(m_ptr);
        m_ptr = nullptr;
        m_choice = m_count;
    }
    void swap(c_choice& other)
    {
        std::swap(m_table, other.m_table);
        std::swap(m_count, other.m_count);
        std::swap(m_choice, other.m_choice);
        std::swap(m_ptr, other.m_ptr);
    }

    // Index of the alternative named by the reader's current start tag, -1 when none.
    int lookup(const c_xml_reader& r) const
    {
        if (!r.at_start() || r.qualified())
            return -1;
        for (int i = 0; i < m_count; ++i)
            if (r.name() == m_table[i].name)
                return i;
        return -1;
    }
    // Creates the alternative and reads the current element into it.
    elmx_error unmarshal(c_xml_reader& r, int index)
    {
        void* p = select(index);
        return m_table[index].unmarshal(p, r, m_table[index].name);
    }
    // Writes the held element under its name. Nothing chosen writes nothing, or is code 7 when
    // `none_is_error`; a chosen index without an object is 45.
    elmx_error marshal(c_xml_writer& w, bool none_is_error) const
    {
        if (m_choice < 0 || m_choice >= m_count) {
            if (m_choice == m_count && !none_is_error)
                return ELMX_OK;
            return w.handle_error(ELMX_BAD_CHOICE, "{anonymous compositor}");
        }
        if (!m_ptr)
            return ELMX_TYPE_NOT_SET;
        return m_table[m_choice].marshal(m_ptr, w, m_table[m_choice].name);
    }

private:
    const c_alternative* m_table;
    int m_count;
    int m_choice;
    void* m_ptr = nullptr;
};

// The element-reading procedure for the element whose start tag is current: attributes (39 for one that is
// neither an xsi attribute nor taken by `take_attribute`), emptiness (32 unless `may_be_empty`), the body, then
// the element's own end tag (10). `take_attribute(a)` returns true for an attribute the element declares.
// `body` is called on the first item inside and must leave the reader on the first item it does not take.
template <class TakeAttribute, class Body>
elmx_error read_element_with_attributes(c_xml_reader& r, const char* name, bool may_be_empty,
                                        TakeAttribute&& take_attribute, Body&& body)
{
    for (const c_xml_reader::attribute& a : r.attributes())
        if (!c_xml_reader::is_xsi_attribute(a) && !take_attribute(a))
            return r.handle_error(ELMX_UNEXPECTED_ATTRIBUTE, name);
    elmx_error e = r.next_item();
    if (e != ELMX_OK)
        return e;
    if (r.at_end())
        return may_be_empty ? ELMX_OK : r.handle_error(ELMX_UNEXPECTED_EMPTY_ELEMENT, name);
    e = body();
    if (e != ELMX_OK)
        return e;
    if (!r.at_end() || r.name() != name)
        return r.handle_error(ELMX_BAD_END_OF_ELEMENT, name);
    return ELMX_OK;
}

// The element-reading procedure for an element without attributes of its own.
template <class Body>
elmx_error read_element(c_xml_reader& r, const char* name, bool may_be_empty, Body&& body)
{
    return read_element_with_attributes(
        r, name, may_be_empty, [](const c_xml_reader::attribute&) { return false; }, std::forward<Body>(body));
}

// One required child of a sequence: `read()` reads it when it is the current item, then the reader moves on;
// 21 naming the child when another item stands in its place.
template <class Read>
elmx_error read_required(c_xml_reader& r, const char* name, Read&& read)
{
    if (!r.at_start(name))
        return r.handle_error(ELMX_MANDATORY_ELEMENT_MISSING, name);
    elmx_error e = read();
    if (e != ELMX_OK)
        return e;
    return r.next_item();
}

// Body of an any-order group: each child at most once (2), no other item (30), and at the end tag every child
// whose bit is set in `required` present (21 naming the group). `read_child(index)` reads the current child
// (a leaf through get_value, an element through its unmarshal) and stores it.
template <std::size_t N, class ReadChild>
bool read_all_body(c_xml_reader& r, std::string* elname, elmx_error* err, const char* group_name,
                   const char* const (&names)[N], c_order_list<N>& order, unsigned required, ReadChild&& read_child)
{
    for (;;) {
        if (r.at_end()) {
            for (std::size_t i = 0; i < N; ++i)
                if ((required >> i & 1u) && !order.contains(static_cast<std::uint32_t>(i))) {
                    *err = r.handle_error(ELMX_MANDATORY_ELEMENT_MISSING, group_name);
                    return false;
                }
            return true;
        }
        int index = -1;
        if (r.at_start() && !r.qualified())
            for (std::size_t i = 0; i < N; ++i)
                if (r.name() == names[i]) {
                    index = static_cast<int>(i);
                    break;
                }
        if (elname)
            *elname = r.name();
        if (index < 0) {
            *err = r.handle_error(ELMX_UNKNOWN_ELEMENT_IN_ALL, r.item_text());
            return false;
        }
        if (order.contains(static_cast<std::uint32_t>(index))) {
            *err = r.handle_error(ELMX_BAD_ALL_CARDINALITY, names[index]);
            return false;
        }
        elmx_error e = read_child(static_cast<std::uint32_t>(index));
        if (e != ELMX_OK) {
            *err = e;
            return false;
        }
        order.add(static_cast<std::uint32_t>(index));
        e = r.next_item();
        if (e != ELMX_OK) {
            *err = e;
            return false;
        }
    }
}

// Leaf readers shared by the bindings; each reads the current leaf and reports with the leaf's name.
elmx_error read_text(c_xml_reader& r, std::string& value);
elmx_error read_boolean(c_xml_reader& r, bool& value);
elmx_error read_integer(c_xml_reader& r, const c_big_int& min, const c_big_int& max, std::string& collapsed);
elmx_error read_pattern(c_xml_reader& r, const c_pattern* pattern, std::string& value);
elmx_error read_number(c_xml_reader& r, double& value);

// The document root: the first element must be unqualified and carry `name` (16), input without an element is
// 34; then the element is read with obj.unmarshal(reader, name).
template <class T>
elmx_error read_root(c_xml_reader& r, T& obj, const char* name)
{
    elmx_error e = r.next_item();
    if (e != ELMX_OK)
        return e;
    if (r.at_eof())
        return r.handle_error(ELMX_UNEXPECTED_END_OF_MESSAGE, name);
    if (!r.at_start() || r.qualified() || r.name() != name)
        return r.handle_error(ELMX_ELEMENT_NOT_FOUND, r.item_text());
    return obj.unmarshal(r, name);
}

// Opens a file for reading as bytes; nullptr when it cannot be opened or is a folder.
std::FILE* open_for_reading(const char* file_name);

template <class T>
elmx_error unmarshal(T* obj, const char* file_name)
{
    std::FILE* f = open_for_reading(file_name);
    if (!f)
        return ELMX_UNABLE_TO_OPEN_FILE;
    elmx_error e;
    {
        c_xml_reader r(f);
        e = obj->unmarshal(r);
    }
    std::fclose(f);
    return e;
}

template <class T>
elmx_error unmarshal(T* obj, const char* data, std::size_t length)
{
    c_xml_reader r(data, length);
    return obj->unmarshal(r);
}

// Document to a file: declaration, tab indentation, "\n" line ends. A failed write leaves any existing file
// untouched and creates none.
template <class T>
elmx_error marshal(const T& obj, const char* file_name)
{
    return write_file_replacing(file_name, [&obj](std::ostream& os) { return obj.marshal(os); });
}

// Document to a string, replaced only on success.
template <class T>
elmx_error marshal(const T& obj, std::string* text)
{
    std::ostringstream os;
    elmx_error e = obj.marshal(os);
    if (e == ELMX_OK && text)
        *text = os.str();
    return e;
}

} // namespace lmx

// Parsing constructors and whole-document forms of an element class `cls` that provides
// `unmarshal(lmx::c_xml_reader&, const char*)`, `marshal(lmx::c_xml_writer&, const char*) const` and
// `static const char* element_name()`. A file name is passed as `const char*`, a document text as std::string.
#define LMX_ENTRY_POINTS(cls)                                                                                   \
    cls(const char* file_name, lmx::elmx_error* error) : cls()                                                  \
    {                                                                                                           \
        *error = lmx::ELMX_UNDEFINED_ERROR;                                                                     \
        *error = lmx::unmarshal(this, file_name);                                                               \
    }                                                                                                           \
    cls(const char* data, std::size_t length, lmx::elmx_error* error) : cls()                                   \
    {                                                                                                           \
        *error = lmx::ELMX_UNDEFINED_ERROR;                                                                     \
        *error = lmx::unmarshal(this, data, length);                                                            \
    }                                                                                                           \
    cls(const std::string& text, lmx::elmx_error* error) : cls()                                                \
    {                                                                                                           \
        *error = lmx::ELMX_UNDEFINED_ERROR;                                                                     \
        *error = lmx::unmarshal(this, text.data(), text.size());                                                \
    }                                                                                                           \
    lmx::elmx_error unmarshal(const char* file_name) { return lmx::unmarshal(this, file_name); }                \
    lmx::elmx_error unmarshal(const char* data, std::size_t length) { return lmx::unmarshal(this, data, length); } \
    lmx::elmx_error unmarshal(lmx::c_xml_reader& reader) { return lmx::read_root(reader, *this, element_name()); } \
    lmx::elmx_error marshal(std::ostream& os) const                                                             \
    {                                                                                                           \
        lmx::c_xml_writer writer(os);                                                                           \
        return marshal(writer, element_name());                                                                 \
    }                                                                                                           \
    lmx::elmx_error marshal(const char* file_name) const { return lmx::marshal(*this, file_name); }             \
    lmx::elmx_error marshal(std::string* text) const { return lmx::marshal(*this, text); }

// `unmarshal` from a document text, for the bindings whose format lists it beside the file and memory forms.
#define LMX_STRING_UNMARSHAL                                                                                    \
    lmx::elmx_error unmarshal(const std::string& text) { return lmx::unmarshal(this, text.data(), text.size()); }
