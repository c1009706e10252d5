// Builds the configuration model from whatever document the reader accepts, looks names up, copies it and writes
// it back; what is written must read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "common/ConfigurationLMX.h"
#include "common/xml/ConfigXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lmx::elmx_error error = -1;
  vexaov::c_VEXAOV root(reinterpret_cast<const char*>(data), size, &error);
  if (error != 0) return 0;
  auto configuration = vexaov::ConfigurationLMX::create(root.get_Configuration());
  auto blocks = configuration->getConfigBlocks();
  for (const auto& block : blocks->snapshot()) {
    for (const auto& attribute : block->getConfigAttributes()->snapshot())
      configuration->getAttribute(block->getName() + "." + attribute->getName());
  }
  auto copy = std::dynamic_pointer_cast<vexaov::ConfigurationLMX>(configuration->clone());
  vexaov::c_Configuration element;
  copy->populate(element);
  vexaov::c_VEXAOV out;
  out.assign_Configuration(element);
  std::ostringstream stream;
  lmx::c_xml_writer writer(stream, false, "\t", "\n");
  if (out.marshal(writer, "VEXAOV") == 0) {
    // Texts that XML cannot hold make the writer fail; anything written reads back.
    lmx::elmx_error again = -1;
    vexaov::c_VEXAOV back(stream.str(), &again);
    if (again != 0) std::abort();
  }
  return 0;
}
