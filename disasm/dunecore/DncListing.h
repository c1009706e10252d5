#pragma once
#include <string>

#include "disasm/dunecore/DncLibraryContext.h"

// The compact listing of a decoded Dunecore set: one line, instructions separated by blanks, a bracketed set
// between "[" and "]".
namespace DNCDisasmLib {

constexpr int kDncRegisterCount = 174;
extern const char* const kDncRegisterNames[kDncRegisterCount];

// Operand element kinds.
constexpr std::uint32_t kDncElementRegister = 1;
constexpr std::uint32_t kDncElementImmediate = 2;
constexpr std::uint32_t kDncElementAddress = 3;
constexpr std::uint32_t kDncElementDecimal = 4;
constexpr std::uint32_t kDncElementOperator = 5;
constexpr std::uint32_t kDncElementCharacter = 6;

// The text of an operator token, or null (error "Error in operator2chr()" recorded) for an unknown code.
const char* operator2chr(std::int32_t code, DncLibraryContext& context);
// A number element as "$" and lower-case hexadecimal digits (or decimal digits), "-" first when negative.
void dnc_format_number(const DncOperandElement& element, std::string& out);
// Appends text to the output unless an error is pending.
void dnc_out(const std::string& text, DncLibraryContext& context);
bool dnc_list_instruction(DncDecodedInstruction& instruction, DncExecutionSet& set, DncLibraryContext& context);
// Lists one set into the context's output; false (with the error recorded) for a data word or a listing error.
bool dnc_list_set(DncExecutionSet& set, DncLibraryContext& context);

}  // namespace DNCDisasmLib
