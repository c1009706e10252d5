// Texts of the TQPU events, transcribed from the TQPU trace message description (task states, SYNC codes and the
// performance-profile register bank, in register order).
#include "analysisdata/TQPUTextTables.h"

namespace vexaov {
namespace tqpu {

const char* const kTaskStateLongNames[kTaskStateCount] = {
  "Unassigned (U)",
  "Waiting_for_CPU (WP)",
  "Accelerating (A)",
  "Waiting_for_Accelerator (WA)",
  "CPU_Executing (P)",
  "Waiting_for_CPU, Inhibited (WPI)",
  "Accelerating, Inhibited (AI)",
  "Waiting_for_Accelerator, Inhibited (WAI)",
};

const char* const kTaskStateShortNames[kTaskStateCount] = {"U", "WP", "A", "WA", "P", "WPI", "AI", "WAI"};

const char* const kSyncTexts[kSyncTextCount] = {
  "Normal Message",
  "Reserved",
  "Lost new snapshot came in while transmitting current one",
  "Reserved",
};

const char* const kProfileRegisterNames[kProfileRegisterCount] = {
  "PC",
  "PMC0",
  "",
  "PMC1",
  "PMC2",
  "PMC3",
  "PC Shadow",
  "TaskID/AccelID Shadow",
  "TaskID/AccelID",
  "JXT Task State Capture A",
  "JXT Task State Capture B",
  "JXT Task State Capture C",
  "JXT Task State Capture D",
  "JXT Task State Capture E",
  "JXT Task State Capture F",
  "JXT Task State Capture G",
  "JXT Task State Capture H",
  "",
};

const char* const kInvalidText = "Invalid";

}  // namespace tqpu
}  // namespace vexaov
