// Narrowing Dunecore instruction bytes to one instruction id: every encoding of every instruction, the node
// fallbacks that end an instruction before a byte of the next one, and the version and mode-bit choices.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "disasm/dunecore/DncBitset.h"
#include "disasm/dunecore/DncNarrowing.h"
#include "disasm/tests/DncEncodingPatterns.h"

using namespace DNCDisasmLib;
using dnc_test::kDncEncodings;

namespace {

// Reads bit `id` of row `row` in kDncSetWords, which holds 32 ids per word: id 100 is bit 4 of
// word 3. Rows kDncBaseSetRow + version and kDncModeSetRow are the ones the tests ask.
bool in_row(int row, int id) { return (kDncSetWords[row][id / 32] >> (id % 32) & 1u) != 0; }

// A random value of one byte pattern, avoiding its excluded values.
std::uint8_t random_byte(const dnc_test::DncBytePattern& p, std::mt19937& rng) {
  // Draws again until the byte is neither of the pattern's two excluded values.
  while (true) {
    // Bits under p.mask come from p.value and the rest come from rng. For example, mask 0xF0 with
    // value 0x90 gives a byte from 0x90 to 0x9F.
    const std::uint8_t v = static_cast<std::uint8_t>((rng() & ~p.mask & 0xFF) | p.value);
    if (v != p.excluded[0] && v != p.excluded[1]) return v;
  }
}

// The instruction's bytes, then a byte that no longer instruction admits (none is needed after six bytes), then
// random bytes of whatever follows.
std::vector<std::uint8_t> encode(int id, std::mt19937& rng) {
  const dnc_test::DncEncoding& e = kDncEncodings[id];
  std::vector<std::uint8_t> bytes;
  for (int k = 0; k < e.length; ++k) bytes.push_back(random_byte(e.bytes[k], rng));
  // The 0x00 byte follows only encodings shorter than six bytes. It must end the instruction, so
  // the narrower cannot run on into the next one.
  if (e.length < 6) bytes.push_back(0x00);
  while (bytes.size() < 8) bytes.push_back(static_cast<std::uint8_t>(rng()));
  return bytes;
}

TEST(DncNarrowing, EveryEncodingOfEveryInstructionNarrowsToItself) {
  std::mt19937 rng(31);
  std::set<std::pair<int, int>> misses;  // (id, version)
  std::set<std::pair<int, int>> wrong;   // decoded as another id: (id, version)
  // Each version gets its own narrower, and the test tries only the ids of that version's base
  // row.
  for (int version = 0; version < kDncVersionCount; ++version) {
    const DncNarrower narrower(version);
    for (int id = 0; id < kDncInstructionCount; ++id) {
      if (!in_row(kDncBaseSetRow + version, id)) continue;
      // The mode bit is 1 only from version 3 on, and only for ids in the mode row. Earlier
      // versions have no alternate-map ids (see VersionAndModeBitLimitTheCandidates).
      const int mode_bit = version >= 3 && in_row(kDncModeSetRow, id) ? 1 : 0;
      // 24 rounds give each id different random free bits and different following bytes.
      for (int round = 0; round < 24; ++round) {
        const std::vector<std::uint8_t> bytes = encode(id, rng);
        const DncNarrowResult r = narrower.narrow(bytes.data(), bytes.size(), mode_bit);
        // A hit must also report the encoding's own length. A negative id means no single
        // candidate remained, and any other id is a wrong decode.
        if (r.id == id) {
          EXPECT_EQ(r.length, kDncEncodings[id].length) << id;
        } else if (r.id < 0) {
          misses.insert({id, version});
        } else {
          wrong.insert({id, version});
        }
      }
    }
  }
  // Id 607's encodings lie inside id 398's in versions 4 and 5, both in the primary map: two candidates stay.
  const std::set<std::pair<int, int>> expected_misses = {{398, 4}, {398, 5}, {607, 4}, {607, 5}};
  // The misses must be exactly the four overlapping pairs: no more and no fewer.
  EXPECT_EQ(misses, expected_misses);
  // gtest builds the streamed message only when the check fails, so wrong.begin() is read only
  // when wrong holds an entry.
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " encodings decoded as another instruction, first id "
                             << wrong.begin()->first << " version " << wrong.begin()->second;
}

// A failed narrow reports id -1 with length 0. Both fields are checked on every case.
TEST(DncNarrowing, WorkedExamples) {
  const struct {
    const char* what;
    int version, mode_bit;
    std::vector<std::uint8_t> bytes;
    int id, length;
  } cases[] = {
      {"asll2 in the alternate map", 5, 1, {0xDC, 0x50, 0x00, 0x00}, 383, 2},
      {"doalign in the primary map", 5, 0, {0xDC, 0x50, 0x00, 0x00}, 381, 2},
      {"asll2, version 3", 3, 1, {0xDC, 0x50, 0x00, 0x00}, 383, 2},
      {"doalign, version 4", 4, 0, {0xDC, 0x50, 0x00, 0x00}, 381, 2},
      {"mac of the alternate map", 5, 1, {0x20, 0x00, 0x00, 0x00}, 399, 2},
      {"2w_prefix of versions 0-2", 0, 0, {0x34, 0x00, 0xA5, 0x00, 0x00, 0x00}, 220, 4},
      {"2w_prefix of version 3", 3, 0, {0x34, 0x00, 0xA5, 0x00, 0x00, 0x00}, 492, 4},
      {"2w_prefix of versions 4-5", 5, 0, {0x34, 0x00, 0xA5, 0x00, 0x00, 0x00}, 587, 4},
      {"0x30 has no 2w_prefix in version 1", 1, 0, {0x30, 0x00, 0xA5, 0x00, 0x00, 0x00}, -1, 0},
      {"0x30 gives 492 in version 3", 3, 0, {0x30, 0x00, 0xA5, 0x00, 0x00, 0x00}, 492, 4},
      {"0x32 gives 220 in version 2", 2, 0, {0x32, 0x00, 0xA5, 0x00, 0x00, 0x00}, 220, 4},
      {"0x32 has no 2w_prefix in version 5", 5, 0, {0x32, 0x00, 0xA5, 0x00, 0x00, 0x00}, -1, 0},
      {"1whrprefix of versions 1-2", 1, 0, {0x93, 0xC0, 0x00}, 338, 2},
      {"1whrprefix of versions 3-5", 5, 0, {0x93, 0xC0, 0x00}, 493, 2},
      {"neither in version 0", 0, 0, {0x93, 0xC0, 0x00}, -1, 0},
      {"nop", 5, 0, {0x90, 0xC0, 0x00}, 355, 2},
      {"if_lpmarkab", 5, 0, {0x90, 0xC1, 0x00}, 356, 2},
      {"rtpe, every byte fixed", 5, 0, {0x9E, 0x79, 0x9E, 0x79, 0x00}, 463, 4},
      {"rtpe with a wrong fourth byte", 5, 0, {0x9E, 0x79, 0x9E, 0x78, 0x00}, -1, 0},
      {"input ends before the id is single", 5, 0, {0x34}, -1, 0},
      {"a six-byte move.w", 5, 0, {0x00, 0x00, 0x20, 0x00, 0x80, 0x00}, 251, 6},
      {"six-byte jmp", 5, 0, {0x31, 0x04, 0x20, 0x12, 0x80, 0x34}, 265, 6},
      {"six-byte jmp cut short", 5, 0, {0x31, 0x04, 0x20, 0x12, 0x80}, -1, 0},
      {"fifth byte without a branch after six-byte candidates", 5, 0, {0x31, 0x04, 0x20, 0x12, 0x7F, 0x00}, -1, 0},
      {"third byte 0xC0 after four/six-byte-only bytes", 5, 0, {0x31, 0x04, 0xC0, 0x00}, -1, 0},
  };
  // Each case builds a fresh narrower for its version. The same bytes 0xDC 0x50 then give 383 with
  // mode bit 1 and 381 with mode bit 0.
  for (const auto& c : cases) {
    const DncNarrower narrower(c.version);
    const DncNarrowResult r = narrower.narrow(c.bytes.data(), c.bytes.size(), c.mode_bit);
    EXPECT_EQ(r.id, c.id) << c.what;
    EXPECT_EQ(r.length, c.length) << c.what;
  }
}

TEST(DncNarrowing, VersionAndModeBitLimitTheCandidates) {
  // Under versions 0-2 no id of the alternate map ever remains, whatever the mode bit.
  std::mt19937 rng(7);
  // Versions 0 to 2 only. Here a set mode bit must still leave no alternate-map id.
  for (int version = 0; version < 3; ++version) {
    const DncNarrower narrower(version);
    for (int round = 0; round < 4000; ++round) {
      std::uint8_t bytes[8];
      // Eight random bytes, so even six-byte encodings have input left over.
      for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng());
      for (int mode_bit = 0; mode_bit < 2; ++mode_bit) {
        const DncNarrowResult r = narrower.narrow(bytes, sizeof bytes, mode_bit);
        // Misses are skipped; only ids that were actually chosen are checked against the rows.
        if (r.id < 0) continue;
        EXPECT_FALSE(in_row(kDncModeSetRow, r.id)) << r.id;
        // The chosen id must also belong to the narrower's own version.
        EXPECT_TRUE(in_row(kDncBaseSetRow + version, r.id)) << r.id;
      }
    }
  }
  const DncNarrower v5(5);
  const std::uint8_t mac[] = {0x20, 0x00, 0x00};
  // In version 5, mac's 0x20 0x00 gives 399 only with mode bit 1 (see WorkedExamples), so mode bit
  // 0 must not give it.
  EXPECT_NE(v5.narrow(mac, sizeof mac, 0).id, 399);
}

TEST(DncBitset, Helpers) {
  // A fill value of -1 sets all 681 bits.
  dc_bitset full = dc_bitset_create(kDncInstructionCount, -1);
  EXPECT_EQ(dc_bitset_count(full, 1), 681);
  EXPECT_EQ(dc_bitset_count(full, 0), 0);
  // 681 = 21 * 32 + 9, so the last word holds nine set bits, 0x1FF, and its bits past the size
  // stay clear.
  EXPECT_EQ(full.words[21], 0x1FFu);
  dc_bitset empty = dc_bitset_create(kDncInstructionCount, 0);
  EXPECT_EQ(dc_bitset_find_next(empty, 0), -1);
  // A search starting at the size finds nothing. Starting at 680 finds the last bit itself.
  EXPECT_EQ(dc_bitset_find_next(full, 681), -1);
  EXPECT_EQ(dc_bitset_find_next(full, 680), 680);
  // dc_bitset_set returns the bit's previous value: 0 on the first set of bit 100, 1 on the
  // second.
  EXPECT_EQ(dc_bitset_set(empty, 100, 1), 0);
  EXPECT_EQ(dc_bitset_set(empty, 100, 1), 1);
  EXPECT_EQ(dc_bitset_find_next(empty, 0), 100);
  EXPECT_EQ(dc_bitset_find_next(empty, 101), -1);
  // Negation flips only the 681 real bits: 681 - 1 = 680 remain set, and word 21 is still 0x1FF
  // rather than all ones.
  dc_bitset_not(empty);
  EXPECT_EQ(dc_bitset_count(empty, 1), 680);
  EXPECT_EQ(empty.words[21], 0x1FFu);
  // The second operand of an intersection stays as it was.
  dc_bitset shorter = dc_bitset_create(64, -1);
  // Intersecting with a 64-bit set leaves 64 bits in full; its bits from 64 upward end up clear.
  dc_bitset_and(full, shorter);
  EXPECT_EQ(dc_bitset_count(full, 1), 64);
  EXPECT_EQ(dc_bitset_count(shorter, 1), 64);
}

}  // namespace
