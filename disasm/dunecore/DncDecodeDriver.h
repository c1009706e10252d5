#pragma once
#include <cstdint>

#include "disasm/dunecore/DncLibraryContext.h"

// The Dunecore decode driver: cuts the byte stream into one execution set (prefix-announced length, serial
// encoding, unit limits), or a two-byte data word where the bytes do not decode as a set.
namespace DNCDisasmLib {

constexpr std::uint32_t kDncMaxSetBytes = 18;

// The mode bit of the next word of the set: bit 5 - (word mod 6) of the mask that the last esg or 2w2dprefix
// loaded.
int dnc_mode_bit(const DncLibraryContext& context);
// The prefix-word part of the set-boundary rule: loads the mode bits and the announced length; returns the kind
// that decides the grouping, or 0.
int dnc_prefix_length(const DncDecodedInstruction& instruction, DncLibraryContext& context);
// -1: the instruction cannot join the set; 0: it joins and the set goes on; 1: it joins and completes the set.
int dnc_set_boundary(const DncDecodedInstruction& instruction, DncLibraryContext& context);

// Clears the statistics counters (option 5), as every driver call does first when they are on.
void dnc_clear_statistics(DncLibraryContext& context);
// Decodes the set at context.pc from `length` bytes, appends it (or a data word) to context.sets and advances the
// program counter (with progress lines, option 6). A complete set gets its operands and prefix
// (dnc_apply_prefixes) and, with option 5, is counted. Returns the bytes consumed; 0 when an error is pending after
// that.
std::uint32_t dunecore_decode_driver(const std::uint8_t* bytes, std::uint32_t length, DncLibraryContext& context);

}  // namespace DNCDisasmLib
