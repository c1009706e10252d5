/*
 * Builds the XML configuration text that the probe plugin reads in tests. The text has a "Target
 * Access" block and a "Data Streams" block whose optional TraceLocation enum lists the location
 * first and then each stream block's name. Each optional attribute is written only when its field
 * is set, so a test can drop any one setting. It also provides a temporary folder that removes
 * itself and a whole-file reader for checking output.
 */
#include "probe/tests/ProbeConfig.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace probetest {
namespace {

// Wraps the name and default value in an element of the given kind, so kind "StringAttribute"
// opens and closes with that tag.
std::string attribute(const std::string& kind, const std::string& name, const std::string& value) {
  return "<" + kind + "><Name>" + name + "</Name><DefaultValue>" + value + "</DefaultValue></" + kind + ">\n";
}

std::string enumAttribute(const std::string& name, const std::string& value, const std::string& choices) {
  return "<EnumAttribute><Name>" + name + "</Name><DefaultValue>" + value + "</DefaultValue><EnumValues>" + choices +
         "</EnumValues><AllowMultiple>false</AllowMultiple></EnumAttribute>\n";
}

// Pads to 16 lowercase hex digits after 0x, so 0x1000 becomes 0x0000000000001000; the cast matches
// the %llx conversion.
std::string hex64(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::string configXml(const TargetAccess& access, const std::string& location, const std::vector<StreamBlock>& blocks) {
  std::ostringstream xml;
  xml << "<VEXAOV>\n<Configuration>\n<Name>probe test</Name>\n<Version>1.0</Version>\n";
  xml << "<ConfigBlock><Name>Target Access</Name>\n";
  if (!access.address.empty()) xml << attribute("StringAttribute", "ServerAddress", access.address);
  if (access.port >= 0) xml << attribute("UInt32Attribute", "ServerPort", std::to_string(access.port));
  // The chosen method heads the choice list and the fixed names follow, so the chosen one may
  // appear twice.
  if (!access.method.empty())
    xml << enumAttribute("Target Access Method", access.method, access.method + ";Logger;KXW;DWQ;BRQ");
  if (!access.soc.empty()) xml << attribute("StringAttribute", "SOC", access.soc);
  if (!access.taType.empty()) xml << attribute("StringAttribute", "TaType", access.taType);
  // Connection, Core and MemSpace are always fixed values, and endianness is always written,
  // unlike the optional attributes above.
  xml << attribute("StringAttribute", "Connection", "c0") << attribute("StringAttribute", "Core", "core")
      << attribute("StringAttribute", "MemSpace", "AXI")
      << enumAttribute("endianness", access.endianness, "little;big");
  xml << "</ConfigBlock>\n<ConfigBlock><Name>Data Streams</Name>\n";
  if (!location.empty()) {
    // Location "ETF 7" with one block "ETF 0" gives the choices "ETF 7;ETF 0", so a location that
    // names no block can still be selected.
    std::string choices = location;
    for (const auto& block : blocks) choices += ";" + block.name;
    xml << enumAttribute("TraceLocation", location, choices);
  }
  for (const auto& block : blocks) {
    // Each sub-block is nested inside the Data Streams block, which is closed only after the loop.
    xml << "<ConfigBlock><Name>" << block.name << "</Name>\n";
    if (!block.memSpace.empty()) xml << attribute("StringAttribute", "MemSpace", block.memSpace);
    if (block.hasBase) xml << attribute("Addr64Attribute", "Module Base Address", hex64(block.base));
    // Only -1 omits the attribute; any other value writes "true" when nonzero.
    if (block.enable >= 0) xml << attribute("BoolAttribute", "Enable Buffer", block.enable ? "true" : "false");
    xml << "</ConfigBlock>\n";
  }
  xml << "</ConfigBlock>\n</Configuration>\n</VEXAOV>\n";
  return xml.str();
}

TempDir::TempDir() {
  // mkdtemp overwrites the trailing XXXXXX in place, which needs the string's own writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "kt9-probe-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  m_Path = pattern;
}

TempDir::~TempDir() {
  // The error_code overload does not throw, so a failed removal cannot escape the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_Path, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
  // The temporary stream is flushed and closed at the end of this statement, before the path is
  // returned.
  std::ofstream(file(name), std::ios::binary) << text;
  return file(name);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads every byte as stored; a file that cannot be opened yields an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace probetest
