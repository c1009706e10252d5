/*
 * Checks that MappedFile exposes a file's bytes through bytes() and size(), that map replaces an
 * earlier mapping, and that unmap or a failed map leaves a null pointer and a zero size.
 */
#include "common/MappedFile.h"

#include <gtest/gtest.h>

#include <string>

#include "common/tests/ConfigTestSupport.h"

namespace vexaov {
namespace {

class MappedFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = m_Folder.path(name);
    testing_support::writeFile(path, text);
    return path;
  }

  testing_support::ScratchFolder m_Folder;
};

TEST_F(MappedFileTest, HoldsTheFileBytesUntilUnmapped) {
  // Three 4096-byte pages plus 17 bytes put the end inside a partial page; the i*7 pattern,
  // truncated to char, makes any misplaced byte show.
  std::string text(3 * 4096 + 17, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
  MappedFile file;
  ASSERT_TRUE(file.map(write("data.bin", text)));
  ASSERT_EQ(file.size(), text.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.bytes()), file.size()), text);
  // Mapping another file replaces the first.
  ASSERT_TRUE(file.map(write("other.bin", "xyz")));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.bytes()), file.size()), "xyz");
  file.unmap();
  // After unmap both accessors report the empty state.
  EXPECT_EQ(file.bytes(), nullptr);
  EXPECT_EQ(file.size(), 0u);
}

// Files that are read another way or not at all: nothing is mapped.
TEST_F(MappedFileTest, MapsOnlyNonEmptyRegularFiles) {
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing file", m_Folder.path("missing.bin")},
      {"empty file", write("empty.bin", "")},
      {"folder", m_Folder.folder()},
  };
  for (const auto& c : cases) {
    MappedFile file;
    // Each case must fail without leaving anything mapped.
    EXPECT_FALSE(file.map(c.path)) << c.what;
    EXPECT_EQ(file.bytes(), nullptr) << c.what;
    EXPECT_EQ(file.size(), 0u) << c.what;
  }
}

}  // namespace
}  // namespace vexaov
