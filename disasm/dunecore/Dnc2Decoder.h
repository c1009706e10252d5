#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disasm/dunecore/Dnc2Tables.h"
#include "disasm/fields/MaskIndex.h"

// The DNC2 table decoder: cuts one execution set of big-endian 16-bit units into instruction words, matches each
// word against an instruction table and formats its predicate and operands. Results stay in a DecoderContext until
// the next decode; the plug-in keeps one process-wide context under its lock.
namespace DNCDisasmLib {

// An instruction table with its field map and a match index by (bit length, pair flag).
class Dnc2Table {
 public:
  Dnc2Table(const InstructionRecord* rows, std::size_t row_count, const FieldDescriptor* fields,
            std::size_t field_count);
  Dnc2Table(const Dnc2Table&) = delete;
  Dnc2Table& operator=(const Dnc2Table&) = delete;

  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

  // The last row in table order that matches; kNoRow when none does.
  std::size_t match(std::uint64_t value, std::uint32_t bit_length, bool pair) const;
  // The same answer from a plain scan of every row.
  std::size_t match_by_scan(std::uint64_t value, std::uint32_t bit_length, bool pair) const;

  const InstructionRecord& row(std::size_t i) const { return rows_[i]; }
  std::size_t row_count() const { return row_count_; }
  const FieldMap& fields() const { return fields_; }

  // A row's fields looked up once: the predicate, its suffix and one entry per operand pair (null when missing).
  struct RowFields {
    const Field* predicate = nullptr;
    const Field* predicate_suffix = nullptr;
    std::size_t operand_count = 0;
    std::array<const Field*, InstructionRecord::kOperandPairs> operands{};
  };
  const RowFields& row_fields(std::size_t i) const { return row_fields_[i]; }

 private:
  struct Bucket {
    std::uint32_t bit_length;
    bool pair;
    vexaov::disasm::fields::MaskIndex rows;  // in table order
  };
  const InstructionRecord* rows_;
  std::size_t row_count_;
  FieldMap fields_;
  std::vector<RowFields> row_fields_;
  std::vector<Bucket> buckets_;
};

// The shipped instruction and field tables, built during start-up.
const Dnc2Table& dnc2_shipped_table();

struct InstructionWord {
  std::uint64_t value;        // the word's units, first unit most significant
  std::uint32_t bit_length;   // 16 per unit
  std::uint8_t pair;          // 1 for the halves of a split 64-bit pair
};

struct DecodedInstruction {
  const InstructionRecord* record;
};

constexpr std::size_t kPredicateTextSize = 16;

struct DecoderContext {
  DecoderContext();

  std::vector<InstructionWord> words;
  std::uint32_t prefix_word = 0;
  std::vector<DecodedInstruction> decoded;
  std::vector<std::array<char, kPredicateTextSize>> predicates;
  // One list per decoded instruction; lists past decoded.size() are kept only for their capacity.
  std::vector<std::vector<OperandRecord>> operand_lists;
  std::uint32_t set_length = 0;
  std::uint32_t options = 0;
  char text[4096];
  InstructionRecord invalid;
  std::string work;              // reused while assembling texts
  std::string instruction_text;  // likewise
};

// The context of the plug-in; use it only under the Dunecore lock.
DecoderContext& dnc2_context();

// Stores the option word, then decodes the set at `bytes`. Returns the set length in bytes, 0 when nothing was
// decoded.
std::uint32_t dnc2_decode(const Dnc2Table& table, DecoderContext& context, const std::uint8_t* bytes,
                          std::uint32_t count, std::uint32_t options);
std::uint32_t dnc2_decode_set(const Dnc2Table& table, DecoderContext& context, const std::uint8_t* bytes,
                              std::uint32_t count);

std::size_t dnc2_instruction_count(const DecoderContext& context);
const InstructionRecord* dnc2_instruction_record(const DecoderContext& context, std::size_t i);
std::size_t dnc2_operand_count(const DecoderContext& context, std::size_t i);
const OperandRecord* dnc2_operand(const DecoderContext& context, std::size_t i, std::size_t j);
const char* dnc2_predicate(const DecoderContext& context, std::size_t i);
// The text of instruction i's first operand with exactly this placeholder; empty when there is none.
std::string operand_text(const DecoderContext& context, std::size_t i, const char* placeholder);

// The text of the last decoded set (at most 4095 characters, valid until the next call); returns the set length.
std::uint32_t dnc2_assemble_text(DecoderContext& context, const char** out);
// The text of an instruction whose row is written by a special formatter.
std::string dnc2_special_text(const DecoderContext& context, std::size_t i);
// "$" read as "0x", then a C integer with automatic base; 0 when the text is not a number.
std::int32_t operand_value(const char* text);

}  // namespace DNCDisasmLib
