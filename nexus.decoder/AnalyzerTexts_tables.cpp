// Message texts of the status, error, watchpoint, timestamp-correlation and order-scope analyzers. Generated
// once from the message descriptions by a transcription script that checked the row count of every table;
// edit the descriptions, not this file.
#include "nexus.decoder/AnalyzerTexts.h"

namespace Nexus {
namespace texts {

// Rows 1 to 3 are values, not separate bits: 0xc contains both 0x4 and 0x8, so only a lookup by
// equality (findText) picks its row. appendBitTexts would add all three texts.
const CodedText kCoreStatus[kCoreStatusCount] = {
    {0x0, " Core running."},
    {0x4, " Core halted."},
    {0x8, " Core stopped."},
    {0xc, " Core waiting."},
    {0x80, " Core in debug mode."},
};

// appendBitTexts skips row 0, whose code is 0, so it yields " Core running." only through
// findText.
const CodedText kThreadStatus[kThreadStatusCount] = {
    {0x0, " Core running."},
    {0x8000, " Core halted."},
    {0x4000, " Power management halt."},
    {0x1000, " dnh instruction halt."},
    {0x800, " Debug event halt."},
    {0x400, " External debug request halt."},
    {0x100, " RUNN event halt."},
    {0x20, " WAIT state due to WAIT instruction."},
    {0x10, " Stopped state."},
    {0x8, " Power management stop."},
    {0x4, " External stop event."},
};

// Each text ends in a space, so texts joined one after another stay apart.
const CodedText kErrorTypes[kErrorTypesCount] = {
    {0, "Nexus message(s) lost due to on-chip message queue overrun. "},
    {1, "Nexus message(s) lost due to on-chip contention with higher priority messages. "},
    {5, "Invalid access opcode (Nexus Register unimplemented). "},
};

// appendBitTexts adds one text per set bit in table order: 0x6 gives the Data text, then the
// Program text.
const CodedText kErrorCodes[kErrorCodesCount] = {
    {0x1, "Watchpoint Trace Message(s) lost. "},
    {0x2, "Data Trace Message(s) lost. "},
    {0x4, "Program Trace Message(s) lost. "},
    {0x8, "Ownership Trace Message(s) lost. "},
    {0x10, "Status Message(s) lost. "},
    {0x20, "Data Acquisition Message(s) lost. "},
};

// Unlike kErrorTypes, these texts end without a space.
const CodedText kErrorTypesRiscv[kErrorTypesRiscvCount] = {
    {0, "Nexus message(s) lost due to on-chip message queue overrun."},
    {1, "Nexus message(s) lost due to on-chip contention with higher priority messages."},
};

// Each text begins with a space and names only the source. 0x24 gives " Program Trace Data
// Acquisition", followed by kErrorCodesRiscvTrailer.
const CodedText kErrorCodesRiscv[kErrorCodesRiscvCount] = {
    {0x4, " Program Trace"},
    {0x8, " Ownership Trace"},
    {0x20, " Data Acquisition"},
};

const char* const kErrorCodesRiscvTrailer = " Message(s) lost. ";

// One row per bit of WPHIT; bits without a row add no text.
const CodedText kWatchpoints[kWatchpointsCount] = {
    {0x1, "IAC1 Watchpoint"},
    {0x2, "IAC2 Watchpoint"},
    {0x4, "IAC3 Watchpoint"},
    {0x8, "IAC4 Watchpoint"},
    {0x10, "DAC1 Watchpoint"},
    {0x20, "DAC2 Watchpoint"},
    {0x400, "DEVT1 (Debug Event Input 1) Watchpoint"},
    {0x800, "DEVT2 (Debug Event Input 2) Watchpoint"},
    {0x1000, "DEVNT0 (Debug Event Output 0) Watchpoint"},
    {0x2000, "DEVNT1 (Debug Event Output 1) Watchpoint"},
    {0x10000, "IRPT (Interrupt) Watchpoint"},
    {0x100000, "DEVNT2 (Debug Event Output 2) Watchpoint"},
    {0x200000, "DEVNT3 (Debug Event Output 3) Watchpoint"},
    {0x400000, "PMEVENT (Performance Monitor Event Input) Watchpoint"},
    {0x800000, "PMC0 (Performance Monitor Counter 0) Watchpoint"},
    {0x1000000, "PMC1 (Performance Monitor Counter 1) Watchpoint"},
    {0x2000000, "PMC2 (Performance Monitor Counter 2) Watchpoint"},
    {0x4000000, "PMC3 (Performance Monitor Counter 3) Watchpoint"},
};

// Looked up by equal TTYPE; 4 to 7, for example, have no row and give kCorrelationRequestOther.
const CodedText kCorrelationRequests[kCorrelationRequestsCount] = {
    {0, "periodic."},
    {1, "halt mode exit."},
    {2, "low power mode exit"},
    {3, "external event."},
    {8, "CLK1"},
    {9, "CLK1/2"},
    {10, "CLK1/4"},
    {11, "CLK2"},
    {12, "CLK2/2"},
    {13, "CLK2/4"},
    {14, "CLK3"},
    {15, "CLK3/2"},
    {16, "CLK3/4"},
    {63, "unknown"},
};

// The text for any TTYPE without a row in kCorrelationRequests.
const char* const kCorrelationRequestOther = "<reserved>";

// Matched by equal code; any other code is composed from kOrderScopeWords instead.
const CodedText kOrderScopeCodes[kOrderScopeCodesCount] = {
    {0, "Exit Current Scope."},
    {32, "Exit All Scopes."},
    {48, "Exit all scopes and terminate."},
    {65, "HVQ Sync or HVQ Task (Qual/Mark) Update Command."},
    {129, "HVQ Task (Qual/Mark) Update Notify."},
    {136, "Task Inhibit Release Notify."},
    {144, "Terminate Task Notify."},
};

// The words with a leading space bring their own separator; the others stand at the start of a
// text or end it.
const OrderScopeWords kOrderScopeWords = {
    "Enter",
    "Transition",
    " Incremental",
    " w/",
    "Relinquish",
    "Request Exclusivity",
    "Request Inhibit",
    ".",
};

}  // namespace texts
}  // namespace Nexus
