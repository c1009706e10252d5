#pragma once
// One Power Architecture instruction into three texts, a length, a static branch target and a 16-bit result word.
// Calls may run on any number of threads at once: the working state of a call lives in the call, and the tables are
// immutable.
#include <cstddef>
#include <cstdint>

namespace vexaov {
namespace disasm {

// Decoder flag word: bits 0 to 51 are the core's feature word (0 means all but bits 1 and 17), the rest options.
constexpr std::uint64_t kPowerFeatureMask = 0xFFFFFFFFFFFFFull;
constexpr std::uint64_t kPowerDefaultFeatures = 0xFFFFFFFFDFFFDull;
constexpr std::uint64_t kPowerHexPrefix = 1ull << 58;
constexpr std::uint64_t kPowerNoSimplify = 1ull << 59;
constexpr std::uint64_t kPowerNoRegNames = 1ull << 60;
constexpr std::uint64_t kPowerVle = 1ull << 61;
constexpr std::uint64_t kPower64Bit = 1ull << 62;
constexpr std::uint64_t kPowerLittleEndian = 1ull << 63;

// Result word.
constexpr std::uint16_t kPowerDecoded = 0x0001;
constexpr std::uint16_t kPowerFlow = 0x0008;
constexpr std::uint16_t kPowerUndecodable = 0x0010;
constexpr std::uint16_t kPowerShortInput = 0x0040;
constexpr std::uint16_t kPowerConditional = 0x0100;
constexpr std::uint16_t kPowerLink = 0x0200;
constexpr std::uint16_t kPowerReturn = 0x0400;
constexpr std::uint16_t kPowerSelect = 0x2000;
constexpr std::uint16_t kPowerFlowBits = 0x0708;

// Size of each text buffer, terminator included.
constexpr std::size_t kPowerTextSize = 512;

// Decodes the instruction at `bytes` (at most `count` of them), whose first byte is at `address`. The three buffers
// hold kPowerTextSize bytes each. `hasTarget` and `target` may be null.
using PowerDecodeFunction = std::uint16_t (*)(const std::uint8_t* bytes, std::uint64_t address, std::uint32_t count,
                                              std::uint64_t flags, char* mnemonic, char* operands, char* comment,
                                              std::int32_t* length, std::uint8_t* hasTarget, std::uint64_t* target);

// The standard build.
std::uint16_t power_decode_instruction(const std::uint8_t* bytes, std::uint64_t address, std::uint32_t count,
                                       std::uint64_t flags, char* mnemonic, char* operands, char* comment,
                                       std::int32_t* length, std::uint8_t* hasTarget, std::uint64_t* target);

// The extended build (core "R310i"): the same decoder over the extended core's tables.
std::uint16_t power_decode_instruction_extended(const std::uint8_t* bytes, std::uint64_t address, std::uint32_t count,
                                                std::uint64_t flags, char* mnemonic, char* operands, char* comment,
                                                std::int32_t* length, std::uint8_t* hasTarget, std::uint64_t* target);

}  // namespace disasm
}  // namespace vexaov
