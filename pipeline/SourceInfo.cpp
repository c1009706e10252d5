/*
 * Reads a platform description and builds the table of trace sources keyed by ATB ID, together
 * with a few single lookups made on the same file. collectSourceInfo walks the block tree
 * recursively and treats a block without an ATB ID as a container of further blocks.
 * decoderIdsFromType turns a source's decoder text into decoder ids and splits comma-separated
 * lists. Each public lookup loads the file again, so the table is built by loadSourceInfoMap and
 * helpers such as architectureOfSource reload the whole description on every call.
 */
#include "pipeline/SourceInfo.h"

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <iostream>

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/ConfigLoader.h"
#include "common/Configuration.h"

namespace zelkor {
namespace {

template <typename Kind>
std::shared_ptr<Kind> attributeOf(const std::shared_ptr<vexaov::ConfigBlock>& block, const std::string& name) {
  // Gives null when the block has no attribute of that name or when the attribute is of another
  // kind.
  return std::dynamic_pointer_cast<Kind>(block->getConfigAttribute(name));
}

// Each call uses its own loader; a failed load gives a null configuration, which every caller
// checks.
std::shared_ptr<vexaov::Configuration> loadConfiguration(const std::string& path) {
  vexaov::ConfigLoader loader;
  return loader.loadConfig(path);
}

}  // namespace

void decoderIdsFromType(std::string type, SourceInfo& info) {
  boost::algorithm::trim(type);
  // An empty piece adds no id, so a trailing comma in "ETM," adds only DecoderEtm.
  if (type.empty()) return;
  static const std::pair<const char*, int> kNames[] = {{"ETM", DecoderEtm},       {"PTM", DecoderPtm},
                                                       {"NXC", DecoderNxc},       {"STM", DecoderStm},
                                                       {"QUOR-V", DecoderQuorV},  {"NOC", DecoderNoc},
                                                       {"ONFAB_TQPU", DecoderOnfabTqpu}};
  for (const auto& entry : kNames) {
    // Names match exactly and case-sensitively after trimming; "etm" is not a known name.
    if (type == entry.first) {
      info.decoderIds.push_back(entry.second);
      return;
    }
  }
  if (type.find(',') == std::string::npos) {
    info.decoderIds.push_back(DecoderUnknown);
    return;
  }
  // A list is split at each comma and each piece is parsed again; for example "ETM, STM,X" gives
  // DecoderEtm, DecoderStm and then DecoderUnknown for "X".
  std::string::size_type start = 0;
  for (;;) {
    const auto comma = type.find(',', start);
    decoderIdsFromType(type.substr(start, comma == std::string::npos ? std::string::npos : comma - start), info);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void collectSourceInfo(const std::shared_ptr<ConfigBlockList>& blocks, SourceInfoMap& map) {
  if (!blocks) {
    std::cerr << "Empty configuration" << std::endl;
    return;
  }
  const std::size_t count = blocks->size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::shared_ptr<vexaov::ConfigBlock> block = (*blocks)[i];
    if (!block) continue;
    auto atbId = attributeOf<vexaov::UInt32Attribute>(block, "ATB ID");
    auto inhibit = attributeOf<vexaov::BoolAttribute>(block, "Trace Encoder Inhibit Source ID");
    auto uiName = attributeOf<vexaov::StringAttribute>(block, "UI Name");
    auto encoderSource = attributeOf<vexaov::UInt32Attribute>(block, "Trace Encoder Source ID");
    auto specDepth = attributeOf<vexaov::UInt32Attribute>(block, "IDR8_MAX_SPEC_DEPTH");
    // A block whose ATB ID is absent or not a UInt32Attribute is searched for nested sources, and
    // the attributes read above are dropped.
    if (!atbId) {
      collectSourceInfo(block->getConfigBlocks(), map);
      continue;
    }
    const std::uint32_t id = atbId->getValue();
    auto decoderType = attributeOf<vexaov::StringAttribute>(block, "Decoder ID");
    // A source with an ATB ID but no decoder text is left out of the map.
    if (!decoderType) continue;

    SourceInfo info;
    const std::string type = decoderType->getValue(false);
    // Data trace is checked only when the whole type text is "ETM", not for a list containing it.
    if (type == "ETM") {
      if (auto scenario = attributeOf<vexaov::EnumAttribute>(block, "TraceScenario")) {
        auto values = scenario->getValues();
        if (values)
          info.hasDataTrace = values->has_if([](const std::string& v) { return v == "DataValue" || v == "DataAddress"; });
      }
    }
    if (inhibit) info.inhibitSourceId = inhibit->getValue();
    if (uiName) info.uiName = uiName->getValue(false);
    if (encoderSource) info.encoderSourceId = encoderSource->getValue();
    if (specDepth) info.maxSpecDepth = specDepth->getValue();
    info.decoderType = type;
    info.blockName = block->getName();
    decoderIdsFromType(info.decoderType, info);
    // An ETM's data trace arrives on the next ATB ID and is decoded with the same description.
    if (info.hasDataTrace) map[id + 1u] = info;
    map[id] = info;
  }
}

SourceInfoMap sourceInfoMapFromConfiguration(const std::shared_ptr<vexaov::Configuration>& configuration) {
  SourceInfoMap map;
  if (!configuration) {
    std::cerr << "NULL configuration" << std::endl;
    return map;
  }
  collectSourceInfo(configuration->getConfigBlocks(), map);
  return map;
}

SourceInfoMap loadSourceInfoMap(const std::string& configurationPath) {
  return sourceInfoMapFromConfiguration(loadConfiguration(configurationPath));
}

// Only three decoder ids have a Nexus family; every other id, DecoderEtm among them, gives
// NexusNone.
int nexusArchitectureOfDecoderId(int decoderId) {
  switch (decoderId) {
    case DecoderOnfabTqpu: return NexusTqpu;
    case DecoderMc: return NexusMc;
    case DecoderQuorV: return NexusQuorV;
    default: return NexusNone;
  }
}

int architectureOfSource(unsigned atbId, const std::string& configurationPath) {
  const SourceInfoMap map = loadSourceInfoMap(configurationPath);
  auto it = map.find(atbId);
  // An unknown source or one without ids gives NexusNone; only the first id counts, so
  // "QUOR-V,ETM" gives NexusQuorV.
  if (it == map.end() || it->second.decoderIds.empty()) return NexusNone;
  return nexusArchitectureOfDecoderId(it->second.decoderIds.front());
}

std::string readTraceGeneratorInfo(const std::string& configurationPath, TraceGeneratorInfo& info,
                                   const std::string& blockName, bool perCoreRange) {
  auto configuration = loadConfiguration(configurationPath);
  if (!configuration) return "NULL configuration";
  auto generators = configuration->getConfigBlock(blockName);
  if (!generators) return "Error loading trace generator config block";
  // Cores are read as "Core 0", "Core 1" and so on until the first name that is missing. A core
  // lacking either attribute is skipped, but the loop goes on.
  for (unsigned n = 0;; ++n) {
    auto core = generators->getConfigBlock("Core " + std::to_string(n));
    if (!core) break;
    auto atbId = attributeOf<vexaov::UInt32Attribute>(core, "ATB ID");
    auto timestamp = attributeOf<vexaov::BoolAttribute>(core, "Timestamp");
    if (!atbId || !timestamp) continue;
    if (perCoreRange) {
      // Core n covers keys 16n to 16n+15; Core 2, for example, sets 32 to 47. The ATB ID value is
      // ignored here, but it must still be present.
      for (unsigned k = 0; k < 16; ++k) info[16 * n + k] = timestamp->getValue();
    } else {
      info[atbId->getValue()] = timestamp->getValue();
    }
  }
  // An empty text means success. Entries already in `info` are overwritten, never cleared.
  return std::string();
}

std::string getTraceComplexGeneration(const std::string& configurationPath) {
  auto configuration = loadConfiguration(configurationPath);
  if (!configuration) {
    std::cerr << "NULL configuration" << std::endl;
    return std::string();
  }
  auto access = configuration->getConfigBlock("Target Access");
  if (!access) {
    std::cerr << "[getTraceComplexGeneration]: Unable to get configuration block: 'Target Access'." << std::endl;
    return std::string();
  }
  if (auto generation = attributeOf<vexaov::StringAttribute>(access, "TraceComplexGeneration"))
    return generation->getValue(false);
  std::cerr << "[getTraceComplexGeneration]: Unable to get 'TraceComplexGeneration' attribute. SoC name will be used!"
            << std::endl;
  // The fallback reads the configuration file a second time.
  return vexaov::loadSoCName(configurationPath);
}

}  // namespace zelkor
