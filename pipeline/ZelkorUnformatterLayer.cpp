/*
 * Creates the unformatter plugin and runs each chunk through it. The sync-packet setting is passed
 * as flag 2, and the bits of the result are turned into a printed error or warnings. The whole
 * result then goes back to processStream.
 */
#include "pipeline/ZelkorUnformatterLayer.h"

#include <iostream>

#include "pipeline/ZelkorProperty.h"
#include "pipeline/ZelkorStatus.h"
#include "unformatter/UnformatterOvPlugin.h"

namespace zelkor {

int ZelkorUnformatterLayer::initialize() {
  m_Unformatter = std::make_shared<vexaov::UnformatterOvPlugin>();
  return m_Unformatter ? StatusOk : StatusUnknownUnformatter;
}

std::uint32_t ZelkorUnformatterLayer::unformat(ByteVector bytes, std::uint32_t length, PieceList& pieces) {
  bool includeSync = false;
  getBoolProperty(ZelkorProperty::IncludeSync, includeSync);
  const std::uint32_t flags = includeSync ? 2u : 0u;
  if (!m_Unformatter) {
    std::cerr << std::endl << "Invalid unformatter." << std::endl;
    // This is the error value that makes processStream stop reading the current input.
    return 0x10000000u;
  }
  std::uint32_t result = 0;
  try {
    // The length is capped at the bytes the vector actually holds, so the plugin is never told to
    // read past it.
    if (length > bytes.size()) length = static_cast<std::uint32_t>(bytes.size());
    result = m_Unformatter->unformat(bytes.data(), length, flags, pieces);
  } catch (...) {
    std::cerr << std::endl << "An error occurred during unformatting operation." << std::endl;
    // Any exception is reported and becomes result 0, which carries no error or warning bits.
    result = 0;
  }
  // With the error bit set, no warnings are checked and the value is returned as it is.
  if (result & 0x10000000u) {
    std::cerr << "Unformatting error" << std::endl;
    return result;
  }
  // The warning bits are independent, so one chunk can print several warnings.
  if (result & 0x4u) std::cerr << "Warning: Auxiliary bit for source ID change at frame index 14 is illegal" << std::endl;
  if (result & 0x8u) std::cerr << "Warning: No payload data between two source ID changes" << std::endl;
  if (result & 0x10u)
    std::cerr << "Warning: Trigger within the trace stream is accompanied by more than one byte of data" << std::endl;
  return result;
}

}  // namespace zelkor
