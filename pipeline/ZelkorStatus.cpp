/*
 * Turns pipeline status codes into readable messages and prints the non-zero ones to standard
 * error.
 */
#include "pipeline/ZelkorStatus.h"

#include <iostream>

namespace zelkor {

std::string statusText(int code, const std::string& detail) {
  switch (code) {
    case 0: return "Ok";
    // Only this code and unknown codes append the detail text.
    case 2: return "Not enough memory " + detail;
    case 8: return "Unknown Decoder For Source Id";
    case 16: return "Unknown Parser For Source Id";
    case 32: return "The ELF file must be given with -e option followed by #core_id, i.e. #0 or #1.";
    case 64: return "Unknown Unformatter";
    case 128: return "Unknown or inexistent elf file for decoder";
    // An unlisted code shows its number, e.g. 4 gives "Unknown status id 4 " followed by the
    // detail.
    default: return "Unknown status id " + std::to_string(code) + " " + detail;
  }
}

void reportStatus(int code, const std::string& detail) {
  if (code == 0) return;
  std::cerr << "[Error] " << statusText(code, detail) << std::endl;
}

}  // namespace zelkor
