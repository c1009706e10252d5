#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "disasm/fields/MaskIndex.h"
#include "disasm/kspu/KspuTables.h"

// The KSPU decoder: matches a 64-bit word against the instruction table of the core's generation and, for a format
// word, each non-zero slot value against the rows of that slot's kind. Results stay in a DecoderContext until the
// next decode; the plug-in keeps one process-wide context under its lock.
namespace KSPUDisasmLib {

// One generation's instruction table with its field map, and match indexes per (kind, bit length) whose rows are
// ordered by mask weight, heaviest first, then by table order: the first hit is the best match.
class KSPUTableSet {
 public:
  KSPUTableSet(const InstructionRecord* rows, std::size_t row_count, const FieldDescriptor* fields,
               std::size_t field_count);
  KSPUTableSet(const KSPUTableSet&) = delete;
  KSPUTableSet& operator=(const KSPUTableSet&) = delete;

  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

  // Best row for a whole word: bit length 64, any kind, pair flag clear.
  std::size_t best_word(std::uint64_t word) const;
  // Best row of one kind and bit length.
  std::size_t best_slot(std::uint32_t kind, std::uint32_t width, std::uint64_t value) const;
  // The same answers from a plain scan of every row (kind 0: the whole-word rule).
  std::size_t best_by_scan(std::uint32_t kind, std::uint32_t width, std::uint64_t value) const;
  // The last row in table order with this kind, width and name.
  std::size_t last_named(std::uint32_t kind, std::uint32_t width, const char* name) const;

  const InstructionRecord& row(std::size_t i) const { return rows_[i]; }
  std::size_t row_count() const { return row_count_; }
  const FieldMap& fields() const { return fields_; }

  struct Operand {
    const Field* field = nullptr;  // null when the field is not in the map
    std::uint32_t slot_code = 0;   // the placeholder's slot kind, 22 for none
    std::uint8_t slot_in_mode = 0; // bit 0: a slot placeholder in mode 1; bit 1: in mode 2
  };
  struct RowFields {
    std::size_t operand_count = 0;
    std::array<Operand, InstructionRecord::kOperandPairs> operands{};
  };
  const RowFields& row_fields(std::size_t i) const { return row_fields_[i]; }

 private:
  struct Bucket {
    bool word;  // the whole-word bucket
    std::uint32_t kind;
    std::uint32_t bit_length;
    vexaov::disasm::fields::MaskIndex rows;  // heaviest mask first, then table order
  };
  std::size_t first_hit(const Bucket* bucket, std::uint64_t value) const;
  const Bucket* find_bucket(bool word, std::uint32_t kind, std::uint32_t width) const;

  const InstructionRecord* rows_;
  std::size_t row_count_;
  FieldMap fields_;
  std::vector<RowFields> row_fields_;
  std::vector<Bucket> buckets_;
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::string>, std::size_t> last_by_name_;
};

// The table sets of both generations; a null set decodes nothing.
struct KspuTables {
  const KSPUTableSet* mode1;
  const KSPUTableSet* mode2;
  const KSPUTableSet* for_mode(std::uint32_t mode) const { return mode == 1 ? mode1 : mode == 2 ? mode2 : nullptr; }
};

// The shipped tables, built during start-up.
const KspuTables& kspu_shipped_tables();

// The slot kind of a placeholder ("opA" 1, ..., "opZ" 19); 22 for any other name.
std::uint32_t kspu_slot_code(const char* placeholder);

struct DecodedInstruction {
  const InstructionRecord* record;
};

struct DecoderContext {
  DecoderContext();

  std::vector<DecodedInstruction> decoded;
  // One list per decoded instruction; lists past decoded.size() are kept only for their capacity.
  std::vector<std::vector<OperandRecord>> operand_lists;
  std::uint32_t set_length = 0;
  std::uint32_t options = 0;
  char text[4096];
  std::uint32_t mode = 1;
  std::uint8_t arithmetic_units = 0;
  InstructionRecord invalid;
  const KSPUTableSet* current = nullptr;
  // Per decoded instruction, set by kspu_assemble_text: 1 when it belongs to the second line (group B).
  std::vector<std::uint8_t> second_line;
  std::string work;
};

// The context of the plug-in; use it only under the KSPU lock.
DecoderContext& kspu_context();

// Decodes the 8 bytes at `bytes` (least significant first) with the tables of `mode`. Returns 8, or 0 for a mode
// without tables or fewer than 8 bytes.
std::uint32_t kspu_decode(const KspuTables& tables, DecoderContext& context, const std::uint8_t* bytes,
                          std::uint32_t count, std::uint32_t options, std::uint32_t mode,
                          std::uint8_t arithmetic_units);
void kspu_select_tables(const KspuTables& tables, DecoderContext& context, std::uint32_t mode);

std::size_t kspu_instruction_count(const DecoderContext& context);
const InstructionRecord* kspu_instruction_record(const DecoderContext& context, std::size_t i);
std::size_t kspu_operand_count(const DecoderContext& context, std::size_t i);
const OperandRecord* kspu_operand(const DecoderContext& context, std::size_t i, std::size_t j);

// The text of the last decoded word (at most 4095 characters): one line, or two when the word holds two scalar
// instructions. Returns the set length.
std::uint32_t kspu_assemble_text(DecoderContext& context, const char** out);
// The text of a row written by its own rule; false when the row has none or lacks an operand it needs.
bool kspu_special_text(const DecoderContext& context, const InstructionRecord& row, std::size_t i,
                       std::string& out);
// "$" and lower-case hexadecimal ("-$" for a negative value), or signed decimal with option bit 1.
std::string kspu_number_text(std::int64_t value, std::uint32_t options);
// "$" hexadecimal, "-$" hexadecimal (negative) or signed decimal; 0 when the text is not a number.
std::int64_t kspu_text_to_number(const char* text);

}  // namespace KSPUDisasmLib
