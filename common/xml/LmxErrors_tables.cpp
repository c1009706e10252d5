// Code table of the XML binding runtime, transcribed from the format's list of error codes (texts exactly as
// listed there), plus the runtime's own safety-limit codes 46 to 48.
#include "common/xml/LmxErrors.h"

#include <iterator>

namespace lmx {
namespace {

struct ErrorRow {
    elmx_error code;
    const char* text;
};

const ErrorRow kErrorRows[] = {
    {ELMX_OK, "No Error"},
    {ELMX_UNABLE_TO_OPEN_FILE, "Unable to open file"},
    {ELMX_BAD_ALL_CARDINALITY, "Violation of xs:all cardinality constraints"},
    {ELMX_BAD_CHOICE, "Inappropriate choice option selected"},
    {ELMX_BAD_END_OF_ELEMENT, "Bad end of element"},
    {ELMX_BAD_START_TAG_END, "Bad start tag end"},
    {ELMX_ELEMENT_NOT_FOUND, "Element not found"},
    {ELMX_MANDATORY_ELEMENT_MISSING, "Mandatory element missing"},
    {ELMX_NO_PATTERN_MATCHED, "No pattern matched"},
    {ELMX_NOT_WELL_FORMED, "Not well formed"},
    {ELMX_UNABLE_TO_READ_ELEMENT_VALUE, "Unable to read element value"},
    {ELMX_UNKNOWN_ELEMENT_IN_ALL, "Unknown element in xs:all"},
    {ELMX_UNKNOWN_ELEMENT_IN_COMPLEX_CONTENT, "Unknown element in complexContent"},
    {ELMX_UNEXPECTED_EMPTY_ELEMENT, "Unexpected empty element"},
    {ELMX_UNEXPECTED_END_OF_MESSAGE, "Unexpected end of message"},
    {ELMX_VALUE_BAD_FORMAT, "Invalid value format for this type"},
    {ELMX_VALUE_EXCEEDS_MAX, "Value greater than specified maximum"},
    {ELMX_VALUE_EXCEEDS_MIN, "Value less than specified minimum"},
    {ELMX_UNEXPECTED_ATTRIBUTE, "Unexpected attribute"},
    {ELMX_UNDEFINED_ERROR, "Undefined error"},
    {ELMX_TYPE_NOT_SET, "Type not set"},
    {ELMX_NESTING_TOO_DEEP, "Elements nested too deeply"},
    {ELMX_CHARACTER_NOT_ALLOWED, "Character not allowed in XML 1.0"},
    {ELMX_EXTERNAL_ENTITY_REFUSED, "External entity or DTD refused"},
};

} // namespace

const char* get_error_description(elmx_error code)
{
    for (const ErrorRow& row : kErrorRows)
        if (row.code == code)
            return row.text;
    return "Unknown error";
}

unsigned error_table_size()
{
    return static_cast<unsigned>(std::size(kErrorRows));
}

} // namespace lmx
