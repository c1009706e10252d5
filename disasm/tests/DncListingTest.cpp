// The compact listing of decoded Dunecore sets: operand notation, number signs, set brackets and data words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/dunecore/DncDecodeDriver.h"
#include "disasm/dunecore/DncListing.h"

using namespace DNCDisasmLib;

namespace {

// Register indices that list as r0, r1 and n0.
constexpr std::int32_t kR0 = 73, kR1 = 74, kN0 = 121;

// reg builds one register element, and number builds a numeric element of a given kind, bit width
// and sign flag.
DncOperandElement reg(std::int32_t r) { return {kDncElementRegister, r, 0, 0, 0}; }
DncOperandElement number(std::uint32_t kind, std::int32_t value, std::uint32_t width, bool is_signed) {
  return {kind, value, width, is_signed ? 1u : 0u, 0};
}

// Lists a single mac with the given operands in the compact form, address lines off, and returns
// the text.
std::string listed(const std::vector<DncOperand>& operands) {
  DncLibraryContext context;
  context.compact_listing = 1;
  context.address_lines = 0;
  DncExecutionSet set;
  DncDecodedInstruction i;
  i.id = 0;  // "mac"
  i.position = 0;
  i.bytes[0] = 0xA0;  // top bits set: no serial bracket
  i.operands = operands;
  set.items.push_back(i);
  EXPECT_TRUE(dnc_list_set(set, context));
  return context.output;
}

// Mode 7 lists post-increment, 4 indexed, 8 post-decrement, and 1 a plain operand. A signed 8-bit
// 0xF0 is -16, so it prints -$10. A lone sign bit (0x80 at 8 bits, 0x8000 at 16) prints unsigned.
// Immediates take "#", and operand flag 0x2 adds "<". Character 8 removes the blank after the
// mnemonic, and operator 1 prints "+".
TEST(DncListing, OperandNotation) {
  const auto op = [](std::uint32_t mode, std::vector<DncOperandElement> elements, std::uint32_t flags = 0) {
    DncOperand o;
    o.mode = mode;
    o.elements = std::move(elements);
    o.flags = flags;
    return o;
  };
  const struct {
    const char* what;
    std::vector<DncOperand> operands;
    const char* text;
  } cases[] = {
      {"post-increment by n0", {op(7, {reg(kR0), reg(kN0)})}, "  mac (r0)+n0"},
      {"indexed", {op(4, {reg(kR0), reg(kN0)})}, "  mac (r0+n0)"},
      {"post-decrement", {op(8, {reg(kR1)})}, "  mac (r1)-"},
      {"signed byte, negative", {op(1, {number(kDncElementAddress, 0xF0, 8, true)})}, "  mac -$10"},
      {"signed byte, sign bit alone", {op(1, {number(kDncElementAddress, 0x80, 8, true)})}, "  mac $80"},
      {"16-bit sign bit alone", {op(1, {number(kDncElementImmediate, 0x8000, 16, true)})}, "  mac #$8000"},
      {"immediate and register", {op(1, {number(kDncElementImmediate, 0x1F, 16, false)}), op(1, {reg(kR0)})},
       "  mac #$1f,r0"},
      {"short-form mark", {op(1, {number(kDncElementAddress, 4, 16, false)}, 0x2)}, "  mac <$4"},
      {"decimal", {op(1, {number(kDncElementDecimal, 3, 2, false)})}, "  mac 3"},
      {"character 8 drops the blank", {op(1, {{kDncElementCharacter, 8, 0, 0, 0}, reg(kR0)})}, "  macr0"},
      {"operator token", {op(2, {reg(kR0), {kDncElementOperator, 1, 0, 0, 0}, reg(kN0)})}, "  mac (r0+n0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(c.operands), c.text) << c.what;
}

// Operator value 7 has no character, so the listing fails with the operator2chr() error.
TEST(DncListing, ListingErrors) {
  DncLibraryContext context;
  DncOperand bad;
  bad.elements.push_back({kDncElementOperator, 7, 0, 0, 0});
  DncExecutionSet set;
  DncDecodedInstruction i;
  i.id = 0;
  i.position = 0;
  i.operands.push_back(bad);
  set.items.push_back(i);
  EXPECT_FALSE(dnc_list_set(set, context));
  EXPECT_EQ(context.error_text, "Error in operator2chr()");

  // A set whose position is the data-word mark cannot be listed; it gives error 3, "Error decoding
  // VLES.".
  DncLibraryContext data_context;
  DncExecutionSet word;
  word.position = kDncDataWordPosition;
  EXPECT_FALSE(dnc_list_set(word, data_context));
  EXPECT_EQ(data_context.error_code, 3);
  EXPECT_EQ(data_context.error_text, "Error decoding VLES.");
}

// Decodes, applies prefixes and lists one set.
std::string decode_and_list(const std::vector<std::uint8_t>& bytes) {
  DncLibraryContext context;
  dnc_set_option(context, 12, 5);
  dnc_set_option(context, 3, 1);
  dnc_set_option(context, 2, 0);
  dunecore_decode_driver(bytes.data(), static_cast<std::uint32_t>(bytes.size()), context);
  for (DncExecutionSet& set : context.sets)
    if (!dnc_list_set(set, context)) return "error: " + context.error_text;
  return context.output;
}

// The nop row's trailing zero bytes are never reached. Undecodable bytes give a data word, whose
// listing returns the error text.
TEST(DncListing, Sets) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* text;
  } cases[] = {
      {"nop alone", {0x90, 0xC0, 0x00, 0x00}, "  nop "},
      {"prefix word and two instructions", {0x34, 0x00, 0xA0, 0x00, 0x90, 0xC0, 0x90, 0xC0}, nullptr},
      {"undecodable bytes", {0x32, 0x00, 0xA5, 0x00, 0x00, 0x00}, "error: Error decoding VLES."},
  };
  for (const auto& c : cases) {
    const std::string text = decode_and_list(c.bytes);
    // A null text means only the opening and closing brackets are checked.
    if (c.text != nullptr) {
      EXPECT_EQ(text, c.text) << c.what;
    } else {
      // A two-word prefix opens the bracket and the set closes it.
      ASSERT_GE(text.size(), 4u) << c.what;
      EXPECT_EQ(text.substr(0, 3), "  [") << c.what;
      EXPECT_EQ(text.back(), ']') << c.what;
    }
  }
}

}  // namespace
