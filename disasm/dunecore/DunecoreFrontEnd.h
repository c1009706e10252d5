#pragma once
#include <cstdint>
#include <mutex>

#include "disasm/dunecore/Dnc2Decoder.h"

// The Dunecore execution-set front end: decodes the set at an address into its text and a result word from which
// the plug-in builds its instruction record. The core flags choose the decoder (0x40: the DNC2 table decoder, else
// the handler library, whose version comes from flag bits 5 to 0).
namespace vexaov {
namespace disasm {

// Result word bits.
constexpr std::uint16_t kDunecoreDecoded = 0x1;
constexpr std::uint16_t kDunecoreChangeOfFlow = 0x8;
constexpr std::uint16_t kDunecoreDataDirective = 0x10;
constexpr std::uint16_t kDunecoreTooFewBytes = 0x40;
constexpr std::uint16_t kDunecoreConditionalFlow = 0x100;
constexpr std::uint16_t kDunecoreCall = 0x200;
constexpr std::uint16_t kDunecoreReturn = 0x400;
constexpr std::uint16_t kDunecoreConditional = 0x2000;

constexpr std::uint64_t kDunecoreCoreDnc2 = 0x40;

// Each text buffer holds at least kDunecoreTextBufferSize characters and receives at most 510.
constexpr std::size_t kDunecoreTextBufferSize = 512;

// The process-wide lock of the DNC2 decoder; every DNC2 decode and every read of its results holds it. DNC1
// requests share nothing mutable and take no lock.
std::recursive_mutex& dunecore_lock();

// Decodes the set at `bytes` (`*inout_length` bytes available; on return the bytes consumed) with the given DNC2
// table. Returns the result word: 0x11 for a data directive, 0x40 when too few bytes were available to decide,
// 0 when memory ran out.
std::uint16_t dunecore_decode_packet(const DNCDisasmLib::Dnc2Table& table, const std::uint8_t* bytes,
                                     std::uint32_t address, std::uint64_t flags, char* mnemonic, char* operands,
                                     char* comment, std::uint32_t* inout_length, bool* out_has_target,
                                     std::uint32_t* out_target);

// The destination given by the first flow instruction of the decoded set that names one.
bool dnc2_branch_target(const DNCDisasmLib::DecoderContext& context, std::uint32_t address,
                        std::uint32_t* out_target);

// "$" and hexadecimal digits, "-$" and hexadecimal digits (negated), or hexadecimal digits alone; 0 otherwise.
std::int64_t dnc2_operand_value(const char* text);

}  // namespace disasm
}  // namespace vexaov
