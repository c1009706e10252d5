/*
 * Builds one Nexus decoder per trace source. The architecture is read from the configuration file,
 * and a mismatch with the expected-architecture property is warned about but not refused. ELF
 * images come from the source's "Target Images" block or, failing that, from files beside the
 * input, and are loaded as one executable. The trace clients are then set up by architecture: four
 * MC cores, one QUOR V source, or four clusters with both program and data trace. decodeMessages
 * runs the decoder on a batch and reports any exception on stderr instead of passing it on.
 */
#include "nexus.decoder/NexusZelkorDecoderBuilder.h"

#include <boost/filesystem.hpp>
#include <cerrno>
#include <iostream>
#include <regex>

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/ConfigLoader.h"
#include "common/Configuration.h"
#include "common/Exception.h"
#include "nexus.decoder/DecoderUtils.h"
#include "nexus.decoder/NexusDecoder.h"
#include "pipeline/ImagePath.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/ZelkorProperty.h"
#include "sym.services/SymbolServices.h"

namespace zelkor {

namespace {

// The text with every character that has a meaning in a regular expression escaped.
std::string escapeForRegex(const std::string& text) {
  // The backslash is in the set, so a backslash already in the text is doubled; e.g. "a.b" becomes
  // "a\.b".
  static const std::string special = R"(\^$.|?*+()[]{})";
  std::string escaped;
  for (char c : text) {
    if (special.find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string NexusZelkorDecoderBuilder::architectureName(int architecture) {
  switch (architecture) {
    case NexusTqpu: return "TQPU";
    case NexusMc: return "MC";
    case NexusQuorV: return "QUORV";
    // An unknown code gives an empty name, which shows as a blank in the mismatch warning.
    default: return "";
  }
}

std::shared_ptr<vexaov::Plugin> NexusZelkorDecoderBuilder::createDecoder(std::uint32_t sourceId, SourceInfo) {
  std::string configurationPath, inputPath;
  m_Properties->getString(ZelkorProperty::ConfigurationFile, configurationPath);
  const int arch = architectureOfSource(sourceId, configurationPath);
  m_Properties->getString(ZelkorProperty::InputFile, inputPath);
  std::uint64_t expected = 0;
  // The warning needs the property to be present, not NexusNone and different; the decoder is
  // still built for the architecture found in the configuration.
  if (m_Properties->getUInt(ZelkorProperty::NexusArchitectureCode, expected) && expected != NexusNone &&
      static_cast<int>(expected) != arch) {
    std::cout << "WARNING: the input file (.dat) does not match the specified architecture." << std::endl
              << "The decoder expects architecture " << architectureName(static_cast<int>(expected)) << std::endl
              << "while the input file is for architecture " << architectureName(arch) << std::endl;
  }
  if (arch == NexusNone) return nullptr;
  std::cout << "INFO: Using NFAB architecture " << architectureName(arch) << std::endl;

  // Client mode 1 is used for MC and 2 for the rest, which the decoder header describes as the
  // architecture's default.
  std::shared_ptr<Nexus::Decoder> decoder = Nexus::createNexusDecoder(arch, arch == NexusMc ? 1 : 2);
  std::vector<std::string> images;
  getImagesForAtbId(sourceId, images);
  // The source map is read here and again inside getImagesForAtbId, so the configuration file is
  // loaded more than once per decoder.
  SourceInfoMap sources = loadSourceInfoMap(configurationPath);
  // Files beside the input are searched only when the configuration lists no images for this
  // source.
  if (images.empty()) findElfImagesForInput(inputPath, images);
  for (const std::string& image : images) std::cout << "using elf: " << image << std::endl;
  decoder->configureLUT(m_LookupTable);

  std::shared_ptr<ov_sym_service::Executable> executable;
  if (!images.empty()) {
    try {
      // Architectures whose code is at or below NexusMc get the "R310i" argument, the rest
      // "default".
      executable = ov_sym_service::get_executable_for_images(images, arch <= NexusMc ? "R310i" : "default");
    } catch (const vexaov::Exception& error) {
      std::string trace;
      vexaov::formatExceptionTrace(trace, error);
      std::cerr << trace << std::endl;
    }
  }

  const vexaov::AddressEntrySet noAddressMap;
  if (arch == NexusMc) {
    // MC: each of the four cores of cluster 0, task 0, becomes its own program-trace client with
    // timestamps.
    for (std::uint32_t core = 0; core < 4; ++core) {
      const std::uint32_t id = DecoderUtils::getSrcId(NexusMc, 0, core, 0);
      decoder->configureProgramTraceClient(id, sources, executable, 0, 0, true, &noAddressMap, false);
      std::cout << "configured MC core " << id << std::endl;
    }
  } else if (arch == NexusQuorV) {
    // operator[] adds a default entry when sourceId is absent, and that entry's encoderSourceId is
    // then used.
    const std::uint32_t id = sources[sourceId].encoderSourceId;
    decoder->configureProgramTraceClient(id, sources, executable, 0, 0, true, &noAddressMap, false);
    std::cout << "configured QUOR V core " << sourceId << std::endl;
  } else {
    // Other architectures: clusters 0 to 3, core 0, task 0, each become both a program-trace and a
    // data-trace client.
    for (std::uint32_t cluster = 0; cluster < 4; ++cluster) {
      const std::uint32_t id = DecoderUtils::getSrcId(arch, cluster, 0, 0);
      decoder->configureProgramTraceClientSimple(id, sources, executable, true);
      decoder->configureDataTraceClient(id, 0, 0, true);
      std::cout << "configured cluster " << cluster << std::endl;
    }
  }
  return decoder;
}

void NexusZelkorDecoderBuilder::getImagesForAtbId(std::uint32_t atbId, std::vector<std::string>& images) {
  std::string configurationPath;
  m_Properties->getString(ZelkorProperty::ConfigurationFile, configurationPath);
  const SourceInfoMap sources = loadSourceInfoMap(configurationPath);
  auto entry = sources.find(atbId);
  if (entry == sources.end()) {
    std::cerr << "ATBID was not found" << std::endl;
    return;
  }
  // E.g. block name "C0" gives "Trace Generators:CORE:C0".
  const std::string corePath = std::string("Trace Generators") + ":" + "CORE" + ":" + entry->second.blockName;
  vexaov::ConfigLoader loader;
  const std::shared_ptr<vexaov::Configuration> configuration = loader.loadConfig(configurationPath);
  if (!configuration) {
    std::cerr << "NULL configuration" << std::endl;
    return;
  }
  const std::shared_ptr<vexaov::ConfigBlock> core = configuration->getConfigBlock(corePath);
  if (!core) {
    std::cerr << "[getImagesForAtbId]: Could not find " << corePath << " config block!" << std::endl;
    return;
  }
  const std::shared_ptr<vexaov::ConfigBlock> targetImages = core->getConfigBlock("Target Images");
  // The block must also be a MutableConfigBlock; one that is not is reported as missing.
  if (!targetImages || !std::dynamic_pointer_cast<vexaov::MutableConfigBlock>(targetImages)) {
    std::cerr << "[getImagesForAtbId]: Could not find 'Target Images' config block!" << std::endl;
    return;
  }
  const auto attributes = targetImages->getConfigAttributes();
  if (!attributes) {
    std::cerr << "[getImagesForAtbId]: Empty 'Target Images' config block!" << std::endl;
    return;
  }
  for (std::size_t i = 0; i < attributes->size(); ++i) {
    const std::shared_ptr<vexaov::ConfigAttribute> attribute = (*attributes)[i];
    // Only file attributes whose names contain "Image " count; empty values are skipped and the
    // rest are resolved against the configuration path.
    if (!attribute || attribute->getName().find("Image ") == std::string::npos) continue;
    auto file = std::dynamic_pointer_cast<vexaov::FileAttribute>(attribute);
    if (!file) continue;
    const std::string value = file->getValue(false);
    if (!value.empty()) images.push_back(resolveImagePath(configurationPath, value));
  }
}

void NexusZelkorDecoderBuilder::findElfImagesForInput(const std::string& inputPath, std::vector<std::string>& images) {
  namespace fs = boost::filesystem;
  boost::system::error_code ignored;
  // E.g. "/t/run.dat" gives folder "/t" and stem "run"; a relative input path is made absolute
  // against the working directory first.
  const fs::path absolute = fs::absolute(fs::path(inputPath));
  const fs::path folder = absolute.parent_path();
  const std::string stem = absolute.stem().string();
  if (!fs::exists(folder, ignored)) {
    std::cout << "Error(" << errno << ") opening current directory!" << std::endl;
    return;
  }
  // The stem is escaped: a file name may hold characters that mean something in a pattern.
  const std::regex pattern("^" + escapeForRegex(stem) + "(_[0-3]){0,3}\\.elf$");
  // With stem "run" the pattern takes "run.elf", "run_0.elf" and "run_1_3.elf" but not "run_4.elf"
  // or "run_0_0_0_0.elf"; images are added in directory listing order, which is not sorted.
  for (fs::directory_iterator it(folder, ignored), end; it != end; it.increment(ignored)) {
    if (!fs::is_regular_file(it->status())) continue;
    const std::string name = it->path().filename().string();
    if (std::regex_match(name, pattern)) images.push_back((folder / name).string());
  }
}

void NexusZelkorDecoderBuilder::decodeMessages(MessageList& messages, std::uint8_t, EventList& events,
                                               std::shared_ptr<vexaov::Plugin> decoder, std::string) {
  // A plugin that is not a Nexus decoder is rejected with a message and no events.
  auto nexusDecoder = std::dynamic_pointer_cast<Nexus::Decoder>(decoder);
  if (!nexusDecoder) {
    std::cerr << std::endl << "Invalid decoder." << std::endl;
    return;
  }
  // Every exception is caught here, and events appended before the failure stay in the list.
  try {
    nexusDecoder->decode(messages, events);
  } catch (const vexaov::Exception& error) {
    std::string trace;
    vexaov::formatExceptionTrace(trace, error);
    std::cerr << std::endl << trace << std::endl;
  } catch (...) {
    std::cerr << std::endl << "An error occurred while analyzing Nexus trace." << std::endl;
  }
}

}  // namespace zelkor
