/*
 * Hands out one shared log channel, created on first call.
 */
#include "analysisdata/AnalysisDataLog.h"

namespace vexaov {

Log& analysisDataLog() {
  static Log log("vexa.analysisdata");
  return log;
}

}  // namespace vexaov
