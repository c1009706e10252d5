// Text of a decoded DNC2 execution set: each instruction from its row's template with operands substituted, the
// mnemonic part lower-cased and the predicate in front, joined in set order.
#include <cstdlib>
#include <cstring>
#include <string>

#include "disasm/dunecore/Dnc2Decoder.h"
#include "disasm/fields/TemplateText.h"

namespace DNCDisasmLib {

using vexaov::disasm::fields::collapse_plus_minus;
using vexaov::disasm::fields::copy_bounded;
using vexaov::disasm::fields::kRowSpecialText;
using vexaov::disasm::fields::lower_case_head;
using vexaov::disasm::fields::replace_placeholder;

namespace {

// When clear, filler rows after the first instruction are dropped from the text.
constexpr std::uint32_t kOptionKeepFillers = 0x1;
// When clear, the assembled text is passed through collapse_plus_minus.
constexpr std::uint32_t kOptionKeepPlusMinus = 0x4;
// Joins instructions with newlines instead of single spaces.
constexpr std::uint32_t kOptionLineSeparator = 0x8;

// The no-operation rows: "NOP", "NOP_AGU", "NOP_DALU", "NOP_AGU_ipu", "NOP_DALU_premium".
bool is_filler(std::uint32_t id) { return id == 0 || id == 2014 || id == 2015 || id == 2016 || id == 5695; }

// Start and extra width of the extract and insert forms, by byte selector.
struct ByteSelect {
  // Added to the start bit.
  int start;
  // Added to the end bit, which widens the field.
  int extra;
};
// Indexed by the byte_sel4 value; a value outside 0 to 15 uses {0, 0}.
constexpr ByteSelect kByteSelect[16] = {{0, 0},  {0, 0},  {8, 0},  {0, 8},   {16, 0}, {8, 8},
                                        {0, 16}, {24, 0}, {16, 8}, {8, 16},  {0, 24}, {32, 0},
                                        {24, 8}, {16, 16}, {8, 24}, {0, 32}};

// Width is e + extra - s + 1 and position is s + start. For example, s 2, e 5 and selector 5 ({8,
// 8}) give "#12,#10,".
std::string bit_field_text(const DecoderContext& context, std::size_t i, const char* mnemonic) {
  const std::int64_t s = operand_value(operand_text(context, i, "sbit3").c_str());
  const std::int64_t e = operand_value(operand_text(context, i, "ebit3").c_str());
  const std::int64_t sel = operand_value(operand_text(context, i, "byte_sel4").c_str());
  const ByteSelect select = (sel >= 0 && sel < 16) ? kByteSelect[sel] : ByteSelect{0, 0};
  return std::string(mnemonic) + "#" + std::to_string(e + select.extra - s + 1) + ",#" +
         std::to_string(s + select.start) + "," + operand_text(context, i, "Da") + "," +
         operand_text(context, i, "Dn");
}

// The base is read after the first character of the first register operand. Each selector is added
// to it modulo 64, and negative values wrap. For example, base 60 plus selector 6 gives D2.
std::string four_register_move_text(const DecoderContext& context, std::size_t i) {
  const std::string first = operand_text(context, i, "DabcdDDDD");
  const std::int64_t base = first.empty() ? 0 : std::strtol(first.c_str() + 1, nullptr, 0);
  const auto reg = [base](const char* placeholder, const DecoderContext& c, std::size_t n) {
    const std::int64_t r = (base + operand_value(operand_text(c, n, placeholder).c_str())) % 64;
    return std::to_string(r < 0 ? r + 64 : r);
  };
  return "move.4x D" + reg("DmSel", context, i) + ":D" + reg("DnSel", context, i) + ":D" + reg("DoSel", context, i) +
         ":D" + reg("DpSel", context, i) + "," + operand_text(context, i, "Dmnop");
}

}  // namespace

// Only the first "$" is replaced. "$1F" gives 31 and "-$10" gives -16, while a leading "#" makes
// strtol find no digits and return 0.
std::int32_t operand_value(const char* text) {
  if (!text) return 0;
  std::string number(text);
  const std::size_t dollar = number.find('$');
  if (dollar != std::string::npos) number.replace(dollar, 1, "0x");
  return static_cast<std::int32_t>(std::strtol(number.c_str(), nullptr, 0));
}

// A null row or an unlisted id gives the literal "SPECIAL_INSTR_NOT_FOUND".
std::string dnc2_special_text(const DecoderContext& context, std::size_t i) {
  const InstructionRecord* row = dnc2_instruction_record(context, i);
  switch (row ? row->id : 0xFFFFFFFFu) {
    case 408: return bit_field_text(context, i, "extract.u.x ");
    case 412: return bit_field_text(context, i, "extract.x ");
    case 607: return bit_field_text(context, i, "insert.x ");
    case 1673: return four_register_move_text(context, i);
    default: return "SPECIAL_INSTR_NOT_FOUND";
  }
}

// A filler at index 0 is formatted but held back as the fallback, and later fillers are skipped.
// So a NOP followed by another instruction prints only the second, while a set of NOPs alone
// prints "nop".
std::uint32_t dnc2_assemble_text(DecoderContext& context, const char** out) {
  context.text[sizeof context.text - 1] = '\0';
  std::string& output = context.work;
  output.clear();
  std::string fallback;
  std::string& text = context.instruction_text;
  const std::uint32_t options = context.options;
  for (std::size_t i = 0; i < context.decoded.size(); ++i) {
    const InstructionRecord& row = *context.decoded[i].record;
    const bool filler = !(options & kOptionKeepFillers) && is_filler(row.id);
    if (filler && i > 0) continue;
    if (row.flags & kRowSpecialText) {
      text = dnc2_special_text(context, i);
    } else {
      text = row.syntax ? row.syntax : "";
      for (const OperandRecord& record : context.operand_lists[i]) {
        replace_placeholder(text, record.placeholder, record.text);
      }
    }
    lower_case_head(text);
    const char* predicate = context.predicates[i].data();
    if (*predicate) {
      text.insert(0, 1, ' ');
      text.insert(0, predicate);
    }
    if (filler) {
      fallback = text;
      continue;
    }
    // The separator goes only between two non-empty texts.
    if (!output.empty() && !text.empty()) output += (options & kOptionLineSeparator) ? "\n" : " ";
    output += text;
  }
  if (output.empty()) output = fallback;
  if (!(options & kOptionKeepPlusMinus)) collapse_plus_minus(output);
  // Longer output is cut to fit the 4096-byte buffer; out then points into the context until the
  // next call.
  copy_bounded(context.text, sizeof context.text, output);
  if (out) *out = context.text;
  return context.set_length;
}

}  // namespace DNCDisasmLib
