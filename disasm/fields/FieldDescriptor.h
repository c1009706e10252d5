#pragma once
#include <cstdint>

// One row of a static operand-field table of the table-driven DSP decoders: which bits of an instruction word make
// up the field's value and how that value becomes text.
namespace vexaov {
namespace disasm {
namespace fields {

enum FieldKind : std::int32_t {
  kFieldEnumerated = 0,  // prefix followed by the value in decimal ("D12")
  kFieldImmediate = 1,   // a number, optionally signed and shifted
  kFieldTabled = 2,      // a value-to-text table
};

constexpr std::uint32_t kMaxBitPositions = 128;
constexpr std::uint32_t kMaxFieldEntries = 128;

struct FieldEntry {
  std::uint64_t key;
  const char* text;
};

struct FieldDescriptor {
  std::int32_t kind;  // a FieldKind; any other value makes the row unusable
  const char* name;   // base name, "_imp_bits__" and the positions; only a key
  const char* prefix;
  std::int32_t shift;
  std::uint32_t bit_count;
  // Most significant first. A position below the instruction's bit length names a bit of the instruction word,
  // a position at or above it bit (position - bit length) of the extension word.
  std::uint32_t bit_positions[kMaxBitPositions];
  std::uint32_t entry_count;
  const FieldEntry* entries;  // tabled fields: entry_count entries in table order; a repeated key's later text wins
  const char* relocation_name;
  std::uint32_t relocation_type;
  std::uint32_t relocation_width;
  std::uint8_t is_signed;
};

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
