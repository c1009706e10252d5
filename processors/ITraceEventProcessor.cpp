/*
 * Maps the operating-system awareness values to the text the reports print; None and unknown
 * values get no text.
 */
#include "processors/ITraceEventProcessor.h"

namespace vexaov {

const char* osAwarenessText(int kind) {
  switch (kind) {
    case Uboot:
      return "Uboot";
    case LinuxUserSpace:
      return "Linux User Space";
    case LinuxKernelSpace:
      return "Linux Kernel Space";
    case LinuxSystem:
      return "Linux System";
    default:
      return nullptr;
  }
}

}  // namespace vexaov
