#pragma once
#include <string>

#include "disasm/dunecore/DncLibraryContext.h"

// The listing of decoded Dunecore sets: the compact form (one line, instructions separated by blanks, a bracketed
// set between "[" and "]") and the multi-line form with its comments.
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
// Option 3 chooses the one-line or the multi-line form; options 1 and 2 add the byte and address lines, option 4
// the reordered listing, and loop marks add loop start and end lines.
bool dnc_list_set(DncExecutionSet& set, DncLibraryContext& context);
// Numbers the set's instructions in listing order (listing_position): opening prefix words, then those whose
// first condition is "ift", then "iff", then the rest; order 1 puts data-unit before address-unit instructions
// within each group.
void dnc_reorder_set(DncExecutionSet& set, std::uint32_t order);
// The address line ";%08lx:" (option 2), the byte line of a set (option 1), and its loop start (first_mark 0x40)
// or end (0x400) lines "loopstart0" ... "loopend3", appended to the output.
void dnc_address_line(std::uint32_t address, DncLibraryContext& context);
void dnc_byte_line(const DncExecutionSet& set, DncLibraryContext& context);
void dnc_loop_lines(const DncExecutionSet& set, std::uint32_t first_mark, const char* word, DncLibraryContext& context);
// Lists every set of the call after the loop checks (option 9), then the address line of the end address
// (option 2). False at the first error.
bool dnc_list_sets(DncLibraryContext& context, std::uint32_t end_address);

}  // namespace DNCDisasmLib
