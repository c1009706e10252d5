/*
 * Turns operand fields of an instruction into text. Field::extract_bits gathers the descriptor's
 * bit positions, most significant first, from the instruction word or from the extension word.
 * Each subclass's format then makes text from that value: a prefix plus a decimal number, a signed
 * and shifted immediate, or a table lookup that can be reread as a shifted decimal number. All
 * three go through append_field_number, which picks "$"-hex or plain decimal from the option word.
 */
#include "disasm/fields/Field.h"

#include <algorithm>

namespace vexaov {
namespace disasm {
namespace fields {

namespace {

// A shift outside 0..63 cannot come from a sound table; it shifts every bit out (or, when negative, none).
std::uint64_t shifted(std::uint64_t value, std::int32_t shift) {
  if (shift <= 0) return value;
  // Shifts of 64 or more are handled separately because shifting a 64-bit value that far is
  // undefined in C++.
  return shift >= 64 ? 0 : value << shift;
}

// The whole text as an unsigned decimal number; 0 when it is not one.
std::uint64_t decimal_value(const std::string& text) {
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  for (const char c : text) {
    // A single non-digit makes the whole result 0, so "12a" gives 0. Values past 2^64-1 wrap
    // silently.
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

void append_field_number(std::string& out, std::uint64_t value, std::uint32_t options) {
  // Digits are written backward from the end of the buffer. 24 bytes hold the 20 decimal digits of
  // 2^64-1, or 16 hex digits and the "$".
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  if (options & kOptionDecimal) {
    // The do-while ensures zero still prints one digit, "0" or "$0".
    do {
      *--p = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
  } else {
    do {
      *--p = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value);
    *--p = '$';
  }
  out.append(p, static_cast<std::size_t>(end - p));
}

// The copy is capped at kMaxBitPositions (128) positions, the size of the descriptor's array.
Field::Field(const FieldDescriptor& descriptor)
    : descriptor_(descriptor),
      bit_positions_(descriptor.bit_positions,
                     descriptor.bit_positions + std::min(descriptor.bit_count, kMaxBitPositions)) {}

std::uint64_t Field::extract_bits(std::uint64_t word, std::uint32_t extension, std::uint32_t bit_length) const {
  std::uint64_t value = 0;
  for (const std::uint32_t position : bit_positions_) {
    // With bit_length 32, position 35 reads bit 3 of the extension word. Each bit is shifted in at
    // the bottom, so beyond 64 positions the earliest bits fall off the top.
    const std::uint64_t bit = position < bit_length ? (word >> (position % 64)) & 1
                                                    : (extension >> ((position - bit_length) % 32)) & 1;
    value = (value << 1) | bit;
  }
  return value;
}

EnumeratedField::EnumeratedField(const FieldDescriptor& descriptor, std::string name, std::string prefix)
    : Field(descriptor), name_(std::move(name)), prefix_(std::move(prefix)) {}

std::string EnumeratedField::format(std::uint64_t word, std::uint32_t extension, std::uint32_t bit_length,
                                    std::uint32_t) const {
  std::string text = prefix_;
  // The options are ignored and the value always prints in decimal; prefix "D" with value 12 gives
  // "D12".
  append_field_number(text, extract_bits(word, extension, bit_length), kOptionDecimal);
  return text;
}

ImmediateField::ImmediateField(const FieldDescriptor& descriptor, std::string name, std::int32_t shift)
    : Field(descriptor), name_(std::move(name)), shift_(shift) {}

std::string ImmediateField::format(std::uint64_t word, std::uint32_t extension, std::uint32_t bit_length,
                                   std::uint32_t options) const {
  std::uint64_t value = extract_bits(word, extension, bit_length);
  std::string text;
  const std::size_t n = bit_positions().size();
  // Two's complement over the field's own width. For n=4 and value 12 (0b1100) the sign bit is
  // set, so the text becomes "-" with magnitude 16-12=4. With shift 2 and hex output this prints
  // "-$10".
  if (descriptor().is_signed == 1 && n >= 1 && n <= 64 && ((value >> (n - 1)) & 1)) {
    text += '-';
    // When n is 64, 0 - value is used because 1 << 64 is undefined.
    value = n == 64 ? 0 - value : (std::uint64_t{1} << n) - value;
  }
  append_field_number(text, shifted(value, shift_), options);
  return text;
}

TabledField::TabledField(const FieldDescriptor& descriptor, std::string name, std::int32_t shift)
    : Field(descriptor), name_(std::move(name)), shift_(shift) {}

// A null text is stored as an empty string, and a repeated key overwrites the earlier text.
void TabledField::set_entry(std::uint64_t key, const char* text) { table_[key] = text ? text : ""; }

std::string TabledField::format(std::uint64_t word, std::uint32_t extension, std::uint32_t bit_length,
                                std::uint32_t options) const {
  const auto entry = table_.find(extract_bits(word, extension, bit_length));
  // A missing key gives "Unknown". With a nonzero shift the text is reread as a decimal number, so
  // "Unknown" prints as 0. For example, entry "3" with shift 1 and hex output gives "$6". A
  // negative shift reprints the number unshifted.
  std::string text = entry == table_.end() ? std::string("Unknown") : entry->second;
  if (shift_ == 0) return text;
  std::string number;
  append_field_number(number, shifted(decimal_value(text), shift_), options);
  return number;
}

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
