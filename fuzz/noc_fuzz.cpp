// Random NoC streams in random pieces through the NoC decoder, with cell sync on and off, the log at ERROR or DEBUG,
// and a description whose field widths are drawn from 0 to 70 (widths above 64 are refused by the decoder). Every
// event must be whole.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "analysisdata/TraceEvents.h"
#include "common/Configuration.h"
#include "noc.decoder/NoCLog.h"
#include "noc.decoder/NoC_Decoder.h"
#include "noc.decoder/PacketDescription.h"

namespace {

// The per-process files: the temporary folder, the description path that every run rewrites, two
// log settings files and two loaded configurations, where index 0 has cell sync off and index 1
// has it on.
struct Files {
  std::string folder, description, level[2];
  // Loaded once and handed to every decoder, so each input does not parse them again.
  std::shared_ptr<vexaov::Configuration> config[2];
};

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The NoC Modules block points at the description file, and the NOC_A block sets ATB ID 9 and the
// cell-sync flag; NOC_A is also the debug output name written into the description and the name
// the decoder is created with.
std::string configText(const std::string& description, bool cellSync) {
  return "<VEXAOV><Configuration><Name>f</Name><Version>1</Version><ConfigBlock><Name>NoC Modules</Name>"
         "<StringAttribute><Name>Specification Path</Name><DefaultValue>" + description +
         "</DefaultValue></StringAttribute><ConfigBlock><Name>NOC_A</Name><UInt32Attribute><Name>ATB ID</Name>"
         "<DefaultValue>9</DefaultValue></UInt32Attribute><BoolAttribute><Name>Has Cell sync</Name><DefaultValue>" +
         std::string(cellSync ? "true" : "false") +
         "</DefaultValue></BoolAttribute></ConfigBlock></ConfigBlock></Configuration></VEXAOV>";
}

// Static, so the folder and both configurations are made once; a configuration that fails to load
// aborts at once, since every later run hands it to the decoder.
const Files& files() {
  static Files f = [] {
    Files made;
    char name[] = "/tmp/noc-fuzz-XXXXXX";
    made.folder = mkdtemp(name) ? name : "/tmp";
    made.description = made.folder + "/spec.xml";
    for (int sync = 0; sync < 2; ++sync) {
      const std::string path = made.folder + "/config" + std::to_string(sync) + ".xml";
      write(path, configText(made.description, sync == 1));
      made.config[sync] = vexaov::Plugin::loadConfigFromXml(path);
      if (!made.config[sync]) std::abort();
    }
    // Log lines are formatted but written nowhere.
    made.level[0] = made.folder + "/error.cfg";
    made.level[1] = made.folder + "/debug.cfg";
    write(made.level[0], "level=ERROR\n");
    write(made.level[1], "level=DEBUG\n");
    // The description log stays at ERROR for the whole process; only the decoder log is switched
    // on each run.
    NOC::descriptionLog().ReadConfiguration(made.level[0]);
    return made;
  }();
  return f;
}

// start and stop are left empty, so only the width changes from run to run.
std::string field(const char* name, unsigned width) {
  return std::string("<field name=\"") + name + "\" start=\"\" stop=\"\" width=\"" + std::to_string(width) + "\"/>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Files& f = files();
  FuzzedDataProvider input(data, size);
  const bool cellSync = input.ConsumeBool();
  // One consumed bool picks the DEBUG or the ERROR settings for the decoder log on each run.
  NOC::decoderLog().ReadConfiguration(f.level[input.ConsumeBool() ? 1 : 0]);

  std::string trace, stat;
  // Each trace and stat field name gets a width from 0 to 70, drawn in the order of the name
  // arrays.
  for (const char* name : NOC::kTraceFieldNames) trace += field(name, input.ConsumeIntegralInRange<unsigned>(0, 70));
  for (const char* name : NOC::kStatFieldNames) stat += field(name, input.ConsumeIntegralInRange<unsigned>(0, 70));
  // The description is rewritten before the decoder is made, so applyConfig reads this run's
  // widths from the path that the configuration names.
  write(f.description,
        "<NoC><observers type=\"\"><routeId wRouteId=\"\"><apertures><aperture initLocalAddress=\"10\" "
        "initMappingName=\"\" initSecurityLabel=\"\" routeId_initFlow=\"1\" routeId_rangeNb=\"0\" "
        "routeId_targFlow=\"1\" targLocalAddress=\"20\" targMappingName=\"\" targSecurityLabel=\"\"/></apertures>"
        "</routeId><debugOutput name=\"NOC_A\" type=\"\"><tracePacket wHeader=\"\">" + trace +
        "</tracePacket><statPacket wHeader=\"\">" + stat + "</statPacket><probeIds><probeId name=\"p\" type=\"\" "
        "value=\"1\"/></probeIds></debugOutput></observers></NoC>");

  // A new decoder on every run, so no decoding state from an earlier input carries over.
  auto decoder = NOC::createNoCDecoder("u", "1.0.0", "", "NoC_Decoder", "NOC_A", "G_NOC_A");
  decoder->setConfig(f.config[cellSync ? 1 : 0]);
  decoder->applyConfig();
  zelkor::EventList events;
  while (input.remaining_bytes() > 0) {
    // Pieces of 0 to 96 bytes, so packets are split across decode calls; empty pieces are passed
    // as well.
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 96);
    decoder->decode(input.ConsumeBytes<std::uint8_t>(length), events);
    // Events are checked after each piece and then cleared; a null event aborts.
    for (const auto& event : events) {
      if (!event) std::abort();
      (void)event->toString();
    }
    events.clear();
  }
  return 0;
}
