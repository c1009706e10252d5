#pragma once
#include <cstddef>
#include <string>

// Text rules shared by the DNC2 and KSPU set texts.
namespace vexaov {
namespace disasm {
namespace fields {

constexpr std::size_t kSetTextSize = 4096;  // set text buffers hold at most 4095 characters

// Replaces every occurrence of `placeholder` by `text`, searching again from the start after each replacement.
// A replacement text that holds the placeholder itself would never end that way; such occurrences are then
// searched for after the replacement instead.
void replace_placeholder(std::string& out, const char* placeholder, const char* text);

// Rewrites every "+-" to "-" until none is left.
void collapse_plus_minus(std::string& out);

// Rewrites every ",;" to ";" until none is left, then every ",," to ",".
void collapse_list_ends(std::string& out);

// Lower-cases the characters before the first blank (all of them when there is none).
void lower_case_head(std::string& out);

void lower_case(char* text);

// Copies at most size-1 characters and a terminator.
void copy_bounded(char* out, std::size_t size, const std::string& text);

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
