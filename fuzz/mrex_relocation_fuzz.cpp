// RISC-V attribute bytes, and relocation entries of a small relocatable Arm or AArch64 object applied to its code.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/ApiHeap.h"
#include "common/Exception.h"
#include "sym.services/MrexExecutable.h"
#include "symbols/MrexObjects.h"
#include "symbols/RiscvAttributes.h"
// The builder's file helpers want the tests' build folder; the fuzzer only builds bytes.
#define KT9_BINARY_DIR "/tmp"
#include "symbols/tests/ElfBuilder.h"

namespace {

// Reads fields from the fuzz bytes most significant byte first and yields zero for bytes past the
// end, so a short input still builds a whole object; for example take(2) on the single byte 0x12
// gives 0x1200.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint64_t take(unsigned bytes) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) value = value << 8 | (at < size ? data[at++] : 0);
    return value;
  }
};

// Made once by mkstemp and then reused, so every input overwrites the same file; the descriptor is
// closed at once because the file is reopened by path.
std::string object_path() {
  static const std::string path = [] {
    char pattern[] = "/tmp/mrex_relocation_fuzzXXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    return std::string(pattern);
  }();
  return path;
}

// A relocatable object: 32 bytes of code, a defined and an undefined symbol, and up to 8 relocations.
std::vector<std::uint8_t> build_object(Input& in) {
  // Bit 0 of the next byte picks an ELF64 AArch64 object (machine 183) or an ELF32 Arm one
  // (machine 40); type 1 is a relocatable file. This choice is independent of the ARMv7/ARMv8 core
  // passed at open, so mismatched pairs are tried too.
  const bool aarch64 = in.take(1) & 1;
  elfbuild::Image image;
  image.is64 = aarch64;
  image.type = 1;
  image.machine = aarch64 ? 183 : 40;
  elfbuild::Section text;
  text.name = ".text";
  text.flags = 6;  // alloc, exec
  text.align = 4;
  for (int i = 0; i < 32; ++i) text.bytes.push_back(static_cast<std::uint8_t>(in.take(1)));
  elfbuild::Section strtab;
  strtab.name = ".strtab";
  strtab.type = 3;
  strtab.bytes = {0, 'd', 'e', 'f', 0, 'u', 'n', 'd', 'e', 'f', 0};
  elfbuild::Section symtab;
  symtab.name = ".symtab";
  symtab.type = 2;
  symtab.link = 2;  // .strtab
  symtab.info = 1;
  symtab.entsize = aarch64 ? 24 : 16;
  elfbuild::Bytes symbols = image.bytes();
  // Writes one entry in the Elf64_Sym field order (name, info, other, section, value, size) or the
  // Elf32_Sym order (name, value, size, info, other, section).
  auto symbol = [&](std::uint32_t name, std::uint8_t info, std::uint16_t section, std::uint64_t value) {
    if (aarch64) symbols.u32(name).u8(info).u8(0).u16(section).u64(value).u64(0);
    else symbols.u32(name).u32(static_cast<std::uint32_t>(value)).u32(0).u8(info).u8(0).u16(section);
  };
  symbol(0, 0, 0, 0);
  symbol(1, 0x12, 1, in.take(1) & 0x1F);  // global function in .text
  symbol(5, 0x10, 0, 0);                  // undefined
  symtab.bytes = symbols.data;
  elfbuild::Section relocations;
  relocations.name = aarch64 ? ".rela.text" : ".rel.text";
  relocations.type = aarch64 ? 4 : 9;
  relocations.link = 3;  // .symtab
  relocations.info = 1;  // .text
  relocations.entsize = aarch64 ? 24 : 8;
  elfbuild::Bytes entries = image.bytes();
  // Zero to eight entries; offsets run to 35, a few bytes past the 32-byte section, and each names
  // symbol 1 (defined) or 2 (undefined).
  const unsigned count = static_cast<unsigned>(in.take(1) % 9);
  for (unsigned i = 0; i < count; ++i) {
    const std::uint64_t offset = in.take(1) % 36;
    const std::uint64_t symbolIndex = 1 + in.take(1) % 2;
    if (aarch64) {
      const std::uint64_t type = 256 + in.take(1) % 48;
      // Rela entries pack the symbol into the high 32 bits of the info word, with types 256-303
      // and an 8-byte addend; Rel entries pack it above the low 8 bits, with types 0-47 and no
      // addend.
      entries.u64(offset).u64(symbolIndex << 32 | type).u64(in.take(8));
    } else {
      const std::uint64_t type = in.take(1) % 48;
      entries.u32(static_cast<std::uint32_t>(offset)).u32(static_cast<std::uint32_t>(symbolIndex << 8 | type));
    }
  }
  relocations.bytes = entries.data;
  image.sections = {text, strtab, symtab, relocations};
  return image.build();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Bit 7 of byte 0 sends the rest of the input to the RISC-V attribute parser alone; bit 0 picks
  // the core at open.
  if (data[0] & 0x80) {
    std::string arch;
    bool found = false;
    ryn::internal::riscv_arch_from_attributes(data + 1, size - 1, arch, found);
    return 0;
  }
  Input in{data + 1, size - 1};
  const std::uint64_t load = in.take(4);
  const std::uint64_t options = in.take(1) & 1;
  const std::vector<std::uint8_t> object = build_object(in);
  const std::string path = object_path();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(object.data(), 1, object.size(), file);
  std::fclose(file);
  try {
    auto executable = ov_sym_service::get_executable({{path, load}}, data[0] & 1 ? "ARMv8" : "ARMv7");
    auto* mrex = dynamic_cast<ov_sym_service::MrexExecutable_Impl*>(executable->get_impl());
    if (!mrex || mrex->loader() == 0) return 0;
    QmvSetMrexOptions(mrex->loader(), options);
    // Walks the 32 code bytes in 2-byte steps from the load address; buffers are freed only when
    // the call returns a non-negative result.
    for (std::uint64_t a = load; a < load + 32; a += 2) {
      InstructionInfo info{};
      std::uint8_t* bytes = nullptr;
      char* symbols = nullptr;
      if (QmvMrexDisassemble(mrex->loader(), a, &bytes, nullptr, nullptr, nullptr, &info, &symbols) >= 0) {
        api_free(bytes);
        api_free(symbols);
      }
    }
  } catch (const vexaov::Exception&) {
  }
  return 0;
}
