/*
 * Returns the image path itself when it exists, else the path joined to the configuration file's
 * folder when that exists, else the path unchanged.
 */
#include "pipeline/ImagePath.h"

#include <boost/filesystem.hpp>

namespace zelkor {

std::string resolveImagePath(const std::string& configPath, const std::string& imagePath) {
  namespace fs = boost::filesystem;
  // Passing the error code makes exists report failures as false instead of throwing.
  boost::system::error_code error;
  if (fs::exists(imagePath, error)) return imagePath;
  const fs::path joined = fs::path(configPath).parent_path() / imagePath;
  if (fs::exists(joined, error)) return joined.string();
  return imagePath;
}

}  // namespace zelkor
