/*
 * Turns option text into pipeline settings: a chunk size held to a positive multiple of 4, and a
 * row format picked from the extension of an output file's name.
 */
#include "pipeline/ProgramOptions.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/path.hpp>

#include <climits>
#include <cstdlib>
#include <sstream>

namespace zelkor {

std::uint64_t chunkSizeFromText(const std::string& text) {
  std::istringstream words(text);
  std::string word;
  words >> word;
  long long value = std::strtoll(word.c_str(), nullptr, 10);
  if (value > INT_MAX) value = INT_MAX;
  if (value <= 0) return 128;
  if (value < 4) return 4;
  // For example "10 rows" reads the word "10" and yields 10 - 10 % 4 = 8.
  return static_cast<std::uint64_t>(value - value % 4);
}

std::string outputFormatForFile(const std::string& path) {
  return boost::iequals(boost::filesystem::path(path).extension().string(), ".csv") ? "csv" : "txt";
}

}  // namespace zelkor
