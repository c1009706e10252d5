/*
 * Decodes one 64-bit KSPU word into a list of instruction records with formatted operands.
 * KSPUTableSet resolves each row's fields and slot codes once. It sorts rows into buckets by kind
 * and bit length, plus one whole-word bucket, and searches each through a MaskIndex that yields
 * the heaviest matching mask. kspu_decode picks the mode's table set in the shared DecoderContext
 * and reads eight bytes little-endian. WordDecoder matches the whole word, then decodes each slot
 * field's value against its slot kind's bucket, appending records and operand lists to the
 * context. The accessor functions read those results until the next kspu_decode clears them.
 */
#include "disasm/kspu/KspuDecoder.h"

#include <algorithm>
#include <cstring>

#include "disasm/fields/TemplateText.h"

namespace KSPUDisasmLib {

namespace {

struct SlotName {
  const char* placeholder;
  std::uint32_t code;
  std::uint8_t modes;  // bit 0: a slot placeholder of mode 1, bit 1: of mode 2
};
// The code is the instruction kind searched for a slot's value. A placeholder whose mode bit is
// clear is formatted as a plain operand instead; "opVrot", for example, is a slot only in mode 1.
const SlotName kSlotNames[] = {
    {"opA", 1, 3},     {"opB", 2, 3},     {"opS", 5, 0},     {"opS_HI", 5, 3},  {"opS_LO", 5, 0},
    {"opVs0", 6, 3},   {"opVs1", 7, 3},   {"opVs2", 8, 3},   {"opVau", 9, 3},   {"opVrot", 10, 1},
    {"opVr", 11, 1},   {"opVd", 12, 1},   {"opVror", 13, 2}, {"opVrol", 14, 2}, {"opVld", 15, 2},
    {"opVwr", 16, 2},  {"opVsau", 17, 2}, {"opX", 18, 1},    {"opX_HI", 18, 0}, {"opX_LO", 18, 2},
    {"opZ", 19, 3},
};

const SlotName* slot_name(const char* placeholder) {
  if (!placeholder) return nullptr;
  for (const SlotName& slot : kSlotNames) {
    if (std::strcmp(slot.placeholder, placeholder) == 0) return &slot;
  }
  return nullptr;
}

bool is_full_width(std::uint32_t kind) {
  // Only rows of these kinds get their own decoded record; other rows found by the whole-word
  // search only contribute their slots.
  return kind == kKspuFullWidth || kind == kKspuFullWidthAlt || kind == kKspuDone || kind == kKspuFullNop;
}

}  // namespace

std::uint32_t kspu_slot_code(const char* placeholder) {
  const SlotName* slot = slot_name(placeholder);
  // Placeholders not in kSlotNames get kKspuFormat.
  return slot ? slot->code : kKspuFormat;
}

KSPUTableSet::KSPUTableSet(const InstructionRecord* rows, std::size_t row_count, const FieldDescriptor* fields,
                           std::size_t field_count)
    : rows_(rows), row_count_(rows ? row_count : 0) {
  // The field map must exist before the loop below, which resolves each operand's field through
  // find_field.
  build_field_map(fields, field_count, fields_);
  row_fields_.resize(row_count_);
  std::vector<std::vector<std::uint32_t>> members;
  // Buckets are found by a linear search on (word, kind, bit length). members[b] collects the rows
  // of buckets_[b] until the masks are indexed.
  const auto add = [this, &members](bool word, std::uint32_t kind, std::uint32_t bits, std::uint32_t row) {
    std::size_t b = 0;
    while (b < buckets_.size() &&
           !(buckets_[b].word == word && buckets_[b].kind == kind && buckets_[b].bit_length == bits)) {
      ++b;
    }
    if (b == buckets_.size()) {
      buckets_.push_back(Bucket{word, kind, bits, {}});
      members.emplace_back();
    }
    members[b].push_back(row);
  };
  for (std::size_t i = 0; i < row_count_; ++i) {
    const InstructionRecord& row = rows_[i];
    RowFields& resolved = row_fields_[i];
    resolved.operand_count = operand_pair_count(row);
    for (std::size_t j = 0; j < resolved.operand_count; ++j) {
      Operand& operand = resolved.operands[j];
      operand.field = find_field(fields_, row.operands[j].field_name);
      const SlotName* slot = slot_name(row.operands[j].placeholder);
      operand.slot_code = slot ? slot->code : kKspuFormat;
      operand.slot_in_mode = slot ? slot->modes : 0;
    }
    // A later row with the same kind, width and name overwrites the entry, so the map keeps the
    // last one.
    if (row.name) last_by_name_[std::make_tuple(row.kind, row.bit_length, std::string(row.name))] = i;
    const auto index = static_cast<std::uint32_t>(i);
    add(false, row.kind, row.bit_length, index);
    // Every 64-bit row without kRowPairHalf also joins the whole-word bucket. That bucket's kind
    // is fixed at 0, so all such rows share it.
    if (row.bit_length == 64 && !(row.flags & kRowPairHalf)) add(true, 0, 64, index);
  }
  // Heaviest mask first; equal weights keep table order.
  for (std::size_t b = 0; b < buckets_.size(); ++b) {
    // Sorting by falling popcount before add makes MaskIndex::first return the heaviest matching
    // mask, with ties in table order. This is the same row best_by_scan picks.
    std::stable_sort(members[b].begin(), members[b].end(), [this](std::uint32_t x, std::uint32_t y) {
      return __builtin_popcountll(rows_[x].match_mask) > __builtin_popcountll(rows_[y].match_mask);
    });
    for (const std::uint32_t r : members[b]) buckets_[b].rows.add(rows_[r].match_mask, rows_[r].match_value, r);
    buckets_[b].rows.build();
  }
}

const KSPUTableSet::Bucket* KSPUTableSet::find_bucket(bool word, std::uint32_t kind, std::uint32_t width) const {
  for (const Bucket& b : buckets_) {
    // The whole-word bucket is matched on the flag alone, ignoring kind and width.
    if (b.word == word && (word || (b.kind == kind && b.bit_length == width))) return &b;
  }
  return nullptr;
}

std::size_t KSPUTableSet::first_hit(const Bucket* bucket, std::uint64_t value) const {
  if (!bucket) return kNoRow;
  const std::uint32_t row = bucket->rows.first(value);
  // MaskIndex's kNone is turned into kNoRow.
  return row == vexaov::disasm::fields::MaskIndex::kNone ? kNoRow : row;
}

std::size_t KSPUTableSet::best_word(std::uint64_t word) const { return first_hit(find_bucket(true, 0, 64), word); }

std::size_t KSPUTableSet::best_slot(std::uint32_t kind, std::uint32_t width, std::uint64_t value) const {
  return first_hit(find_bucket(false, kind, width), value);
}

std::size_t KSPUTableSet::best_by_scan(std::uint32_t kind, std::uint32_t width, std::uint64_t value) const {
  std::size_t best = kNoRow;
  int best_weight = -1;
  // Kind 0 selects the whole-word rows. The strict > keeps the earliest row among equal weights.
  for (std::size_t i = 0; i < row_count_; ++i) {
    const InstructionRecord& row = rows_[i];
    const bool eligible = kind == 0 ? (row.bit_length == 64 && !(row.flags & kRowPairHalf))
                                    : (row.kind == kind && row.bit_length == width);
    if (!eligible || (value & row.match_mask) != row.match_value) continue;
    const int weight = __builtin_popcountll(row.match_mask);
    if (weight > best_weight) {
      best = i;
      best_weight = weight;
    }
  }
  return best;
}

std::size_t KSPUTableSet::last_named(std::uint32_t kind, std::uint32_t width, const char* name) const {
  // An exact match on kind, width and name, giving the last table row with that name.
  const auto found = last_by_name_.find(std::make_tuple(kind, width, std::string(name)));
  return found == last_by_name_.end() ? kNoRow : found->second;
}

namespace {
// Builds both shipped table sets during static initialization.
const KspuTables& shipped_at_start = kspu_shipped_tables();
}  // namespace

const KspuTables& kspu_shipped_tables() {
  static const KSPUTableSet mode1(kKspuMode1InstructionTable, kKspuMode1InstructionRowCount, kKspuMode1FieldTable,
                                  kKspuMode1FieldRowCount);
  static const KSPUTableSet mode2(kKspuMode2InstructionTable, kKspuMode2InstructionRowCount, kKspuMode2FieldTable,
                                  kKspuMode2FieldRowCount);
  static const KspuTables tables{&mode1, &mode2};
  return tables;
}

// Every invalid entry points at this one record; append_invalid sets its bit length just before
// appending it.
DecoderContext::DecoderContext()
    : text{}, invalid{"INVALID", "INVALID", 0, 0, 0, 0, "", "", "", "", {}, "", "", 0, 0} {}

DecoderContext& kspu_context() {
  // A single process-wide context, which all the accessor functions read.
  static DecoderContext context;
  return context;
}

namespace {

// Decodes one word with the context's current table set.
class WordDecoder {
 public:
  // The table set is bound at construction, so kspu_select_tables must already have set
  // context.current.
  WordDecoder(DecoderContext& context) : context_(context), set_(*context.current) {}

  void decode(std::uint64_t word) {
    const std::size_t r = set_.best_word(word);
    if (r == KSPUTableSet::kNoRow) {
      // A word with no whole-word match yields one invalid record of 64 bits.
      append_invalid(64);
      return;
    }
    const InstructionRecord& row = set_.row(r);
    // The splitter row's name depends on the mode, and that row is decoded by split instead.
    const char* splitter = context_.mode == 1 ? "opXSSZ" : "opXXSSZ";
    if (row.name && std::strcmp(row.name, splitter) == 0) {
      split(r, word);
      return;
    }
    std::size_t own = KSPUTableSet::kNoRow;
    // For other kinds own stays kNoRow, and their plain operands are dropped below.
    if (is_full_width(row.kind)) own = append(&row);
    const KSPUTableSet::RowFields& fields = set_.row_fields(r);
    const std::uint8_t mode_bit = context_.mode == 1 ? 1 : 2;
    for (std::size_t j = 0; j < fields.operand_count; ++j) {
      const KSPUTableSet::Operand& operand = fields.operands[j];
      if (!operand.field) continue;
      if (operand.slot_in_mode & mode_bit) {
        // Bit length 64 makes every position read the word itself and never the extension word.
        const std::uint64_t value = operand.field->extract_bits(word, 0, 64);
        // A slot field with no bits or a zero value produces no record.
        if (!operand.field->bit_positions().empty() && value != 0) {
          // The slot is searched at its field's width; a 20-bit field searches the bucket (slot
          // code, 20).
          decode_slot(value, width(operand.field), operand.slot_code);
        }
      } else if (own != KSPUTableSet::kNoRow) {
        add_operand(own, row.operands[j], *operand.field, word, 64);
      }
    }
  }

 private:
  struct SlotValue {
    std::uint64_t value = 0;
    std::uint32_t width = 0;
  };

  static std::uint32_t width(const Field* field) {
    return static_cast<std::uint32_t>(field->bit_positions().size());
  }

  std::size_t append(const InstructionRecord* record) {
    const std::size_t i = context_.decoded.size();
    context_.decoded.push_back(DecodedInstruction{record});
    // operand_lists only grows and is reused across calls. Clearing entry i keeps its capacity,
    // while decoded, which kspu_decode clears, bounds the valid entries.
    if (context_.operand_lists.size() <= i) context_.operand_lists.emplace_back();
    context_.operand_lists[i].clear();
    return i;
  }

  void append_invalid(std::uint32_t bits) {
    context_.invalid.bit_length = bits;
    append(&context_.invalid);
  }

  void add_operand(std::size_t instruction, const OperandPair& pair, const Field& field, std::uint64_t value,
                   std::uint32_t bits) {
    std::vector<OperandRecord>& list = context_.operand_lists[instruction];
    list.emplace_back();
    // Operands are formatted with extension 0 and the context's current options.
    fill_operand_record(list.back(), pair, field, field.format(value, 0, bits, context_.options));
  }

  void decode_slot(std::uint64_t value, std::uint32_t bits, std::uint32_t kind) {
    const std::size_t r = set_.best_slot(kind, bits, value);
    if (r == KSPUTableSet::kNoRow) {
      append_invalid(bits);
      return;
    }
    const InstructionRecord& row = set_.row(r);
    const std::size_t own = append(&row);
    const KSPUTableSet::RowFields& fields = set_.row_fields(r);
    for (std::size_t j = 0; j < fields.operand_count; ++j) {
      // Every field of a slot row is extracted from the slot value at the slot's width, not from
      // the whole word.
      if (fields.operands[j].field) add_operand(own, row.operands[j], *fields.operands[j].field, value, bits);
    }
  }

  bool named(std::size_t r, const char* name) const {
    return r != KSPUTableSet::kNoRow && set_.row(r).name && std::strcmp(set_.row(r).name, name) == 0;
  }

  // Decodes the "swbreak" row's own value at this width, when the table has such a row.
  void decode_break(std::uint32_t bits) {
    // The row's own match value goes back through best_slot, so a heavier row that also matches
    // that value would be decoded instead.
    const std::size_t r = set_.last_named(kKspuBreakMark, bits, "swbreak");
    if (r != KSPUTableSet::kNoRow) decode_slot(set_.row(r).match_value, bits, kKspuBreakMark);
  }

  // Mode 1's two-bit break mark: "swbreak" marks both scalars, "swbreak_upper" the high one, "swbreak_lower" the
  // low one.
  void break_mark(const SlotValue& x, const char* half) {
    // A zero mark value produces no record.
    if (x.value == 0) return;
    const std::size_t mark = set_.best_slot(kKspuBreakMark, x.width, x.value);
    // If the heaviest match is "swbreak" itself, it is decoded directly. If it is the requested
    // half, the width's "swbreak" row is decoded instead. For "swbreak_upper" this comes before
    // the high scalar; for "swbreak_lower" it comes before the low one.
    if (named(mark, "swbreak")) {
      decode_slot(x.value, x.width, kKspuBreakMark);
    } else if (named(mark, half)) {
      decode_break(x.width);
    }
  }

  void split(std::size_t r, std::uint64_t word) {
    SlotValue x, x_hi, x_lo, s_hi, s_lo, z;
    const InstructionRecord& row = set_.row(r);
    const KSPUTableSet::RowFields& fields = set_.row_fields(r);
    for (std::size_t j = 0; j < fields.operand_count; ++j) {
      const Field* field = fields.operands[j].field;
      if (!field) continue;
      const char* placeholder = row.operands[j].placeholder;
      // Only the six placeholders listed here are collected: "opX" in mode 1 and "opX_HI"/"opX_LO"
      // in mode 2. A slot without a field keeps value 0 and width 0.
      SlotValue* target = std::strcmp(placeholder, "opS_HI") == 0   ? &s_hi
                          : std::strcmp(placeholder, "opS_LO") == 0 ? &s_lo
                          : std::strcmp(placeholder, "opZ") == 0    ? &z
                          : std::strcmp(placeholder, "opX") == 0    ? (context_.mode == 1 ? &x : nullptr)
                          : std::strcmp(placeholder, "opX_HI") == 0 ? (context_.mode == 2 ? &x_hi : nullptr)
                          : std::strcmp(placeholder, "opX_LO") == 0 ? (context_.mode == 2 ? &x_lo : nullptr)
                                                                     : nullptr;
      if (target) *target = SlotValue{field->extract_bits(word, 0, 64), width(field)};
    }
    // The high scalar counts as empty when its value matches a row named "null".
    const bool high_empty = named(set_.best_slot(kKspuScalar, s_hi.width, s_hi.value), "null");
    if (context_.mode == 1) {
      break_mark(x, "swbreak_upper");
    } else if (x_hi.value != 0) {
      decode_break(x_hi.width);
    }
    // Records are emitted in this order: high break mark, high scalar and control, low break mark,
    // low scalar, and control after the low scalar only when the high half was empty.
    if (!high_empty && s_hi.value != 0) {
      decode_slot(s_hi.value, s_hi.width, kKspuScalar);
      if (z.value != 0) decode_slot(z.value, z.width, kKspuControl);
    }
    if (context_.mode == 1) {
      break_mark(x, "swbreak_lower");
    } else if (x_lo.value != 0) {
      decode_break(x_lo.width);
    }
    // The low scalar is always decoded, even when its value is zero.
    decode_slot(s_lo.value, s_lo.width, kKspuScalar);
    if (high_empty && z.value != 0) decode_slot(z.value, z.width, kKspuControl);
  }

  DecoderContext& context_;
  const KSPUTableSet& set_;
};

}  // namespace

void kspu_select_tables(const KspuTables& tables, DecoderContext& context, std::uint32_t mode) {
  const KSPUTableSet* set = tables.for_mode(mode);
  // A mode with no table set leaves the context unchanged. Reselecting the same set skips the
  // writes.
  if (!set || (mode == context.mode && set == context.current)) return;
  context.mode = mode;
  context.current = set;
}

std::uint32_t kspu_decode(const KspuTables& tables, DecoderContext& context, const std::uint8_t* bytes,
                          std::uint32_t count, std::uint32_t options, std::uint32_t mode,
                          std::uint8_t arithmetic_units) {
  context.arithmetic_units = arithmetic_units;
  context.options = options;
  kspu_select_tables(tables, context, mode);
  context.decoded.clear();
  context.second_line.clear();
  context.set_length = 0;
  // For an invalid mode, null bytes or fewer than 8 bytes, it returns 0 with no decoded records
  // and set_length 0.
  if ((mode != 1 && mode != 2) || !tables.for_mode(mode) || !bytes || count < 8) return 0;
  std::uint64_t word = 0;
  // Reads the bytes little-endian: bytes[0] is the lowest byte, so 01 followed by seven zero bytes
  // gives the word 1.
  for (int k = 7; k >= 0; --k) word = (word << 8) | bytes[k];
  WordDecoder(context).decode(word);
  context.set_length = 8;
  return 8;
}

std::size_t kspu_instruction_count(const DecoderContext& context) { return context.decoded.size(); }

const InstructionRecord* kspu_instruction_record(const DecoderContext& context, std::size_t i) {
  return i < context.decoded.size() ? context.decoded[i].record : nullptr;
}

std::size_t kspu_operand_count(const DecoderContext& context, std::size_t i) {
  // operand_lists can be longer than decoded from earlier calls, so the index is checked against
  // decoded.
  return i < context.decoded.size() ? context.operand_lists[i].size() : 0;
}

const OperandRecord* kspu_operand(const DecoderContext& context, std::size_t i, std::size_t j) {
  if (i >= context.decoded.size() || j >= context.operand_lists[i].size()) return nullptr;
  return &context.operand_lists[i][j];
}

}  // namespace KSPUDisasmLib
