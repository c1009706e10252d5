#pragma once
#include <cstdint>

// The constant tables of the Dunecore handler library: the candidate sets by which an instruction is narrowed to
// one of 681 ids, the six decode nodes that choose a set for each instruction byte, and the instruction descriptors.
// All are static data: nothing builds, changes or frees them at run time, so any number of threads may read them.
namespace DNCDisasmLib {

constexpr int kDncInstructionCount = 681;
constexpr int kDncSetWordCount = 22;        // 681 bits in 32-bit words; bits above id 680 are always clear
constexpr int kDncCandidateSetCount = 427;  // sets 0-424 chosen by byte values, 425/426 the node sets
constexpr int kDncVersionCount = 6;
constexpr int kDncBaseSetRow = kDncCandidateSetCount;                 // rows 427-432: base sets of versions 0-5
constexpr int kDncModeSetRow = kDncBaseSetRow + kDncVersionCount;     // row 433: the alternate-map (mode) set
constexpr int kDncStoredSetCount = kDncModeSetRow + 1;                // 434
constexpr int kDncDecodeNodeCount = 6;

// Every stored set as 22 words, bit i of word i / 32 standing for id i.
extern const std::uint32_t kDncSetWords[kDncStoredSetCount][kDncSetWordCount];

// The store as the decode driver sees it.
struct DunecoreCandidateSets {
  const std::uint32_t (*sets)[kDncSetWordCount];               // 427 sets by set number
  const std::uint32_t (*version_base_sets)[kDncSetWordCount];  // 6 sets by architecture version
  const std::uint32_t* mode_set;
};
constexpr DunecoreCandidateSets kDunecoreCandidateSets{kDncSetWords, kDncSetWords + kDncBaseSetRow,
                                                       kDncSetWords[kDncModeSetRow]};

// Node k reads byte k of an instruction. value_map turns the byte into a branch index (-1: the byte continues no
// instruction); branch_sets names the candidate set of each branch. default_set holds the instructions that end
// before this byte (-1: none). Every branch leads to node k + 1, and node 5 to none.
struct DncDecodeNode {
  std::int32_t default_set;
  const std::int16_t* branch_sets;
  std::int32_t width;
  std::int32_t branch_count;
  const std::int16_t* value_map;  // 256 entries
};
extern const DncDecodeNode kDncDecodeNodes[kDncDecodeNodeCount];

// Property bits of a descriptor's flags.
constexpr std::uint32_t kDncFlagConditional = 0x4;
constexpr std::uint32_t kDncFlagCall = 0x20;
constexpr std::uint32_t kDncFlagJump = 0x40;
constexpr std::uint32_t kDncFlagReturn = 0x80;

// Descriptor kinds: 1 data unit, 7 address unit or program control, 2-6 the prefix words, 0 "nop".
constexpr std::int32_t kDncKindNone = 0;
constexpr std::int32_t kDncKindDataUnit = 1;
constexpr std::int32_t kDncKindAddressUnit = 7;

// One instruction id: its mnemonic (index into kDncMnemonicNames), length in bytes, encoding class (1-4 primary
// map, 11-14 alternate map; 1 and 11 may stand in a serially encoded set), kind, property flags and the
// architecture versions holding it (-1 pads).
struct DncInstructionDescriptor {
  std::int32_t mnemonic;
  std::int32_t id;
  std::int32_t length;
  std::int32_t encoding_class;
  std::int32_t kind;
  std::uint32_t flags;
  std::int32_t versions[kDncVersionCount];
};
extern const DncInstructionDescriptor kDncInstructionDescriptors[kDncInstructionCount];

constexpr int kDncMnemonicCount = 360;
extern const char* const kDncMnemonicNames[kDncMnemonicCount];

}  // namespace DNCDisasmLib
