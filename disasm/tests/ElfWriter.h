/*
 * Builds a small ELF relocatable object in memory and writes it to a file. ByteSink appends
 * little-endian integers of 1, 2, 4 or 8 bytes, picking the address width from the ELF class.
 * writeSlottedElf first lays out the code, the symbol table and the two string tables in file
 * order, followed by the section headers. It fills the reserved header space last, because the
 * header needs the section-header offset, which is known only once everything else is placed. The
 * code bytes are copied unchanged, and each whole slot of them gets its own symbol.
 */
#pragma once
// A minimal little-endian ELF relocatable object: one executable .text section and a local symbol at every
// `slot` bytes, so that llvm-objdump starts decoding afresh at each slot whatever the bytes before it were.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace disasm_test {

// An append-only buffer. Each wider writer splits its value into two halves and writes the low
// half first, which gives little-endian order: u32(0x11223344) appends 44 33 22 11.
class ByteSink {
 public:
  void u8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
  void u16(std::uint32_t v) { u8(v), u8(v >> 8); }
  void u32(std::uint32_t v) { u16(v), u16(v >> 16); }
  void u64(std::uint64_t v) { u32(static_cast<std::uint32_t>(v)), u32(static_cast<std::uint32_t>(v >> 32)); }
  // Writes the address-sized fields of ELF headers: 8 bytes for the 64-bit class, otherwise the
  // low 4 bytes.
  void word(bool is64, std::uint64_t v) { is64 ? u64(v) : u32(static_cast<std::uint32_t>(v)); }
  // Appends zeros until the size is a multiple of alignment. It does nothing when the size is
  // already aligned.
  void pad(std::size_t alignment) {
    while (bytes.size() % alignment) u8(0);
  }
  std::vector<std::uint8_t> bytes;
};

inline bool writeSlottedElf(const std::string& path, bool is64, std::uint16_t machine, std::uint32_t elfFlags,
                            const std::vector<std::uint8_t>& code, std::size_t slot) {
  // Only whole slots get a symbol. With 10 code bytes and a slot of 4, count is 2, giving symbols
  // at 0 and 4, while bytes 8 and 9 stay in .text without a name.
  const std::size_t count = code.size() / slot;
  // String-table offset 0 must be the empty string, which names the null symbol.
  std::string strtab(1, '\0');
  ByteSink symtab;
  // Index 0 is the null symbol the ELF format reserves, all zeros: 24 bytes in the 64-bit class,
  // 16 in the 32-bit class.
  for (int i = 0; i < (is64 ? 24 : 16); ++i) symtab.u8(0);
  for (std::size_t i = 0; i < count; ++i) {
    // The name is the offset where "s<i>" will start, so it is taken before the name is appended.
    const std::uint32_t name = static_cast<std::uint32_t>(strtab.size());
    strtab += "s" + std::to_string(i);
    strtab += '\0';
    const std::uint64_t value = i * slot;
    // ELF64 and ELF32 symbols order their fields differently, so the same values are written in
    // two layouts. Info 0x02 is a local binding with function type, and section index 1 is .text.
    if (is64) {
      symtab.u32(name), symtab.u8(0x02), symtab.u8(0), symtab.u16(1), symtab.u64(value), symtab.u64(slot);
    } else {
      symtab.u32(name), symtab.u32(static_cast<std::uint32_t>(value)), symtab.u32(static_cast<std::uint32_t>(slot));
      symtab.u8(0x02), symtab.u8(0), symtab.u16(1);
    }
  }
  // The explicit length is needed because the text embeds NULs, and the plain constructor would
  // stop at the first one. Offsets 1, 7, 15 and 23, used below, are where .text, .symtab, .strtab
  // and .shstrtab begin.
  const std::string shstrtab = std::string("\0.text\0.symtab\0.strtab\0.shstrtab\0", 34);
  const std::size_t headerSize = is64 ? 64 : 52;
  ByteSink file;
  // Reserves the header's bytes so that the code starts right after them; the real header is
  // copied over them at the end.
  file.bytes.resize(headerSize);
  const std::size_t textOffset = file.bytes.size();
  file.bytes.insert(file.bytes.end(), code.begin(), code.end());
  // Aligns the symbol table to 8 bytes, matching the alignment its section header declares.
  file.pad(8);
  const std::size_t symOffset = file.bytes.size();
  file.bytes.insert(file.bytes.end(), symtab.bytes.begin(), symtab.bytes.end());
  const std::size_t strOffset = file.bytes.size();
  file.bytes.insert(file.bytes.end(), strtab.begin(), strtab.end());
  const std::size_t shstrOffset = file.bytes.size();
  file.bytes.insert(file.bytes.end(), shstrtab.begin(), shstrtab.end());
  file.pad(8);
  const std::size_t sectionsOffset = file.bytes.size();
  // Holds each section header in its widest form; word() narrows the address-sized fields for
  // 32-bit output.
  struct Section {
    std::uint32_t name, type;
    std::uint64_t flags, offset, size;
    std::uint32_t link, info;
    std::uint64_t align, entsize;
  };
  // Index 0 is the required null section. .text gets flags 0x6, alloc and exec. .symtab links to
  // .strtab at index 3, and its info of count + 1 is one past the last local symbol, which here is
  // also the last symbol.
  const Section sections[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 1, 0x6, textOffset, code.size(), 0, 0, 4, 0},
      {7, 2, 0, symOffset, symtab.bytes.size(), 3, static_cast<std::uint32_t>(count + 1), 8,
       static_cast<std::uint64_t>(is64 ? 24 : 16)},
      {15, 3, 0, strOffset, strtab.size(), 0, 0, 1, 0},
      {23, 3, 0, shstrOffset, shstrtab.size(), 0, 0, 1, 0},
  };
  for (const Section& s : sections) {
    // The field order is name, type, flags, address (always 0), offset, size, link, info,
    // alignment and entry size; it is the same in both classes, only the widths differ.
    file.u32(s.name), file.u32(s.type), file.word(is64, s.flags), file.word(is64, 0), file.word(is64, s.offset);
    file.word(is64, s.size), file.u32(s.link), file.u32(s.info), file.word(is64, s.align);
    file.word(is64, s.entsize);
  }
  ByteSink header;
  // Identification bytes: the magic, class 2 for 64-bit or 1 for 32-bit, data 1 for little-endian,
  // version 1, then zero padding up to 16 bytes.
  header.u8(0x7f), header.u8('E'), header.u8('L'), header.u8('F'), header.u8(is64 ? 2 : 1), header.u8(1);
  header.u8(1);
  while (header.bytes.size() < 16) header.u8(0);
  // Type 1 is relocatable, with no entry point and no program headers. There are five section
  // headers of 64 or 40 bytes each, and the one at index 4, .shstrtab, names them.
  header.u16(1), header.u16(machine), header.u32(1), header.word(is64, 0), header.word(is64, 0);
  header.word(is64, sectionsOffset), header.u32(elfFlags), header.u16(static_cast<std::uint32_t>(headerSize));
  header.u16(0), header.u16(0), header.u16(is64 ? 64 : 40), header.u16(5), header.u16(4);
  std::copy(header.bytes.begin(), header.bytes.end(), file.bytes.begin());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
  // Returns false when the file could not be opened or the write failed.
  return static_cast<bool>(out);
}

}  // namespace disasm_test
