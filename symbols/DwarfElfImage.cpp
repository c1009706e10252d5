/*
 * Adapts an ElfFile to the DWARF readers: each query goes to the ElfFile, and gives an empty or
 * false answer when there is none. Work that reads through the file's stream holds its lock.
 */
#include "symbols/DwarfElfImage.h"

#include "symbols/SymbolIndex.h"

namespace ryn {
namespace internal {

DwarfElfImage::DwarfElfImage(ElfFile* elf) : m_Elf(elf) {
  if (m_Elf == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(stream_mutex());
  m_Elf->load_relocations();
}

std::recursive_mutex& DwarfElfImage::stream_mutex() {
  // Without a stream, the image's own mutex is used.
  return (m_Elf != nullptr && m_Elf->stream() != nullptr) ? m_Elf->stream()->mutex : m_OwnMutex;
}

bool DwarfElfImage::read_section(const char* name, DwarfSection& out) {
  out = DwarfSection();
  if (m_Elf == nullptr || name == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(stream_mutex());
  // On failure, out is reset so that no partial view or offset is left behind.
  if (!m_Elf->section_view(name, out.view, out.view_size, &out.file_offset)) {
    out = DwarfSection();
    return false;
  }
  out.present = true;
  return true;
}

bool DwarfElfImage::debug_relocation(std::uint64_t file_position, std::uint64_t& value) {
  return m_Elf != nullptr && m_Elf->debug_relocation(file_position, value);
}

bool DwarfElfImage::is_code_address(std::uint64_t address) const {
  return m_Elf != nullptr && m_Elf->is_code_address(address);
}

const char* DwarfElfImage::intern(const char* text) {
  if (m_Elf == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(stream_mutex());
  return m_Elf->intern(text);
}

bool DwarfElfImage::demangle(const char* name, std::string& out) {
  // Demangling counts as done only when DemangleSymbolName returns 0.
  return name != nullptr && DemangleSymbolName(name, out) == 0;
}

}  // namespace internal
}  // namespace ryn
