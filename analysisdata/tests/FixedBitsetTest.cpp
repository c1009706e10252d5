// Fixed-width bit set: the documented cases, and random operation sequences checked against a plain vector of
// bools.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "analysisdata/FixedBitset.h"
#include "common/Exception.h"

namespace vexaov {
namespace {

// Reads every bit below size() through test() into a vector, so a test can compare the whole
// contents with a literal vector or with the model; bits at or above the width are left out.
std::vector<bool> bitsOf(const FixedBitset& bits) {
  std::vector<bool> result(bits.size());
  for (unsigned i = 0; i < bits.size(); ++i) result[i] = bits.test(i);
  return result;
}

// Only the low `width` bits of the value are kept: 0xFF at width 6 keeps bits 0..5, giving 0x3F.
// test() at or past the width answers false instead of failing, also on the default empty set.
TEST(FixedBitset, ConstructionCutsTheValueToTheWidth) {
  FixedBitset narrow(6, 0xFF);
  EXPECT_EQ(narrow.size(), 6u);
  EXPECT_EQ(narrow.to_ulong(), 0x3Fu);
  FixedBitset wide(70, 0x8000000000000001ull);
  EXPECT_EQ(wide.size(), 70u);
  EXPECT_EQ(wide.lowWord(), 0x8000000000000001ull);
  // At width 70 the value fills the 64-bit low word, and bits 64..69 sit in a single 32-bit
  // overflow word, here zero.
  EXPECT_EQ(wide.overflowWords(), std::vector<std::uint32_t>{0});
  EXPECT_FALSE(wide.test(64));
  EXPECT_FALSE(wide.test(70));  // at the width
  FixedBitset empty;
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_FALSE(empty.test(0));
}

TEST(FixedBitset, ResizeFillsNewBitsAndDropsBitsAboveTheWidth) {
  FixedBitset bits(6, 0x15);
  // Growing from 6 to 70 with fill true sets bits 6..69; bits 64..69 become the low six bits of
  // the first overflow word, 0x3F.
  bits.resize(70, true);
  for (unsigned i = 6; i < 70; ++i) EXPECT_TRUE(bits.test(i)) << i;
  EXPECT_EQ(bits.overflowWords(), std::vector<std::uint32_t>{0x3F});
  // Shrinking to 3 keeps 0x15 & 0x7 = 0x5, and at a width of 64 or less no overflow words remain.
  bits.resize(3);
  EXPECT_EQ(bits.size(), 3u);
  EXPECT_EQ(bits.lowWord(), 0x5u);
  EXPECT_TRUE(bits.overflowWords().empty());
  // The 36 bits above 64 need two 32-bit overflow words; bits cut off by the earlier shrink do not
  // come back.
  bits.resize(100);  // new bits zero
  EXPECT_EQ(bits.lowWord(), 0x5u);
  EXPECT_EQ(bits.overflowWords(), (std::vector<std::uint32_t>{0, 0}));
}

TEST(FixedBitset, Append32PlacesTheWordAboveTheWidth) {
  FixedBitset bits(40, 0);
  // The word fills bits 40..71: its low 24 bits finish the low word and its top byte 0xA5 starts
  // the overflow word.
  bits.append32(0xA5A5A5A5u);
  EXPECT_EQ(bits.size(), 72u);
  for (unsigned i = 0; i < 32; ++i) EXPECT_EQ(bits.test(40 + i), ((0xA5A5A5A5u >> i) & 1u) != 0) << i;
  EXPECT_EQ(bits.overflowWords(), std::vector<std::uint32_t>{0xA5});
}

TEST(FixedBitset, ToWordsGivesSixtyFourBitWordsLeastSignificantFirst) {
  EXPECT_TRUE(FixedBitset().toWords().empty());
  EXPECT_EQ(FixedBitset(12, 0xABC).toWords(), std::vector<std::uint64_t>{0xABC});
  EXPECT_EQ(FixedBitset(64, ~0ull).toWords(), std::vector<std::uint64_t>{~0ull});
  // 64 + 3 * 32 bits: the first two overflow words pair up into word 1, the third starts word 2.
  FixedBitset bits(64, 0x1122334455667788ull);
  bits.append32(0xAAAA0001u);
  bits.append32(0xBBBB0002u);
  bits.append32(0xC3u);
  EXPECT_EQ(bits.toWords(), (std::vector<std::uint64_t>{0x1122334455667788ull, 0xBBBB0002AAAA0001ull, 0xC3}));
}

// Shifting right by the width, by one more, or by 200 clears every bit but keeps the width.
TEST(FixedBitset, ShiftByTheWidthOrMoreClears) {
  for (unsigned width : {10u, 64u, 100u}) {
    for (unsigned shift : {width, width + 1, 200u}) {
      FixedBitset bits(width, ~0ull);
      // Construction fills only the low word, so at width 100 the resize sets bits 64..99 as well.
      bits.resize(width, true);
      bits >>= shift;
      EXPECT_EQ(bits.size(), width);
      EXPECT_EQ(bitsOf(bits), std::vector<bool>(width, false)) << width << " >> " << shift;
    }
  }
}

// The width never changes. At width 32, bit 31 of 0x80000800 drops out and bit 11 moves to bit 12,
// giving 0x1000. In the 96-bit case bit 63 crosses from the low word into overflow bit 64, bit 64
// moves to 65 and bit 95 falls off.
TEST(FixedBitset, ShiftLeftLosesTheBitsThatMovePastTheWidth) {
  EXPECT_EQ((FixedBitset(32, 0x80000800u) << 1).lowWord(), 0x1000u);
  EXPECT_EQ((FixedBitset(64, 0x8000000000000001ull) << 1).lowWord(), 2u);
  FixedBitset wide(64, 0x8000000000000000ull);
  wide.append32(0x80000001u);  // 96 bits: bit 63, bit 64 and bit 95
  const FixedBitset shifted = wide << 1;
  EXPECT_FALSE(shifted.test(96));
  EXPECT_TRUE(shifted.test(64));
  EXPECT_TRUE(shifted.test(65));
  EXPECT_FALSE(shifted.test(63));
  EXPECT_EQ(shifted.size(), 96u);
}

// The overflow_error is raised for a set bit in 32..63 (bit 35 here); bits from 64 up are ignored,
// so a set holding only bit 70 converts to 0.
TEST(FixedBitset, ToUlongRejectsBitsBetween32And63Only) {
  FixedBitset forty(40, std::uint64_t(1) << 35);
  try {
    forty.to_ulong();
    ADD_FAILURE() << "no exception";
  } catch (const std::overflow_error& e) {
    EXPECT_STREQ(e.what(), "fixed_bitset::to_ulong overflow");
  }
  FixedBitset hundred(100, 0x1234);
  // Resizing to the width it already has must leave 0x1234 in place.
  hundred.resize(100);
  FixedBitset onlyHigh(64, 0);
  // 0x40 is bit 6 of the appended word, which lands at 64 + 6 = 70.
  onlyHigh.append32(0x40);  // bit 70
  onlyHigh.resize(100);
  EXPECT_TRUE(onlyHigh.test(70));
  EXPECT_EQ(onlyHigh.to_ulong(), 0u);
  EXPECT_EQ(hundred.to_ulong(), 0x1234u);
}

// Appending 7 sets bits 64..66. After the original is shifted right, its bit 66 is clear while
// both copies still hold bit 64.
TEST(FixedBitset, CopiesAreDeep) {
  FixedBitset original(64, 1);
  original.append32(7);
  FixedBitset copy(original);
  FixedBitset assigned;
  assigned = original;
  original >>= 1;
  EXPECT_EQ(bitsOf(copy), bitsOf(assigned));
  EXPECT_TRUE(copy.test(64));
  EXPECT_FALSE(original.test(66));
}

// Reference model: the same operations on a vector of bools.
struct Model {
  std::vector<bool> bits;
  void resize(unsigned n, bool fill) { bits.resize(n, fill); }
  // Pushes the bits least significant first, so bit i of the word lands at old size + i.
  void append32(std::uint32_t v) {
    for (unsigned i = 0; i < 32; ++i) bits.push_back(((v >> i) & 1u) != 0);
  }
  // Bit i takes bit i + n and the top n bits become false; when n is at least the size, the loop
  // never runs and every bit is false.
  void shift(unsigned n) {
    const std::size_t size = bits.size();
    std::vector<bool> out(size, false);
    for (std::size_t i = 0; i + n < size; ++i) out[i] = bits[i + n];
    bits = out;
  }
  // Bit i takes bit i - n and the low n bits become false; an n at least the size leaves every bit
  // false.
  void shiftLeft(unsigned n) {
    const std::size_t size = bits.size();
    std::vector<bool> out(size, false);
    for (std::size_t i = n; i < size; ++i) out[i] = bits[i - n];
    bits = out;
  }
};

// The fixed seed makes every failure reproducible. Appends run only below 400 bits, which bounds
// growth; an append refused at that size, and op 3, both fall through to the AND branch.
TEST(FixedBitset, RandomOperationsMatchAPlainBitVector) {
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    FixedBitset bits;
    Model model;
    for (int step = 0; step < 40; ++step) {
      const int op = static_cast<int>(random() % 5);
      if (op == 0) {
        const unsigned n = random() % 200;
        const bool fill = random() % 2;
        bits.resize(n, fill);
        model.resize(n, fill);
      } else if (op == 1 && bits.size() < 400) {
        const std::uint32_t v = static_cast<std::uint32_t>(random());
        bits.append32(v);
        model.append32(v);
      } else if (op == 2) {
        const unsigned n = random() % 150;
        bits >>= n;
        model.shift(n);
      } else if (op == 4) {
        const unsigned n = random() % 150;
        bits = bits << n;
        model.shiftLeft(n);
      } else {
        // AND with a random mask of the same width.
        FixedBitset mask;
        Model maskModel;
        // The mask grows by whole 32-bit words until it is at least as wide, then is cut to the
        // exact width; at width 0 it stays empty.
        while (mask.size() < bits.size()) {
          const std::uint32_t v = static_cast<std::uint32_t>(random());
          mask.append32(v);
          maskModel.append32(v);
        }
        mask.resize(bits.size());
        maskModel.resize(bits.size(), false);
        bits = bits & mask;
        for (std::size_t i = 0; i < model.bits.size(); ++i) model.bits[i] = model.bits[i] && maskModel.bits[i];
      }
      ASSERT_EQ(bitsOf(bits), model.bits) << "round " << round << " step " << step << " op " << op;
      // Nothing is set at or above the width.
      for (unsigned i = bits.size(); i < bits.size() + 70; ++i) ASSERT_FALSE(bits.test(i));
      if (bits.size() <= 64) {
        ASSERT_TRUE(bits.overflowWords().empty());
      }
    }
  }
}

}  // namespace
}  // namespace vexaov
