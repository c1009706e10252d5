#pragma once
// Working state of one decode: the word, its address, the effective features and options, the result word being
// built and the three text buffers with the shared operand formatters. One object per call; nothing is shared.
#include <cstdint>

#include "disasm/power/PowerDecoder.h"
#include "disasm/power/PowerTables.h"

namespace vexaov {
namespace disasm {

// `value` read as a two's-complement number of `bits` bits.
inline std::int64_t powerSignExtend(std::uint32_t value, unsigned bits) {
  const std::uint32_t sign = 1u << (bits - 1);
  return static_cast<std::int64_t>(value ^ sign) - static_cast<std::int64_t>(sign);
}

// A short text assembled without the C formatting functions (the operand formatters run for every instruction).
class PowerText {
 public:
  PowerText() { text_[0] = '\0'; }
  PowerText& add(const char* text);
  PowerText& add(char c);
  PowerText& decimal(std::int64_t value);
  // Upper- or lower-case hexadecimal digits, at least `width` of them, no prefix.
  PowerText& hex(std::uint64_t value, int width, bool upper);
  const char* c_str() const { return text_; }

 private:
  char text_[96];
  unsigned length_ = 0;
};

class PowerDecodeState {
 public:
  PowerDecodeState(const PowerTableSet& tables, std::uint64_t flags, std::uint32_t word, std::uint64_t address,
                   const std::uint8_t* bytes, char* mnemonic, char* operands, char* comment);

  const PowerTableSet& tables;
  const std::uint32_t word;
  const std::uint64_t address;
  const std::uint8_t* const bytes;  // the instruction's bytes in memory order
  const std::uint64_t flags;
  const std::uint64_t features;     // effective feature word
  const bool simplify;
  std::uint16_t result = kPowerDecoded;

  // Bits `low` to `high` of the word (bit 0 least significant).
  std::uint32_t bits(unsigned low, unsigned high) const { return (word >> low) & ((2u << (high - low)) - 1u); }
  bool bit(unsigned n) const { return (word >> n) & 1u; }
  bool hasFeature(std::uint64_t mask) const { return (features & mask) != 0; }
  bool allows64Bit() const { return (flags & kPower64Bit) != 0; }
  // Feature and 64-bit test of a table row.
  bool accepts(const PowerTableRow& row) const;
  void reject() { result = 0; }

  // The mnemonic, with "." when `record` is set.
  void setMnemonic(const char* name, bool record = false);
  void setMnemonic(const PowerText& name) { setMnemonic(name.c_str()); }
  // Appends one operand text, separated from the previous one by ",".
  void appendOperand(const char* text);
  void appendOperand(const PowerText& text) { appendOperand(text.c_str()); }
  // Replaces the operand text as a whole.
  void setOperands(const char* text);
  void setComment(const char* text);
  void setComment(const PowerText& text) { setComment(text.c_str()); }
  void clearTexts();

  // The shared operand formatters, each appending its text.
  void gpr(unsigned n);
  void fpr(unsigned n);
  void vr(unsigned n);
  void decimal(std::int64_t value);
  void hex(std::uint64_t value);
  void absolute(std::uint64_t value);
  void displacement(std::int64_t offset, unsigned base);
  void relative(std::int64_t offset);
  void numbered(const char* prefix, std::uint64_t n);  // "spr%d", "dcr%d", "cr%d" and the like
  // The general-register text alone.
  const char* gprName(unsigned n) const;
  // Unsigned hexadecimal with the prefix: four digits below 0x10000, else eight.
  void formatHex(PowerText& text, std::uint64_t value) const;
  const char* prefix() const { return prefix_; }
  // "; 'cc'" of a 16-bit immediate when both of its bytes are printable.
  void characterComment(std::uint32_t immediate);

 private:
  char* mnemonic_;
  char* operands_;
  char* comment_;
  unsigned operandLength_ = 0;
  const char* prefix_;
};

}  // namespace disasm
}  // namespace vexaov
