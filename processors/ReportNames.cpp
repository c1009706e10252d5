/*
 * Builds report file names with Boost.Filesystem, and builds source names by rewriting
 * underscores.
 */
#include "processors/ReportNames.h"

#include <boost/filesystem/path.hpp>

namespace vexaov {

std::string reportFileName(const std::string& outputPath, const std::string& extension) {
  boost::filesystem::path path(outputPath);
  path.replace_extension(extension);
  return path.string();
}

std::string joinLowerCasedParts(const std::string& sourceName, char separator) {
  std::string result = sourceName;
  // Text before the first underscore keeps its case, and a name without any underscore comes back
  // unchanged.
  const std::size_t firstSeparator = result.find('_');
  if (firstSeparator == std::string::npos) return result;
  for (std::size_t i = firstSeparator; i < result.size(); ++i) {
    char& c = result[i];
    if (c == '_') {
      c = separator;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return result;
}

}  // namespace vexaov
