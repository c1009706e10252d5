#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "disasm/fields/FieldDescriptor.h"

// The four operand field classes shared by the DNC2 and KSPU decoders. A field object extracts its value from an
// instruction word (and the extension word of bits that live outside it) and formats that value as text.
namespace vexaov {
namespace disasm {
namespace fields {

// Bit 1 of the option word: numbers in decimal without "$" instead of "$" and lower-case hexadecimal.
constexpr std::uint32_t kOptionDecimal = 0x2;

class Field {
 public:
  explicit Field(const FieldDescriptor& descriptor);
  virtual ~Field() = default;
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  virtual std::string format(std::uint64_t word, std::uint32_t extension, std::uint32_t bit_length,
                             std::uint32_t options) const = 0;

  // The field's value: its bits gathered most significant first. Positions at or above the bit length come from
  // the extension word.
  std::uint64_t extract_bits(std::uint64_t word, std::uint32_t extension, std::uint32_t bit_length) const;

  const FieldDescriptor& descriptor() const { return descriptor_; }
  const std::vector<std::uint32_t>& bit_positions() const { return bit_positions_; }

 private:
  const FieldDescriptor& descriptor_;
  std::vector<std::uint32_t> bit_positions_;
};

class EnumeratedField : public Field {
 public:
  EnumeratedField(const FieldDescriptor& descriptor, std::string name, std::string prefix);
  std::string format(std::uint64_t word, std::uint32_t extension, std::uint32_t bit_length,
                     std::uint32_t options) const override;

 private:
  std::string name_;
  std::string prefix_;
};

class ImmediateField : public Field {
 public:
  ImmediateField(const FieldDescriptor& descriptor, std::string name, std::int32_t shift);
  std::string format(std::uint64_t word, std::uint32_t extension, std::uint32_t bit_length,
                     std::uint32_t options) const override;

 private:
  std::string name_;
  std::int32_t shift_;
};

class TabledField : public Field {
 public:
  TabledField(const FieldDescriptor& descriptor, std::string name, std::int32_t shift);
  std::string format(std::uint64_t word, std::uint32_t extension, std::uint32_t bit_length,
                     std::uint32_t options) const override;
  // Sets (or replaces) the text of one key.
  void set_entry(std::uint64_t key, const char* text);
  const std::map<std::uint64_t, std::string>& table() const { return table_; }

 private:
  std::string name_;
  std::map<std::uint64_t, std::string> table_;
  std::int32_t shift_;
};

// Appends a number the way the fields print it: "$" and lower-case hexadecimal, or decimal with kOptionDecimal.
void append_field_number(std::string& out, std::uint64_t value, std::uint32_t options);

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
