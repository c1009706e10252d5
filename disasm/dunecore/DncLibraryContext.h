#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disasm/dunecore/DncCandidateTables.h"
#include "disasm/dunecore/DncInlineVector.h"

// The per-call state of the Dunecore handler library: options, the decoded execution sets, the pending
// instructions, the program counter, the set-boundary state, the output text and the error state. A context serves
// one call on one thread; it shares nothing mutable with any other context.
namespace DNCDisasmLib {

// Bounds of the records: the handlers build at most 4 operands of at most 7 elements, a set holds at most 8
// instructions, and an instruction gets at most 2 condition codes.
constexpr std::size_t kDncMaxOperandElements = 8;
constexpr std::size_t kDncMaxOperands = 6;
constexpr std::size_t kDncMaxConditions = 4;
constexpr std::size_t kDncMaxSetInstructions = 8;

// One piece of an operand. kind: 1 register, 2 immediate, 3 address or offset, 4 decimal, 5 operator token,
// 6 single character.
struct DncOperandElement {
  std::uint32_t kind = 0;
  std::int32_t value = 0;
  std::uint32_t width = 0;
  std::uint32_t is_signed = 0;
  std::uint32_t bank_tag = 0;
};

// One operand, printed between commas. mode 1 plain, 2-8 the bracketed forms; flags bit 0x2 prints "<" before it.
// The records below have constructors of their own so that making one (in a container, too) sets its fields and
// never clears its inline storage first.
struct DncOperand {
  DncOperand() {}
  std::uint32_t role = 0;
  std::uint32_t mode = 1;
  DncInlineVector<DncOperandElement, kDncMaxOperandElements> elements;
  std::uint32_t flags = 0;
  std::uint32_t target = 0;
  std::string symbol;
  // The address whose name becomes `symbol`, set by the handler (names_address) and resolved with the context.
  bool names_address = false;
  std::uint32_t named_address = 0;
};

struct DncDecodedInstruction {
  DncDecodedInstruction() {}
  std::int32_t id = -1;
  std::uint8_t bytes[12] = {};
  std::int32_t position = -1;
  std::int32_t listing_position = -1;
  std::uint32_t address = 0;
  DncInlineVector<DncOperand, kDncMaxOperands> operands;
  DncInlineVector<std::int32_t, kDncMaxConditions> conditions;  // 1 "ift", 2 "iff", 3 "ifa"
  std::uint32_t flags = 0;               // 0x4 loop-mark-only word, 0x20000 listed as "doenm"
  std::int32_t slot = 0;                 // 2-6 prefix kind, 8-9 address unit, 10-13 data unit
  // The comment: the operands' names joined by blanks, and the symbol items they name.
  std::string comment;
  std::vector<std::int32_t> comment_symbols;
};

// A decoded execution set, or (position -2) a data word holding the two bytes that did not decode.
struct DncExecutionSet {
  DncExecutionSet() {}
  DncInlineVector<DncDecodedInstruction, kDncMaxSetInstructions> items;  // program order
  std::uint8_t bytes[2] = {};
  std::int32_t position = -1;
  std::uint32_t address = 0;
  std::uint32_t flags = 0;  // loop marks and listing bits
  std::vector<std::int32_t> symbols;  // the symbol items at the set's address (option 8)
};

constexpr std::int32_t kDncDataWordPosition = -2;

// A symbol table that the library's user hands over (dnc_set_symbol_table): names of addresses, symbol lines and
// labels. The front end of the plug-in gives none.
struct DncSymbolItem {
  std::uint32_t name = 0;  // offset into the string data, 0 for none
  std::uint32_t address = 0;
  std::uint32_t size = 0;
  std::uint8_t info = 0;  // low four bits the type (1 object, 2 function, 3 section, 4 file), high four the binding
  std::uint16_t section = 0;
};
struct DncSymbolTable {
  std::string strings;  // terminated names
  std::vector<DncSymbolItem> items;
  std::int32_t mode = 0;  // 2: absolute addresses; otherwise relative to load_offset
  std::uint32_t load_offset = 0;
  std::uint16_t section = 0;  // the current section
  // Writes the readable form of a name (at most size - 1 characters); null: the library's demangler
  // (dnc_set_demangler) is used.
  void (*demangle)(const char* name, char* buffer, std::size_t size) = nullptr;
};

// Counts of sets, slots and mnemonics (option 5); nothing in the library reads them back.
struct DncStatistics {
  std::int32_t sets_listed = 0;
  std::int32_t absorbed_nop_sets = 0;
  std::int32_t prefix_words[4] = {};  // kinds 2, 3, 4 and 5
  std::int32_t data_unit_instructions = 0;
  std::int32_t address_unit_instructions = 0;
  std::int32_t sets_by_data_units[5] = {};
  std::int32_t sets_by_address_units[3] = {};
  std::int32_t sets_by_units[5][3] = {};
  std::int32_t mnemonics[kDncMnemonicCount] = {};
};

struct DncLibraryContext {
  // Options (see dnc_set_option).
  std::uint8_t show_bytes = 0;
  std::uint8_t address_lines = 1;
  std::uint8_t compact_listing = 0;
  std::uint8_t reorder = 0;
  std::uint8_t statistics = 0;
  std::uint8_t progress = 0;
  std::uint8_t option7 = 0;
  std::uint8_t symbols = 1;
  std::uint8_t loop_marks = 0;
  std::uint8_t sorted_symbols = 0;
  std::uint8_t demangle = 0;
  std::uint8_t option13 = 0;
  std::uint32_t architecture = 0;
  std::uint8_t option14 = 1;
  std::uint8_t option16 = 1;
  std::uint8_t local_symbols = 1;

  DncSmallVector<DncExecutionSet, 1> sets;
  std::uint32_t pc = 0;
  std::uint32_t progress_mark = 0;
  DncInlineVector<DncDecodedInstruction, kDncMaxSetInstructions> pending;

  // Set-boundary state.
  std::int32_t set_mode = 0;
  std::int32_t set_length = 0;
  std::int32_t set_bytes = 0;
  std::uint32_t mode_bits = 0;
  std::uint8_t data_unit_count = 0;
  std::uint8_t address_unit_count = 0;

  std::uint8_t error_code = 0;
  std::string error_text;

  std::string output;  // the listing text of the call; each instruction's line is built at its end
  std::string loop_line;  // loop start or end lines of a set

  // Listing state.
  std::uint8_t in_brackets = 0;
  std::uint8_t last_condition = 0;
  std::uint8_t last_slot = 14;

  DncSymbolTable symbol_table;
  // Names an address for a handler's operand; null: the library's own naming (dnc_name_address).
  std::string (*naming_hook)(std::uint32_t address, DncLibraryContext& context) = nullptr;
  std::string demangle_buffer;  // readable names (style 1)
  std::string demangle_pair;    // "name{readable}" (style 2)

  // Made by the first driver call with option 5 on, so that other calls need not clear it.
  std::unique_ptr<DncStatistics> statistics_counts;
};

// Characters the output text holds from the start of a call: a set's line fits without growing it.
constexpr std::size_t kDncOutputReserve = 256;

// Option codes 0-16; a version outside 0-5 or a code above 16 records error 4 and changes nothing.
void dnc_set_option(DncLibraryContext& context, int code, std::uint32_t value);
void dnc_set_error(DncLibraryContext& context, std::uint8_t code, const std::string& message);
// Records code 3 with a message whose "%08lX" is the given set's or instruction's address.
void dnc_set_error_at(DncLibraryContext& context, const char* format, std::uint32_t address);
inline std::uint8_t dnc_error(const DncLibraryContext& context) { return context.error_code; }
// A new call: empty set list and pending instructions, cleared output and error, pc 0.
void dnc_reset_call(DncLibraryContext& context);
// Drops the pending instructions and clears the set-boundary state.
void dnc_drain_pending(DncLibraryContext& context);

}  // namespace DNCDisasmLib
