/*
 * Provides the decoder's and the description's log channels, each created on first use, and
 * logOnce, which writes a message at ERROR the first time a flag is clear and at DEBUG afterwards.
 */
#include "noc.decoder/NoCLog.h"

namespace NOC {

vexaov::Log& decoderLog() {
  static vexaov::Log log("NoC Decoder");
  return log;
}

vexaov::Log& descriptionLog() {
  static vexaov::Log log("ConfigurationNoc");
  return log;
}

void logOnce(bool& reported, const std::string& message) {
  if (!reported) {
    reported = true;
    decoderLog().Get(message, vexaov::logERROR);
  } else if (decoderLog().isDebugEnabled()) {
    decoderLog().Get(message, vexaov::logDEBUG);
  }
}

}  // namespace NOC
