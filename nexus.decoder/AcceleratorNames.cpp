/*
 * Maps accelerator ids to display names. An id without an entry, e.g. 6, gets the name of
 * 0xFFFFFFFF.
 */
#include "nexus.decoder/AcceleratorNames.h"

namespace Nexus {

const std::map<std::uint32_t, std::string> acceleratorNames = {
    {0, "None"},
    {1, "GELMAR"},
    {2, "MOLTAR"},
    {3, "VASK"},
    {4, "Parse-classify KOBU"},
    {5, "Parse-classify KOBU"},
    {12, "Presentation VOTH"},
    {13, "ZOTH"},
    {14, "Output VOTH"},
    {16, "Statistical Engine"},
    {0xFFFFFFFFu, "Other Acelerator"},
};

const std::string& acceleratorName(std::uint32_t id) {
  auto it = acceleratorNames.find(id);
  // The returned reference points into the static map.
  return it != acceleratorNames.end() ? it->second : acceleratorNames.at(0xFFFFFFFFu);
}

}  // namespace Nexus
