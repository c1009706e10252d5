#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Row and result records shared by the table-driven DSP decoders (DNC2 with 16 operand pairs per row, KSPU with
// 64).
namespace vexaov {
namespace disasm {
namespace fields {

// Row flag bits.
constexpr std::uint32_t kRowPairHalf = 0x1;        // DNC2: matches only halves of a split 64-bit pair
constexpr std::uint32_t kRowSpecialText = 0x2;     // DNC2: text from a special formatter
constexpr std::uint32_t kRowChangeOfFlow = 0x4;
constexpr std::uint32_t kRowLoopControl = 0x8;     // DNC2
constexpr std::uint32_t kRowMemoryAccess = 0x10;   // DNC2; with kRowChangeOfFlow a call (both decoders)
constexpr std::uint32_t kRowReturn = 0x20;

struct OperandPair {
  const char* placeholder;  // a null placeholder ends the row's operand list
  const char* field_name;
};

template <std::size_t OperandPairs>
struct InstructionRecordLayout {
  static constexpr std::size_t kOperandPairs = OperandPairs;
  const char* name;
  const char* syntax;  // template: mnemonic and modifiers, a blank, operands, with placeholders
  std::uint32_t bit_length;
  std::uint32_t kind;
  std::uint32_t flags;
  std::uint32_t id;
  const char* group;
  const char* mnemonic;
  const char* modifier1;
  const char* modifier2;
  OperandPair operands[OperandPairs];
  const char* predicate_field;
  const char* predicate_suffix_field;
  std::uint64_t match_value;
  std::uint64_t match_mask;
};

constexpr std::size_t kOperandTextSize = 128;

// One formatted operand of a decoded instruction.
struct OperandRecord {
  // Left unfilled on purpose: decoders fill every member in place, and clearing the text buffer per operand is
  // measurable.
  OperandRecord() {}

  const char* placeholder;
  const char* field_name;
  char text[kOperandTextSize];  // null-terminated, at most 127 characters
  const char* relocation_name;
  std::uint32_t relocation_type;
  std::uint32_t relocation_width;
  std::uint32_t is_signed;
};

class Field;

// Fills the record of one formatted operand: its pair, the text (cut to 127 characters) and the field's
// relocation.
void fill_operand_record(OperandRecord& record, const OperandPair& pair, const Field& field, const std::string& text);

// Number of operand pairs before the first null placeholder.
template <std::size_t N>
std::size_t operand_pair_count(const InstructionRecordLayout<N>& row) {
  std::size_t n = 0;
  while (n < N && row.operands[n].placeholder) ++n;
  return n;
}

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
