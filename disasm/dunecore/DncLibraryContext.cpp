/*
 * Writes the error state, the options and the per-call state of a DncLibraryContext.
 * dnc_set_option maps each option code through a table of pointers to byte members. Code 0 resets
 * a fixed group of options, and code 12 validates the architecture version instead. dnc_reset_call
 * prepares a context for a new call, and dnc_drain_pending clears one set's decoding state.
 */
#include "disasm/dunecore/DncLibraryContext.h"

#include <cstdio>

namespace DNCDisasmLib {

void dnc_set_error(DncLibraryContext& context, std::uint8_t code, const std::string& message) {
  // No check for an earlier error: a later call overwrites both the code and the text.
  context.error_code = code;
  context.error_text = message;
}

void dnc_set_error_at(DncLibraryContext& context, const char* format, std::uint32_t address) {
  // Longer messages are truncated by snprintf to 95 characters plus the terminator.
  char text[96];
  // The address is widened to unsigned long to match the "%08lX"-style conversion in the callers'
  // formats.
  std::snprintf(text, sizeof text, format, static_cast<unsigned long>(address));
  // Every address-bearing error is recorded as code 3.
  dnc_set_error(context, 3, text);
}

void dnc_set_option(DncLibraryContext& context, int code, std::uint32_t value) {
  // The byte option of each code; 0 (reset) and 12 (architecture version) are handled apart.
  using Field = std::uint8_t DncLibraryContext::*;
  // Entries 0 and 12 are null; they are never dereferenced because those codes take their own
  // branches before the table is indexed.
  static const Field fields[17] = {nullptr,
                                   &DncLibraryContext::show_bytes,
                                   &DncLibraryContext::address_lines,
                                   &DncLibraryContext::compact_listing,
                                   &DncLibraryContext::reorder,
                                   &DncLibraryContext::statistics,
                                   &DncLibraryContext::progress,
                                   &DncLibraryContext::option7,
                                   &DncLibraryContext::symbols,
                                   &DncLibraryContext::loop_marks,
                                   &DncLibraryContext::sorted_symbols,
                                   &DncLibraryContext::demangle,
                                   nullptr,
                                   &DncLibraryContext::option13,
                                   &DncLibraryContext::option14,
                                   &DncLibraryContext::local_symbols,
                                   &DncLibraryContext::option16};
  // An out-of-range code records error 4 and leaves every option unchanged.
  if (code < 0 || code > 16) {
    dnc_set_error(context, 4, "Invalid option\n");
  } else if (code == 0) {
    // Reset touches only these eight options; progress, option7, symbols, loop_marks,
    // sorted_symbols, option13, local_symbols and the architecture keep their values.
    context.address_lines = 1;
    context.compact_listing = 0;
    context.reorder = 0;
    context.statistics = 0;
    context.show_bytes = 0;
    context.demangle = 0;
    context.option14 = 1;
    context.option16 = 1;
  } else if (code == 12) {
    // The previous version stays, so that the decoder never reads beyond the six base sets.
    if (value >= static_cast<std::uint32_t>(kDncVersionCount))
      dnc_set_error(context, 4, "Invalid architecture version\n");
    else
      context.architecture = value;
  } else {
    // Only the low byte of value is stored, e.g. 0x101 stores 1.
    context.*fields[code] = static_cast<std::uint8_t>(value);
  }
}

// Options, the symbol table, the statistics and the set-boundary state survive a reset.
void dnc_reset_call(DncLibraryContext& context) {
  context.progress_mark = 0;
  context.pending.clear();
  context.sets.clear();
  context.pc = 0;
  context.output.clear();
  // clear keeps the old capacity, so the reserve only grows the buffer the first time or after it
  // has been shrunk elsewhere.
  context.output.reserve(kDncOutputReserve);
  context.error_code = 0;
  context.error_text.clear();
}

// Leaves the decoded sets, the pc and the output untouched.
void dnc_drain_pending(DncLibraryContext& context) {
  context.pending.clear();
  context.set_mode = 0;
  context.set_length = 0;
  context.set_bytes = 0;
  context.mode_bits = 0;
  context.data_unit_count = 0;
  context.address_unit_count = 0;
}

}  // namespace DNCDisasmLib
