#pragma once
// The pieces of the decoder that the classic and the VLE paths share: the classic decode of one word, its flow
// analysis and the undecodable output.
#include <cstdint>

#include "disasm/power/PowerTables.h"
#include "disasm/power/PowerVle.h"

namespace vexaov {
namespace disasm {

// "dc.l"/"dc.w" with the value and the `size` bytes in memory order, printable ones as themselves.
void powerWriteUndecodable(char* mnemonic, char* operands, char* comment, const std::uint8_t* bytes, unsigned size,
                           std::uint32_t value);

// The classic decoder on `word` (read from `bytes`); the result word without flow bits.
std::uint16_t powerDecodeClassicWord(const PowerTableSet& tables, const std::uint8_t* bytes, std::uint64_t address,
                                     std::uint64_t flags, std::uint32_t word, char* mnemonic, char* operands,
                                     char* comment);

// Flow bits of a classic word, and its target when the instruction names one.
std::uint16_t powerClassicFlow(std::uint32_t word, std::uint64_t address, bool* hasTarget, std::uint64_t* target);

struct PowerVleDecoded {
  std::uint16_t result;  // flow bits included
  unsigned length;
  bool hasTarget;
  std::uint64_t target;
};

// One VLE instruction from `code` (4 readable bytes).
PowerVleDecoded powerDecodeVle(const PowerTableSet& classic, const PowerVleTableSet& vle, const std::uint8_t* code,
                               std::uint64_t address, std::uint64_t flags, char* mnemonic, char* operands,
                               char* comment);

}  // namespace disasm
}  // namespace vexaov
