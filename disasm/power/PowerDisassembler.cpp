// The Power Architecture plug-in: option words, core lookup and the translation of the decoder's result word into
// the instruction record and the handed-out texts. The decoder keeps its working state per call, so no lock is
// needed around it.
#include <cstring>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/power/PowerCoreTable.h"
#include "disasm/power/PowerDecoder.h"

namespace vexaov {
namespace disasm {
namespace {

// One recognised option word and the flag bit it sets in parseOptions.
struct OptionWord {
  const char* word;
  std::uint64_t bit;
};

// Both spellings of the suppress words are accepted.
const OptionWord kOptionWords[] = {
    {"compact", kPowerVle},
    {"vle", kPowerVle},
    {"littleEndian", kPowerLittleEndian},
    {"64bit", kPower64Bit},
    {"suppressRegNames", kPowerNoRegNames},
    {"supressRegNames", kPowerNoRegNames},
    {"suppressMnemonicSimplification", kPowerNoSimplify},
    {"supressMnemonicSimplification", kPowerNoSimplify},
};

// Each word of the null-terminated list is compared with every table entry. Unknown words are
// skipped, and a repeated word sets the same bit again. The result is the OR of all matches and
// replaces *flags rather than adding to it, so an empty list leaves 0.
std::int32_t parseOptions(const char* const* words, std::uint64_t* flags) {
  if (!words || !flags) return kResultPointer;
  std::uint64_t result = 0;
  for (const char* const* word = words; *word; ++word) {
    for (const OptionWord& option : kOptionWords) {
      if (std::strcmp(*word, option.word) == 0) result |= option.bit;
    }
  }
  *flags = result;
  return kResultOk;
}

// An empty text hands out nullptr rather than an empty copy. A null out pointer is left alone,
// which is how disassembleInfo skips all three texts.
void handOut(char** out, const char* text) {
  if (out) *out = text[0] ? api_strdup(text) : nullptr;
}

std::int32_t disassemble(const char* core, std::uint64_t flags, const std::uint8_t* bytes, std::uint32_t count,
                         std::uint64_t address, char** mnemonic, char** operands, char** comment,
                         InstructionInfo* info) {
  if (!core || !bytes || !info) return kResultPointer;
  // An empty core name or a zero byte count is refused before the lookup. A name the core table
  // does not know is refused after it.
  if (core[0] == '\0' || count == 0) return kResultInvalidArgument;
  const PowerCore* row = PowerCoreTable::instance().find(core);
  if (!row) return kResultInvalidArgument;

  char mnemonicText[kPowerTextSize];
  char operandText[kPowerTextSize];
  char commentText[kPowerTextSize];
  std::int32_t length = 0;
  std::uint8_t hasTarget = 0;
  std::uint64_t target = 0;
  // The core's own feature bits and kPowerHexPrefix are ORed into the caller's flags, so the
  // caller cannot clear either of them.
  const std::uint16_t result = row->decode(bytes, address, count, flags | row->features | kPowerHexPrefix,
                                           mnemonicText, operandText, commentText, &length, &hasTarget, &target);
  // On a failed decode the function returns before touching info or any of the three out pointers.
  if (!(result & kPowerDecoded)) return kResultFail;

  info->length = length;
  // Both conditional branches and selects count as conditional; isel marks its result with
  // kPowerSelect.
  info->conditional = (result & (kPowerConditional | kPowerSelect)) ? 1 : 0;
  info->has_target = 0;
  if (result & kPowerFlow) {
    // A link bit wins over a return bit, and a flow word with neither is a plain branch.
    info->kind = (result & kPowerLink) ? kInstructionCall : (result & kPowerReturn) ? kInstructionReturn
                                                                                     : kInstructionBranch;
    // The target is copied only for flow words whose decode reported one; has_target was cleared
    // above for every other case.
    if (hasTarget) {
      info->has_target = 1;
      info->target = target;
    }
  } else {
    info->kind = (result & kPowerUndecodable) ? kInstructionUndecodable : kInstructionOther;
  }
  info->reserved = -1;
  handOut(mnemonic, mnemonicText);
  handOut(operands, operandText);
  handOut(comment, commentText);
  return kResultOk;
}

std::int32_t disassembleInfo(const char* core, std::uint64_t flags, const std::uint8_t* bytes, std::uint32_t count,
                             std::uint64_t address, InstructionInfo* info) {
  return disassemble(core, flags, bytes, count, address, nullptr, nullptr, nullptr, info);
}

// The name list is copied with api_strdup, so the caller owns it just as it owns the texts from
// disassemble.
std::int32_t listCores(char** out) {
  if (!out) return kResultPointer;
  *out = api_strdup(PowerCoreTable::instance().names().c_str());
  return kResultOk;
}

}  // namespace

// Function-local static: built on the first call, after which every call returns the same
// reference.
const DisassemblerPlugin& powerDisassemblerPlugin() {
  static const DisassemblerPlugin plugin{parseOptions, disassemble, disassembleInfo, listCores, nullptr};
  return plugin;
}

}  // namespace disasm
}  // namespace vexaov
