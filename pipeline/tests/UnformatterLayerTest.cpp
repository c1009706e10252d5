// The unformatter layer: the pieces of a chunk, the sync option, and the warnings of a chunk on standard error.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pipeline/PropertiesHolder.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorProperty.h"
#include "pipeline/ZelkorUnformatterLayer.h"

namespace zelkor {
namespace {

const ByteVector kFrame = {0x21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0};  // ID 0x10, 14 data bytes
// A trigger with three bytes (0x10), a delayed change followed by a change without payload (0x8) and a delayed
// change at byte 14 (0x4).
const ByteVector kIrregular = {0xfb, 0x41, 0x42, 0x43, 0x25, 0x50, 0x27, 0x51,
                               0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x29, 0x84};
// Each warning appears once per chunk although kIrregular occurs twice, in the order of the result
// bits 0x4, 0x8 and 0x10.
const std::string kWarnings =
    "Warning: Auxiliary bit for source ID change at frame index 14 is illegal\n"
    "Warning: No payload data between two source ID changes\n"
    "Warning: Trigger within the trace stream is accompanied by more than one byte of data\n";

// Joins the parts in their given order into one stream.
ByteVector concat(std::initializer_list<ByteVector> parts) {
  ByteVector all;
  for (const ByteVector& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// IncludeSync is set in the constructor, before any test calls initialize.
struct Layer {
  explicit Layer(bool includeSync = false) : layer(std::make_shared<Zelkor>(std::make_shared<vexaov::PropertiesHolder>())) {
    layer.setBoolProperty(ZelkorProperty::IncludeSync, includeSync);
  }
  // The result of one chunk; its standard error text in `err`.
  std::uint32_t unformat(const ByteVector& bytes, PieceList& pieces, std::uint32_t length = ~0u) {
    // Capturing around the single call leaves in err only the text printed for this chunk. The
    // default length ~0u stands for the whole vector.
    testing::internal::CaptureStderr();
    const std::uint32_t result =
        layer.unformat(bytes, length == ~0u ? static_cast<std::uint32_t>(bytes.size()) : length, pieces);
    err = testing::internal::GetCapturedStderr();
    return result;
  }
  ZelkorUnformatterLayer layer;
  std::string err;
};

// The three irregularities in kIrregular must set bits 0x4, 0x8 and 0x10 of the result; all other
// bits are masked off.
TEST(UnformatterLayerTest, WarningsOncePerChunkInTheirOrder) {
  Layer l;
  ASSERT_EQ(l.layer.initialize(), 0);
  PieceList pieces;
  EXPECT_EQ(l.unformat(concat({kFrame, kFrame, kIrregular, kFrame, kIrregular}), pieces) & 0x1C, 0x1Cu);
  EXPECT_EQ(l.err, kWarnings);
  EXPECT_FALSE(pieces.empty());

  // A fresh layer given one regular frame returns 0 and prints nothing. It yields one piece for ID
  // 0x10 holding the frame without its first and last byte.
  Layer plain;
  plain.layer.initialize();
  pieces.clear();
  EXPECT_EQ(plain.unformat(kFrame, pieces), 0u);
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(pieces, (PieceList{{0x10, ByteVector(kFrame.begin() + 1, kFrame.end() - 1)}}));
}

// Ten bytes leave the frame open: the result is 0x2, and no piece is emitted until the remaining
// six bytes arrive in the next call.
TEST(UnformatterLayerTest, ChunkEndingInsideAFrameWaitsForTheNext) {
  Layer l;
  l.layer.initialize();
  PieceList pieces;
  EXPECT_EQ(l.unformat(ByteVector(kFrame.begin(), kFrame.begin() + 10), pieces), 0x2u);
  EXPECT_EQ(l.err, "");
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(l.unformat(ByteVector(kFrame.begin() + 10, kFrame.end()), pieces), 0u);
  EXPECT_EQ(pieces, (PieceList{{0x10, ByteVector(kFrame.begin() + 1, kFrame.end() - 1)}}));
}

// The four leading bytes are skipped only with IncludeSync, leaving exactly two pieces of the
// frame's data; without the option the pieces differ.
TEST(UnformatterLayerTest, SyncPacketSkippedOnlyWithTheSyncOption) {
  const ByteVector stream = concat({{0xff, 0xff, 0xff, 0x7f}, kFrame, kFrame});
  PieceList withSync, withoutSync;
  Layer skipping(true), framing(false);
  skipping.layer.initialize();
  framing.layer.initialize();
  skipping.unformat(stream, withSync);
  framing.unformat(stream, withoutSync);
  const ByteVector data(kFrame.begin() + 1, kFrame.end() - 1);
  EXPECT_EQ(withSync, (PieceList{{0x10, data}, {0x10, data}}));
  EXPECT_NE(withoutSync, withSync);
}

// initialize is never called, so unformat returns 0x10000000, prints the invalid unformatter
// message and emits no piece.
TEST(UnformatterLayerTest, WithoutUnformatterEveryChunkFails) {
  Layer l;
  PieceList pieces;
  EXPECT_EQ(l.unformat(kFrame, pieces), 0x10000000u);
  EXPECT_EQ(l.err, "\nInvalid unformatter.\n");
  EXPECT_TRUE(pieces.empty());
}

}  // namespace
}  // namespace zelkor
