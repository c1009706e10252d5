#pragma once
// kt9.decoder run on a small STM trace (no program trace source), for the processors' program tests.
#include <string>

#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace processortest {

struct DecoderRun {
  int status = -1;  // exit status, -1 when the program did not exit normally
  std::string out, err;
};

// Writes the trace (in.bin) and its platform description into the folder and runs the decoder there with the
// switches; the rows go to rows.csv.
DecoderRun runDecoderOnStmTrace(const TempFolder& folder, const std::string& switches);

}  // namespace processortest
}  // namespace vexaov
