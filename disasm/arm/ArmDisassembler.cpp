// Arm, Thumb and AArch64 plug-in over the LLVM machine-code layer.
#include <cstring>
#include <string>

#include "common/ApiHeap.h"
#include "disasm/arm/ArmFeatures.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/plugin/LlvmDecoder.h"

namespace vexaov {
namespace disasm {
namespace {

// Flag word bits answered by parse_options.
constexpr std::uint64_t kFlagCompact = 0x0100000000000001ull;  // bit 0 selects Thumb; bit 56 rides along
constexpr std::uint64_t kFlag64Bit = 1ull << 1;                // selects AArch64, before the Thumb bit
constexpr std::uint64_t kFlagLittleEndian = 1ull << 63;        // accepted but not read: code is little-endian

// AArch64 decodes every extension; A32 and T32 decode the Armv8.x extensions on "ARMv8" and the Armv7 set of
// the Cortex-A8 on "ARMv7".
const LlvmTarget& aarch64Target() {
  static const LlvmTarget target{"aarch64", "", kA64Features};
  return target;
}
const LlvmTarget& thumbTarget(bool v8) {
  static const LlvmTarget v7{"thumb", "cortex-a8", "+thumb-mode"};
  static const LlvmTarget v8Target{"thumb", "", std::string(kAArch32V8Features) + ",+thumb-mode"};
  return v8 ? v8Target : v7;
}
const LlvmTarget& armTarget(bool v8) {
  static const LlvmTarget v7{"arm", "cortex-a8", ""};
  static const LlvmTarget v8Target{"arm", "", kAArch32V8Features};
  return v8 ? v8Target : v7;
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
  const bool v8 = std::strcmp(core, "ARMv8") == 0;
  if (!v8 && std::strcmp(core, "ARMv7") != 0) return kResultFail;
  registerArmTargets();
  const LlvmTarget& target =
      (flags & kFlag64Bit) ? aarch64Target() : (flags & 1u) ? thumbTarget(v8) : armTarget(v8);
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
