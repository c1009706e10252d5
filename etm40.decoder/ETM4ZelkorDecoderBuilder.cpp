/*
 * Builds, configures and drives the ETMv4 decoder of one trace source for the pipeline.
 * createEtmDecoderForSource reads the configuration file and the statistics flag from the
 * properties and finds the source's block name through loadSourceInfoMap. It then creates the
 * decoder and rewrites relative image paths with resolveXmlRelativePath. When an image list is
 * given, loadEtmImages replaces the core's "Target Images" attributes and the decoder's context
 * map, and only after that does applyConfig run. The builder's decodeBytes and finishDecoding cast
 * the plugin back to ETM4_0Decoder and forward to it, catching exceptions and printing to standard
 * error instead.
 */
#include "etm40.decoder/ETM4ZelkorDecoderBuilder.h"

#include <boost/filesystem.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/Configuration.h"
#include "common/Exception.h"
#include "common/LockGuardedContainers.h"
#include "common/PathHelpers.h"
#include "etm40.decoder/ETM4_0Decoder.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/ZelkorProperty.h"

namespace zelkor {
namespace fs = boost::filesystem;

std::shared_ptr<ETM4_0::ETM4_0Decoder> createEtmDecoderForSource(const vexaov::PropertiesHolder& properties,
                                                                 std::uint32_t sourceId) {
  bool statisticsOnly = false;
  std::string configPath;
  properties.getBool(ZelkorProperty::StatisticsOnly, statisticsOnly);
  properties.getString(ZelkorProperty::ConfigurationFile, configPath);
  const SourceInfoMap sources = loadSourceInfoMap(configPath);
  // Only the low 8 bits of the source ID select the entry, so 0x110 finds the core configured with
  // ATB ID 0x10; an ID with no entry returns nullptr without a message.
  auto source = sources.find(sourceId & 0xFF);
  if (source == sources.end()) return nullptr;
  const std::string blockName = source->second.blockName;
  // Path of the core's block, shared by the image path rewrite and the image block lookup below;
  // block name "cpu" gives "Trace Generators:CORE:cpu".
  const std::string corePath = "Trace Generators:CORE:" + blockName;

  auto decoder = ETM4_0::createETM4_0Decoder(vexaov::Plugin::new_uuid(), "1.0.0", configPath, "ArmProgramTraceDecoder",
                                             blockName, statisticsOnly);
  if (!decoder) {
    std::cerr << std::endl << "Invalid decoder." << std::endl;
    return nullptr;
  }
  auto configuration = decoder->getConfig();
  // Runs before applyConfig, so the configuration step already sees image paths that resolve next
  // to the configuration file.
  resolveXmlRelativePath(configuration, configPath, corePath);

  std::string listPath;
  properties.getString(ZelkorProperty::EtmImageListFile, listPath);
  // The core and its "Target Images" block are checked whenever a block name is set, even when
  // there is no image list, so a core lacking the block yields no decoder; with an empty block
  // name and no list the checks are skipped.
  if (!blockName.empty() || !listPath.empty()) {
    if (!configuration) {
      std::cerr << "[createEtmDecoderForSource]: NULL configuration" << std::endl;
      return nullptr;
    }
    auto core = configuration->getConfigBlock(corePath);
    if (!core) {
      std::cerr << "[createEtmDecoderForSource]: Could not find " << corePath << " config block!" << std::endl;
      return nullptr;
    }
    // The cast fails for a "Target Images" block that is not mutable, and that is reported the
    // same way as a missing block.
    auto images = std::dynamic_pointer_cast<vexaov::MutableConfigBlock>(core->getConfigBlock("Target Images"));
    if (!images) {
      std::cerr << "[createEtmDecoderForSource]: Could not find 'Target Images' config block!" << std::endl;
      return nullptr;
    }
    // loadEtmImages empties and refills the block, and its map replaces the decoder's context map;
    // applyConfig below then keeps that map rather than building one from the configured images.
    if (!listPath.empty()) {
      std::string folder;
      properties.getString(ZelkorProperty::EtmImageFolder, folder);
      decoder->setContextMap(loadEtmImages(listPath, folder, images));
    }
  }
  // applyConfig runs last so it sees the rewritten paths and the image list; a vexaov::Exception
  // from it is printed and yields no decoder.
  try {
    decoder->applyConfig();
  } catch (const vexaov::Exception& e) {
    std::cerr << "Exception in decoder when applying modified configuration." << std::endl << e.getMessage();
    return nullptr;
  }
  return decoder;
}

void resolveXmlRelativePath(const std::shared_ptr<vexaov::Configuration>& configuration, const std::string& configPath,
                            const std::string& corePath) {
  if (!configuration) {
    std::cerr << "[resolveXmlRelativePath]: NULL configuration" << std::endl;
    return;
  }
  auto core = configuration->getConfigBlock(corePath);
  if (!core) {
    std::cerr << "[resolveXmlRelativePath]: Could not find " << corePath << " config block!" << std::endl;
    return;
  }
  auto images = core->getConfigBlock("Target Images");
  if (!images) {
    std::cerr << "[resolveXmlRelativePath]: Could not find 'Target Images' config block!" << std::endl;
    return;
  }
  auto attributes = images->getConfigAttributes();
  if (!attributes) {
    std::cerr << "[resolveXmlRelativePath]: Empty 'Target Images' config block!" << std::endl;
    return;
  }
  for (std::size_t i = 0; i < attributes->size(); ++i) {
    auto attribute = (*attributes)[i];
    // Only attributes whose name contains "Image " are rewritten, so "Image 0" is, while "Imagex"
    // and "Load address 0" are left as they are.
    if (!attribute || attribute->getName().find("Image ") == std::string::npos) continue;
    auto file = std::dynamic_pointer_cast<vexaov::FileAttribute>(attribute);
    if (!file) continue;
    // Empty values are skipped; resolveImagePath returns the value unchanged when no file of that
    // name lies next to the configuration file, so absolute and unresolvable paths survive as
    // written.
    const std::string value = file->getValue(false);
    if (!value.empty()) file->setValue(resolveImagePath(configPath, value));
  }
}

ETM4_0::ContextMap loadEtmImages(const std::string& listPath, const std::string& folder,
                                 const std::shared_ptr<vexaov::MutableConfigBlock>& targetImages) {
  ETM4_0::ContextMap map;
  boost::system::error_code error;
  // A missing list prints a warning, and a folder that is not a directory returns silently; in
  // both cases the image block keeps its attributes and the map is empty.
  if (!fs::exists(listPath, error)) {
    std::cerr << "File `" << listPath << "` not found." << std::endl;
    return map;
  }
  if (!fs::is_directory(folder, error)) return map;
  // Existing attributes are removed only once both paths check out, so the list replaces the
  // configured images rather than adding to them.
  if (targetImages) targetImages->removeAllAttributes();
  std::ifstream in(listPath);
  // n counts accepted lines only, so attribute numbers have no gaps; for lines "0 5 1000
  // boot.elf", "7 5 2000 missing.elf", "1 6 20" and "3 5 3000 boot2.elf", the two files that exist
  // become Image 0 and Image 1.
  unsigned n = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::uint64_t aux = 0, contextId = 0, loadAddress = 0;
    std::string addressText, fileName;
    // A line needs four whitespace-separated fields, the first two numeric; "1 6 20" has no file
    // name and is skipped.
    if (!(fields >> aux >> contextId >> addressText >> fileName) || fileName.empty()) continue;
    try {
      // The address field is hexadecimal, so "1000" gives 0x1000; a field with no leading hex
      // digit makes stoull throw and the line is dropped.
      loadAddress = std::stoull(addressText, nullptr, 16);
    } catch (const std::exception&) {
      continue;
    }
    const std::string path = vexaov::shortenLongPath((fs::path(folder) / fileName).string(), false);
    // A listed file that does not exist is warned about and is neither numbered nor put into the
    // map.
    if (!fs::exists(path, error)) {
      std::cerr << " WARNING ! File `" << path << "` not found." << std::endl;
      continue;
    }
    if (targetImages) {
      auto image = vexaov::MutableFileAttribute::create("Image " + std::to_string(n), false);
      image->setValue(path);
      auto load = vexaov::MutableAddr64Attribute::create("Load address " + std::to_string(n), false);
      load->setValue(loadAddress);
      targetImages->addAttribute(*image);
      targetImages->addAttribute(*load);
    }
    ++n;
    // Context IDs are cut to 32 bits. The first accepted line of a context creates its entry with
    // that line's first field as aux ID; later lines of the same context only add images, so their
    // first field is ignored.
    const auto id = static_cast<std::uint32_t>(contextId);
    auto entry = map.find(id);
    if (entry == map.end()) entry = map.emplace(id, ETM4_0::ContextImages(id, static_cast<std::uint32_t>(aux))).first;
    entry->second.assignImageExecutable(path, loadAddress);
  }
  return map;
}

void ETM4ZelkorDecoderBuilder::decodeBytes(ByteVector& bytes, std::uint8_t atbId, EventList& events,
                                           std::shared_ptr<vexaov::Plugin> decoder, SourceInfo info, std::string name) {
  // A plugin of another type is reported and ignored rather than thrown about.
  auto etm = std::dynamic_pointer_cast<ETM4_0::ETM4_0Decoder>(decoder);
  if (!etm) {
    std::cerr << std::endl << "[ETM4.0] Invalid decoder." << std::endl;
    return;
  }
  // With data trace, ATB ID 0x11 decodes as data trace and 0x10 as instruction trace; without it
  // every ID decodes as instruction trace. Exceptions of any type are caught here so none leave
  // decodeBytes.
  try {
    // An ETM's data trace arrives on the odd ATB ID next to its program trace.
    etm->decode(bytes, events, name, info.maxSpecDepth, info.hasDataTrace, info.hasDataTrace && (atbId & 1));
  } catch (...) {
    std::cerr << std::endl << "An error occurred while analyzing ETM4_0 trace." << std::endl;
  }
}

// The counters stay with the decoder (packetCounters, kinds named by packetKindName, with getSourceName); no
// statistics file is written.
bool ETM4ZelkorDecoderBuilder::exportStatistics(std::string, std::shared_ptr<vexaov::Plugin> decoder) {
  // The statistics path is unused; the result is true exactly when the plugin is an ETM4_0Decoder,
  // and false for another plugin or null.
  return std::dynamic_pointer_cast<ETM4_0::ETM4_0Decoder>(decoder) != nullptr;
}

void ETM4ZelkorDecoderBuilder::finishDecoding(std::shared_ptr<vexaov::Plugin> decoder, EventList& events) {
  auto etm = std::dynamic_pointer_cast<ETM4_0::ETM4_0Decoder>(decoder);
  // Unlike decodeBytes, a plugin of another type is ignored without a message.
  if (!etm) return;
  try {
    etm->finishDecoding(events);
  } catch (...) {
    std::cerr << std::endl << "An error occurred while analyzing ETM4_0 trace." << std::endl;
  }
}

}  // namespace zelkor
