#pragma once
// The log channels of the code coverage processor, its model and its report writer, and the repeated-message
// logs through which the messages that can come once per instruction go.
#include "common/Log.h"
#include "processors/RepeatedMessageLog.h"

namespace vexaov {

Log& codeCoverageLog();     // "vexa.codecoverage"
Log& ccSourceLog();         // "vexaov.ccsource"
Log& ccContextLog();        // "vexaov.cccontext"
Log& ccFileLog();           // "vexa.ccfile"
Log& ccInstructionsLog();   // "vexa.ccinstructions"
Log& ccSourceLineLog();     // "vexa.ccsourceline"
Log& ccFunctionLog();       // "vexa.ccfunction"
Log& ccSerializerLog();     // "vexa.ccserializer"

// One repeated-message log per channel whose messages can come per instruction; owned by the processor (or a
// test) and shared by its model.
struct CCMessages {
  RepeatedMessageLog processor{codeCoverageLog()};
  RepeatedMessageLog source{ccSourceLog()};
  RepeatedMessageLog context{ccContextLog()};
  RepeatedMessageLog instructions{ccInstructionsLog()};

  // Writes the counts of the messages left out.
  void finish() {
    processor.finish();
    source.finish();
    context.finish();
    instructions.finish();
  }
};

}  // namespace vexaov
