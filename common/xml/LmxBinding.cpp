/*
 * Leaf readers for the element bindings: each takes the text of the reader's current leaf and
 * checks its form, range or pattern. A failure is reported through the reader's handle_error,
 * using the leaf name read before get_value. The file also provides a file opener for
 * whole-document reading.
 */
#include "common/xml/LmxBinding.h"

#include <sys/stat.h>

namespace lmx {

elmx_error read_text(c_xml_reader& r, std::string& value)
{
    // Text leaves keep their whitespace as written.
    return r.get_value(value, whitespace::preserve);
}

elmx_error read_boolean(c_xml_reader& r, bool& value)
{
    const std::string leaf = r.name();
    std::string text;
    elmx_error e = r.get_value(text, whitespace::collapse);
    if (e != ELMX_OK)
        return e;
    if (!is_boolean_form(text))
        return r.handle_error(ELMX_VALUE_BAD_FORMAT, leaf);
    v_to_o(value, text);
    return ELMX_OK;
}

// Only checks the collapsed text against min and max; the caller converts it.
elmx_error read_integer(c_xml_reader& r, const c_big_int& min, const c_big_int& max, std::string& text)
{
    const std::string leaf = r.name();
    elmx_error e = r.get_value(text, whitespace::collapse);
    if (e != ELMX_OK)
        return e;
    e = check_integer(text, min, max);
    if (e != ELMX_OK)
        return r.handle_error(e, leaf);
    return ELMX_OK;
}

elmx_error read_pattern(c_xml_reader& r, const c_pattern* pattern, std::string& value)
{
    const std::string leaf = r.name();
    std::string text;
    elmx_error e = r.get_value(text, whitespace::preserve);
    if (e != ELMX_OK)
        return e;
    // A null pattern is reported as no match, and value is replaced only on success.
    if (!pattern || !pattern->is_match(text))
        return r.handle_error(ELMX_NO_PATTERN_MATCHED, leaf);
    value = std::move(text);
    return ELMX_OK;
}

elmx_error read_number(c_xml_reader& r, double& value)
{
    const std::string leaf = r.name();
    std::string text;
    elmx_error e = r.get_value(text, whitespace::collapse);
    if (e != ELMX_OK)
        return e;
    if (!is_float_form(text))
        return r.handle_error(ELMX_VALUE_BAD_FORMAT, leaf);
    value = atofloat(text);
    return ELMX_OK;
}

std::FILE* open_for_reading(const char* file_name)
{
    if (!file_name)
        return nullptr;
    std::FILE* f = std::fopen(file_name, "rb");
    if (!f)
        return nullptr;
    struct stat st;
    // A folder may open with fopen, so fstat is used to reject it, and the stream is closed before
    // returning nullptr.
    if (::fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

} // namespace lmx
