#pragma once
// Tables and bit helpers of the STM decoder's fast path: the form of a packet by its first byte, Gray code and
// nibble order.
#include <cstdint>

namespace stm {

namespace detail {

// Every bit of a binary number is the exclusive or of the Gray code bits at and above it: six shifted folds.
inline std::uint64_t grayToBinary(std::uint64_t gray) {
  gray ^= gray >> 1;
  gray ^= gray >> 2;
  gray ^= gray >> 4;
  gray ^= gray >> 8;
  gray ^= gray >> 16;
  gray ^= gray >> 32;
  return gray;
}

// The 16 nibbles of `nibbles` in reverse order: the first (lowest) becomes the most significant.
inline std::uint64_t reverseNibbles(std::uint64_t nibbles) {
  const std::uint64_t bytesReversed = __builtin_bswap64(nibbles);
  return ((bytesReversed & 0x0F0F0F0F0F0F0F0Full) << 4) | ((bytesReversed >> 4) & 0x0F0F0F0F0F0F0F0Full);
}

// What the fast path does with a packet, looked up by its first two nibbles: one table load instead of a chain of
// tests per packet.
struct CommonForm {
  enum Kind : std::uint8_t { Other, Null, Master8, Channel8, Data, Flag };
  Kind kind = Other;
  std::uint8_t opcodeNibbles = 0;
  std::uint8_t dataNibbles = 0;
  bool marker = false;
  bool timestamped = false;
  std::uint16_t opcode = 0;
};

// The form of the packet whose opcode starts with nibbles `first`, `second`.
constexpr CommonForm commonForm(unsigned first, unsigned second) {
  CommonForm form;
  unsigned kind = first;
  form.opcodeNibbles = 1;
  form.opcode = static_cast<std::uint16_t>(first);
  if (first == 0xF) {
    // Two-nibble data forms F4-FE are the one-nibble forms 4-E with the timestamp flag turned over.
    if (second < 0x4 || second > 0xE) return CommonForm();
    kind = second;
    form.opcodeNibbles = 2;
    form.opcode = static_cast<std::uint16_t>(0xF0 | second);
  }
  switch (kind) {
    case 0x0:
      form.kind = CommonForm::Null;
      break;
    case 0x1:
      form.kind = CommonForm::Master8;
      break;
    case 0x3:
      form.kind = CommonForm::Channel8;
      break;
    case 0x4: case 0x5: case 0x6: case 0x7: case 0x8: case 0x9: case 0xA: case 0xB: case 0xC: case 0xD:
      form.kind = CommonForm::Data;
      form.dataNibbles = static_cast<std::uint8_t>(kind >= 0xC ? 1u : 2u << (kind & 3));
      form.marker = (kind >= 0x8 && kind <= 0xB) || kind == 0xD;
      form.timestamped = form.marker != (first == 0xF);
      break;
    case 0xE:
      form.kind = CommonForm::Flag;
      form.timestamped = first != 0xF;
      break;
    default:
      return CommonForm();
  }
  return form;
}

struct CommonForms {
  CommonForm byFirstByte[256];
};

// Indexed by the byte of the first two nibbles: the first in the low half.
constexpr CommonForms makeCommonForms() {
  CommonForms forms;
  for (unsigned byte = 0; byte < 256; ++byte) forms.byFirstByte[byte] = commonForm(byte & 0xF, byte >> 4);
  return forms;
}

inline constexpr CommonForms kCommonForms = makeCommonForms();

}  // namespace detail

}  // namespace stm
