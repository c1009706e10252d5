#pragma once
#include <string>

namespace zelkor {

// An image path as the platform description names it: used as written when something exists there, else taken
// from the description's folder when it exists there, else returned unchanged (the caller reports the missing file).
std::string resolveImagePath(const std::string& configPath, const std::string& imagePath);

}  // namespace zelkor
