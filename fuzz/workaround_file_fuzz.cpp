// Feeds arbitrary bytes to the workaround file reader and applies what was read to a registry; a registry that was
// read completely must write and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/WorkaroundsManager.h"
#include "common/WorkaroundsXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  lmx::elmx_error error = -1;
  vexaov::c_WorkaroundsRegistry registry(text, size, &error);
  for (std::size_t i = 0; i < registry.get_Workarounds().size_Workaround(); ++i)
    vexaov::splitSocNames(registry.get_Workarounds().get_Workaround(i).get_SocName());
  vexaov::parseWorkaroundVersion(registry.get_Version());
  std::string written;
  if (error == 0 && registry.marshal(&written) == 0) {
    lmx::elmx_error again = -1;
    vexaov::c_WorkaroundsRegistry back(written, &again);
    if (again != 0) std::abort();
  }
  vexaov::c_WorkaroundsRegistry_2 document(text, size, &error);
  return 0;
}
