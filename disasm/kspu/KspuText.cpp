// Text of a decoded KSPU word: each instruction from its row's template (or its own rule) followed by ";"; a word
// with two scalar instructions becomes two lines, the lower half first.
#include <cstring>
#include <map>
#include <string>

#include "disasm/fields/TemplateText.h"
#include "disasm/kspu/KspuDecoder.h"

namespace KSPUDisasmLib {

namespace {

// Bits of context.options: keep filler rows, print numbers in decimal, leave "+-" sequences
// uncollapsed, and put a newline instead of a space between instructions on one line.
constexpr std::uint32_t kOptionKeepFillers = 0x1;
constexpr std::uint32_t kOptionDecimal = 0x2;
constexpr std::uint32_t kOptionKeepPlusMinus = 0x4;
constexpr std::uint32_t kOptionLineSeparator = 0x8;

// Every KSPU row has id 0, the id of the filler rows.
bool is_filler(const InstructionRecord& row) { return row.id == 0; }

// A null text never matches.
bool starts_with(const char* text, const char* prefix) {
  return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Reads the whole of `text` as digits of `base`: an empty text or any character that is not a
// digit of that base fails. Hex letters of either case are accepted only for base 16.
bool parse_digits(const char* text, unsigned base, std::uint64_t& value) {
  if (!*text) return false;
  value = 0;
  for (; *text; ++text) {
    const char c = *text;
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    if (digit >= base) return false;
    value = value * base + digit;
  }
  return true;
}

// Unsigned number in the shared field layer's format, decimal when kOptionDecimal is set.
std::string unsigned_number_text(std::uint64_t value, std::uint32_t options) {
  std::string text;
  vexaov::disasm::fields::append_field_number(text, value, options & kOptionDecimal);
  return text;
}

// The placeholder texts of one instruction; a later record of a placeholder replaces an earlier one.
class Operands {
 public:
  // Records with a null placeholder are skipped. With duplicate placeholders the last record wins.
  Operands(const std::vector<OperandRecord>& records) {
    for (const OperandRecord& record : records) {
      if (record.placeholder) texts_[record.placeholder] = record.text;
    }
  }
  // Callers check `has` before `text` or `value`, since those use `at` and throw std::out_of_range
  // for an absent name.
  bool has(std::initializer_list<const char*> names) const {
    for (const char* name : names) {
      if (!texts_.count(name)) return false;
    }
    return true;
  }
  const std::string& text(const char* name) const { return texts_.at(name); }
  std::int64_t value(const char* name) const { return kspu_text_to_number(texts_.at(name).c_str()); }

 private:
  // The transparent comparator lets `count` look a name up without building a std::string.
  std::map<std::string, std::string, std::less<>> texts_;
};

// Extreme-value search length: (S + 1) * 128 for a line search, 2^S otherwise; unsigned, as S reaches 63.
std::uint64_t extreme_length(std::int64_t line, std::int64_t s) {
  const std::uint64_t l = static_cast<std::uint64_t>(line);
  const std::uint64_t power = (s >= 0 && s < 64) ? std::uint64_t{1} << s : 0;
  return l * (static_cast<std::uint64_t>(s) + 1) * 128 + (1 - l) * power;
}

// Builds "<mnemonic><first>[, <second>]": `first` either as its own text (a register name) or as
// its number plus one, and `second` always as its number plus one. For example, ITER_CNT "$9"
// prints the count 10. It fails when a needed placeholder is absent.
bool loop_text(const Operands& ops, std::uint32_t options, const char* mnemonic, const char* first,
               const char* second, bool first_as_text, std::string& out) {
  if (!ops.has({first}) || (second && !ops.has({second}))) return false;
  out = mnemonic;
  out += first_as_text ? ops.text(first) : kspu_number_text(ops.value(first) + 1, options);
  if (second) out += ", " + kspu_number_text(ops.value(second) + 1, options);
  return true;
}

// Prints each of `words` verbatim followed by ", ", then the search length derived from `size` and
// `line` as an unsigned number.
bool xtrm_text(const Operands& ops, std::uint32_t options, std::initializer_list<const char*> words,
               const char* size, const char* line, std::string& out) {
  if (!ops.has(words) || !ops.has({size, line})) return false;
  out = "set.xtrm ";
  for (const char* word : words) out += ops.text(word) + ", ";
  out += unsigned_number_text(extreme_length(ops.value(line), ops.value(size)), options);
  return true;
}

// Keeps the row's template up to its first comma and appends two fields of IM22. With 32 or more
// arithmetic units these are bits 11..21 and 0..10; otherwise bits 13..21 and 3..11. For example,
// wide IM22 0x1801 gives begin 3 and wrap 1.
bool range_text(const InstructionRecord& row, const Operands& ops, std::uint32_t options,
                std::uint8_t arithmetic_units, std::string& out) {
  const char* comma = row.syntax ? std::strchr(row.syntax, ',') : nullptr;
  if (!ops.has({"IM22"}) || !comma) return false;
  const std::uint64_t i = static_cast<std::uint64_t>(ops.value("IM22"));
  const bool wide = arithmetic_units >= 32;
  const std::uint64_t begin = wide ? (i >> 11) & 0x7FF : (i >> 13) & 0x1FF;
  const std::uint64_t wrap = wide ? i & 0x7FF : (i >> 3) & 0x1FF;
  out.assign(row.syntax, static_cast<std::size_t>(comma - row.syntax));
  out += ", " + unsigned_number_text(begin, options) + ", " + unsigned_number_text(wrap, options);
  return true;
}

// Prints the stack offset with an explicit sign (nothing for 0), then the registers of the mask:
// bits 12..31 as a0..a19 first, bits 0..11 as g0..g11 after. For example, mask 0x1001 adds ", a0,
// g0".
bool store_multiple_text(const Operands& ops, std::uint32_t options, std::string& out) {
  if (!ops.has({"Is16", "STM_MASK_32"})) return false;
  const std::int64_t offset = ops.value("Is16");
  const std::uint64_t mask = static_cast<std::uint64_t>(ops.value("STM_MASK_32"));
  out = "stm [sp";
  if (offset > 0) out += "+";
  if (offset != 0) out += kspu_number_text(offset, options);
  out += "]";
  for (unsigned j = 0; j < 20; ++j) {
    if ((mask >> (12 + j)) & 1) out += ", a" + std::to_string(j);
  }
  for (unsigned k = 0; k < 12; ++k) {
    if ((mask >> k) & 1) out += ", g" + std::to_string(k);
  }
  return true;
}

}  // namespace

// Outside decimal mode a negative value is printed as "-" and its magnitude. The magnitude is
// computed unsigned, so INT64_MIN has one too.
std::string kspu_number_text(std::int64_t value, std::uint32_t options) {
  if (options & kOptionDecimal) return std::to_string(value);
  if (value >= 0) return unsigned_number_text(static_cast<std::uint64_t>(value), 0);
  return "-" + unsigned_number_text(0 - static_cast<std::uint64_t>(value), 0);
}

// Accepts "$hex", "-$hex" and decimal with an optional sign. A null or unparsable text yields 0,
// so "-$10" gives -16 but "12x" gives 0.
std::int64_t kspu_text_to_number(const char* text) {
  if (!text) return 0;
  std::uint64_t value = 0;
  if (text[0] == '$') return parse_digits(text + 1, 16, value) ? static_cast<std::int64_t>(value) : 0;
  if (text[0] == '-' && text[1] == '$') {
    return parse_digits(text + 2, 16, value) ? static_cast<std::int64_t>(0 - value) : 0;
  }
  const bool negative = text[0] == '-';
  if (!parse_digits(text + (negative || text[0] == '+' ? 1 : 0), 10, value)) return 0;
  return static_cast<std::int64_t>(negative ? 0 - value : value);
}

// Returns false whenever the row has no rule of its own or a needed placeholder is missing, and
// the caller then falls back to the row's template. The rules depend on context.mode, so the same
// row name may print differently in mode 1 and mode 2.
bool kspu_special_text(const DecoderContext& context, const InstructionRecord& row, std::size_t i,
                       std::string& out) {
  if (!row.name || i >= context.decoded.size()) return false;
  // Every special row's name starts with "set" or "stm"; other rows need no operand map.
  if (std::strncmp(row.name, "set", 3) != 0 && std::strncmp(row.name, "stm", 3) != 0) return false;
  const Operands ops(context.operand_lists[i]);
  const std::uint32_t options = context.options;
  const std::string name = row.name;
  if (context.mode == 1) {
    if (name == "set_loop_I") return loop_text(ops, options, "set.loop ", "ITER_CNT", nullptr, false, out);
    if (name == "set_loop_I_I") return loop_text(ops, options, "set.loop ", "ITER_CNT", "LOOP_SIZE_R10", false, out);
    if (name == "set_loop_asX_I") return loop_text(ops, options, "set.loop ", "AS", "LOOP_SIZE_R10", true, out);
    if (name == "set_nco") {
      if (!ops.has({"NCO_MODE", "NCO_K", "NCO_FREQ", "NCO_NEG_POS"})) return false;
      // 1 - 2 * NEG_POS is 1 or, wrapping unsigned, -1. So NCO_FREQ 5 with NEG_POS 1 prints -5.
      const std::uint64_t sign = 1 - 2 * static_cast<std::uint64_t>(ops.value("NCO_NEG_POS"));
      const std::uint64_t frequency = sign * static_cast<std::uint64_t>(ops.value("NCO_FREQ"));
      out = "set.nco " + ops.text("NCO_MODE") + ", " + ops.text("NCO_K") + ", " +
            kspu_number_text(static_cast<std::int64_t>(frequency), options);
      return true;
    }
    if (name == "set_xtrm") return xtrm_text(ops, options, {"UNS1b", "MIN1b", "EV1b"}, "IM4", "LINE1b", out);
    if (starts_with(row.name, "set_range1_r") || starts_with(row.name, "set_range2_r")) {
      return range_text(row, ops, options, context.arithmetic_units, out);
    }
    return false;
  }
  if (context.mode == 2) {
    if (name == "set_loop_aX_INSTR") return loop_text(ops, options, "set.loop ", "AXG", "C_INSTR_CNT", true, out);
    if (name == "set_loop_ITER_INSTR") {
      return loop_text(ops, options, "set.loop ", "C_ITER_CNT", "C_INSTR_CNT", false, out);
    }
    if (name == "setC_loop_ITER") return loop_text(ops, options, "setC.loop ", "C_ITER_CNT", nullptr, false, out);
    if (name == "set_loop_Iu11") return loop_text(ops, options, "set.loop ", "Iu11", nullptr, false, out);
    if (name == "set_xtrm") {
      return xtrm_text(ops, options, {"Bs_signed", "Bs_min", "Bs_even", "XTRM_VALUE_INDEX"}, "Iu6", "B_line", out);
    }
    if (starts_with(row.name, "stm")) return store_multiple_text(ops, options, out);
  }
  return false;
}

// Picks the line of each decoded row, renders every row, joins the rows of each line, then
// collapses and bounds the result into context.text. The returned length is context.set_length as
// the decoder left it.
std::uint32_t kspu_assemble_text(DecoderContext& context, const char** out) {
  context.text[sizeof context.text - 1] = '\0';
  const std::size_t count = context.decoded.size();
  // `count` serves as the "none" index. It is greater than every real index, so an unset first_x
  // or first_z never passes the "<" tests below.
  const std::size_t none = count;
  std::size_t first_scalar = none, last_scalar = none, first_x = none, first_z = none, scalars = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t kind = context.decoded[i].record->kind;
    if (kind == kKspuScalar) {
      ++scalars;
      if (first_scalar == none) first_scalar = i;
      last_scalar = i;
    }
    if (kind == kKspuBreakMark && first_x == none) first_x = i;
    if (kind == kKspuControl && first_z == none) first_z = i;
  }
  const bool two_lines = scalars >= 2;
  context.second_line.assign(count, 0);
  // With two or more scalars, the first scalar moves to the second printed line. It is joined
  // there by the first break mark if that mark comes before it, and by the first control row if
  // that row comes before the last scalar. Every other row stays on the first line.
  if (two_lines) {
    context.second_line[first_scalar] = 1;
    if (first_x < first_scalar) context.second_line[first_x] = 1;
    if (first_z < last_scalar) context.second_line[first_z] = 1;
  }

  std::string groups[2];
  std::string fallback;
  std::string text;
  const std::uint32_t options = context.options;
  const char* separator = (options & kOptionLineSeparator) ? "\n" : " ";
  for (std::size_t i = 0; i < count; ++i) {
    const InstructionRecord& row = *context.decoded[i].record;
    const bool filler = !(options & kOptionKeepFillers) && is_filler(row);
    // Without kOptionKeepFillers, filler rows after the first are dropped. The first row, if it is
    // a filler, is still rendered, but only as the fallback text.
    if (filler && i > 0) continue;
    if (!kspu_special_text(context, row, i, text)) {
      text = row.syntax ? row.syntax : "";
      for (const OperandRecord& record : context.operand_lists[i]) {
        vexaov::disasm::fields::replace_placeholder(text, record.placeholder, record.text);
      }
    }
    if (filler) {
      fallback = text;
      continue;
    }
    std::string& group = groups[context.second_line[i]];
    // The separator goes only between non-empty texts, yet every rendered row still adds its ";".
    if (!group.empty() && !text.empty()) group += separator;
    group += text;
    group += ";";
  }
  // When no row reached the first line, the first row's filler text stands in for it.
  if (groups[0].empty()) groups[0] = fallback;
  std::string& output = context.work;
  output = groups[0];
  if (two_lines) output += "\n\t" + groups[1];
  if (!(options & kOptionKeepPlusMinus)) vexaov::disasm::fields::collapse_plus_minus(output);
  vexaov::disasm::fields::collapse_list_ends(output);
  vexaov::disasm::fields::copy_bounded(context.text, sizeof context.text, output);
  if (out) *out = context.text;
  return context.set_length;
}

}  // namespace KSPUDisasmLib
