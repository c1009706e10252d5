// Demangles arbitrary text with a small and a large buffer.
#include <cstdint>
#include <string>

#include "symbols/Demangle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    char small[16];
    static char large[4096];
    ryn::internal::Demangle(name.c_str(), small, sizeof small);
    ryn::internal::Demangle(name.c_str(), large, sizeof large);
    return 0;
}
