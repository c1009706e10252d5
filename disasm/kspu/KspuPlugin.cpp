/*
 * Implements the KSPU disassembler plugin entry points: core-name lookup, option parsing and a
 * single decode call that fills an InstructionInfo. kspu_disassemble validates its arguments and
 * adds the core's id to the flags. kspu_decode_instruction then copies 8 code bytes, and
 * decode_locked runs the shared decoder context under a recursive lock. It picks one of two text
 * lines when a bundle holds two scalar instructions, and flow_of turns the decoded rows into a
 * flag word and an optional branch target.
 */
#include "disasm/kspu/KspuPlugin.h"

#include <cstring>
#include <map>
#include <new>
#include <string>

#include "common/ApiHeap.h"
#include "disasm/plugin/CoreList.h"

namespace vexaov {
namespace disasm {

using KSPUDisasmLib::DecoderContext;
using KSPUDisasmLib::InstructionRecord;

namespace {

// Keeps two bytes of each kKspuTextBufferSize buffer free, so put_text's terminator at index n
// never lands past the end.
constexpr std::size_t kMaxText = kKspuTextBufferSize - 2;  // 510 characters
// Only parseOptions sets this bit. Decoding never reads it, so the option is accepted but changes
// nothing.
constexpr std::uint64_t kFlagLittleEndian = 1ull << 63;    // accepted; code bytes are always least significant first

using KSPUCoreTable = std::map<std::string, std::uint32_t, std::less<>>;

// The top byte of each id selects the decode mode in decode_locked (0x10 gives mode 1, 0x20 gives
// mode 2), and the low byte is passed to kspu_decode. For example, KSPU2_4AU = 0x20000004 gives
// mode 2 and byte 4.
const KSPUCoreTable& kspu_core_table() {
  static const KSPUCoreTable table{
      {"KSPU64", 0x10000040},     {"KSPU16", 0x10000010},     {"KSPU4", 0x10000004},
      {"KSPU2", 0x10000002},      {"KSPU2_64AU", 0x20000040}, {"KSPU2_16AU", 0x20000010},
      {"KSPU2_4AU", 0x20000004},  {"KSPU2_2AU", 0x20000002},
  };
  return table;
}
// Binding this reference builds the table during this file's static initialization rather than on
// the first lookup.
const KSPUCoreTable& core_table_at_start = kspu_core_table();

// Text longer than 510 characters is cut off, and the result is always terminated.
void put_text(char* buffer, const char* text, std::size_t length) {
  const std::size_t n = std::min(length, kMaxText);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// The second operand read as "$" and hexadecimal digits or as an unsigned decimal number; false when it is
// neither.
bool target_number(const char* text, std::uint32_t& value) {
  // "$1A" yields 26 and "42" yields 42. A lone "$", an empty string or any non-digit fails and
  // leaves value untouched. Larger numbers wrap in 64 bits and are then cut to 32.
  const bool hex = text[0] == '$';
  const char* p = text + (hex ? 1 : 0);
  if (!*p) return false;
  std::uint64_t number = 0;
  for (; *p; ++p) {
    const char c = *p;
    int digit = (c >= '0' && c <= '9') ? c - '0' : -1;
    if (hex && digit < 0) digit = (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    number = number * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
  }
  value = static_cast<std::uint32_t>(number);
  // The value is written even here, but 0xFFFFFFFF after truncation is rejected as a target.
  return value != 0xFFFFFFFFu;
}

// Flag word and target over the instructions of the shown line.
std::uint16_t flow_of(const DecoderContext& context, bool two_lines, std::uint8_t line, bool* out_has_target,
                      std::uint32_t* out_target) {
  std::uint16_t word = kKspuDecoded;
  bool searching = true;
  for (std::size_t i = 0; i < context.decoded.size(); ++i) {
    // With two lines, only the instructions marked for the requested line count toward its flags
    // and target.
    if (two_lines && context.second_line[i] != line) continue;
    const InstructionRecord& row = *context.decoded[i].record;
    const std::vector<fields::OperandRecord>& operands = context.operand_lists[i];
    if (row.flags & fields::kRowChangeOfFlow) {
      word |= kKspuChangeOfFlow;
      // A change of flow counts as conditional when its first operand has any text.
      if (!operands.empty() && operands[0].text[0]) word |= kKspuConditional;
      if (row.flags & fields::kRowMemoryAccess) word |= kKspuCall;
      // A program-counter-relative form names an offset, not an address: it gives no target.
      const bool relative = row.syntax && std::strstr(row.syntax, "[pc+");
      // Only the first change-of-flow row with exactly two operands whose second one parses
      // supplies the target. If parsing fails, searching stays true, so a later row can still
      // supply one.
      if (searching && operands.size() == 2 && !relative) {
        std::uint32_t target = 0;
        if (target_number(operands[1].text, target)) {
          *out_has_target = true;
          *out_target = target;
          searching = false;
        }
      }
    }
    if (row.flags & fields::kRowReturn) word |= kKspuReturn;
  }
  if ((word & kKspuChangeOfFlow) && (word & kKspuConditional)) word |= kKspuConditionalFlow;
  // With no change of flow, the target is cleared even if an earlier call left one set.
  if (!(word & kKspuChangeOfFlow)) {
    *out_has_target = false;
    *out_target = 0;
  }
  return word;
}

// The words form a null-terminated list. Unknown words are ignored and repeats are harmless.
std::int32_t parseOptions(const char* const* words, std::uint64_t* flags) {
  if (!words || !flags) return kResultPointer;
  std::uint64_t result = 0;
  for (const char* const* word = words; *word; ++word) {
    if (std::strcmp(*word, "littleEndian") == 0) result |= kFlagLittleEndian;
  }
  *flags = result;
  return kResultOk;
}

std::int32_t disassemble(const char* core, std::uint64_t flags, const std::uint8_t* bytes, std::uint32_t count,
                         std::uint64_t address, char** mnemonic, char** operands, char** comment,
                         InstructionInfo* info) {
  // Every caller of this entry point decodes with the shipped tables.
  return kspu_disassemble(KSPUDisasmLib::kspu_shipped_tables(), core, flags, bytes, count, address, mnemonic,
                          operands, comment, info);
}

std::int32_t disassembleInfo(const char* core, std::uint64_t flags, const std::uint8_t* bytes, std::uint32_t count,
                             std::uint64_t address, InstructionInfo* info) {
  // Passes null text outputs, so only info is filled.
  return disassemble(core, flags, bytes, count, address, nullptr, nullptr, nullptr, info);
}

std::int32_t listCores(char** out) { return list_core_names(kspu_core_table(), out); }

std::uint16_t decode_locked(const KSPUDisasmLib::KspuTables& tables, const std::uint8_t* copy, std::uint8_t line,
                            std::uint64_t flags, char* mnemonic, std::uint32_t* inout_length, bool* out_has_target,
                            std::uint32_t* out_target) {
  const std::uint32_t selector = static_cast<std::uint32_t>(flags) >> 24;
  // Any other selector gives mode 0. This happens only if the caller's flags set bits 24 to 31
  // themselves.
  const std::uint32_t mode = selector == 0x10 ? 1 : selector == 0x20 ? 2 : 0;
  // The decoder context is a single shared object, so the lock must cover decoding, text assembly
  // and the flow scan together. Otherwise another call could overwrite the context between these
  // steps.
  std::lock_guard<std::recursive_mutex> lock(kspu_lock());
  DecoderContext& context = KSPUDisasmLib::kspu_context();
  const std::uint32_t length =
      KSPUDisasmLib::kspu_decode(tables, context, copy, 8, 1, mode, static_cast<std::uint8_t>(flags));
  // A zero return has no kKspuDecoded bit, which kspu_disassemble reports as a failure.
  if (length == 0) return 0;
  *inout_length = length;
  const char* text = nullptr;
  KSPUDisasmLib::kspu_assemble_text(context, &text);
  std::size_t scalars = 0;
  for (const KSPUDisasmLib::DecodedInstruction& decoded : context.decoded) {
    scalars += decoded.record->kind == KSPUDisasmLib::kKspuScalar;
  }
  // Two or more scalar rows mean the text holds two lines split at its first newline, with address
  // bit 0 choosing which line is shown.
  const bool two_lines = scalars >= 2;
  const std::uint16_t word = flow_of(context, two_lines, line, out_has_target, out_target);
  const char* newline = two_lines ? std::strchr(text, '\n') : nullptr;
  if (!newline) {
    put_text(mnemonic, text, std::strlen(text));
  } else if (line == 0) {
    put_text(mnemonic, text, static_cast<std::size_t>(newline - text));
  } else {
    const char* second = newline + 1;
    if (*second == '\t') ++second;
    put_text(mnemonic, second, std::strlen(second));
  }
  // Each line reports half the bundle, so a decoded length of 8 becomes 4.
  if (two_lines) *inout_length = length / 2;
  return word;
}

}  // namespace

std::recursive_mutex& kspu_lock() {
  // The lock is recursive so that a thread already holding it can take it again without
  // deadlocking.
  static std::recursive_mutex lock;
  return lock;
}

std::uint16_t kspu_decode_instruction(const KSPUDisasmLib::KspuTables& tables, const std::uint8_t* bytes,
                                      std::uint64_t address, std::uint64_t flags, char* mnemonic, char* operands,
                                      char* comment, std::uint32_t* inout_length, bool* out_has_target,
                                      std::uint32_t* out_target) {
  // All outputs are cleared first, so every early return leaves them empty.
  mnemonic[0] = operands[0] = comment[0] = '\0';
  *out_has_target = false;
  *out_target = 0;
  const std::uint8_t line = address & 1;
  const std::uint32_t available = *inout_length;
  *inout_length = 0;
  // A full 8-byte bundle is always read, so shorter input is rejected before any byte is touched.
  if (available < 8) {
    put_text(mnemonic, "INVALID", 7);
    return 0;
  }
  std::uint8_t copy[8];
  std::memcpy(copy, bytes, 8);
  // Only bad_alloc is turned into text here. Any other exception reaches kspu_disassemble, which
  // returns kResultFail.
  try {
    return decode_locked(tables, copy, line, flags, mnemonic, inout_length, out_has_target, out_target);
  } catch (const std::bad_alloc&) {
    *inout_length = 0;
    *out_has_target = false;
    put_text(mnemonic, "DISASM:", 7);
    put_text(operands, "Memory alloc error", 18);
    return 0;
  }
}


std::int32_t kspu_disassemble(const KSPUDisasmLib::KspuTables& tables, const char* core, std::uint64_t flags,
                              const std::uint8_t* bytes, std::uint32_t count, std::uint64_t address,
                              char** mnemonic, char** operands, char** comment, InstructionInfo* info) {
  // Null pointers are checked before empty arguments, and both before the core lookup. The three
  // text outputs may be null.
  if (!core || !bytes || !info) return kResultPointer;
  if (core[0] == '\0' || count == 0) return kResultInvalidArgument;
  const auto found = kspu_core_table().find(std::string_view(core));
  if (found == kspu_core_table().end()) return kResultInvalidArgument;

  char mnemonic_text[kKspuTextBufferSize];
  char operand_text[kKspuTextBufferSize];
  char comment_text[kKspuTextBufferSize];
  std::uint32_t length = count;
  bool has_target = false;
  std::uint32_t target = 0;
  std::uint16_t word = 0;
  try {
    // The core id is OR-ed into the caller's flags, so its mode and low byte reach decode_locked.
    word = kspu_decode_instruction(tables, bytes, address, flags | found->second, mnemonic_text, operand_text,
                                   comment_text, &length, &has_target, &target);
  } catch (...) {
    return kResultFail;
  }
  if (!(word & kKspuDecoded)) return kResultFail;

  info->length = static_cast<std::int32_t>(length);
  info->conditional = (word & (kKspuConditional | kKspuConditionalFlow)) ? 1 : 0;
  // Call takes precedence over return, and return over branch. A return row that sets no change of
  // flow is reported as other.
  info->kind = !(word & kKspuChangeOfFlow) ? kInstructionOther
               : (word & kKspuCall)        ? kInstructionCall
               : (word & kKspuReturn)      ? kInstructionReturn
                                           : kInstructionBranch;
  info->has_target = has_target ? 1 : 0;
  // When there is no target, info->target keeps whatever value the caller left in it.
  if (has_target) info->target = target;
  info->reserved = -1;
  // An empty mnemonic is returned as null. The operand and comment outputs are always null.
  if (mnemonic) *mnemonic = mnemonic_text[0] ? api_strdup(mnemonic_text) : nullptr;
  if (operands) *operands = nullptr;
  if (comment) *comment = nullptr;
  return kResultOk;
}

const DisassemblerPlugin& kspuDisassemblerPlugin() {
  // The final entry is left null.
  static const DisassemblerPlugin plugin{parseOptions, disassemble, disassembleInfo, listCores, nullptr};
  return plugin;
}

}  // namespace disasm
}  // namespace vexaov
