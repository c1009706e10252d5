// Value codecs of the XML binding runtime: white-space rules, the boolean, integer, floating-point and pattern
// checks applied to leaf texts when a document is read, and the number texts written back.
// Everything here is locale independent.
#pragma once

#include "common/xml/LmxErrors.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <regex>
#include <string>

namespace lmx {

enum class whitespace { preserve, collapse };

// XML Schema "collapse": leading and trailing white space dropped, inner runs reduced to one blank.
std::string collapse(const std::string& text);
bool is_xml_whitespace(char c);

// Boolean leaf: "true", "1", "false", "0" exactly (after collapsing).
bool is_boolean_form(const std::string& collapsed);
// Stores true for "true" and "1", false for any other text.
void v_to_o(bool& target, const std::string& text);
const char* boolean_text(bool value);

// Exact integer of any length, held as its decimal text (a literal that outlives the object); compared with
// decimal texts without conversion. Constant-initialised, so limits defined at namespace scope are ready before
// any dynamic initialisation runs.
class c_big_int {
public:
    constexpr explicit c_big_int(const char* decimal) : m_negative(is_negative(decimal)), m_digits(digits_of(decimal)) {}
    // Compares the integer text (optional sign, digits) with this value: <0, 0, >0.
    int compare_text(const std::string& integer_text) const;

private:
    static constexpr const char* digits_of(const char* d)
    {
        if (*d == '+' || *d == '-')
            ++d;
        while (d[0] == '0' && d[1] != '\0')
            ++d;
        return d;
    }
    static constexpr bool is_negative(const char* d) { return *d == '-' && !(digits_of(d)[0] == '0' && digits_of(d)[1] == '\0'); }

    bool m_negative;
    const char* m_digits;  // no sign, no leading zeros; "0" for zero
};

// Checks an integer leaf text (already collapsed) against its limits: 0, or 35 (not an integer), 37 (below
// min, tested first), 36 (above max).
elmx_error check_integer(const std::string& text, const c_big_int& min, const c_big_int& max);
// Converts a text that passed check_integer with the limits of T.
std::int64_t integer_to_int64(const std::string& text);
std::uint64_t integer_to_uint64(const std::string& text);
std::string integer_text(std::int64_t value);
std::string integer_text(std::uint64_t value);

// An XML Schema pattern; a text matches only when the whole text matches. Constant-initialised from the
// expression (a literal); compiled once, on first use, safely from any thread.
class c_pattern {
public:
    constexpr explicit c_pattern(const char* expression) : m_expression(expression) {}
    bool is_match(const std::string& text) const;

private:
    const char* m_expression;
    mutable std::once_flag m_once;
    mutable std::unique_ptr<std::regex> m_regex;
};

// Floating-point leaf: "INF", "-INF", "NaN", or sign, digits with at most one point (at least one digit), and
// an optional exponent.
bool is_float_form(const std::string& collapsed);
// "NaN", "INF", "-INF" or a decimal number read with "." whatever the locale; text after the number is ignored
// and a text without a number gives 0.
double atofloat(const std::string& text);
// Rounds a double to the nearest float; magnitudes beyond the float range become infinities.
float to_float(double value);
// "%.7g" / "%.14g", lower-cased, with "NaN", "INF" and "-INF" for the special values.
std::string float_text(float value);
std::string double_text(double value);

// Appends text with the writer's escaping: & < " ' always, the ">" of "]]>" and carriage returns as references.
// Returns ELMX_CHARACTER_NOT_ALLOWED (appending nothing) when the text is not UTF-8 or holds a character that
// XML 1.0 cannot represent.
elmx_error append_escaped(std::string& out, const std::string& text);

} // namespace lmx
