#pragma once
// Entry points of the symbol services: the shared executable for a set of ELF images. One executable is built per
// image map and shared by every caller that asks for the same map; it lives as long as some handle to it exists.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"

namespace ov_sym_service {

// Image path -> load address. kNoAddress places every loadable part of the image at its own link address; any
// other address lays the image's parts out one after another from there.
using ImageMap = std::map<std::string, std::uint64_t>;

// Failure while building an executable. The text ends in ": <source file>, line <n>.".
struct MrexError {
  std::int32_t code = 0;
  std::string text;
  MrexError(std::int32_t code, const std::string& message, const char* file, int line);
};

// The shared executable for these images, built on a miss. The core name picks the decoder's core variant; it is
// not part of the key. Throws vexaov::Exception ("MREX Exception %d: %s") when building fails.
std::shared_ptr<Executable> get_executable(const ImageMap& images, const std::string& core);
// The same with every path at kNoAddress (a repeated path counts once).
std::shared_ptr<Executable> get_executable_for_images(const std::vector<std::string>& paths, const std::string& core);

}  // namespace ov_sym_service
