#pragma once
#include <cstdint>
#include <string>

namespace zelkor {

// Chunk size from the chunk-size option: the first blank-separated word as a decimal number (a text that is not a
// number gives 0; larger values are held to the 32-bit range), rounded down to a multiple of 4; 1 to 3 become 4
// and anything not positive becomes 128.
std::uint64_t chunkSizeFromText(const std::string& text);

// Row format chosen by an output file's name: "csv" for the extension ".csv" in any case, else "txt".
std::string outputFormatForFile(const std::string& path);

}  // namespace zelkor
