/*
 * Builds STM decoders from the pipeline properties and feeds bytes to them. createDecoder reads
 * the text-mode and require-async flags, each false unless the property sets it, and fixes
 * timestamp format 3. decodeBytes and finishDecoding silently ignore any plugin that is not an
 * stm::STMDecoder. They turn every exception into a message on standard error, so a bad trace does
 * not stop the caller.
 */
#include "stm/STMZelkorDecoderBuilder.h"

#include <iostream>

#include "pipeline/PropertiesHolder.h"
#include "pipeline/ZelkorProperty.h"
#include "stm/STMDecoder.h"

namespace zelkor {

std::shared_ptr<vexaov::Plugin> STMZelkorDecoderBuilder::createDecoder(std::uint32_t, SourceInfo) {
  bool textMode = false, requireAsync = false;
  m_Properties->getBool(ZelkorProperty::StmTextMode, textMode);
  m_Properties->getBool(ZelkorProperty::StmRequireAsync, requireAsync);
  // Format 3 takes each timestamp field as the low-order nibbles of the full timestamp; a version
  // packet in the stream can still change the format.
  return stm::createSTMDecoder(textMode, requireAsync, 3);
}

void STMZelkorDecoderBuilder::decodeBytes(ByteVector& bytes, std::uint8_t, EventList& events,
                                          std::shared_ptr<vexaov::Plugin> decoder, SourceInfo, std::string) {
  auto stmDecoder = std::dynamic_pointer_cast<stm::STMDecoder>(decoder);
  if (!stmDecoder) return;
  try {
    // The decoder reads the bytes where they are and keeps no payload bytes, which nobody here asks for.
    stmDecoder->decodeEvents(bytes, events);
  } catch (...) {
    std::cerr << std::endl << "An error occurred while analyzing STM trace." << std::endl;
  }
}

void STMZelkorDecoderBuilder::finishDecoding(std::shared_ptr<vexaov::Plugin> decoder, EventList& events) {
  auto stmDecoder = std::dynamic_pointer_cast<stm::STMDecoder>(decoder);
  if (!stmDecoder) return;
  try {
    stmDecoder->finishDecoding(events);
  } catch (...) {
    std::cerr << std::endl << "An error occurred while analyzing STM trace." << std::endl;
  }
}

}  // namespace zelkor
