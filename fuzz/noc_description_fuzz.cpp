// Random documents through the NoC description reader and, when one is read, through every lookup of the
// description (the number reading of the local addresses may throw its standard exceptions, nothing else).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "noc.decoder/ConfigurationNoC.h"
#include "noc.decoder/NoCFieldsSpec.h"
#include "noc.decoder/NoCLog.h"

namespace {

// Made once per process: a fresh folder from mkdtemp, or /tmp when that fails, and an ERROR-level
// settings file read into the description log before any description is loaded, so the reader's
// log lines stay quiet.
const std::string& path() {
  static const std::string made = [] {
    char name[] = "/tmp/noc-description-fuzz-XXXXXX";
    const std::string folder = mkdtemp(name) ? name : "/tmp";
    std::ofstream(folder + "/quiet.cfg") << "level=ERROR\n";
    NOC::descriptionLog().ReadConfiguration(folder + "/quiet.cfg");
    return folder + "/d.xml";
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int outcome = -1;
  // The document is read from memory first; only a document read with outcome 0 is written to the
  // file and loaded again through ConfigurationNoC, which must then hold a specification or the
  // run aborts.
  c_NoC root(reinterpret_cast<const char*>(data), size, outcome);
  if (outcome != 0) return 0;
  std::ofstream(path(), std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  NOC::ConfigurationNoC description(path());
  if (!description.getSpecification()) std::abort();
  std::string name;
  if (root.size_observers() > 0 && root.get_observers(0).size_debugOutput() > 0)
    name = root.get_observers(0).get_debugOutput(0).get_name();
  // The first observer's first debug output name, or an empty string when there is none, is asked
  // twice around a name that is not present, so a lookup right after a failed one is reached too.
  for (const std::string& observer : {name, std::string("absent"), name}) {
    description.getTracePacketFieldWidths(observer);
    description.getStatPacketFieldWidths(observer);
    description.getProbeIdNames(observer);
    description.getInitFlowNames(observer);
    description.getTargFlowNames(observer);
    try {
      description.getLocalAddress(observer, "1", "2", "0", 0x100);
      // Non-numbers and 4294967296, one past the 32-bit range; only invalid_argument and
      // out_of_range are caught, so any other exception ends the run.
      description.getLocalAddress(observer, "x", "4294967296", "", 0);
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
  }
  return 0;
}
