// Loads arbitrary bytes as the DWARF sections of an image and runs the address and line queries over them.
// Input layout: one flag byte (bit 0 big-endian, bit 1 ELF64, bits 2-3 debug address unit 1/2/4), then for each
// section a 2-byte little-endian length followed by that many bytes (short input leaves later sections empty).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "symbols/DwarfDatabase.h"

using namespace ryn::internal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kSections[] = {".debug_info", ".debug_abbrev", ".debug_line",   ".debug_str",
                                          ".debug_ranges", ".debug_aranges", ".debug_pubnames", ".debug_types",
                                          ".dnc0.delay_slots"};
  DwarfMemoryImage image;
  const std::uint8_t flags = data[0];
  image.swap = (flags & 1) != 0;
  image.is64 = (flags & 2) != 0;
  image.e_machine = (flags & 0x10) ? 58 : 62;
  static const std::uint32_t kUnits[4] = {1, 2, 4, 1};
  const std::uint32_t unit = kUnits[(flags >> 2) & 3];
  image.code_ranges.emplace_back(0, ~0ull);
  std::size_t at = 1;
  std::uint64_t file_offset = 0x1000;
  for (const char* name : kSections) {
    if (at + 2 > size) break;
    std::size_t n = static_cast<std::size_t>(data[at] | (data[at + 1] << 8));
    at += 2;
    if (n > size - at) n = size - at;
    DwarfMemoryImage::Section s;
    s.bytes.assign(data + at, data + at + n);
    s.file_offset = file_offset;
    file_offset += n + 0x100;
    image.sections[name] = s;
    at += n;
  }
  Dwarf2Database db(&image, unit);
  db.load();
  int queries = 0;
  for (const SymScope* fn : db.function_list()) {
    if (++queries > 64) break;
    std::uint64_t a = fn->start;
    SourceLocation loc;
    db.source_location_at(&a, loc);
    db.inline_chain(a);
    std::uint8_t no_line = 0;
    db.no_line_at(&a, no_line);
    db.function_scope_near(a + 1);
  }
  queries = 0;
  for (const auto& kv : db.source_files()) {
    if (++queries > 16) break;
    std::uint64_t id = kv.first;
    for (std::uint64_t line = 0; line < 8; ++line) {
      std::uint64_t used = 0;
      std::vector<std::uint64_t> out;
      db.addresses_for_line(&id, &line, 1, used, out);
    }
  }
  db.scope_id_by_name("main", true);
  for (std::uint64_t i = 0; i < db.type_count() && i < 64; ++i) db.type_by_id(db.type_id_at(i));
  return 0;
}
