#pragma once
#include "disasm/dunecore/DncLibraryContext.h"

// Loop checks over the sets of one call (option 9): loop-enable instructions, loop setups and the loop marks of
// prefix words become loop start and end marks on the sets they name.
namespace DNCDisasmLib {

// Marks the loop starts that the set's "dosetup" instructions name on the set at their target.
void dnc_mark_loop_starts(const DncExecutionSet& set, DncLibraryContext& context);
// Runs the checks over context.sets in order; errors (code 3) are left in the context.
void dnc_check_loops(DncLibraryContext& context);

}  // namespace DNCDisasmLib
