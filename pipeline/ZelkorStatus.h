#pragma once
#include <string>

namespace zelkor {

// Status codes of pipeline operations (0 = success).
enum ZelkorStatus : int {
  StatusOk = 0,
  StatusNotEnoughMemory = 2,
  StatusUnknownDecoder = 8,
  StatusUnknownParser = 16,
  StatusElfOptionMissing = 32,
  StatusUnknownUnformatter = 64,
  StatusUnknownElf = 128,
};

std::string statusText(int code, const std::string& detail);
// Writes "[Error] " + statusText to standard error when the status is not 0.
void reportStatus(int code, const std::string& detail);

}  // namespace zelkor
