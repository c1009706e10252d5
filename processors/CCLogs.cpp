/*
 * Defines each log channel accessor declared in the header, each returning one Log named by its
 * string.
 */
#include "processors/CCLogs.h"

namespace vexaov {

// A function-local static: the Log is built on the first call, and every later call returns that
// same instance.
#define KT9_CC_LOG(function, name) \
  Log& function() {                \
    static Log log(name);          \
    return log;                    \
  }

KT9_CC_LOG(codeCoverageLog, "vexa.codecoverage")
KT9_CC_LOG(ccSourceLog, "vexaov.ccsource")
KT9_CC_LOG(ccContextLog, "vexaov.cccontext")
KT9_CC_LOG(ccFileLog, "vexa.ccfile")
KT9_CC_LOG(ccInstructionsLog, "vexa.ccinstructions")
KT9_CC_LOG(ccSourceLineLog, "vexa.ccsourceline")
KT9_CC_LOG(ccFunctionLog, "vexa.ccfunction")
KT9_CC_LOG(ccSerializerLog, "vexa.ccserializer")

#undef KT9_CC_LOG

}  // namespace vexaov
