// Writer of the XML binding runtime: element-only XML with an indentation string per nesting level and a
// line-end string, optional XML declaration, escaped text and classic-locale numbers.
#pragma once

#include "common/xml/LmxErrors.h"

#include <functional>
#include <ostream>
#include <string>

namespace lmx {

class c_xml_writer {
public:
    // Writes the XML declaration at once when `xml_declaration` is true.
    explicit c_xml_writer(std::ostream& os, bool xml_declaration = true, const std::string& indent = "\t",
                          const std::string& line_end = "\n");

    // Start tag on its own line; the level rises by one.
    void start_element(const char* name);
    // End tag on its own line at the level of the matching start tag.
    void end_element(const char* name);
    // One-line leaf with escaped text; ELMX_CHARACTER_NOT_ALLOWED (nothing written) for text XML cannot hold.
    elmx_error leaf(const char* name, const std::string& text);
    void leaf(const char* name, bool value);
    // One-line leaf whose text needs no escaping (numbers).
    void leaf_raw(const char* name, const std::string& text);

    int level() const { return m_level; }
    std::ostream& stream() { return m_os; }

    // Records an error and returns the code to go on with (the code itself).
    elmx_error handle_error(elmx_error code, const std::string& item_text);
    elmx_error last_error() const { return m_last_error; }
    const std::string& last_error_item() const { return m_last_error_item; }

private:
    void indent();

    std::ostream& m_os;
    std::string m_indent;
    std::string m_line_end;
    int m_level = 0;
    std::string m_line;  // reused line buffer
    elmx_error m_last_error = ELMX_OK;
    std::string m_last_error_item;
};

// Writes a file through a temporary file in the same folder that replaces the target only after a complete,
// flushed and closed write. `write` produces the content and returns its code; on any failure the target is left
// as it was and the temporary file is removed. Returns 1 when the file cannot be created or replaced, a write
// failure of the stream as 1 too, else the code of `write`.
elmx_error write_file_replacing(const std::string& file_name, const std::function<elmx_error(std::ostream&)>& write);

} // namespace lmx
