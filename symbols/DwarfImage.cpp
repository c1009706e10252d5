/*
 * Serves sections, relocations and code ranges from the memory image's maps.
 */
#include "symbols/DwarfImage.h"

namespace ryn {
namespace internal {

bool DwarfMemoryImage::read_section(const char* name, DwarfSection& out) {
  out = DwarfSection();
  if (name == nullptr) return false;
  auto it = sections.find(name);
  if (it == sections.end()) return false;
  // The section's bytes are copied into out, and view stays null.
  out.bytes = it->second.bytes;
  out.file_offset = it->second.file_offset;
  out.present = true;
  return true;
}

bool DwarfMemoryImage::debug_relocation(std::uint64_t file_position, std::uint64_t& value) {
  auto it = relocations.find(file_position);
  if (it == relocations.end()) return false;
  value = it->second;
  return true;
}

bool DwarfMemoryImage::is_code_address(std::uint64_t address) const {
  // A linear scan of half-open [start, end) ranges.
  for (const auto& r : code_ranges)
    if (address >= r.first && address < r.second) return true;
  return false;
}

const char* DwarfMemoryImage::intern(const char* text) {
  if (text == nullptr) return nullptr;
  // The set keeps one copy per distinct text, and set elements do not move, so the pointer lasts
  // as long as the image.
  return m_Strings.insert(text).first->c_str();
}

bool DwarfMemoryImage::demangle(const char*, std::string&) { return false; }

}  // namespace internal
}  // namespace ryn
