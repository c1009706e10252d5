/*
 * Implements the bounded text builder and the output side of the decode state. The mnemonic,
 * operand and comment buffers, kPowerTextSize bytes each, are written only through these methods,
 * which truncate rather than overrun. Operand formatters build a PowerText and pass it to
 * appendOperand, which inserts the separating comma and tracks the running length that setOperands
 * and clearTexts reset. Register names, hexadecimal width and the prefix follow the flag word
 * fixed at construction.
 */
#include "disasm/power/PowerDecodeState.h"

#include <cstring>
#include <utility>

namespace vexaov {
namespace disasm {
namespace {

// Operand text may fill 511 bytes, leaving the last byte for the terminator.
constexpr unsigned kOperandLimit = kPowerTextSize - 1;

const char* const kGprNames[32] = {"r0",  "r1",  "r2",  "r3",  "r4",  "r5",  "r6",  "r7",  "r8",  "r9",  "r10",
                                   "r11", "r12", "r13", "r14", "r15", "r16", "r17", "r18", "r19", "r20", "r21",
                                   "r22", "r23", "r24", "r25", "r26", "r27", "r28", "r29", "r30", "r31"};

bool printable(std::uint8_t c) { return c >= 0x20 && c <= 0x7E; }

void copyText(char* buffer, const char* text) {
  std::size_t n = std::strlen(text);
  // Longer text is cut at 511 bytes.
  if (n > kPowerTextSize - 1) n = kPowerTextSize - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

}  // namespace

PowerText& PowerText::add(const char* text) {
  while (*text && length_ < sizeof text_ - 1) text_[length_++] = *text++;
  text_[length_] = '\0';
  return *this;
}

PowerText& PowerText::add(char c) {
  if (length_ < sizeof text_ - 1) text_[length_++] = c;
  text_[length_] = '\0';
  return *this;
}

PowerText& PowerText::decimal(std::int64_t value) {
  char digits[24];
  int n = 0;
  // Negating through unsigned arithmetic keeps INT64_MIN exact, since its magnitude
  // 9223372036854775808 has no signed form.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Digits come out least significant first, and the do loop gives "0" for zero.
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) add('-');
  while (n) add(digits[--n]);
  return *this;
}

PowerText& PowerText::hex(std::uint64_t value, int width, bool upper) {
  const char* digitsOf = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[16];
  int n = 0;
  do {
    digits[n++] = digitsOf[value & 0xF];
    value >>= 4;
  } while (value);
  // Pads to `width`: 0x1A with width 4 gives "001A" in upper case, and wider values keep all their
  // digits.
  for (int pad = n; pad < width; ++pad) add('0');
  while (n) add(digits[--n]);
  return *this;
}

PowerDecodeState::PowerDecodeState(const PowerTableSet& tables, std::uint64_t flags, std::uint32_t word,
                                   std::uint64_t address, const std::uint8_t* bytes, char* mnemonic, char* operands,
                                   char* comment)
    : tables(tables),
      word(word),
      address(address),
      bytes(bytes),
      flags(flags),
      features((flags & kPowerFeatureMask) ? (flags & kPowerFeatureMask) : kPowerDefaultFeatures),
      simplify((flags & kPowerNoSimplify) == 0),
      mnemonic_(mnemonic),
      operands_(operands),
      comment_(comment),
      prefix_((flags & kPowerHexPrefix) ? "0x" : "") {}

bool PowerDecodeState::accepts(const PowerTableRow& row) const {
  return hasFeature(row.features) && (!(row.attributes & kPowerAttribute64Bit) || allows64Bit());
}

void PowerDecodeState::setMnemonic(const char* name, bool record) {
  std::size_t n = std::strlen(name);
  // Two bytes are kept back for the optional "." and the terminator.
  if (n > kPowerTextSize - 2) n = kPowerTextSize - 2;
  std::memcpy(mnemonic_, name, n);
  if (record) mnemonic_[n++] = '.';
  mnemonic_[n] = '\0';
}

void PowerDecodeState::appendOperand(const char* text) {
  // The comma goes in only after an earlier operand and only while room remains.
  if (operandLength_ > 0 && operandLength_ < kOperandLimit) operands_[operandLength_++] = ',';
  for (; *text; ++text) {
    // On overflow the last three bytes before the terminator become "...", and the length stays at
    // the limit.
    if (operandLength_ >= kOperandLimit) {
      std::memcpy(operands_ + kOperandLimit - 3, "...", 3);
      break;
    }
    operands_[operandLength_++] = *text;
  }
  operands_[operandLength_] = '\0';
}

void PowerDecodeState::setOperands(const char* text) {
  copyText(operands_, text);
  // The length is taken from the copy, so later appends continue after the possibly truncated
  // text.
  operandLength_ = static_cast<unsigned>(std::strlen(operands_));
}

void PowerDecodeState::setComment(const char* text) { copyText(comment_, text); }

void PowerDecodeState::clearTexts() {
  mnemonic_[0] = operands_[0] = comment_[0] = '\0';
  operandLength_ = 0;
}

const char* PowerDecodeState::gprName(unsigned n) const {
  if (n > 31) return "????";
  // r1 is spelled "rsp" unless kPowerNoRegNames is set.
  if (n == 1 && !(flags & kPowerNoRegNames)) return "rsp";
  return kGprNames[n];
}

void PowerDecodeState::gpr(unsigned n) { appendOperand(gprName(n)); }

void PowerDecodeState::fpr(unsigned n) {
  if (n > 31) return appendOperand("????");
  appendOperand(PowerText().add("fp").decimal(n));
}

void PowerDecodeState::vr(unsigned n) {
  if (n > 31) return appendOperand("????");
  appendOperand(PowerText().add("vr").decimal(n));
}

void PowerDecodeState::decimal(std::int64_t value) { appendOperand(PowerText().decimal(value)); }

void PowerDecodeState::formatHex(PowerText& text, std::uint64_t value) const {
  // For example, 0x1F becomes "001f" and 0x12345 becomes "00012345", each after the optional
  // prefix.
  text.add(prefix_).hex(value, value < 0x10000 ? 4 : 8, false);
}

void PowerDecodeState::hex(std::uint64_t value) {
  PowerText text;
  formatHex(text, value);
  appendOperand(text);
}

void PowerDecodeState::absolute(std::uint64_t value) {
  // Always uses "0x" regardless of the prefix flag, with the low 32 bits in eight upper-case
  // digits.
  appendOperand(PowerText().add("0x").hex(value & 0xFFFFFFFFu, 8, true));
}

void PowerDecodeState::displacement(std::int64_t offset, unsigned base) {
  appendOperand(PowerText().decimal(offset).add('(').add(gprName(base)).add(')'));
}

void PowerDecodeState::relative(std::int64_t offset) {
  // Sign, then magnitude, after "$": 8 gives "$+8" and -8 gives "$-8".
  appendOperand(PowerText().add('$').add(offset < 0 ? '-' : '+').decimal(offset < 0 ? -offset : offset));
}

void PowerDecodeState::numbered(const char* prefix, std::uint64_t n) {
  appendOperand(PowerText().add(prefix).decimal(static_cast<std::int64_t>(n)));
}

void PowerDecodeState::characterComment(std::uint32_t immediate) {
  std::uint8_t first = static_cast<std::uint8_t>(immediate >> 8);
  std::uint8_t second = static_cast<std::uint8_t>(immediate);
  // The immediate's high byte leads unless the little-endian flag swaps them: 0x4142 gives ";
  // 'AB'", or "; 'BA'" when little-endian.
  if (flags & kPowerLittleEndian) std::swap(first, second);
  if (!printable(first) || !printable(second)) return;
  setComment(PowerText().add("; '").add(static_cast<char>(first)).add(static_cast<char>(second)).add('\''));
}

}  // namespace disasm
}  // namespace vexaov
