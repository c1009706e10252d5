#pragma once
// Where the tests, benchmarks and fuzz targets find the reference data the repository carries (testdata/).
#include <string>

namespace kt9test {

// The repository's reference data folder, or a path inside it ("opencsd-snapshots/juno_r1_1").
inline std::string testData(const std::string& relative = "") {
  const std::string root = std::string(KT9_SOURCE_DIR) + "/testdata";
  return relative.empty() ? root : root + "/" + relative;
}

}  // namespace kt9test
