/*
 * Creates NoC decoders from the configuration file named in the pipeline properties and passes raw
 * trace bytes to them; failures are reported only on standard error.
 */
#include "noc.decoder/NOCZelkorDecoderBuilder.h"

#include <iostream>

#include "noc.decoder/NoC_Decoder.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/SourceInfo.h"
#include "pipeline/ZelkorProperty.h"

namespace zelkor {

std::shared_ptr<vexaov::Plugin> NOCZelkorDecoderBuilder::createDecoder(std::uint32_t, SourceInfo info) {
  std::string path;
  m_Properties->getString(ZelkorProperty::ConfigurationFile, path);
  // The instance name is the generation, an underscore and the block name; with no configuration
  // file it starts with the underscore alone, as in "_blockA".
  const std::string generation = path.empty() ? std::string() : getTraceComplexGeneration(path);
  auto decoder = NOC::createNoCDecoder(vexaov::Plugin::new_uuid(), "1.0.0", path, "NoC_Decoder", info.blockName,
                                       generation + "_" + info.blockName);
  // applyConfig runs only for a decoder that was created; a null result is returned as it is.
  if (decoder) decoder->applyConfig();
  return decoder;
}

void NOCZelkorDecoderBuilder::decodeBytes(ByteVector& bytes, std::uint8_t, EventList& events,
                                          std::shared_ptr<vexaov::Plugin> decoder, SourceInfo, std::string name) {
  auto nocDecoder = std::dynamic_pointer_cast<NOC::NoC_Decoder>(decoder);
  if (!nocDecoder) {
    std::cerr << std::endl << "Invalid decoder." << std::endl;
    return;
  }
  try {
    // The call goes through the IDecoder interface of the NoC decoder.
    static_cast<IDecoder&>(*nocDecoder).decode(bytes, events, std::move(name));
  } catch (...) {
    std::cerr << std::endl << "An error occurred while analyzing NoC trace." << std::endl;
  }
}

}  // namespace zelkor
