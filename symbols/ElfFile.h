#pragma once
// ELF image reader of the symbol library.
//
// Quick use:
//   ElfStream stream;                     // owned by whoever opens the image (the C interface's reader)
//   stream.open("/path/image.elf");
//   ElfFile elf(&stream);
//   { std::lock_guard<std::recursive_mutex> g(stream.mutex); rc = elf.load(); }    // 0 on success
//   int i = elf.section_index(".debug_info");              // -1 when missing
//   ElfSectionHeader sh; elf.section_header(i, sh);        // sh_offset, sh_size, ...
//   std::vector<uint8_t> bytes; elf.section_bytes(".debug_info", bytes);  // bounded by the file; false if missing
//   uint64_t v; elf.debug_relocation(filePosition, v);    // relocated field of a .debug_* section (objects)
// Reads of the stream (read_block, read_section, seek_section, section_bytes, load_*) need stream.mutex held; the
// lazy loaders take it themselves. Every read is bounded by the file length and by the section it belongs to.
//
// ELF32 and ELF64 in either byte order. Headers are kept widened to the ELF64 layout. Addresses in ElfSymEntry are
// bytes. Symbol tables, version names and relocations are read on first use (load_symtab, load_dynamic,
// load_relocations).
#include <atomic>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/MappedFile.h"
#include "symbols/ResultCodes.h"

namespace ryn {
namespace internal {

// An image's bytes, read once when opened (small files into memory, larger ones mapped read-only), with a read
// position and the recursive mutex that serialises every seek-and-read on it. Reads copy out of memory: no system
// call per read, and a large image is never held twice.
struct ElfStream {
    std::recursive_mutex mutex;

    ElfStream() = default;
    ElfStream(const ElfStream&) = delete;
    ElfStream& operator=(const ElfStream&) = delete;
    ~ElfStream() { close(); }

    bool open(const std::string& path);
    bool is_open() const { return opened; }
    void close();
    // Length of the file in bytes (0 when not open); measured once after opening.
    std::uint64_t length() const { return fileLength; }
    // Seek to an absolute offset and read n bytes; the count read (0 when the seek fails).
    std::uint64_t read_at(std::uint64_t offset, void* buffer, std::uint64_t n);
    std::uint64_t read(void* buffer, std::uint64_t n);
    bool seek(std::uint64_t offset);
    bool skip(std::uint64_t n);
    std::uint64_t position();
    // The n bytes at offset where the stream holds them (valid until close); null when they lie outside the file.
    const std::uint8_t* view(std::uint64_t offset, std::uint64_t n) const;

private:
    const std::uint8_t* bytes = nullptr;  // the file's bytes; null for an empty file
    std::vector<std::uint8_t> copy;       // holds a small file's bytes; empty when the file is mapped
    vexaov::MappedFile mapping;           // holds a large file's bytes
    std::uint64_t fileLength = 0;
    std::uint64_t cursor = 0;
    bool opened = false;
};

struct ElfHeader {
    std::uint8_t e_ident[16] = {};
    std::uint16_t e_type = 0;
    std::uint16_t e_machine = 0;
    std::uint32_t e_version = 0;
    std::uint64_t e_entry = 0;
    std::uint64_t e_phoff = 0;
    std::uint64_t e_shoff = 0;
    std::uint32_t e_flags = 0;
    std::uint16_t e_ehsize = 0;
    std::uint16_t e_phentsize = 0;
    std::uint16_t e_phnum = 0;
    std::uint16_t e_shentsize = 0;
    std::uint16_t e_shnum = 0;
    std::uint16_t e_shstrndx = 0;
};

struct ElfSectionHeader {
    std::uint32_t sh_name = 0;
    std::uint32_t sh_type = 0;
    std::uint64_t sh_flags = 0;
    std::uint64_t sh_addr = 0;
    std::uint64_t sh_offset = 0;
    std::uint64_t sh_size = 0;
    std::uint32_t sh_link = 0;
    std::uint32_t sh_info = 0;
    std::uint64_t sh_addralign = 0;
    std::uint64_t sh_entsize = 0;
};

struct ElfProgramHeader {
    std::uint32_t p_type = 0;
    std::uint32_t p_flags = 0;
    std::uint64_t p_offset = 0;
    std::uint64_t p_vaddr = 0;
    std::uint64_t p_paddr = 0;
    std::uint64_t p_filesz = 0;
    std::uint64_t p_memsz = 0;
    std::uint64_t p_align = 0;
};

// One address range of the image, made from a program header or (objects without them) an allocated section.
struct ElfSymEntry {
    enum Flags : std::int32_t { Code = 1, Data = 2, FromSection = 4, FromProgramHeader = 8, Vle = 0x10 };
    std::uint64_t address = 0;
    std::uint64_t size = 0;
    std::int32_t index = -1;
    std::uint64_t fileOffset = 0;
    std::uint64_t fileSize = 0;
    std::int32_t flags = 0;
    std::string name;
};

// One symbol as the lookups return it.
struct ElfSymbol {
    std::uint32_t nameOffset = 0;
    std::uint8_t info = 0;
    std::uint8_t thumb = 0;  // Arm function whose value had bit 0 set (the bit is cleared from value)
    std::uint16_t sectionIndex = 0;
    std::uint64_t value = 0;
    std::uint64_t size = 0;

    std::uint8_t type() const { return info & 0xF; }
    std::uint8_t binding() const { return info >> 4; }
};

// One relocation of code, kept by the address that it patches.
struct ElfRelocation {
    std::uint64_t address = 0;
    std::string symbolName;
    std::uint64_t addend = 0;
    std::int32_t type = 0;
    std::uint64_t symbolValue = 0;  // all ones for an undefined symbol
    std::int32_t thumb = 0;
    std::uint8_t symbolInfo = 0;
    bool undefined = false;
};

// ELF machine numbers the reader treats specially.
enum ElfMachine : std::uint16_t {
    EM_POWER32 = 20,
    EM_POWER64 = 21,
    EM_ARM_MACHINE = 40,
    EM_DUNECORE = 58,
    EM_AARCH64_MACHINE = 183,
    EM_KSPU = 190,
    EM_KSPU2 = 16584,
};

constexpr std::uint16_t kShnAbs = 0xFFF1;
constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint64_t kShfAlloc = 2;
constexpr std::uint64_t kShfExecinstr = 4;

class ElfFile {
public:
    explicit ElfFile(ElfStream* stream);
    virtual ~ElfFile();
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;

    // Reads the header, section headers, name table and program headers and builds the address ranges. The
    // caller holds the stream mutex. 0, E_POINTER, ELF_E_UNKNOWN_FILE_TYPE, ELF_E_FILE_CORRUPTED or E_OUTOFMEMORY.
    std::int32_t load();
    bool loaded() const { return isLoaded; }

    virtual bool has_overlays() const;
    bool has_dwarf() const;

    // Index of the first section of that name; -1 when none or no name table.
    std::int32_t section_index(const char* name) const;
    // Name of a section (pointer into the name table); null when out of range or no name table.
    const char* section_name(std::uint32_t index) const;
    std::int32_t section_header(std::uint32_t index, ElfSectionHeader& out) const;
    std::int32_t sym_entry(std::uint32_t index, ElfSymEntry& out) const;
    const ElfSymEntry* sym_entry_for_index(std::int32_t index) const;
    bool is_code_address(std::uint64_t address) const;
    // Whether symbols of a section may be used; `wanted` bit 0 code, bit 1 data (memory kinds of KSPU images).
    bool section_accepts(std::uint32_t sectionIndex, std::uint32_t wanted) const;

    // A new block of `length` bytes read at `offset` (delete[] via release_block); null when it lies outside the
    // file or the read falls short. The caller holds the stream mutex.
    std::uint8_t* read_block(std::uint64_t offset, std::uint64_t length, bool& owned);
    std::int32_t release_block(std::uint8_t* block, bool owned);
    // The whole section as a block from read_block. E_INVALIDARG when missing, E_OUTOFMEMORY when unreadable.
    std::int32_t read_section(const char* name, std::uint8_t*& data, std::uint64_t& size, std::uint64_t& fileOffset);
    // The same into a vector (SHT_NOBITS sections read as empty). False when missing or unreadable.
    bool section_bytes(const char* name, std::vector<std::uint8_t>& out, std::uint64_t* fileOffset = nullptr);
    // A section's bytes where the stream holds them, without a copy (valid while the stream is open); false when
    // the section is missing or lies outside the file. A section without file bytes gives data null and size 0.
    bool section_view(const char* name, const std::uint8_t*& data, std::uint64_t& size,
                      std::uint64_t* fileOffset = nullptr);
    // Seeks the stream to the section and returns its size; 0 when missing or the seek fails.
    std::uint64_t seek_section(const char* name);

    ElfHeader header() const { return hdr; }
    // A stored copy of text that lives as long as this object; the caller holds the stream mutex.
    const char* intern(const char* text);

    // --- facts of the loaded image
    ElfStream* stream() const { return elfStream; }
    std::uint16_t machine() const { return hdr.e_machine; }
    bool is64() const { return elf64; }
    bool big_endian() const { return byteSwap; }
    bool is_kspu() const { return hdr.e_machine == EM_KSPU || hdr.e_machine == EM_KSPU2; }
    bool kinds_from_addresses() const { return kspuKindsFromAddresses; }
    const std::vector<ElfSectionHeader>& sections() const { return sectionHeaders; }
    const std::vector<ElfProgramHeader>& program_headers() const { return programHeaders; }
    const std::vector<ElfSymEntry>& sym_entries() const { return symEntries; }
    std::size_t sym_entry_count() const { return symEntries.size(); }
    bool relocatable_layout() const { return relocLayout; }
    std::uint64_t layout_base() const { return relocLayoutBase; }
    const std::set<std::int32_t>& absolute_relocation_types() const { return absRelocTypes; }
    const std::map<std::uint64_t, std::uint64_t>& function_descriptors() const { return opdMap; }
    // KSPU memory kind of a section or program header; -1 when none is known.
    std::int32_t section_kind(std::uint32_t index) const;
    std::int32_t program_header_kind(std::uint32_t index) const;

    // --- symbol tables and relocations, read on first use
    std::int32_t load_symtab();
    std::int32_t load_dynamic();
    std::int32_t load_relocations();
    std::int32_t decode_symbol(std::uint64_t index, ElfSymbol& out, const std::uint8_t* table,
                               std::uint64_t count) const;
    std::int32_t static_symbol(std::uint64_t index, ElfSymbol& out) const;
    std::int32_t dynamic_symbol(std::uint64_t index, ElfSymbol& out) const;
    // Raw symbol without overrides or translations; `dynamic` selects .dynsym.
    std::int32_t raw_symbol(std::uint64_t index, bool dynamic, ElfSymbol& out) const;
    const char* static_symbol_name(std::uint64_t index) const;
    const char* dynamic_symbol_name(std::uint64_t index) const;
    std::uint64_t static_symbol_count() const { return symtabCount; }
    std::uint64_t dynamic_symbol_count() const { return dynsymCount; }
    bool debug_relocation(std::uint64_t filePosition, std::uint64_t& value) const;
    bool has_debug_relocations() const { return !debugRelocations.empty(); }
    std::int32_t code_relocations(std::uint64_t low, std::uint64_t high,
                                  std::vector<const ElfRelocation*>& out) const;

    // Helpers shared with the KSPU rules.
    static std::int32_t kspu_kind_of_address(std::uint64_t address);
    static std::uint64_t kspu_mask_address(std::uint64_t address);

private:
    std::uint16_t u16(const std::uint8_t* p) const;
    std::uint32_t u32(const std::uint8_t* p) const;
    std::uint64_t u64(const std::uint8_t* p) const;
    bool read_u32(std::uint32_t& v);
    bool read_u64(std::uint64_t& v);
    bool read_exact(std::uint64_t offset, std::uint64_t length, std::vector<std::uint8_t>& out);
    const ElfSectionHeader* section_by_name(const char* name) const;
    std::int32_t read_kspu_kinds();
    std::int32_t read_opd();
    void build_sym_entries();
    void fill_absolute_relocation_types();
    std::int32_t read_version_names();
    std::int32_t read_rela_dyn();
    std::int32_t read_qm_info_symbols();
    bool kspu_kind_accepts(std::int32_t kind, std::uint32_t wanted) const;
    std::uint64_t layout_address_of_section(std::uint16_t sectionIndex) const;
    std::int32_t decode_relocation(const std::uint8_t* entry, bool rela, const ElfSectionHeader& target,
                                   std::uint64_t& offset, std::uint64_t& symbolIndex, std::int32_t& type,
                                   std::uint64_t& addend);

    ElfStream* elfStream;
    bool isLoaded = false;
    ElfHeader hdr;
    std::vector<ElfSectionHeader> sectionHeaders;
    std::vector<ElfProgramHeader> programHeaders;
    std::vector<ElfSymEntry> symEntries;

    // static symbols
    std::vector<std::uint8_t> symtab;
    std::uint64_t symtabCount = 0;
    std::vector<std::uint8_t> strtab;
    std::uint64_t strtabUsable = 0;
    bool symtabStarted = false;             // under the stream mutex: a load runs once, even when it fails
    std::atomic<bool> symtabDone{false};    // published when the load has ended
    std::map<std::uint64_t, std::string> overrideNames;
    std::map<std::uint64_t, std::uint64_t> overrideValues;
    // dynamic symbols
    std::vector<std::uint8_t> dynsym;
    std::uint64_t dynsymCount = 0;
    std::vector<std::uint8_t> dynstr;
    std::uint64_t dynstrUsable = 0;
    std::map<std::uint64_t, std::string> versionedNames;
    bool dynamicStarted = false;
    std::atomic<bool> dynamicDone{false};
    // relocations
    std::map<std::uint64_t, ElfRelocation> codeRelocations;
    std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> debugRelocations;
    bool relocationsLoaded = false;

    std::map<std::uint64_t, std::uint64_t> opdMap;
    std::vector<char> nameTable;  // with one extra NUL so that every name ends inside it
    std::uint64_t nameTableSize = 0;
    bool hasNameTable = false;
    bool relocLayout = false;
    std::uint64_t relocLayoutBase = 0;
    bool byteSwap = false;
    bool elf64 = false;
    std::map<std::uint32_t, std::int32_t> kspuSectionKinds;
    std::map<std::uint32_t, std::int32_t> kspuProgramKinds;
    bool kspuKindsFromAddresses = false;
    std::set<std::int32_t> absRelocTypes;
    std::set<std::string> interned;
};

}  // namespace internal
}  // namespace ryn
