// The image stream: small files are read into memory, large ones mapped; both must read alike, stay within the
// file and refuse what is not a regular file.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "symbols/ElfFile.h"

using ryn::internal::ElfStream;

namespace {

std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = std::string(KT9_BINARY_DIR) + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace

TEST(ElfStream, SmallAndMappedFilesReadAlike)
{
    for (std::size_t size : {std::size_t(1000), std::size_t(3) << 20}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size);
        std::mt19937 random(static_cast<unsigned>(size));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        ElfStream stream;
        ASSERT_TRUE(stream.open(writeFile("stream_" + std::to_string(size) + ".bin", bytes)));
        EXPECT_TRUE(stream.is_open());
        EXPECT_FALSE(stream.open("/dev/null"));  // already open
        EXPECT_EQ(stream.length(), size);

        std::vector<std::uint8_t> got(64);
        for (std::uint64_t at : {std::uint64_t(0), std::uint64_t(size / 2), std::uint64_t(size - 10)}) {
            const std::uint64_t n = stream.read_at(at, got.data(), got.size());
            ASSERT_EQ(n, std::min<std::uint64_t>(64, size - at));
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(n), bytes.begin() + static_cast<long>(at)));
            EXPECT_EQ(stream.position(), at + n);
        }
        // Positioning past the end succeeds, reading there gives nothing; a read is cut at the end.
        EXPECT_TRUE(stream.seek(size + 100));
        EXPECT_EQ(stream.read(got.data(), 4), 0u);
        ASSERT_TRUE(stream.seek(size - 4));
        EXPECT_TRUE(stream.skip(2));
        EXPECT_EQ(stream.read(got.data(), 1u << 30), 2u);
        EXPECT_FALSE(stream.skip(~0ull));

        // A view shows the same bytes without a copy, and nothing that reaches past the end.
        const std::uint8_t* whole = stream.view(0, size);
        ASSERT_NE(whole, nullptr);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), whole));
        EXPECT_EQ(stream.view(size - 10, 10), whole + size - 10);
        EXPECT_EQ(stream.view(size - 10, 11), nullptr);
        EXPECT_EQ(stream.view(size + 1, 0), nullptr);
        EXPECT_EQ(stream.view(1, ~0ull), nullptr);

        stream.close();
        EXPECT_EQ(stream.view(0, 1), nullptr);
        EXPECT_FALSE(stream.is_open());
        EXPECT_EQ(stream.length(), 0u);
        EXPECT_EQ(stream.read_at(0, got.data(), 4), 0u);
    }
}

TEST(ElfStream, EmptyFilesOpenAndFoldersAndMissingFilesDoNot)
{
    ElfStream empty;
    ASSERT_TRUE(empty.open(writeFile("stream_empty.bin", {})));
    std::uint8_t b = 0;
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_EQ(empty.read_at(0, &b, 1), 0u);

    ElfStream folder;
    EXPECT_FALSE(folder.open(KT9_BINARY_DIR));
    EXPECT_FALSE(folder.is_open());
    ElfStream missing;
    EXPECT_FALSE(missing.open(std::string(KT9_BINARY_DIR) + "/no such image.elf"));
}
