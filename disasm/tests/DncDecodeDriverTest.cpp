// Cutting Dunecore bytes into execution sets: serial encoding, the unit limits, the 18-byte window, data words
// for bytes that do not decode, and the mode bit read from the slot mask.
#include <gtest/gtest.h>

#include <vector>

#include "disasm/dunecore/DncDecodeDriver.h"

using namespace DNCDisasmLib;

namespace {

// The outcome of one driver call: the bytes it consumed, the ids in its single set, and whether
// that set was a data word.
struct Decoded {
  std::uint32_t consumed;
  std::vector<int> ids;  // empty for a data word
  bool data_word;
};

// Option 12 sets the architecture version, and the pc starts at 0x1000. Every call is then checked
// against the driver's rules: exactly one set, each item at the set's address, the pc advanced by
// the bytes consumed, and nothing left pending.
Decoded decode(const std::vector<std::uint8_t>& bytes, int version = 5) {
  DncLibraryContext context;
  dnc_set_option(context, 12, static_cast<std::uint32_t>(version));
  dnc_reset_call(context);
  context.pc = 0x1000;
  Decoded out;
  out.consumed = dunecore_decode_driver(bytes.data(), static_cast<std::uint32_t>(bytes.size()), context);
  EXPECT_EQ(context.sets.size(), 1u);
  out.data_word = context.sets[0].position == kDncDataWordPosition;
  for (const DncDecodedInstruction& i : context.sets[0].items) {
    out.ids.push_back(i.id);
    EXPECT_EQ(i.address, 0x1000u);
  }
  // The pc moves on by exactly the bytes reported as consumed, whether the set decoded or became a
  // data word.
  EXPECT_EQ(context.pc, 0x1000u + out.consumed);
  EXPECT_TRUE(context.pending.empty());
  return out;
}

// Every word here is two bytes, and consumed counts bytes. For example, mac, mac, isub ends the
// serial set after three words, or 6 bytes, leaving the last mac for the next call. Every
// data-word case consumes just 2 bytes, one word.
TEST(DncDecodeDriver, CutsSets) {
  const std::vector<std::uint8_t> mac = {0x20, 0x00};     // id 0, data unit, serial
  const std::vector<std::uint8_t> isub = {0xD4, 0x48};    // id 25, data unit, ends a serial set
  const std::vector<std::uint8_t> move_w = {0xC0, 0x80};  // id 80, address unit, ends a serial set
  // Joins the instruction byte groups into one input.
  const auto cat = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t consumed;
    std::vector<int> ids;
  } cases[] = {
      {"nop alone is a set", {0x90, 0xC0, 0x20, 0x00}, 2, {355}},
      {"serial set ends with the first word whose top bits are set", cat({mac, mac, isub, mac}), 6, {0, 0, 25}},
      {"four data-unit instructions and an address-unit one", cat({mac, mac, mac, mac, move_w}), 10,
       {0, 0, 0, 0, 80}},
      {"a fifth data-unit instruction makes a data word", cat({mac, mac, mac, mac, isub}), 2, {}},
      {"a serial set that runs out of bytes is a data word", cat({mac, mac}), 2, {}},
      {"a set reaching beyond 18 bytes is a data word", cat({mac, mac, mac, mac, mac, mac, mac, mac, mac, mac}), 2,
       {}},
      {"undecodable bytes are a data word", {0x32, 0x00, 0xA5, 0x00, 0x00, 0x00}, 2, {}},
  };
  // An empty id list in a case stands for a data word, so data_word is checked against it.
  for (const auto& c : cases) {
    const Decoded d = decode(c.bytes);
    EXPECT_EQ(d.consumed, c.consumed) << c.what;
    EXPECT_EQ(d.ids, c.ids) << c.what;
    EXPECT_EQ(d.data_word, c.ids.empty()) << c.what;
  }
}

// 0x21 sets bits 5 and 0. Each case sets set_bytes and gives the mode bit that dnc_mode_bit must
// return for that byte count.
TEST(DncDecodeDriver, ModeBitFollowsTheWordOfTheSet) {
  DncLibraryContext context;
  context.mode_bits = 0x21;  // bits 5 and 0
  const struct {
    std::int32_t set_bytes;
    int bit;
  } cases[] = {{0, 1}, {2, 0}, {8, 0}, {10, 1}, {12, 1}, {14, 0}};
  for (const auto& c : cases) {
    context.set_bytes = c.set_bytes;
    EXPECT_EQ(dnc_mode_bit(context), c.bit) << c.set_bytes;
  }
}

TEST(DncLibraryContext, Options) {
  DncLibraryContext context;
  dnc_set_option(context, 12, 3);
  EXPECT_EQ(context.architecture, 3u);
  EXPECT_EQ(dnc_error(context), 0);
  // Version 6 is rejected with error 4, and the architecture stays at 3.
  dnc_set_option(context, 12, 6);
  EXPECT_EQ(dnc_error(context), 4);
  EXPECT_EQ(context.error_text, "Invalid architecture version\n");
  EXPECT_EQ(context.architecture, 3u);
  // An unknown option number only records "Invalid option".
  dnc_set_option(context, 17, 0);
  EXPECT_EQ(context.error_text, "Invalid option\n");
  context.progress = 1;
  context.loop_marks = 1;
  context.compact_listing = 1;
  // Option 0 clears compact_listing and leaves progress, loop marks and the architecture as they
  // were.
  dnc_set_option(context, 0, 0);
  EXPECT_EQ(context.compact_listing, 0);
  EXPECT_EQ(context.progress, 1);
  EXPECT_EQ(context.loop_marks, 1);
  EXPECT_EQ(context.architecture, 3u);
}

}  // namespace
