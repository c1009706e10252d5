// The input folder kt9.decoder reads the reference example from: platform description, N-Trace message
// description, the reference ELF beside the input file (found by the input's stem) and the Nexus bytes in
// formatter frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "nexus.parser/tests/NTraceDump.h"
#include "nexus.parser/tests/TestFolder.h"
#include "stm/tests/StpWriter.h"

namespace nexus_test {

constexpr std::uint8_t kNexusId = 0x20;

inline std::string platformXml() {
  return "<VEXAOV>\n<Configuration>\n<Name>Test platform</Name>\n<Version>1.0</Version>\n<ConfigBlock>\n"
         "<Name>Trace Generators</Name>\n<ConfigBlock>\n<Name>CORE_0</Name>\n<UInt32Attribute>\n<Name>ATB ID</Name>\n"
         "<DefaultValue>32</DefaultValue>\n</UInt32Attribute>\n<StringAttribute>\n<Name>Decoder ID</Name>\n"
         "<DefaultValue>QUOR-V</DefaultValue>\n</StringAttribute>\n<BoolAttribute>\n<Name>Trace Encoder Inhibit "
         "Source ID</Name>\n<DefaultValue>true</DefaultValue>\n</BoolAttribute>\n</ConfigBlock>\n</ConfigBlock>\n"
         "</Configuration>\n</VEXAOV>\n";
}

inline std::string readText(const std::string& path) {
  const auto bytes = readBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

struct InputFolder {
  std::string config;
  std::string input;
};

// The platform description, the message description, the ELF (the reference one unless another is named) beside
// the input file (found by its stem) and the Nexus bytes in formatter frames.
inline InputFolder writeInputFolder(const TestFolder& folder, const std::vector<std::uint8_t>& nexus,
                                    const std::string& elf = oracleFolder() + "/test.elf") {
  InputFolder files;
  files.config = folder.write("platform.xml", platformXml());
  folder.write("quorv_parser.xml", readText(ntraceDescription()));
  folder.write("trace.elf", readText(elf));
  const auto frames = stm::testing::formatFrames({{kNexusId, nexus}}, 14);
  files.input = folder.write("trace.bin", std::string(frames.begin(), frames.end()));
  return files;
}

}  // namespace nexus_test
