#pragma once
#include <string>

#include "common/Log.h"

namespace NOC {

// The decoder's channel "NoC Decoder" and the description's channel "ConfigurationNoc".
vexaov::Log& decoderLog();
vexaov::Log& descriptionLog();

// An ERROR line that would repeat for every packet or event: the first one of a decoder is written at ERROR, the
// later ones at DEBUG. `reported` is the decoder's flag for this kind of line.
void logOnce(bool& reported, const std::string& message);

}  // namespace NOC
