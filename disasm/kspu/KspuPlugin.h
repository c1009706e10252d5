#pragma once
#include <cstdint>
#include <mutex>

#include "disasm/kspu/KspuDecoder.h"
#include "disasm/plugin/DisassemblerPlugin.h"

// The KSPU plug-in (ELF machines 190 and 16584): the core table, the driver that decodes 8 code bytes into one text
// and a flag word under the plug-in's lock, and the instruction record built from that flag word.
namespace vexaov {
namespace disasm {

// Driver flag word bits.
constexpr std::uint16_t kKspuDecoded = 0x1;
constexpr std::uint16_t kKspuChangeOfFlow = 0x8;
constexpr std::uint16_t kKspuConditionalFlow = 0x100;
constexpr std::uint16_t kKspuCall = 0x200;
constexpr std::uint16_t kKspuReturn = 0x400;
constexpr std::uint16_t kKspuConditional = 0x2000;

constexpr std::size_t kKspuTextBufferSize = 512;

std::recursive_mutex& kspu_lock();

// Decodes the 8 bytes at `bytes` (`*inout_length` available; on return the bytes consumed: 8, or 4 for one half
// of a word with two scalar instructions, picked by the address's lowest bit). Bits 24 to 31 of the flag word pick
// the generation, bits 0 to 7 give the number of arithmetic units. Returns the driver flag word; 0 on failure.
std::uint16_t kspu_decode_instruction(const KSPUDisasmLib::KspuTables& tables, const std::uint8_t* bytes,
                                      std::uint64_t address, std::uint64_t flags, char* mnemonic, char* operands,
                                      char* comment, std::uint32_t* inout_length, bool* out_has_target,
                                      std::uint32_t* out_target);

// The plug-in's `disassemble` over given tables (the plug-in itself passes the shipped ones).
std::int32_t kspu_disassemble(const KSPUDisasmLib::KspuTables& tables, const char* core, std::uint64_t flags,
                              const std::uint8_t* bytes, std::uint32_t count, std::uint64_t address,
                              char** mnemonic, char** operands, char** comment, InstructionInfo* info);

}  // namespace disasm
}  // namespace vexaov
