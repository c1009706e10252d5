/*
 * Decodes one Dunecore execution set for the plug-in and returns its text plus a result word.
 * dunecore_decode_packet clears the outputs, turns an odd address into a one-byte directive, then
 * dispatches on kDunecoreCoreDnc2 and maps std::bad_alloc to a memory-error result. Both decoders
 * copy at most one window of bytes, fall back to a two-byte dcb directive only when a full window
 * fails, and fold per-instruction properties into the result bits. The DNC2 path holds
 * dunecore_lock while decoding, assembling text and reading targets from the decoder context it
 * shares.
 */
#include "disasm/dunecore/DunecoreFrontEnd.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "disasm/dunecore/DncDisassemble.h"
#include "disasm/fields/TemplateText.h"

namespace vexaov {
namespace disasm {

using DNCDisasmLib::DecoderContext;
using DNCDisasmLib::InstructionRecord;
using fields::kRowChangeOfFlow;
using fields::kRowLoopControl;
using fields::kRowReturn;

namespace {

constexpr std::uint32_t kDnc2Window = 32;
constexpr std::size_t kMaxText = kDunecoreTextBufferSize - 2;  // 510 characters

bool group_is(const InstructionRecord& row, const char* group) {
  return row.group && strcasecmp(row.group, group) == 0;
}

void put_text(char* buffer, const char* text, std::size_t length) {
  // A null buffer is ignored; longer text is cut to 510 characters, so a 600-character text puts
  // its terminator at index 510.
  if (!buffer) return;
  const std::size_t n = std::min(length, kMaxText);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

void put_text(char* buffer, const char* text) {
  if (buffer) put_text(buffer, text, std::strlen(text));
}

void memory_error(char* mnemonic, char* operands) {
  put_text(mnemonic, "DISASM:");
  put_text(operands, "Memory alloc error");
}

std::uint16_t result_word(const DecoderContext& context) {
  std::uint16_t word = kDunecoreDecoded;
  for (std::size_t i = 0; i < context.decoded.size(); ++i) {
    const InstructionRecord& row = *context.decoded[i].record;
    // An instruction with a first predicate marks the whole set conditional.
    if (context.predicates[i][0]) word |= kDunecoreConditional;
    if (row.flags & kRowChangeOfFlow) {
      word |= kDunecoreChangeOfFlow;
      // Bits 4 and 5 of the row flags must be exactly 0x10 for a call; JMPRF counts as
      // conditional.
      if ((row.flags & 0x30) == 0x10) word |= kDunecoreCall;
      if (group_is(row, "JMPRF")) word |= kDunecoreConditional;
    }
    // Loop-control rows other than DOEN and LPST count as a conditional change of flow.
    if ((row.flags & kRowLoopControl) && !group_is(row, "DOEN") && !group_is(row, "LPST")) {
      word |= kDunecoreConditional | kDunecoreChangeOfFlow;
    }
    if (row.flags & kRowReturn) word |= kDunecoreReturn;
  }
  // 0x2008 is kDunecoreConditional plus kDunecoreChangeOfFlow; both together add the
  // conditional-flow bit.
  if ((word & 0x2008) == 0x2008) word |= kDunecoreConditionalFlow;
  return word;
}

std::uint16_t decode_dnc2(const DNCDisasmLib::Dnc2Table& table, const std::uint8_t* bytes, std::uint32_t address,
                          std::uint32_t available, char* mnemonic, std::uint32_t* inout_length,
                          bool* out_has_target, std::uint32_t* out_target) {
  std::uint8_t copy[kDnc2Window];
  // The decoder sees at most 32 bytes, never more than the caller made available.
  const std::uint32_t n = std::min(available, kDnc2Window);
  std::memcpy(copy, bytes, n);
  std::lock_guard<std::recursive_mutex> lock(dunecore_lock());
  DecoderContext& context = DNCDisasmLib::dnc2_context();
  const std::uint32_t set_length = DNCDisasmLib::dnc2_decode(table, context, copy, n, 1);
  bool matched = false;
  // The set counts as decoded only if some instruction's record has a nonzero kind.
  for (const DNCDisasmLib::DecodedInstruction& decoded : context.decoded) matched |= decoded.record->kind != 0;
  if (set_length == 0 || !matched) {
    // A failure on a short window reports too few bytes; only a full window falls back to a dcb of
    // the first two bytes, consuming 2.
    if (available < kDnc2Window) return kDunecoreTooFewBytes;
    char text[32];
    std::snprintf(text, sizeof text, "dcb $%02X,$%02X", bytes[0], bytes[1]);
    put_text(mnemonic, text);
    *inout_length = 2;
    return kDunecoreDecoded | kDunecoreDataDirective;
  }
  *inout_length = set_length;
  const char* text = nullptr;
  DNCDisasmLib::dnc2_assemble_text(context, &text);
  const std::uint16_t word = result_word(context);
  // A target is sought only when the set changes flow.
  if (word & kDunecoreChangeOfFlow) *out_has_target = dnc2_branch_target(context, address, out_target);
  put_text(mnemonic, text);
  return word;
}

// The handler-library path: one context per request, sharing nothing mutable, so it needs no lock.
std::uint16_t decode_dnc1(const std::uint8_t* bytes, std::uint32_t address, std::uint64_t flags,
                          std::uint32_t available, char* mnemonic, char* operands, std::uint32_t* inout_length,
                          bool* out_has_target, std::uint32_t* out_target) {
  using namespace DNCDisasmLib;
  std::uint8_t copy[kDncWindow];
  const std::uint32_t n = std::min(available, kDncWindow);
  std::memcpy(copy, bytes, n);
  DncLibraryContext context;
  // Option 12 carries the decoder version taken from the flags.
  dnc_set_option(context, 12, static_cast<std::uint32_t>(dnc_version_from_flags(flags)));
  // Options 1-11 become 0 except the compact listing (3): only those whose default differs are set.
  dnc_set_option(context, 2, 0);
  dnc_set_option(context, 3, 1);
  dnc_set_option(context, 8, 0);
  // The plug-in supplies no naming callback: the hook names nothing.
  context.naming_hook = [](std::uint32_t, DncLibraryContext&) { return std::string(); };
  const std::uint32_t consumed = dnc_disassemble_one(copy, context, address, n);
  if (dnc_error(context) != 0 || consumed == 0) {
    if (n < kDncWindow) return kDunecoreTooFewBytes;
    char text[32];
    std::snprintf(text, sizeof text, "dcb $%02X,$%02X", bytes[0], bytes[1]);
    put_text(mnemonic, text);
    *inout_length = 2;
    return kDunecoreDecoded | kDunecoreDataDirective;
  }
  *inout_length = consumed;
  const std::string& text = context.output;
  // The output splits at its first blank after leading spaces: "  move d0,d1" gives mnemonic
  // "move" and operands "d0,d1".
  const std::size_t start = text.find_first_not_of(' ');
  if (start != std::string::npos) {
    const std::size_t blank = text.find(' ', start);
    const std::size_t end = blank == std::string::npos ? text.size() : blank;
    if (end > start) put_text(mnemonic, text.data() + start, end - start);
    if (blank != std::string::npos && blank + 1 < text.size())
      put_text(operands, text.data() + blank + 1, text.size() - blank - 1);
  }
  std::uint16_t word = kDunecoreDecoded;
  const DncExecutionSet& set = context.sets.front();
  for (const DncDecodedInstruction& instruction : set.items) {
    const std::uint32_t p = dnc_insn_properties(instruction, set);
    if (p & 0x1) word |= kDunecoreChangeOfFlow;
    if (p & 0x4) word |= kDunecoreConditional;
    if (p & 0x20) word |= kDunecoreCall | kDunecoreChangeOfFlow;
    if (p & 0x40) word |= kDunecoreChangeOfFlow;
    if (p & 0x80) word |= kDunecoreReturn | kDunecoreChangeOfFlow;
    if (p & 0x8000) word |= kDunecoreCall | kDunecoreChangeOfFlow;
    // Only the first instruction that reports a target sets it, since dunecore_decode_packet
    // cleared the flag.
    if (!*out_has_target) *out_has_target = dnc_insn_target(instruction, address, out_target);
  }
  if ((word & 0x2008) == 0x2008) word |= kDunecoreConditionalFlow;
  return word;
}

}  // namespace

std::recursive_mutex& dunecore_lock() {
  static std::recursive_mutex lock;
  return lock;
}

std::int64_t dnc2_operand_value(const char* text) {
  if (!text) return 0;
  bool negative = false;
  // A '-' without '$' is not a digit, so such text parses as 0.
  if (text[0] == '-' && text[1] == '$') {
    negative = true;
    text += 2;
  } else if (text[0] == '$') {
    text += 1;
  }
  std::uint64_t value = 0;
  // Parsing stops at the first non-hex character: "$1Fx" gives 31. Past 16 digits the high bits
  // shift out.
  for (; *text; ++text) {
    const char c = *text;
    const int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

bool dnc2_branch_target(const DecoderContext& context, std::uint32_t address, std::uint32_t* out_target) {
  for (std::size_t i = 0; i < context.decoded.size(); ++i) {
    const InstructionRecord& row = *context.decoded[i].record;
    // Only rows of kind 2 or 4 are considered, and the first whose group and operand count match
    // supplies the target.
    if (row.kind != 2 && row.kind != 4) continue;
    const std::vector<fields::OperandRecord>& operands = context.operand_lists[i];
    const auto value = [&operands](std::size_t j) {
      return static_cast<std::uint32_t>(dnc2_operand_value(operands[j].text));
    };
    if (operands.size() == 3 && group_is(row, "LPSKIP")) {
      *out_target = address + value(0) + value(1);
    } else if (operands.size() == 2 && (group_is(row, "JSR") || group_is(row, "JMP"))) {
      *out_target = value(0);
    } else if (operands.size() == 2 && (group_is(row, "BRA") || group_is(row, "BSR") || group_is(row, "BREAK") ||
                                        group_is(row, "SKIP") || group_is(row, "LPEND"))) {
      *out_target = address + value(0);
    } else if (operands.size() == 1 && group_is(row, "JMPRF")) {
      *out_target = value(0);
    } else {
      continue;
    }
    return true;
  }
  return false;
}

std::uint16_t dunecore_decode_packet(const DNCDisasmLib::Dnc2Table& table, const std::uint8_t* bytes,
                                     std::uint32_t address, std::uint64_t flags, char* mnemonic, char* operands,
                                     char* comment, std::uint32_t* inout_length, bool* out_has_target,
                                     std::uint32_t* out_target) {
  // Every buffer is emptied and the target cleared first, so each return path leaves defined
  // outputs.
  for (char* buffer : {mnemonic, operands, comment}) {
    if (buffer) buffer[0] = '\0';
  }
  *out_has_target = false;
  *out_target = 0;
  const std::uint32_t available = *inout_length;
  // An odd address consumes one byte and always returns a directive; the text is written only when
  // a byte is available.
  if (address & 1) {
    *inout_length = 1;
    if (available >= 1) {
      char text[16];
      std::snprintf(text, sizeof text, "dcb $%02X", bytes[0]);
      put_text(mnemonic, text);
    }
    return kDunecoreDecoded | kDunecoreDataDirective;
  }
  *inout_length = 0;
  try {
    if (!(flags & kDunecoreCoreDnc2))
      return decode_dnc1(bytes, address, flags, available, mnemonic, operands, inout_length, out_has_target,
                         out_target);
    return decode_dnc2(table, bytes, address, available, mnemonic, inout_length, out_has_target, out_target);
  } catch (const std::bad_alloc&) {
    *inout_length = 0;
    *out_has_target = false;
    memory_error(mnemonic, operands);
    // A memory failure returns 0 with "DISASM:" as mnemonic and the error text as operands.
    return 0;
  }
}

}  // namespace disasm
}  // namespace vexaov
