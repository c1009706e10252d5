#pragma once
// Code tables of the demangler, transcribed from the mangling schemes' code lists (Itanium C++ ABI codes with
// this system's wording, and the older "__" scheme's operator and basic-type letters).
#include <cstddef>

namespace ryn {
namespace internal {
namespace demangle_tables {

struct Builtin {
    char code;
    const char* text;
};
struct Operator {
    const char* code;
    const char* text;
    int kind;  // 1 prefix, 2 two operands, 3 conditional, 0 call, 100 conversion
};
struct Abbreviation {
    char code;
    const char* full;
    const char* shortName;
};
struct OldOperator {
    const char* code;
    const char* text;
};
struct OldBasic {
    char code;
    const char* text;
};

extern const Builtin kBuiltins[21];
extern const Operator kOperators[50];
extern const Abbreviation kAbbreviations[6];
extern const OldOperator kOldOperators[44];
extern const OldBasic kOldBasics[12];

}  // namespace demangle_tables
}  // namespace internal
}  // namespace ryn
