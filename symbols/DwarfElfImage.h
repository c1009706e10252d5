#pragma once
// The DWARF readers' view of a loaded ElfFile.
#include "symbols/DwarfImage.h"
#include "symbols/ElfFile.h"

namespace ryn {
namespace internal {

class DwarfElfImage : public DwarfImage {
 public:
  // Loads the image's relocations (debug relocations of relocatable objects) under the stream lock.
  explicit DwarfElfImage(ElfFile* elf);

  bool read_section(const char* name, DwarfSection& out) override;
  bool debug_relocation(std::uint64_t file_position, std::uint64_t& value) override;
  bool has_debug_relocations() override { return m_Elf != nullptr && m_Elf->has_debug_relocations(); }
  bool big_endian() const override { return m_Elf != nullptr && m_Elf->big_endian(); }
  bool elf64() const override { return m_Elf != nullptr && m_Elf->is64(); }
  std::uint16_t machine() const override { return m_Elf != nullptr ? m_Elf->machine() : 0; }
  bool is_code_address(std::uint64_t address) const override;
  const char* intern(const char* text) override;
  bool demangle(const char* name, std::string& out) override;
  std::recursive_mutex& stream_mutex() override;
  ElfFile* elf() const { return m_Elf; }

 private:
  ElfFile* m_Elf;
  std::recursive_mutex m_OwnMutex;  // used only when the ElfFile has no stream
};

}  // namespace internal
}  // namespace ryn
