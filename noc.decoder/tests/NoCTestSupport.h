// Helpers of the NoC decoder tests: a packet writer, description and configuration texts, temporary folders and
// decoders set up from them.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysisdata/TraceEvents.h"
#include "noc.decoder/NoC_Decoder.h"

namespace NOC {
namespace testing {

// Packs fields most significant bit first into the 63 data bits of each cell (bits 62 to 0); bit 63 is set in the
// last cell only.
class CellWriter {
 public:
  CellWriter& put(std::uint64_t value, unsigned width) {
    for (unsigned i = width; i-- > 0;) putBit((value >> i) & 1u);
    return *this;
  }
  // Moves on to the start of the next cell.
  CellWriter& nextCell() {
    if (m_bits != 0) {
      m_cells.push_back(m_current);
      m_current = 0;
      m_bits = 0;
    }
    return *this;
  }
  // A 9-bit payload or counter item.
  CellWriter& item(bool valid, std::uint8_t byte) { return put((valid ? 0x100u : 0u) | byte, 9); }
  // Pads with zero bits to `count` cells.
  std::vector<std::uint64_t> cells(std::size_t count = 0) const {
    std::vector<std::uint64_t> result = m_cells;
    if (m_bits != 0 || result.empty()) result.push_back(m_current);
    while (result.size() < count) result.push_back(0);
    for (auto& cell : result) cell &= ~(std::uint64_t(1) << 63);
    result.back() |= std::uint64_t(1) << 63;
    return result;
  }

 private:
  void putBit(std::uint64_t bit) {
    m_current |= bit << (62 - m_bits);
    if (++m_bits == 63) {
      m_cells.push_back(m_current);
      m_current = 0;
      m_bits = 0;
    }
  }
  std::vector<std::uint64_t> m_cells;
  std::uint64_t m_current = 0;
  unsigned m_bits = 0;
};

inline void appendCells(std::vector<std::uint8_t>& bytes, const std::vector<std::uint64_t>& cells) {
  for (std::uint64_t cell : cells)
    for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<std::uint8_t>(cell >> (8 * k)));
}

inline std::vector<std::uint8_t> bytesOf(const std::vector<std::uint64_t>& cells) {
  std::vector<std::uint8_t> bytes;
  appendCells(bytes, cells);
  return bytes;
}

const std::vector<std::uint8_t> kSyncBytes = {0xC3, 0xF0, 0x15, 0x4B, 0x87, 0xEA, 0x96, 0x2D};

// A unique temporary folder, removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/noc-decoder-test-XXXXXX";
    if (mkdtemp(name)) m_path = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::string file(const std::string& name) const { return (m_path / name).string(); }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
    return file(name);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// A "field" element.
inline std::string fieldXml(const std::string& name, int width) {
  return "<field name=\"" + name + "\" start=\"0\" stop=\"0\" width=\"" + std::to_string(width) + "\"/>";
}

// Widths of a trace packet used across the tests: 63 bits in the first cell, 63 in the second.
inline const std::vector<std::pair<std::string, int>>& traceLayout() {
  static const std::vector<std::pair<std::string, int>> layout = {
      {"PacketType", 2}, {"ProbeId", 4},  {"Lock", 1},    {"Urgency", 3}, {"InitFlow", 6}, {"TargFlow", 6},
      {"Targ SubRange", 3}, {"SeqId", 8}, {"Opc", 4},     {"Status", 2},  {"Len1", 8},     {"Addr", 16},
      {"User", 40},      {"ErrCode", 3},  {"Debug", 20},
  };
  return layout;
}

inline const std::vector<std::pair<std::string, int>>& statLayout() {
  static const std::vector<std::pair<std::string, int>> layout = {
      {"PacketType", 2}, {"ProbeId", 4}, {"IsCounterWidth16", 1}, {"Pad", 2}};
  return layout;
}

// A description with one observer `name`: trace fields split between "tracePacket" and the route's "fields"
// (Addr and User there), probes 10 "cpu" and 3 "gpu", initiator flows 26 "dma", 1 "core", target flows 5
// "ddr", one aperture (initiator 0x1A, target 5, range 2) with addresses 0x1000 and 0x20.
inline std::string descriptionXml(const std::string& name = "NOC_A") {
  std::string trace, route;
  for (const auto& field : traceLayout())
    (field.first == "Addr" || field.first == "User" ? route : trace) += fieldXml(field.first, field.second);
  std::string stat;
  for (const auto& field : statLayout()) stat += fieldXml(field.first, field.second);
  return "<?xml version=\"1.0\"?>\n<NoC>\n <observers type=\"t\">\n  <routeId wRouteId=\"12\">\n   <fields>" + route +
         "</fields>\n   <initFlows wInitFlow=\"6\"><initFlow name=\"dma\" value=\"26\"/>"
         "<initFlow name=\"core\" value=\"1\"/></initFlows>\n"
         "   <targFlows wTargFlow=\"6\"><targFlow name=\"ddr\" value=\"5\"/></targFlows>\n"
         "   <apertures><aperture initLocalAddress=\"0x1000\" initMappingName=\"m\" initSecurityLabel=\"s\" "
         "routeId_initFlow=\"1A\" routeId_rangeNb=\"2\" routeId_targFlow=\"0x5\" targLocalAddress=\"20\" "
         "targMappingName=\"n\" targSecurityLabel=\"s\"/></apertures>\n  </routeId>\n"
         "  <debugOutput name=\"" + name + "\" type=\"d\">\n   <tracePacket wHeader=\"1\">" + trace +
         "</tracePacket>\n   <statPacket wHeader=\"1\">" + stat +
         "</statPacket>\n   <probeIds><probeId name=\"cpu\" type=\"p\" value=\"10\"/>"
         "<probeId name=\"gpu\" type=\"p\" value=\"3\"/></probeIds>\n  </debugOutput>\n </observers>\n</NoC>\n";
}

struct NoCSource {
  std::string name;
  unsigned atbId;
  // "true", "false", or empty for no "Has Cell sync" attribute.
  std::string cellSync;
};

// The "NoC Modules" block (and any extra top-level blocks) of a configuration file.
inline std::string configurationXml(const std::string& specificationPath, const std::vector<NoCSource>& sources,
                                    const std::string& extraBlocks = "") {
  std::string xml = "<VEXAOV>\n<Configuration>\n<Name>NoC test</Name>\n<Version>1.0</Version>\n" + extraBlocks +
                    "<ConfigBlock>\n<Name>NoC Modules</Name>\n<StringAttribute><Name>Specification Path</Name>"
                    "<DefaultValue>" + specificationPath + "</DefaultValue></StringAttribute>\n";
  for (const auto& source : sources) {
    xml += "<ConfigBlock>\n<Name>" + source.name + "</Name>\n<UInt32Attribute><Name>ATB ID</Name><DefaultValue>" +
           std::to_string(source.atbId) + "</DefaultValue></UInt32Attribute>\n";
    if (!source.cellSync.empty())
      xml += "<BoolAttribute><Name>Has Cell sync</Name><DefaultValue>" + source.cellSync +
             "</DefaultValue></BoolAttribute>\n";
    xml += "</ConfigBlock>\n";
  }
  return xml + "</ConfigBlock>\n</Configuration>\n</VEXAOV>\n";
}

inline std::shared_ptr<NoC_Decoder> makeDecoder(const std::string& configurationPath, const std::string& source) {
  auto decoder = createNoCDecoder("uuid", "1.0.0", configurationPath, "NoC_Decoder", source, "G_" + source);
  decoder->applyConfig();
  return decoder;
}

// One text per event: "I:" and the text of an information event, "E:" and the text of an error event.
inline std::vector<std::string> texts(const zelkor::EventList& events) {
  std::vector<std::string> result;
  for (const auto& event : events)
    result.push_back(((event->getKindMask() & 0x10) ? "E:" : "I:") + event->toString());
  return result;
}

// A decoder of source NOC_A (ATB ID 9) over the standard description, with or without cell sync.
class DecoderFixture {
 public:
  explicit DecoderFixture(bool cellSync, const std::string& description = descriptionXml()) {
    const std::string spec = m_folder.write("spec.xml", description);
    const std::string config =
        m_folder.write("config.xml", configurationXml(spec, {{"NOC_A", 9, cellSync ? "true" : "false"}}));
    m_decoder = makeDecoder(config, "NOC_A");
  }
  // Decodes one piece; returns the texts of the events it gave.
  std::vector<std::string> decode(const std::vector<std::uint8_t>& bytes) {
    zelkor::EventList events;
    m_decoder->decode(bytes, events);
    return texts(events);
  }
  NoC_Decoder& decoder() { return *m_decoder; }
  const TempFolder& folder() const { return m_folder; }

 private:
  TempFolder m_folder;
  std::shared_ptr<NoC_Decoder> m_decoder;
};

}  // namespace testing
}  // namespace NOC
