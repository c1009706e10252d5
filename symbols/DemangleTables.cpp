// Code tables of the demangler (see DemangleTables.h).
#include "symbols/DemangleTables.h"

namespace ryn {
namespace internal {
namespace demangle_tables {

// Itanium builtin type letters and their texts. The array bound must equal the extern declaration
// in DemangleTables.h, so adding an entry means changing both counts.
const Builtin kBuiltins[21] = {
    {'v', "void"},          {'w', "wchar_t"},       {'b', "bool"},      {'c', "char"},
    {'a', "signed char"},   {'h', "unsigned char"}, {'s', "short"},     {'t', "unsigned short"},
    {'i', "int"},           {'j', "unsigned int"},  {'l', "long"},      {'m', "unsigned long"},
    {'x', "long long"},     {'y', "unsigned long long"}, {'n', "__int128"}, {'o', "unsigned __int128"},
    {'f', "float"},         {'d', "double"},        {'e', "long double"}, {'g', "__float128"},
    {'z', "..."},
};

// Itanium operator codes with their text and the operand kind listed in the header; "cv" is the
// only conversion (kind 100). The entries are not in strict code order ("gt" comes before "ge",
// "mi" before "mI"), so they have to be searched one by one, not bisected.
const Operator kOperators[50] = {
    {"aa", "&&", 2},        {"ad", "&", 1},          {"an", "&", 2},  {"aN", "&=", 2},  {"aS", "=", 2},
    {"cl", "()", 0},        {"cm", ",", 2},          {"co", "~", 1},  {"cv", " ", 100}, {"da", " delete[]", 1},
    {"de", "*", 1},         {"dl", " delete", 1},    {"dv", "/", 2},  {"dV", "/=", 2},  {"eo", "^", 2},
    {"eO", "^=", 2},        {"eq", "==", 2},         {"gt", ">", 2},  {"ge", ">=", 2},  {"ix", "[]", 2},
    {"le", "<=", 2},        {"ls", "<<", 2},         {"lS", "<<=", 2}, {"lt", "<", 2},  {"mi", "-", 2},
    {"mI", "-=", 2},        {"ml", "*", 2},          {"mL", "*=", 2}, {"mm", "--", 1},  {"na", " new[]", 1},
    {"ne", "!=", 2},        {"ng", "-", 1},          {"nt", "!", 1},  {"nw", " new", 1}, {"oo", "||", 2},
    {"or", "|", 2},         {"oR", "|=", 2},         {"pl", "+", 2},  {"pL", "+=", 2},  {"pm", "->*", 2},
    {"pp", "++", 1},        {"ps", "+", 1},          {"pt", "->", 2}, {"qu", "?", 3},   {"rm", "%", 2},
    {"rM", "%=", 2},        {"rs", ">>", 2},         {"rS", ">>=", 2}, {"sz", " sizeof", 1}, {"sr", "::", 2},
};

// Standard-library substitution letters, each with the full qualified name and the name without
// "std::". The count of 6 must match the header declaration.
const Abbreviation kAbbreviations[6] = {
    {'a', "std::allocator", "allocator"}, {'b', "std::basic_string", "basic_string"},
    {'d', "std::iostream", "iostream"},   {'i', "std::istream", "istream"},
    {'o', "std::ostream", "ostream"},     {'s', "std::string", "string"},
};

// Longer codes first so that "aad" is tried before "aa" and "dla" before "dl".
const OldOperator kOldOperators[44] = {
    {"aad", "operator &="}, {"adv", "operator /="}, {"aer", "operator ^="}, {"als", "operator <<="},
    {"amd", "operator %="}, {"ami", "operator -="}, {"amu", "operator *="}, {"aor", "operator |="},
    {"apl", "operator +="}, {"ars", "operator >>="}, {"dla", "operator delete[]"}, {"nwa", "operator new[]"},
    {"aa", "operator &&"},  {"ad", "operator &"},   {"as", "operator ="},   {"cl", "operator ()"},
    {"cm", "operator ,"},   {"co", "operator ~"},   {"ct", "!"},            {"dl", "operator delete"},
    {"dt", "~"},            {"dv", "operator /"},   {"eq", "operator =="},  {"er", "operator ^"},
    {"ge", "operator >="},  {"gt", "operator >"},   {"le", "operator <="},  {"ls", "operator <<"},
    {"lt", "operator <"},   {"md", "operator %"},   {"mi", "operator -"},   {"ml", "operator *"},
    {"mm", "operator --"},  {"ne", "operator !="},  {"nt", "operator !"},   {"nw", "operator new"},
    {"oo", "operator ||"},  {"or", "operator |"},   {"pl", "operator +"},   {"pp", "operator ++"},
    {"rf", "operator ->"},  {"rm", "operator ->*"}, {"rs", "operator >>"},  {"vc", "operator []"},
};

// Basic-type letters of the older scheme. OldDecoder::type scans them in order after reading the
// qualifier letters C, S, U and V. An entry using one of those letters would never be reached, and
// one using a digit, Q, P, R, M, F or A would hide that branch of type().
const OldBasic kOldBasics[12] = {
    {'b', "bool"}, {'c', "char"}, {'d', "double"},      {'f', "float"},     {'i', "int"},     {'l', "long"},
    {'r', "long double"}, {'s', "short"}, {'v', "void"}, {'w', "wchar_t"}, {'x', "long long"}, {'D', "short double"},
};

}  // namespace demangle_tables
}  // namespace internal
}  // namespace ryn
