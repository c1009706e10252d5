#include "disasm/dunecore/DncLibraryContext.h"

#include <cstdio>

namespace DNCDisasmLib {

void dnc_set_error(DncLibraryContext& context, std::uint8_t code, const std::string& message) {
  context.error_code = code;
  context.error_text = message;
}

void dnc_set_error_at(DncLibraryContext& context, const char* format, std::uint32_t address) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<unsigned long>(address));
  dnc_set_error(context, 3, text);
}

void dnc_set_option(DncLibraryContext& context, int code, std::uint32_t value) {
  const std::uint8_t byte = static_cast<std::uint8_t>(value);
  switch (code) {
    case 0:
      context.address_lines = 1;
      context.compact_listing = 0;
      context.reorder = 0;
      context.statistics = 0;
      context.show_bytes = 0;
      context.demangle = 0;
      context.option14 = 1;
      context.option16 = 1;
      break;
    case 1: context.show_bytes = byte; break;
    case 2: context.address_lines = byte; break;
    case 3: context.compact_listing = byte; break;
    case 4: context.reorder = byte; break;
    case 5: context.statistics = byte; break;
    case 6: context.progress = byte; break;
    case 7: context.option7 = byte; break;
    case 8: context.symbols = byte; break;
    case 9: context.loop_marks = byte; break;
    case 10: context.sorted_symbols = byte; break;
    case 11: context.demangle = byte; break;
    case 12:
      // The previous version stays, so that the decoder never reads beyond the six base sets.
      if (value >= static_cast<std::uint32_t>(kDncVersionCount))
        dnc_set_error(context, 4, "Invalid architecture version\n");
      else
        context.architecture = value;
      break;
    case 13: context.option13 = byte; break;
    case 14: context.option14 = byte; break;
    case 15: context.local_symbols = byte; break;
    case 16: context.option16 = byte; break;
    default: dnc_set_error(context, 4, "Invalid option\n"); break;
  }
}

void dnc_reset_call(DncLibraryContext& context) {
  context.progress_mark = 0;
  context.pending.clear();
  context.sets.clear();
  context.pc = 0;
  context.output.clear();
  context.error_code = 0;
  context.error_text.clear();
}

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
