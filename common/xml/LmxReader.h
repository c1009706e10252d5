// Pull reader of the XML binding runtime over libxml2's push parser.
//
// The parser runs in SAX mode and is fed in chunks only when the reader needs the next item, so a document is
// read in one pass without a tree. Parsing stops at the root element's end tag: whatever follows it is never
// read. External entities and DTD loading are refused, no network access is made, and elements nested deeper
// than max_depth give ELMX_NESTING_TOO_DEEP.
#pragma once

#include "common/xml/LmxErrors.h"
#include "common/xml/LmxValues.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace lmx {

class c_xml_reader {
public:
    static constexpr int max_depth = 256;

    enum class item { none, start, end, text, eof };

    // An attribute of the current start tag (namespace declarations excluded), its value decoded.
    struct attribute {
        std::string name;
        std::string uri;
        std::string value;
    };

    // Reads `length` bytes at `data` (not copied; they must outlive the reader).
    c_xml_reader(const char* data, std::size_t length);
    // Reads an open file from its current position; the reader does not close it.
    explicit c_xml_reader(std::FILE* file);
    ~c_xml_reader();
    c_xml_reader(const c_xml_reader&) = delete;
    c_xml_reader& operator=(const c_xml_reader&) = delete;

    // Moves to the next item, skipping white-space-only text. Returns the parser's code for malformed input.
    elmx_error next_item();

    item current() const { return m_item; }
    bool at_start() const { return m_item == item::start; }
    bool at_end() const { return m_item == item::end; }
    bool at_eof() const { return m_item == item::eof; }
    // A start tag of an unqualified element of this name.
    bool at_start(const char* name) const { return m_item == item::start && !m_qualified && m_name == name; }
    // Name of the current start or end tag (empty for other items); whether it is bound to a namespace.
    const std::string& name() const { return m_name; }
    bool qualified() const { return m_qualified; }
    // Text naming the current item in error reports.
    std::string item_text() const;

    const std::vector<attribute>& attributes() const { return m_attributes; }
    static bool is_xsi_attribute(const attribute& a);

    // Reads the value of the leaf element whose start tag is current, up to and including its end tag, which
    // becomes the current item. Returns 39 for an attribute on the leaf, 10 for a child element, or the
    // parser's code.
    elmx_error get_value(std::string& value, whitespace mode);

    // Records an error and returns the code to go on with (the code itself: every error ends the read).
    elmx_error handle_error(elmx_error code, const std::string& item_text);
    elmx_error last_error() const { return m_last_error; }
    // libxml2's own code of the syntax error that ended the read (0 when the parser reported none), for bindings
    // that tell some syntax errors apart.
    int parser_code() const;
    const std::string& last_error_item() const { return m_last_error_item; }

    struct parser_state;  // parser and event queue (implementation)

private:
    bool pull_raw();  // takes the next raw event into the current item; false when an error was taken

    std::unique_ptr<parser_state> m_state;
    item m_item = item::none;
    bool m_qualified = false;
    std::string m_name;
    std::string m_text;
    std::vector<attribute> m_attributes;
    elmx_error m_raw_error = ELMX_OK;
    elmx_error m_last_error = ELMX_OK;
    std::string m_last_error_item;
};

} // namespace lmx
