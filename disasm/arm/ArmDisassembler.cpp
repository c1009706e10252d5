// Arm, Thumb and AArch64 plug-in over the LLVM machine-code layer.
#include <cstring>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/plugin/LlvmDecoder.h"

namespace vexaov {
namespace disasm {
namespace {

// Flag word bits answered by parse_options.
constexpr std::uint64_t kFlagCompact = 0x0100000000000001ull;  // bit 0 selects Thumb; bit 56 rides along
constexpr std::uint64_t kFlag64Bit = 1ull << 1;                // selects AArch64, before the Thumb bit
constexpr std::uint64_t kFlagLittleEndian = 1ull << 63;        // accepted but not read: code is little-endian

const LlvmTarget& aarch64Target() {
  static const LlvmTarget target{"aarch64", "", ""};
  return target;
}
const LlvmTarget& thumbTarget() {
  static const LlvmTarget target{"thumb", "cortex-a8", "+thumb-mode"};
  return target;
}
const LlvmTarget& armTarget() {
  static const LlvmTarget target{"arm", "cortex-a8", ""};
  return target;
}

std::int32_t parseOptions(const char* const* words, std::uint64_t* flags) {
  if (!words || !flags) return kResultPointer;
  std::uint64_t result = 0;
  for (const char* const* word = words; *word; ++word) {
    if (std::strcmp(*word, "compact") == 0) {
      result |= kFlagCompact;
    } else if (std::strcmp(*word, "64bit") == 0) {
      result |= kFlag64Bit;
    } else if (std::strcmp(*word, "littleEndian") == 0) {
      result |= kFlagLittleEndian;
    }
  }
  *flags = result;
  return kResultOk;
}

std::int32_t disassemble(const char* core, std::uint64_t flags, const std::uint8_t* bytes, std::uint32_t count,
                         std::uint64_t address, char** mnemonic, char** operands, char** comment,
                         InstructionInfo* info) {
  if (!core || !bytes || !info) return kResultPointer;
  if (core[0] == '\0' || count == 0) return kResultInvalidArgument;
  if (std::strcmp(core, "ARMv8") != 0 && std::strcmp(core, "ARMv7") != 0) return kResultFail;
  registerArmTargets();
  const LlvmTarget& target = (flags & kFlag64Bit) ? aarch64Target() : (flags & 1u) ? thumbTarget() : armTarget();
  return decodeWithLlvm(target, bytes, count, address, mnemonic, operands, comment, info);
}

std::int32_t disassembleInfo(const char* core, std::uint64_t flags, const std::uint8_t* bytes, std::uint32_t count,
                             std::uint64_t address, InstructionInfo* info) {
  return disassemble(core, flags, bytes, count, address, nullptr, nullptr, nullptr, info);
}

std::int32_t listCores(char** out) {
  if (!out) return kResultPointer;
  *out = api_strdup("ARMv8,");
  return kResultOk;
}

}  // namespace

const DisassemblerPlugin& armDisassemblerPlugin() {
  static const DisassemblerPlugin plugin{parseOptions, disassemble, disassembleInfo, listCores, nullptr};
  return plugin;
}

}  // namespace disasm
}  // namespace vexaov
