// Error codes of the XML binding runtime. 0 is success; every reading and writing operation of the element
// classes returns one of these.
#pragma once

namespace lmx {

typedef int elmx_error;

enum : elmx_error {
    ELMX_OK = 0,
    ELMX_UNABLE_TO_OPEN_FILE = 1,
    ELMX_BAD_ALL_CARDINALITY = 2,
    ELMX_BAD_CHOICE = 7,
    ELMX_BAD_END_OF_ELEMENT = 10,
    ELMX_BAD_START_TAG_END = 11,
    ELMX_ELEMENT_NOT_FOUND = 16,
    ELMX_MANDATORY_ELEMENT_MISSING = 21,
    ELMX_NO_PATTERN_MATCHED = 22,
    ELMX_NOT_WELL_FORMED = 23,
    ELMX_UNABLE_TO_READ_ELEMENT_VALUE = 29,
    ELMX_UNKNOWN_ELEMENT_IN_ALL = 30,
    ELMX_UNKNOWN_ELEMENT_IN_COMPLEX_CONTENT = 31,
    ELMX_UNEXPECTED_EMPTY_ELEMENT = 32,
    ELMX_UNEXPECTED_END_OF_MESSAGE = 34,
    ELMX_VALUE_BAD_FORMAT = 35,
    ELMX_VALUE_EXCEEDS_MAX = 36,
    ELMX_VALUE_EXCEEDS_MIN = 37,
    ELMX_UNEXPECTED_ATTRIBUTE = 39,
    ELMX_UNDEFINED_ERROR = 42,
    ELMX_TYPE_NOT_SET = 45,
    // Codes of this runtime's own safety limits.
    ELMX_NESTING_TOO_DEEP = 46,
    ELMX_CHARACTER_NOT_ALLOWED = 47,
    ELMX_EXTERNAL_ENTITY_REFUSED = 48,
};

// The text of a code; "Unknown error" for a code outside the table.
const char* get_error_description(elmx_error code);

// Number of rows in the code table (for its own test).
unsigned error_table_size();

} // namespace lmx
