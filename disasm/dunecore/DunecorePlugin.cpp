// The Dunecore plug-in (ELF machine 58): argument checks, the core table and the instruction record built from the
// front end's result word.
#include "disasm/dunecore/DunecorePlugin.h"

#include <cstring>
#include <map>
#include <string>

#include "common/ApiHeap.h"
#include "disasm/plugin/CoreList.h"
#include "disasm/dunecore/DunecoreFrontEnd.h"

namespace vexaov {
namespace disasm {

namespace {

using DunecoreCoreTable = std::map<std::string, std::uint16_t, std::less<>>;

// Maps a core name to a value that dunecore_disassemble ORs into the caller's flag word. The
// transparent comparator lets find take a string_view without building a std::string.
const DunecoreCoreTable& dunecore_core_table() {
  static const DunecoreCoreTable table{{"DNC1", 0x20}, {"DNC2", 0x40}};
  return table;
}
// Calls the accessor once during static initialization, so the table already exists before the
// first lookup.
const DunecoreCoreTable& core_table_at_start = dunecore_core_table();

// An empty buffer yields null rather than a heap copy of an empty string, so callers see null for
// a missing mnemonic, operand or comment.
char* heap_text(const char* buffer) { return buffer[0] ? api_strdup(buffer) : nullptr; }

// The words are never read; only null pointers are rejected, and on success the flag word is
// always zero.
std::int32_t parseOptions(const char* const* words, std::uint64_t* flags) {
  if (!words || !flags) return kResultPointer;
  *flags = 0;
  return kResultOk;
}

std::int32_t disassemble(const char* core, std::uint64_t flags, const std::uint8_t* bytes, std::uint32_t count,
                         std::uint64_t address, char** mnemonic, char** operands, char** comment,
                         InstructionInfo* info) {
  // The plug-in entry point always binds the shipped DNC2 table.
  return dunecore_disassemble(DNCDisasmLib::dnc2_shipped_table(), core, flags, bytes, count, address, mnemonic,
                              operands, comment, info);
}

std::int32_t disassembleInfo(const char* core, std::uint64_t flags, const std::uint8_t* bytes, std::uint32_t count,
                             std::uint64_t address, InstructionInfo* info) {
  // Passing null for all three text outputs makes dunecore_disassemble skip every heap copy.
  return disassemble(core, flags, bytes, count, address, nullptr, nullptr, nullptr, info);
}

std::int32_t listCores(char** out) { return list_core_names(dunecore_core_table(), out); }

}  // namespace

std::int32_t dunecore_disassemble(const DNCDisasmLib::Dnc2Table& table, const char* core, std::uint64_t flags,
                                  const std::uint8_t* bytes, std::uint32_t count, std::uint64_t address,
                                  char** mnemonic, char** operands, char** comment, InstructionInfo* info) {
  // Null pointers are checked first and give kResultPointer; an empty core name, a zero count or
  // an unknown name such as "DNC3" give kResultInvalidArgument.
  if (!core || !bytes || !info) return kResultPointer;
  if (core[0] == '\0' || count == 0) return kResultInvalidArgument;
  const auto found = dunecore_core_table().find(std::string_view(core));
  if (found == dunecore_core_table().end()) return kResultInvalidArgument;

  // The front end clears each buffer's first character.
  char mnemonic_text[kDunecoreTextBufferSize];
  char operand_text[kDunecoreTextBufferSize];
  char comment_text[kDunecoreTextBufferSize];
  // length goes in as the byte count, and its value after the call becomes info->length.
  std::uint32_t length = count;
  bool has_target = false;
  std::uint32_t target = 0;
  std::uint16_t word = 0;
  try {
    // The address is cut to 32 bits, and the core's value is merged into the flags; for example
    // core "DNC2" adds 0x40. Any exception from the front end becomes kResultFail.
    word = dunecore_decode_packet(table, bytes, static_cast<std::uint32_t>(address), flags | found->second,
                                  mnemonic_text, operand_text, comment_text, &length, &has_target, &target);
  } catch (...) {
    return kResultFail;
  }
  // Without the decoded bit, nothing is written to info or to the text outputs.
  if (!(word & kDunecoreDecoded)) return kResultFail;

  info->length = static_cast<std::int32_t>(length);
  info->conditional = (word & (kDunecoreConditional | kDunecoreConditionalFlow)) ? 1 : 0;
  if (word & kDunecoreChangeOfFlow) {
    // The call bit wins over the return bits. A word with the return bit or 0x80 set is a return;
    // any other change of flow is a branch.
    info->kind = (word & kDunecoreCall) ? kInstructionCall
                 : (word & (kDunecoreReturn | 0x80)) ? kInstructionReturn
                                                     : kInstructionBranch;
    info->has_target = has_target ? 1 : 0;
    // With no target, info->target keeps whatever value the caller left in it.
    if (has_target) info->target = target;
  } else {
    info->kind = (word & kDunecoreDataDirective) ? kInstructionUndecodable : kInstructionOther;
    info->has_target = 0;
  }
  // On success reserved is always -1.
  info->reserved = -1;
  if (mnemonic) *mnemonic = heap_text(mnemonic_text);
  if (operands) *operands = heap_text(operand_text);
  if (comment) *comment = heap_text(comment_text);
  return kResultOk;
}

const DisassemblerPlugin& dunecoreDisassemblerPlugin() {
  // The slots follow DisassemblerPlugin's member order, and the last one stays null.
  static const DisassemblerPlugin plugin{parseOptions, disassemble, disassembleInfo, listCores, nullptr};
  return plugin;
}

}  // namespace disasm
}  // namespace vexaov
