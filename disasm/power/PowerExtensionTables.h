#pragma once
// Tables of the primary-4 extension families (vector, paired-single, multiply-accumulate, signal-processing). Both
// decoder builds share them; the rows are generated (PowerExtensionTables.cpp).
#include "disasm/power/PowerTables.h"

namespace vexaov {
namespace disasm {

struct PowerExtensionTables {
  PowerTable vectorVx;               // key bits 0 to 10
  PowerTable vectorVc;               // bits 0 to 9 (record form with bit 10)
  PowerTable vectorVa;               // bits 0 to 5
  PowerTable pairedSingleX;          // bits 1 to 10
  PowerTable pairedSingleA;          // bits 1 to 5
  PowerTable pairedSingleQuantised;  // bits 1 to 6
  PowerTable multiplyAccumulate;     // bits 1 to 9 (overflow form with bit 10)
  PowerTable multiplyHalfword;       // bits 1 to 10
  PowerTable signalProcessing;       // canonical key
  PowerTableRow selectFallback;      // evsel, by bits 3 to 10
};

const PowerExtensionTables& powerExtensionTables();

}  // namespace disasm
}  // namespace vexaov
