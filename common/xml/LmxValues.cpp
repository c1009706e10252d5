/*
 * Implements the leaf-value codecs declared with it: white-space collapsing, boolean texts,
 * integer checks against decimal limits of any length, float form checks, classic-locale parsing
 * and formatting, and the escaping used by the writer. Integer texts are first reduced by
 * split_integer to a sign and zero-stripped digits, so c_big_int comparisons and the 64-bit
 * conversions all work on one canonical form. Floating texts pass is_float_form, then atofloat,
 * and to_float for single precision. Output goes through general_text, which maps special values
 * to NaN, INF and -INF. append_escaped validates UTF-8 and XML 1.0 characters and either appends
 * the whole escaped text or leaves the output untouched.
 */
#include "common/xml/LmxValues.h"

#include <cerrno>
#include <charconv>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace lmx {

// Only these four count as XML white space; other control characters and non-ASCII spaces stay
// content.
bool is_xml_whitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string collapse(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (char c : text) {
        if (is_xml_whitespace(c)) {
            // Set only once something has been output, which drops leading white space; the blank
            // is written just before the next non-blank, so trailing white space is dropped too.
            // Example: " a\n  b " gives "a b".
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank)
            out.push_back(' ');
        pendingBlank = false;
        out.push_back(c);
    }
    return out;
}

bool is_boolean_form(const std::string& s)
{
    // Compared exactly, so callers collapse first; "True", "TRUE" and "yes" are refused.
    return s == "true" || s == "false" || s == "1" || s == "0";
}

void v_to_o(bool& target, const std::string& text)
{
    // Any text other than "true" and "1" stores false, so the text must be validated with
    // is_boolean_form beforehand.
    target = text == "true" || text == "1";
}

const char* boolean_text(bool value)
{
    return value ? "true" : "false";
}

namespace {

// Splits an integer text into sign and digits without leading zeros; false when it is not an integer form.
bool split_integer(const std::string& text, bool& negative, std::string& digits)
{
    std::size_t i = 0;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // An empty text or a lone sign is not an integer.
    if (i == text.size())
        return false;
    // Only ASCII digits may follow the sign; blanks, points, exponents and hex prefixes all fail
    // here.
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9')
            return false;
    // Leading zeros are skipped but the last digit is kept: "+007" gives "7", "000" gives "0".
    while (i + 1 < text.size() && text[i] == '0')
        ++i;
    digits.assign(text, i, std::string::npos);
    // Clears the sign of "-0" so zero has a single form and compares equal to a zero limit.
    if (digits == "0")
        negative = false;
    return true;
}

int compare_magnitude(const std::string& a, const char* b)
{
    // Neither side has leading zeros, so the longer digit string is the larger number; equal
    // lengths compare byte by byte, which orders ASCII digits numerically, e.g. "2147483648" above
    // "2147483647".
    std::size_t bsize = std::strlen(b);
    if (a.size() != bsize)
        return a.size() < bsize ? -1 : 1;
    int c = std::memcmp(a.data(), b, bsize);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// Returns the sign of (text minus this value). Differing signs decide at once; otherwise the
// magnitude order holds for positives and is reversed for negatives. Example: limit -2147483648,
// text "-2147483649": magnitude +1, negated to -1. A non-integer text gives 0.
int c_big_int::compare_text(const std::string& text) const
{
    bool negative;
    std::string digits;
    if (!split_integer(text, negative, digits))
        return 0;
    if (negative != m_negative)
        return negative ? -1 : 1;
    int magnitude = compare_magnitude(digits, m_digits);
    return negative ? -magnitude : magnitude;
}

elmx_error check_integer(const std::string& text, const c_big_int& min, const c_big_int& max)
{
    bool negative;
    std::string digits;
    if (!split_integer(text, negative, digits))
        return ELMX_VALUE_BAD_FORMAT;
    // Format is checked first; min.compare_text < 0 means the text lies below min,
    // max.compare_text > 0 means above max, so even a forty-digit text is judged without numeric
    // conversion.
    if (min.compare_text(text) < 0)
        return ELMX_VALUE_EXCEEDS_MIN;
    if (max.compare_text(text) > 0)
        return ELMX_VALUE_EXCEEDS_MAX;
    return ELMX_OK;
}

std::uint64_t integer_to_uint64(const std::string& text)
{
    bool negative;
    std::string digits;
    if (!split_integer(text, negative, digits))
        return 0;
    std::uint64_t value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<unsigned>(c - '0');
    // ~v+1 is the two's complement negation: "-1" gives 2^64-1, which integer_to_int64 turns into
    // -1; "-0" arrives with its sign already cleared.
    return negative ? ~value + 1 : value;
}

std::int64_t integer_to_int64(const std::string& text)
{
    // Two's complement wrap of the magnitude gives the right value for every text within the int64 limits.
    return static_cast<std::int64_t>(integer_to_uint64(text));
}

std::string integer_text(std::int64_t value)
{
    // 32 bytes hold the sign and up to 20 digits of any 64-bit value; to_chars writes no
    // terminator, so the string is built from the range it reports.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string integer_text(std::uint64_t value)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

bool c_pattern::is_match(const std::string& text) const
{
    // The schema patterns bound their length; a text longer than any match cannot match, and skipping it keeps
    // the regex engine away from huge inputs.
    if (text.size() > 256)
        return false;
    // call_once builds the regex exactly once even when several threads call first at the same
    // time, making the others wait; m_regex is only read afterwards. The ECMAScript grammar is
    // used.
    std::call_once(m_once, [this] {
        m_regex = std::make_unique<std::regex>(m_expression, std::regex::ECMAScript | std::regex::optimize);
    });
    return std::regex_match(text, *m_regex);
}

bool is_float_form(const std::string& s)
{
    // Special values are matched exactly, so "+INF", "inf" and "-NaN" are refused.
    if (s == "INF" || s == "-INF" || s == "NaN")
        return true;
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Counts integer and fraction digits together, so ".5" and "-1." pass while "." and "-" fail.
    std::size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++expDigits;
        }
        // An exponent marker needs at least one digit: "1e" fails, "1e-05" passes.
        if (expDigits == 0)
            return false;
    }
    // Any leftover character fails the form, e.g. the second point of "1.2.3", the comma of "1,5"
    // or the "x" of "0x1p3".
    return i == n;
}

namespace {

locale_t c_locale()
{
    // Created once by a thread-safe static initialisation and kept for the whole process, so
    // strtod_l always reads "." as the decimal point whatever setlocale has chosen.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

} // namespace

double atofloat(const std::string& text)
{
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "INF")
        return std::numeric_limits<double>::infinity();
    if (text == "-INF")
        return -std::numeric_limits<double>::infinity();
    // strtod_l rounds to nearest and gives infinities and zeros (or denormals) beyond the double range.
    return strtod_l(text.c_str(), nullptr, c_locale());
}

float to_float(double value)
{
    // NaN fails every comparison below, so it is handled first.
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    // 2^128 - 2^103 is the halfway point between FLT_MAX and the next power of two; from there on the
    // nearest single-precision value is infinity.
    const double overflow = 0x1.ffffffp127;
    if (value >= overflow)
        return std::numeric_limits<float>::infinity();
    if (value <= -overflow)
        return -std::numeric_limits<float>::infinity();
    // Values above FLT_MAX but below the halfway point round to FLT_MAX, returned directly so the
    // cast only sees in-range values. Example: 3.4028235e38 gives FLT_MAX; 3.4028236e38 is past
    // 2^128-2^103 and gives infinity.
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    // In-range values, including those falling to a subnormal or zero, are rounded by the cast
    // under the default rounding mode: 7.1e-46 becomes 2^-149, 7e-46 becomes 0.
    return static_cast<float>(value);
}

namespace {

// Lower-cases the formatted text, then replaces any NaN spelling (containing "nan" or "ind") by
// "NaN" and any infinity by "INF", or "-INF" when a minus sign is present; ordinary numbers come
// back as they are.
std::string special_or_text(char* buf, char* end)
{
    std::string text(buf, end);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (text.find("nan") != std::string::npos || text.find("ind") != std::string::npos)
        return "NaN";
    if (text.find("inf") != std::string::npos)
        return text.find('-') != std::string::npos ? "-INF" : "INF";
    return text;
}

std::string general_text(double value, int precision)
{
    // std::to_chars with a precision formats as printf's %g does in the C locale.
    char buf[64];
    // General format follows %g: 123456789 at precision 7 becomes "1.234568e+08" because the
    // exponent is not below the precision, and trailing zeros go, so 1.0 prints "1".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    return special_or_text(buf, res.ptr);
}

} // namespace

std::string float_text(float value)
{
    // Widening to double is exact; at 7 significant digits 16777216 prints "1.677722e+07".
    return general_text(static_cast<double>(value), 7);
}

std::string double_text(double value)
{
    // At 14 significant digits 0.3333333333333333 prints "0.33333333333333" and 123456789012345678
    // prints "1.2345678901235e+17".
    return general_text(value, 14);
}

namespace {

bool is_xml_char(std::uint32_t cp)
{
    // The XML 1.0 Char ranges: tab, LF and CR are the only controls below 0x20; surrogates, U+FFFE
    // and U+FFFF are excluded.
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when invalid.
std::size_t decode_utf8(const std::string& text, std::size_t i, std::uint32_t& cp)
{
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t len;
    std::uint32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        // min is the smallest code point needing this length; anything lower is an overlong form,
        // e.g. C0 80 for U+0000.
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Surrogates are refused here; values above U+10FFFF, reachable from lead bytes F4 to F7, are
    // left for is_xml_char to refuse.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

elmx_error append_escaped(std::string& out, const std::string& text)
{
    // Remembered so that on failure the output is cut back and nothing of this text remains.
    const std::size_t start = out.size();
    out.reserve(start + text.size());
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; ++i; continue;
        case '<': out += "&lt;"; ++i; continue;
        case '"': out += "&quot;"; ++i; continue;
        case '\'': out += "&apos;"; ++i; continue;
        // A literal CR would turn into LF when the document is read again; the reference keeps it.
        case '\r': out += "&#13;"; ++i; continue;
        // Looks at the input, not the output, so only the ">" closing "]]>" is escaped; any other
        // ">" stays literal.
        case '>':
            // "]]>" may not appear in character data.
            if (i >= 2 && text[i - 1] == ']' && text[i - 2] == ']')
                out += "&gt;";
            else
                out.push_back('>');
            ++i;
            continue;
        default:
            break;
        }
        std::uint32_t cp;
        // Every other byte, ASCII included, is decoded, so controls such as U+0001 and malformed
        // UTF-8 are refused while tab and LF pass unchanged.
        std::size_t len = decode_utf8(text, i, cp);
        if (len == 0 || !is_xml_char(cp)) {
            out.resize(start);
            return ELMX_CHARACTER_NOT_ALLOWED;
        }
        // Valid sequences are copied byte for byte, never re-encoded.
        out.append(text, i, len);
        i += len;
    }
    return ELMX_OK;
}

} // namespace lmx
