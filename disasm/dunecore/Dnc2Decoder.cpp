/*
 * Builds a match index over DNC2 instruction rows and decodes one execution set at a time. It
 * finds where the set ends, cuts its big-endian 16-bit units into words, and picks out any prefix
 * word. It then matches each word to a row, derives an extension word from the prefix, and formats
 * the predicate and operand texts into a DecoderContext. The index-parallel vectors decoded,
 * predicates and operand_lists hold one entry per word. The accessor functions read them until the
 * next dnc2_decode_set clears them.
 */
#include "disasm/dunecore/Dnc2Decoder.h"

#include <cstring>

#include "disasm/fields/TemplateText.h"

namespace DNCDisasmLib {

using vexaov::disasm::fields::copy_bounded;
using vexaov::disasm::fields::kRowPairHalf;
using vexaov::disasm::fields::lower_case;
using vexaov::disasm::fields::operand_pair_count;

// A null rows pointer gives an empty table. The field map is built first because every row's field
// names are resolved against it once, here, instead of on each decode.
Dnc2Table::Dnc2Table(const InstructionRecord* rows, std::size_t row_count, const FieldDescriptor* fields,
                     std::size_t field_count)
    : rows_(rows), row_count_(rows ? row_count : 0) {
  build_field_map(fields, field_count, fields_);
  row_fields_.resize(row_count_);
  for (std::size_t i = 0; i < row_count_; ++i) {
    const InstructionRecord& row = rows_[i];
    RowFields& resolved = row_fields_[i];
    // A null or empty predicate name leaves predicate null, so the row gets no predicate text.
    resolved.predicate = (row.predicate_field && *row.predicate_field) ? find_field(fields_, row.predicate_field)
                                                                       : nullptr;
    resolved.predicate_suffix = find_field(fields_, row.predicate_suffix_field);
    resolved.operand_count = operand_pair_count(row);
    for (std::size_t j = 0; j < resolved.operand_count; ++j) {
      // A name missing from the map stores null, and dc_table_decode then skips that operand.
      resolved.operands[j] = find_field(fields_, row.operands[j].field_name);
    }
    const bool pair = (row.flags & kRowPairHalf) != 0;
    Bucket* bucket = nullptr;
    // There is one bucket per (bit length, pair) key, so the loop finds at most one match; the
    // number of keys is small enough for a linear search.
    for (Bucket& b : buckets_) {
      if (b.bit_length == row.bit_length && b.pair == pair) bucket = &b;
    }
    if (!bucket) {
      buckets_.push_back(Bucket{row.bit_length, pair, {}});
      // The pointer is taken after push_back because growing the vector may move the existing
      // buckets.
      bucket = &buckets_.back();
    }
    // Row indices are added in table order, which lets the index answer with the last matching
    // row.
    bucket->rows.add(row.match_mask, row.match_value, static_cast<std::uint32_t>(i));
  }
  // Every index must be built before match is called; this happens before the constructor returns.
  for (Bucket& b : buckets_) b.rows.build();
}

// Only the bucket with the exact key is consulted. A 32-bit pair half is never matched against
// plain 32-bit rows.
std::size_t Dnc2Table::match(std::uint64_t value, std::uint32_t bit_length, bool pair) const {
  for (const Bucket& b : buckets_) {
    if (b.bit_length != bit_length || b.pair != pair) continue;
    const std::uint32_t row = b.rows.last(value);
    return row == vexaov::disasm::fields::MaskIndex::kNone ? kNoRow : row;
  }
  return kNoRow;
}

// Because found is overwritten on each hit, the result is the last matching row, the same rule
// match uses.
std::size_t Dnc2Table::match_by_scan(std::uint64_t value, std::uint32_t bit_length, bool pair) const {
  std::size_t found = kNoRow;
  for (std::size_t i = 0; i < row_count_; ++i) {
    const InstructionRecord& row = rows_[i];
    if (row.bit_length == bit_length && (value & row.match_mask) == row.match_value &&
        ((row.flags & kRowPairHalf) != 0) == pair) {
      found = i;
    }
  }
  return found;
}

namespace {
// Built during start-up, before any decode can ask for it.
const Dnc2Table& shipped_at_start = dnc2_shipped_table();
}  // namespace

// A function-local static, built once on first call; the namespace-scope reference above forces
// that call during start-up.
const Dnc2Table& dnc2_shipped_table() {
  static const Dnc2Table table(kDnc2InstructionTable, kDnc2InstructionRowCount, kDnc2FieldTable,
                               kDnc2FieldRowCount);
  return table;
}

DecoderContext::DecoderContext()
    : text{},
      invalid{"INVALID", "INVALID", 0, 0, 0, 0xFFFFFFFFu, "", "", "", "", {}, "", "", 0, 0} {}

DecoderContext& dnc2_context() {
  static DecoderContext context;
  return context;
}

namespace {

// operand_lists and the text buffers are left alone so their storage is reused.
void clear_results(DecoderContext& context) {
  context.words.clear();
  context.prefix_word = 0;
  context.decoded.clear();
  context.predicates.clear();
  context.set_length = 0;
}

// Appends a decoded instruction with an empty operand list and returns that list.
std::vector<OperandRecord>& append_instruction(DecoderContext& context, const InstructionRecord* record) {
  const std::size_t i = context.decoded.size();
  context.decoded.push_back(DecodedInstruction{record});
  // Lists are only ever added, so an old list at index i is cleared and reused.
  if (context.operand_lists.size() <= i) context.operand_lists.emplace_back();
  context.operand_lists[i].clear();
  return context.operand_lists[i];
}

// A unit with bit 15 set ends a word. For example, bytes 12 34 80 01 give units 0x1234 and 0x8001,
// and so one 32-bit word 0x12348001. A 64-bit word with bit 46 set is split into two 32-bit pair
// halves. A 32-bit word whose low five bits are all set becomes the prefix word, and a later one
// replaces it. Units after the last stop bit are dropped.
void dnc2_split_words(DecoderContext& context, const std::uint8_t* bytes, std::uint32_t set_length) {
  std::uint64_t value = 0;
  std::uint32_t units = 0;
  for (std::uint32_t i = 0; i + 2 <= set_length; i += 2) {
    const std::uint32_t unit = (static_cast<std::uint32_t>(bytes[i]) << 8) | bytes[i + 1];
    value = (value << 16) | unit;
    ++units;
    if (!(unit & 0x8000)) continue;
    const std::uint32_t bit_length = 16 * units;
    if (bit_length == 64 && ((value >> 46) & 1)) {
      context.words.push_back(InstructionWord{value >> 32, 32, 1});
      context.words.push_back(InstructionWord{value & 0xFFFFFFFFu, 32, 1});
    } else if (bit_length == 32 && (value & 0x1F) == 0x1F) {
      context.prefix_word = static_cast<std::uint32_t>(value);
    } else {
      context.words.push_back(InstructionWord{value, bit_length, 0});
    }
    value = 0;
    units = 0;
  }
}

// The prefix word's four three-bit slots; a slot beyond them gives 0.
std::uint32_t prefix_slot(std::uint32_t prefix, std::uint32_t k) {
  // For example, prefix 0x00070000 gives 7 in slot 0 and 0 in the others.
  switch (k) {
    case 0: return (prefix >> 16) & 7;
    case 1: return (prefix >> 11) & 7;
    case 2: return (prefix >> 8) & 7;
    case 3: return (prefix >> 5) & 7;
    default: return 0;
  }
}

// Per-set counters, so successive instructions of one issue class take successive prefix slots in
// set order.
struct SlotCounters {
  std::uint32_t control = 0;
  std::uint32_t address = 0;
  std::uint32_t second_address = 0;
  std::uint32_t data = 0;
};

// The extension word of an instruction: slot bits from the prefix word and one prefix bit, by the row's issue class.
std::uint32_t extension_word(const InstructionRecord& row, std::uint32_t bit_length, std::uint32_t prefix,
                             SlotCounters& counters) {
  // For example, the first kind-3 row takes slot 0 and prefix bit 25, and the next takes slot 1
  // and bit 24. A 64-bit kind-6 or kind-7 row takes slots 0 and 1 as six bits, plus bit 29. Slots
  // past 3 read as 0, and % 32 keeps the shift count below 32.
  std::uint32_t k = 0;
  std::uint32_t base = 0;
  bool wide = false;
  switch (row.kind) {
    case 1: k = 1; base = 26; break;
    case 2:
    case 4: k = counters.control++; base = 26; break;
    case 3: k = counters.address++; base = 25; break;
    case 5: k = counters.second_address++; base = 23; break;
    case 6:
      base = 30;
      if (bit_length == 64) {
        k = counters.data + 1;
        counters.data += 2;
        wide = true;
      } else {
        k = counters.data++;
      }
      break;
    case 7: k = counters.data + 1; counters.data += 2; base = 30; wide = true; break;
    default: return 0;
  }
  const std::uint32_t slots = ((wide ? prefix_slot(prefix, k - 1) << 3 : 0) | prefix_slot(prefix, k));
  return (slots << 1) | ((prefix >> ((base - k) % 32)) & 1);
}

// Each word appends exactly one decoded entry and one predicate entry, which keeps index i aligned
// across the three result vectors.
void dc_table_decode(const Dnc2Table& table, DecoderContext& context) {
  SlotCounters counters;
  for (const InstructionWord& word : context.words) {
    const std::size_t row_index = table.match(word.value, word.bit_length, word.pair != 0);
    std::array<char, kPredicateTextSize> predicate{};
    if (row_index == Dnc2Table::kNoRow) {
      // Every unmatched word points at the same invalid record, so its bit_length holds the length
      // of the most recent unmatched word.
      context.invalid.bit_length = word.bit_length;
      append_instruction(context, &context.invalid);
      context.predicates.push_back(predicate);
      continue;
    }
    const InstructionRecord& row = table.row(row_index);
    const Dnc2Table::RowFields& fields = table.row_fields(row_index);
    std::vector<OperandRecord>& operands = append_instruction(context, &row);
    // Computed for every matched row, even one with no predicate or operands, so the slot counters
    // advance in set order.
    const std::uint32_t extension = extension_word(row, word.bit_length, context.prefix_word, counters);

    if (fields.predicate) {
      std::string text = fields.predicate->format(word.value, extension, word.bit_length, context.options);
      if (fields.predicate_suffix) {
        text += fields.predicate_suffix->format(word.value, extension, word.bit_length, context.options);
      }
      // The text is cut to 15 characters plus the terminator; a predicate that reads "ifa" after
      // lower-casing is printed as nothing.
      copy_bounded(predicate.data(), predicate.size(), text);
      lower_case(predicate.data());
      if (std::strcmp(predicate.data(), "ifa") == 0) predicate[0] = '\0';
    }
    context.predicates.push_back(predicate);

    for (std::size_t j = 0; j < fields.operand_count; ++j) {
      const Field* field = fields.operands[j];
      if (!field) continue;
      operands.emplace_back();
      OperandRecord& record = operands.back();
      fill_operand_record(record, row.operands[j], *field,
                          field->format(word.value, extension, word.bit_length, context.options));
      lower_case(record.text);
    }
  }
}

}  // namespace

// The options are kept in the context because dnc2_assemble_text reads them later.
std::uint32_t dnc2_decode(const Dnc2Table& table, DecoderContext& context, const std::uint8_t* bytes,
                          std::uint32_t count, std::uint32_t options) {
  context.options = options;
  return dnc2_decode_set(table, context, bytes, count);
}

std::uint32_t dnc2_decode_set(const Dnc2Table& table, DecoderContext& context, const std::uint8_t* bytes,
                              std::uint32_t count) {
  // Clearing comes first, so a failed or empty decode leaves no stale results and set_length 0.
  clear_results(context);
  if (!bytes || count == 0) return 0;
  std::uint32_t set_length = 0;
  // The set ends at the first unit whose first byte has both top bits set. For example, bytes 00
  // 01 C0 02 give set_length 4.
  for (std::uint32_t i = 0; i < count; i += 2) {
    if ((bytes[i] & 0xC0) == 0xC0) {
      set_length = i + 2;
      break;
    }
  }
  // A last unit cut short by the byte count is not a unit.
  if (set_length == 0 || set_length > count) return 0;
  dnc2_split_words(context, bytes, set_length);
  // A set that holds only a prefix word decodes nothing.
  if (context.words.empty()) return 0;
  dc_table_decode(table, context);
  // Set only on success; dnc2_assemble_text returns this value.
  context.set_length = set_length;
  return set_length;
}

std::size_t dnc2_instruction_count(const DecoderContext& context) { return context.decoded.size(); }

const InstructionRecord* dnc2_instruction_record(const DecoderContext& context, std::size_t i) {
  return i < context.decoded.size() ? context.decoded[i].record : nullptr;
}

std::size_t dnc2_operand_count(const DecoderContext& context, std::size_t i) {
  // operand_lists always has an entry for every decoded index, because append_instruction creates
  // it.
  return i < context.decoded.size() ? context.operand_lists[i].size() : 0;
}

const OperandRecord* dnc2_operand(const DecoderContext& context, std::size_t i, std::size_t j) {
  if (i >= context.decoded.size() || j >= context.operand_lists[i].size()) return nullptr;
  return &context.operand_lists[i][j];
}

const char* dnc2_predicate(const DecoderContext& context, std::size_t i) {
  return i < context.predicates.size() ? context.predicates[i].data() : nullptr;
}

// Returns the first operand with this placeholder, even if a later one also has it.
std::string operand_text(const DecoderContext& context, std::size_t i, const char* placeholder) {
  if (!placeholder || i >= context.decoded.size()) return std::string();
  for (const OperandRecord& record : context.operand_lists[i]) {
    if (record.placeholder && std::strcmp(record.placeholder, placeholder) == 0) return record.text;
  }
  return std::string();
}

}  // namespace DNCDisasmLib
