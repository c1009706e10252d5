/*
 * Provides the named loggers of the symbol services as function-local statics. Each is built on
 * first use, and C++ makes that initialisation thread-safe. It also turns symbol-library status
 * codes into text for status lines and progress lines. Messages are built only when the logger has
 * the level enabled.
 */
#include "sym.services/StatusText.h"

#include "symbols/ResultCodes.h"

namespace ov_sym_service {

vexaov::Log& mrex_exec_log() {
  static vexaov::Log log("vexa.mrex_exec");
  return log;
}
vexaov::Log& sym_impl_log() {
  static vexaov::Log log("vexa.ov.sym.impl");
  return log;
}
vexaov::Log& mrex_instruction_log() {
  static vexaov::Log log("vexa.mrex_instruction");
  return log;
}
vexaov::Log& mrex_procedure_log() {
  static vexaov::Log log("vexaov.mrex_procedure");
  return log;
}
vexaov::Log& mrex_utils_log() {
  static vexaov::Log log("vexaov.Mrex_utils");
  return log;
}

// Every code maps to a string literal, so the returned pointer stays valid for the program's life;
// codes outside the table share the default text.
const char* status_text(std::int32_t code) {
  switch (code) {
    case ELF_E_UNKNOWN_FILE_TYPE: return "Unknown file type";
    case ELF_E_FILE_NOT_FOUND: return "File not found";
    case ELF_E_FILE_ACCESS_DENIED: return "File access denied";
    case ELF_E_FILE_CORRUPTED: return "File corrupted";
    case QMV_E_POINTER: return "Invalid pointer";
    case QMV_E_INVALIDARG: return "Illegal value";
    case QMV_E_OUTOFMEMORY: return "Out of memory";
    case QMV_E_UNEXPECTED: return "Unexpected";
    case 69: return "Invalid module base offset";
    case 13: return "Invalid module files";
    default: return "An unknown error has occurred";
  }
}

void status_line(const std::string& operation, std::int32_t code, vexaov::TLogLevel level) {
  vexaov::Log& log = mrex_utils_log();
  // For example, operation "load" with ELF_E_FILE_NOT_FOUND logs "[load]: File not found".
  if (log.isEnabled(level)) log.Get("[" + operation + "]: " + status_text(code), level);
}

void progress_line(const char* step, bool start) {
  vexaov::Log& log = mrex_exec_log();
  // For example, step "read" with start true logs "[TVAPI_MREX_EXEC]: read - start".
  if (log.isEnabled(vexaov::logDEBUG))
    log.Get(std::string("[TVAPI_MREX_EXEC]: ") + step + (start ? " - start" : " - end"), vexaov::logDEBUG);
}

}  // namespace ov_sym_service
