#pragma once
// Logging shared by the symbol services: status lines for failing symbol-library calls and progress lines.
#include <cstdint>
#include <string>

#include "common/Log.h"

namespace ov_sym_service {

vexaov::Log& mrex_exec_log();         // "vexa.mrex_exec"
vexaov::Log& sym_impl_log();          // "vexa.ov.sym.impl"
vexaov::Log& mrex_instruction_log();  // "vexa.mrex_instruction"
vexaov::Log& mrex_procedure_log();    // "vexaov.mrex_procedure"
vexaov::Log& mrex_utils_log();        // "vexaov.Mrex_utils"

// The text of a symbol-library status code; "An unknown error has occurred" for codes outside the table.
const char* status_text(std::int32_t code);
// "[" + operation + "]: " + status text, on "vexaov.Mrex_utils".
void status_line(const std::string& operation, std::int32_t code, vexaov::TLogLevel level = vexaov::logERROR);
// "[TVAPI_MREX_EXEC]: " + step + " - start" / " - end" at DEBUG on "vexa.mrex_exec".
void progress_line(const char* step, bool start);

}  // namespace ov_sym_service
