#pragma once
#include <cstdint>
#include <string>

#include "disasm/plugin/DisassemblerPlugin.h"

namespace vexaov {
namespace disasm {

// One choice of LLVM target, processor and feature string. Decoders refer to it by address, so it must outlive every
// decode that uses it (the plug-ins keep theirs in static storage or in a table that is never freed).
struct LlvmTarget {
  std::string triple;
  std::string cpu;
  std::string features;
};

// Registers the LLVM targets once per process, safe when first calls arrive together.
void registerArmTargets();
void registerRiscvTargets();

// Decodes one instruction at `address` from at most `count` bytes with the machine-code layer of `target`, fills
// `info` and, for each text pointer given, a heap copy of the mnemonic and operand text (null when empty); the
// comment is always null. Bytes that form no instruction give kind 7, length 1, ".byte" and "0x%02x".
// The LLVM objects for a target are built on a thread's first decode with it and kept for that thread, so
// threads never share them. Returns kResultOk, or kResultFail when the target cannot be set up (then `info` holds
// kind 1 and conditional 0).
std::int32_t decodeWithLlvm(const LlvmTarget& target, const std::uint8_t* bytes, std::uint32_t count,
                            std::uint64_t address, char** mnemonic, char** operands, char** comment,
                            InstructionInfo* info);

}  // namespace disasm
}  // namespace vexaov
