#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexaov {
class Configuration;
class ConfigBlock;
template <typename T>
class Vector;
}  // namespace vexaov

namespace zelkor {

// Decoder kinds named by a trace generator's "Decoder ID" text.
enum DecoderId : int {
  DecoderEtm = 1,
  DecoderNxc = 2,
  DecoderQuorV = 3,
  DecoderOnfabTqpu = 4,
  DecoderMc = 5,
  DecoderNoc = 6,
  DecoderStm = 7,
  DecoderUnknown = 8,
  DecoderPtm = 10,
};

// Nexus message and decoder family of a source, from its first decoder id.
enum NexusArchitecture : int {
  NexusTqpu = 0,
  NexusMc = 1,
  NexusQuorV = 4,
  NexusNone = 5,
};

// One trace source of the platform description.
struct SourceInfo {
  std::string blockName;
  std::string decoderType;
  bool inhibitSourceId = false;
  std::string uiName;
  std::uint32_t maxSpecDepth = 0;
  std::uint32_t encoderSourceId = 0;
  bool hasDataTrace = false;
  std::vector<int> decoderIds;
};

using SourceInfoMap = std::map<std::uint32_t, SourceInfo>;
// ATB ID -> the source's trace generator emits timestamps.
using TraceGeneratorInfo = std::map<std::uint32_t, bool>;

using ConfigBlockList = vexaov::Vector<std::shared_ptr<vexaov::ConfigBlock>>;

SourceInfoMap loadSourceInfoMap(const std::string& configurationPath);
SourceInfoMap sourceInfoMapFromConfiguration(const std::shared_ptr<vexaov::Configuration>& configuration);
void collectSourceInfo(const std::shared_ptr<ConfigBlockList>& blocks, SourceInfoMap& map);
void decoderIdsFromType(std::string type, SourceInfo& info);
int nexusArchitectureOfDecoderId(int decoderId);
int architectureOfSource(unsigned atbId, const std::string& configurationPath);
std::string readTraceGeneratorInfo(const std::string& configurationPath, TraceGeneratorInfo& info,
                                   const std::string& blockName, bool perCoreRange);
std::string getTraceComplexGeneration(const std::string& configurationPath);

}  // namespace zelkor
