#include "pipeline/BackgroundFileBuffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "common/tests/ConfigTestSupport.h"
#include "testing/TestRequirements.h"

namespace zelkor {
namespace {

class BackgroundFileBufferTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return m_Folder.path(name); }
  static std::string contents(const std::string& file) { return vexaov::testing_support::readFile(file); }

  vexaov::testing_support::ScratchFolder m_Folder;
};

// Pieces of every size against blocks of 7 bytes, 4,099 bytes and 1 MiB: single characters, pieces that end right
// at a block's end, long pieces starting at odd offsets in a block, a piece longer than three blocks, and enough
// blocks that the writer and the caller wait for each other. The file holds every byte in order.
TEST_F(BackgroundFileBufferTest, FileHoldsEveryPieceInOrder) {
  for (const std::size_t blockSize : {std::size_t(7), std::size_t(4099), std::size_t(1) << 20}) {
    SCOPED_TRACE(blockSize);
    BackgroundFileBuffer buffer(blockSize, 2);
    ASSERT_TRUE(buffer.open(path("rows.txt")));
    std::ostream out(&buffer);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
      const std::string piece(static_cast<std::size_t>(i % 23), static_cast<char>('a' + i % 26));
      out << piece << char('0' + i % 10);
      expected += piece;
      expected += char('0' + i % 10);
      if (i % 250 == 0) {
        const std::string longPiece(static_cast<std::size_t>(1500 + i), static_cast<char>('A' + i % 26));
        out << longPiece;
        expected += longPiece;
      }
    }
    const std::string large(3 * blockSize + 5, 'L');
    out.write(large.data(), static_cast<std::streamsize>(large.size()));
    expected += large;
    EXPECT_TRUE(buffer.close());
    EXPECT_TRUE(out.good());
    EXPECT_EQ(contents(path("rows.txt")), expected);
  }
}

// A flush hands the text to the file before the buffer is closed; the file is truncated when opened again.
TEST_F(BackgroundFileBufferTest, FlushWritesAndReopenTruncates) {
  BackgroundFileBuffer buffer(64, 2);
  ASSERT_TRUE(buffer.open(path("rows.csv")));
  std::ostream out(&buffer);
  out << "first line\n";
  out.flush();
  EXPECT_EQ(contents(path("rows.csv")), "first line\n");
  out << "second line\n";
  ASSERT_TRUE(buffer.close());
  EXPECT_EQ(contents(path("rows.csv")), "first line\nsecond line\n");

  ASSERT_TRUE(buffer.open(path("rows.csv")));
  out << "new";
  ASSERT_TRUE(buffer.close());
  EXPECT_EQ(contents(path("rows.csv")), "new");
}

TEST_F(BackgroundFileBufferTest, MissingFolderIsNotOpened) {
  BackgroundFileBuffer buffer;
  EXPECT_FALSE(buffer.open(path("no such folder/rows.csv")));
  EXPECT_FALSE(buffer.isOpen());
  std::ostream out(&buffer);
  out << "text";
  EXPECT_TRUE(out.bad());
  EXPECT_TRUE(buffer.close());  // nothing was opened, nothing failed
}

// A device that takes no bytes: the failure reaches the stream and the close, and the caller is never stuck.
TEST_F(BackgroundFileBufferTest, FailedWritesAreReported) {
  KT9_REQUIRE_FILE("/dev/full", "the Linux device files");
  BackgroundFileBuffer buffer(16, 2);
  ASSERT_TRUE(buffer.open("/dev/full"));
  std::ostream out(&buffer);
  for (int i = 0; i < 1000; ++i) out << "a row of text that fills blocks\n";
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_FALSE(buffer.close());
}

}  // namespace
}  // namespace zelkor
