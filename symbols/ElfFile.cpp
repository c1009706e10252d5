/*
 * Reads an ELF image held in memory by ElfStream and turns its headers into ELF64-layout
 * structures and address ranges. ElfStream takes in the whole file once, mapping it when it is 1
 * MiB or larger and copying it otherwise, and then serves bounded seeks, reads and zero-copy views
 * through a single cursor. ElfFile::load reads through that cursor in a fixed order:
 * identification and header, section headers, section-name table, KSPU memory kinds, PowerPC64
 * function descriptors, program headers, and then the address ranges and relocation type set.
 * Later lookups work on the stored vectors and maps, and calls that move the shared cursor rely on
 * the stream's recursive mutex.
 */
#include "symbols/ElfFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ryn {
namespace internal {

// ---------------------------------------------------------------------------------------------------------------
// ElfStream

bool ElfStream::open(const std::string& path)
{
    // A second open on a stream that is already open is refused, so the bytes it holds are kept;
    // call close first.
    if (opened) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // Only regular files are accepted, so a directory or a device never reaches the size logic
    // below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    // Mapping costs page faults and an unmap; below this size one read is cheaper.
    constexpr std::uint64_t kMapFrom = 1u << 20;
    // Example: a 3 MiB image is mapped and bytes points into the mapping, while a 200 KiB image is
    // copied into copy.
    if (size >= kMapFrom) {
        if (!mapping.map(fd, static_cast<std::size_t>(size))) {
            ::close(fd);
            return false;
        }
        bytes = mapping.bytes();
    } else if (size > 0) {
        copy.resize(static_cast<std::size_t>(size));
        std::uint64_t got = 0;
        // pread at an explicit offset needs no shared file position. The loop repeats until the
        // whole size is in, retrying a call interrupted by a signal and stopping at end of file or
        // on any other error.
        while (got < size) {
            const ssize_t n = ::pread(fd, copy.data() + got, static_cast<std::size_t>(size - got),
                                      static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::uint64_t>(n);
        }
        copy.resize(static_cast<std::size_t>(got));  // a file that shrank meanwhile is read as far as it goes
        // A zero-length file, or one whose first read fails, leaves bytes null, and every read and
        // view then returns nothing.
        bytes = copy.empty() ? nullptr : copy.data();
    }
    ::close(fd);  // a mapping stays valid without the descriptor
    // A mapped file's length is the size from fstat, and a copied file's length is what was
    // actually read. With no bytes the stream reports length 0 but still counts as open.
    fileLength = bytes != nullptr ? (mapping.bytes() ? size : copy.size()) : 0;
    cursor = 0;
    opened = true;
    return true;
}

void ElfStream::close()
{
    mapping.unmap();
    // Swapping with an empty vector frees the copy's storage, which clear would keep.
    std::vector<std::uint8_t>().swap(copy);
    bytes = nullptr;
    fileLength = 0;
    cursor = 0;
    opened = false;
}

bool ElfStream::seek(std::uint64_t offset)
{
    // Like a file stream: positioning past the end succeeds, a read there gives nothing.
    if (!opened || offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    // The cursor may lie past fileLength; the limit only keeps it within what a signed file offset
    // can express.
    cursor = offset;
    return true;
}

bool ElfStream::skip(std::uint64_t n)
{
    // position gives 0 on a closed stream, and seek then refuses, so skip fails there too.
    const std::uint64_t here = position();
    // Unsigned wrap-around means here + n overflowed, and the skip fails instead of landing near
    // the start.
    if (here + n < here) return false;
    return seek(here + n);
}

std::uint64_t ElfStream::position()
{
    return opened ? cursor : 0;
}

std::uint64_t ElfStream::read(void* buffer, std::uint64_t n)
{
    // A cursor at or past the end, which seek allows, reads 0 bytes and is left where it is.
    if (!opened || n == 0 || cursor >= fileLength) return 0;
    // Never copy more than the file holds: a hostile size must not drive a huge request.
    n = std::min(n, fileLength - cursor);
    std::memcpy(buffer, bytes + cursor, static_cast<std::size_t>(n));
    // The cursor advances only by what was copied, so a clamped read leaves it exactly at
    // fileLength.
    cursor += n;
    return n;
}

const std::uint8_t* ElfStream::view(std::uint64_t offset, std::uint64_t n) const
{
    // Checking offset first and then comparing n with fileLength - offset avoids computing offset
    // + n, which could overflow. Example: with fileLength 100, offset 90 and n 20, 20 > 10 gives
    // null.
    if (!opened || offset > fileLength || n > fileLength - offset) return nullptr;
    // For an empty file even a zero-length view at offset 0 is null.
    return bytes != nullptr ? bytes + offset : nullptr;
}

std::uint64_t ElfStream::read_at(std::uint64_t offset, void* buffer, std::uint64_t n)
{
    // Leaves the cursor just after the bytes read, so later plain reads continue from there.
    if (!seek(offset)) return 0;
    return read(buffer, n);
}

// ---------------------------------------------------------------------------------------------------------------
// Byte order

namespace {

std::uint16_t load16(const std::uint8_t* p, bool big)
{
    // Example: bytes 12 34 give 0x1234 when big and 0x3412 otherwise.
    return big ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

std::uint32_t load32(const std::uint8_t* p, bool big)
{
    if (big) return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

std::uint64_t load64(const std::uint8_t* p, bool big)
{
    const std::uint64_t a = load32(p, big), b = load32(p + 4, big);
    // Both 32-bit halves use the same byte order, and the first half is the high word only when
    // big. Example: little-endian bytes 01 00 00 00 02 00 00 00 give a = 1, b = 2 and the result
    // 0x0000000200000001.
    return big ? (a << 32 | b) : (b << 32 | a);
}

}  // namespace

// byteSwap holds whether the image is big-endian, so these decode fields in the image's own order
// whatever the host is.
std::uint16_t ElfFile::u16(const std::uint8_t* p) const { return load16(p, byteSwap); }
std::uint32_t ElfFile::u32(const std::uint8_t* p) const { return load32(p, byteSwap); }
std::uint64_t ElfFile::u64(const std::uint8_t* p) const { return load64(p, byteSwap); }

bool ElfFile::read_u32(std::uint32_t& v)
{
    std::uint8_t b[4];
    // Reads at the stream's current cursor and advances it. A short read reports failure and
    // leaves v untouched.
    if (elfStream->read(b, 4) != 4) return false;
    v = u32(b);
    return true;
}

bool ElfFile::read_u64(std::uint64_t& v)
{
    std::uint8_t b[8];
    if (elfStream->read(b, 8) != 8) return false;
    v = u64(b);
    return true;
}

bool ElfFile::read_exact(std::uint64_t offset, std::uint64_t length, std::vector<std::uint8_t>& out)
{
    out.clear();
    const std::uint64_t fileLength = elfStream->length();
    // Bounds are checked before resizing, so a header field naming a huge length cannot force a
    // huge allocation; out is empty on every failure.
    if (offset > fileLength || length > fileLength - offset) return false;
    out.resize(static_cast<std::size_t>(length));
    // A zero-length range succeeds with out empty, even at offset == fileLength.
    if (length == 0) return true;
    if (elfStream->read_at(offset, out.data(), length) != length) {
        out.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and load

ElfFile::ElfFile(ElfStream* stream) : elfStream(stream) {}

ElfFile::~ElfFile() = default;

std::int32_t ElfFile::load()
{
    if (elfStream == nullptr) return QMV_E_POINTER;
    // Cleared first, so a load that fails midway reports not loaded, even after an earlier
    // success.
    isLoaded = false;

    // Sized for the larger 64-byte ELF64 header. The first read takes only the 16 identification
    // bytes, which give the class and byte order.
    std::uint8_t raw[64] = {};
    if (elfStream->read_at(0, raw, 16) != 16 || std::memcmp(raw, "\x7f" "ELF", 4) != 0)
        return ELF_E_UNKNOWN_FILE_TYPE;
    // Identification byte 4 is the class (2 for 64-bit) and byte 5 the data encoding. Any encoding
    // other than 1 (little-endian) is decoded as big-endian.
    elf64 = raw[4] == 2;
    byteSwap = raw[5] != 1;

    const std::uint64_t headerSize = elf64 ? 64 : 52;
    if (elfStream->read_at(0, raw, headerSize) != headerSize) return ELF_E_FILE_CORRUPTED;
    std::memcpy(hdr.e_ident, raw, 16);
    hdr.e_type = u16(raw + 16);
    hdr.e_machine = u16(raw + 18);
    hdr.e_version = u32(raw + 20);
    // From offset 24 the layouts differ: ELF64 stores entry, phoff and shoff as 8-byte fields and
    // ELF32 as 4-byte ones. p ends at e_flags (offset 48 or 36) for the shared tail.
    const std::uint8_t* p = raw + 24;
    if (elf64) {
        hdr.e_entry = u64(p);
        hdr.e_phoff = u64(p + 8);
        hdr.e_shoff = u64(p + 16);
        p += 24;
    } else {
        hdr.e_entry = u32(p);
        hdr.e_phoff = u32(p + 4);
        hdr.e_shoff = u32(p + 8);
        p += 12;
    }
    hdr.e_flags = u32(p);
    hdr.e_ehsize = u16(p + 4);
    hdr.e_phentsize = u16(p + 6);
    hdr.e_phnum = u16(p + 8);
    hdr.e_shentsize = u16(p + 10);
    hdr.e_shnum = u16(p + 12);
    hdr.e_shstrndx = u16(p + 14);

    // Section headers.
    sectionHeaders.clear();
    // Entries are decoded at the standard sizes of 64 or 40 bytes, not at e_shentsize. The whole
    // table is bounds-checked as one block, so a file too short for e_shnum entries fails the
    // load.
    if (hdr.e_shoff != 0) {
        const std::uint64_t entry = elf64 ? 64 : 40;
        std::vector<std::uint8_t> block;
        if (!read_exact(hdr.e_shoff, entry * hdr.e_shnum, block)) return ELF_E_FILE_CORRUPTED;
        sectionHeaders.resize(hdr.e_shnum);
        for (std::size_t i = 0; i < hdr.e_shnum; ++i) {
            const std::uint8_t* s = block.data() + i * entry;
            ElfSectionHeader& sh = sectionHeaders[i];
            sh.sh_name = u32(s);
            sh.sh_type = u32(s + 4);
            if (elf64) {
                sh.sh_flags = u64(s + 8);
                sh.sh_addr = u64(s + 16);
                sh.sh_offset = u64(s + 24);
                sh.sh_size = u64(s + 32);
                sh.sh_link = u32(s + 40);
                sh.sh_info = u32(s + 44);
                sh.sh_addralign = u64(s + 48);
                sh.sh_entsize = u64(s + 56);
            } else {
                sh.sh_flags = u32(s + 8);
                sh.sh_addr = u32(s + 12);
                sh.sh_offset = u32(s + 16);
                sh.sh_size = u32(s + 20);
                sh.sh_link = u32(s + 24);
                sh.sh_info = u32(s + 28);
                sh.sh_addralign = u32(s + 32);
                sh.sh_entsize = u32(s + 36);
            }
        }
    }

    // Section-name table. An index of 0xFFFF (SHN_XINDEX) keeps the real index in section 0's sh_link.
    nameTable.clear();
    hasNameTable = false;
    nameTableSize = 0;
    // An e_shstrndx of 0 means there is no name table. Every name lookup then reports not found,
    // so read_kspu_kinds and read_opd find nothing.
    if (!sectionHeaders.empty() && hdr.e_shstrndx != 0) {
        std::uint32_t index = hdr.e_shstrndx;
        if (index == 0xFFFF) index = sectionHeaders[0].sh_link;
        // An index beyond the section headers, including one taken from sh_link, fails the load.
        if (index >= sectionHeaders.size()) return ELF_E_FILE_CORRUPTED;
        const ElfSectionHeader& sh = sectionHeaders[index];
        std::vector<std::uint8_t> block;
        if (!read_exact(sh.sh_offset, sh.sh_size, block)) return ELF_E_FILE_CORRUPTED;
        nameTable.assign(block.begin(), block.end());
        // The extra NUL makes a name that starts at any offset below nameTableSize end inside the
        // buffer, even if the section has no final NUL. nameTableSize stays the section size, so
        // section_name rejects the offset of the added byte.
        nameTable.push_back('\0');
        nameTableSize = sh.sh_size;
        hasNameTable = true;
    }

    // Kinds are reset on every load, and they must be known before build_sym_entries filters by
    // them.
    kspuSectionKinds.clear();
    kspuProgramKinds.clear();
    kspuKindsFromAddresses = false;
    // Runs after the name table is read, because read_kspu_kinds looks up .qm_info by name.
    if (is_kspu()) {
        const std::int32_t rc = read_kspu_kinds();
        if (rc != 0) return rc;
        // When .qm_info gave no kinds, each section's kind is derived from its unmasked address,
        // and then the kind bits are cleared from that address. The entry point is masked the same
        // way.
        if (kspuKindsFromAddresses) {
            hdr.e_entry = kspu_mask_address(hdr.e_entry);
            for (std::size_t i = 0; i < sectionHeaders.size(); ++i) {
                kspuSectionKinds.emplace(static_cast<std::uint32_t>(i),
                                         kspu_kind_of_address(sectionHeaders[i].sh_addr));
                sectionHeaders[i].sh_addr = kspu_mask_address(sectionHeaders[i].sh_addr);
            }
        }
    }

    // Runs after any KSPU masking. An entry point that is the address of an .opd descriptor is
    // replaced by the first 8-byte word of that descriptor.
    if (elf64 && hdr.e_machine == EM_POWER64) {
        read_opd();
        auto it = opdMap.find(hdr.e_entry);
        if (it != opdMap.end()) hdr.e_entry = it->second;
    }

    // Program headers.
    programHeaders.clear();
    // Entries are decoded at 56 or 32 bytes each. ELF32 stores p_flags after p_memsz, while ELF64
    // stores it right after p_type, which is why the field order differs.
    if (hdr.e_phoff != 0) {
        const std::uint64_t entry = elf64 ? 56 : 32;
        std::vector<std::uint8_t> block;
        if (!read_exact(hdr.e_phoff, entry * hdr.e_phnum, block)) return ELF_E_FILE_CORRUPTED;
        programHeaders.resize(hdr.e_phnum);
        for (std::size_t i = 0; i < hdr.e_phnum; ++i) {
            const std::uint8_t* s = block.data() + i * entry;
            ElfProgramHeader& ph = programHeaders[i];
            ph.p_type = u32(s);
            if (elf64) {
                ph.p_flags = u32(s + 4);
                ph.p_offset = u64(s + 8);
                ph.p_vaddr = u64(s + 16);
                ph.p_paddr = u64(s + 24);
                ph.p_filesz = u64(s + 32);
                ph.p_memsz = u64(s + 40);
                ph.p_align = u64(s + 48);
            } else {
                ph.p_offset = u32(s + 4);
                ph.p_vaddr = u32(s + 8);
                ph.p_paddr = u32(s + 12);
                ph.p_filesz = u32(s + 16);
                ph.p_memsz = u32(s + 20);
                ph.p_flags = u32(s + 24);
                ph.p_align = u32(s + 28);
            }
            // Program headers are read after read_kspu_kinds, so their address-derived kinds are
            // added here rather than in the section loop.
            if (is_kspu() && kspuKindsFromAddresses) {
                kspuProgramKinds.emplace(static_cast<std::uint32_t>(i), kspu_kind_of_address(ph.p_vaddr));
                ph.p_vaddr = kspu_mask_address(ph.p_vaddr);
                ph.p_paddr = kspu_mask_address(ph.p_paddr);
            }
        }
    }

    // Needs sections, names, program headers and KSPU kinds all in place, so it runs last, just
    // before the object is marked loaded.
    build_sym_entries();
    fill_absolute_relocation_types();
    isLoaded = true;
    return 0;
}

std::int32_t ElfFile::kspu_kind_of_address(std::uint64_t a)
{
    // Example: 0x02001000 has 0x02000000 in bits 24 to 27 and gives kind 1. A value of 0x03000000
    // there, or any address from 0x10000000 up, gives 4.
    if (a >= 0x10000000) return 4;
    switch (a & 0x0F000000) {
    case 0x01000000: return 0;
    case 0x02000000: return 1;
    case 0x04000000: return 2;
    case 0x08000000: return 3;
    default: return 4;
    }
}

std::uint64_t ElfFile::kspu_mask_address(std::uint64_t a)
{
    // Only addresses below 0x10000000 lose bits 24 and 25. Example: 0x02001000 becomes 0x00001000,
    // while 0x04001000 keeps its value.
    return a < 0x10000000 ? (a & ~std::uint64_t(0x03000000)) : a;
}

std::int32_t ElfFile::read_kspu_kinds()
{
    if (elfStream == nullptr) return QMV_E_POINTER;
    // Set first and cleared at the end only if a record gave some kind. A missing .qm_info or a
    // failed seek leaves remaining 0, so no record is read and load derives kinds from addresses.
    kspuKindsFromAddresses = true;
    std::uint64_t remaining = 0;
    if (const ElfSectionHeader* qm = section_by_name(".qm_info")) {
        if (elfStream->seek(qm->sh_offset)) remaining = qm->sh_size;
    }
    const std::size_t sectionCount = sectionHeaders.size();
    // One mark per section, then one per program header (counted from the header; they are read later).
    std::vector<bool> marks(sectionCount + (hdr.e_phoff != 0 ? hdr.e_phnum : 0), false);
    // Sections with no flags need no kind and start marked. The loop stops early once every
    // section and counted program header has a kind.
    for (std::size_t i = 0; i < sectionCount; ++i) marks[i] = sectionHeaders[i].sh_flags == 0;
    auto allMarked = [&] { return std::all_of(marks.begin(), marks.end(), [](bool b) { return b; }); };

    // Each record is a 4-byte length counting the whole record, a 1-byte kind and a payload, read
    // from the cursor left by the seek above.
    while (remaining != 0 && !allMarked()) {
        std::uint32_t length = 0;
        std::uint8_t kind = 0;
        if (!read_u32(length)) return ELF_E_FILE_CORRUPTED;
        // A zero length ends the records without error.
        if (length == 0) break;
        if (elfStream->read(&kind, 1) != 1) return ELF_E_FILE_CORRUPTED;
        // A record must hold its own length and kind and stay inside the section.
        if (length < 5 || length > remaining) return ELF_E_FILE_CORRUPTED;
        remaining -= length;
        std::uint64_t payload = length - 5;
        // Kinds 15 and 16 carry a 4-byte index and a 4-byte memory kind, for a section and a
        // program header respectively; other kinds are skipped whole. Example: length 13 with kind
        // 15 leaves payload 8, both words are read, and nothing is skipped.
        if (kind == 15 || kind == 16) {
            std::uint32_t index = 0, value = 0;
            if (payload < 8 || !read_u32(index) || !read_u32(value)) return ELF_E_FILE_CORRUPTED;
            payload -= 8;
            const std::int32_t memoryKind = static_cast<std::int32_t>(value);
            if (kind == 15) {
                // An out-of-range index is consumed but ignored. emplace keeps the first kind
                // given for an index.
                if (index < sectionCount) {
                    kspuSectionKinds.emplace(index, memoryKind);
                    marks[index] = true;
                }
            } else if (sectionCount + index < marks.size()) {
                kspuProgramKinds.emplace(index, memoryKind);
                marks[sectionCount + index] = true;
            }
        }
        // Skips whatever a record holds beyond the fields read, so the next length is read at the
        // record's end.
        if (payload != 0 && !elfStream->skip(payload)) return ELF_E_FILE_CORRUPTED;
    }
    // Any kind from a record turns address-derived kinds off, even if some sections got none;
    // section_kind then reports -1 for those.
    if (!kspuSectionKinds.empty() || !kspuProgramKinds.empty()) kspuKindsFromAddresses = false;
    return 0;
}

std::int32_t ElfFile::read_opd()
{
    // The map is filled only once, and any later load reuses it.
    if (!opdMap.empty()) return 0;
    const ElfSectionHeader* opd = section_by_name(".opd");
    if (opd == nullptr) return 0;
    // Each descriptor is 24 bytes, so a size that is not a multiple of 24, or a section with no
    // file bytes, is rejected.
    if (opd->sh_size % 24 != 0 || opd->sh_type == kShtNobits) return ELF_E_FILE_CORRUPTED;
    std::vector<std::uint8_t> block;
    if (!read_exact(opd->sh_offset, opd->sh_size, block)) return ELF_E_FILE_CORRUPTED;
    // Keys are descriptor addresses (sh_addr plus 24 per entry), and values are the first 8-byte
    // word of each descriptor. Example: sh_addr 0x10000 gives keys 0x10000, 0x10018 and 0x10030.
    for (std::uint64_t i = 0; i * 24 < block.size(); ++i)
        opdMap.emplace(opd->sh_addr + 24 * i, u64(block.data() + 24 * i));
    return 0;
}

void ElfFile::build_sym_entries()
{
    symEntries.clear();
    // For either PowerPC machine, bit 0x10000000 in a header's flags adds Vle to the range.
    const bool power = hdr.e_machine == EM_POWER32 || hdr.e_machine == EM_POWER64;
    // When any program headers exist, they alone define the ranges and sections are not consulted.
    if (!programHeaders.empty()) {
        for (std::size_t i = 0; i < programHeaders.size(); ++i) {
            if (is_kspu()) {
                const std::int32_t kind = program_header_kind(static_cast<std::uint32_t>(i));
                // On KSPU only kinds 0, 1 and 4 become ranges, so an unknown kind (-1) is left out
                // too.
                if (kind != 0 && kind != 1 && kind != 4) continue;
            }
            const ElfProgramHeader& ph = programHeaders[i];
            ElfSymEntry e;
            e.address = ph.p_vaddr;
            e.size = ph.p_memsz;
            e.index = static_cast<std::int32_t>(i);
            e.fileOffset = ph.p_offset;
            e.fileSize = ph.p_filesz;
            // Bit 0 of p_flags is PF_X. The value 9 is Code|FromProgramHeader and 10 is
            // Data|FromProgramHeader.
            e.flags = (ph.p_flags & 1) ? 9 : 10;
            if (power && (ph.p_flags & 0x10000000)) e.flags |= ElfSymEntry::Vle;
            e.name = " ";
            symEntries.push_back(std::move(e));
        }
        return;
    }
    // Without program headers, ranges come from sections only for relocatable objects (e_type 1).
    if (hdr.e_type != 1 || sectionHeaders.empty()) return;

    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < sectionHeaders.size(); ++i) {
        if (!(sectionHeaders[i].sh_flags & kShfAlloc)) continue;
        if (is_kspu()) {
            const std::int32_t kind = section_kind(static_cast<std::uint32_t>(i));
            if (kind != 0 && kind != 1 && kind != 4) continue;
        }
        chosen.push_back(i);
    }
    // relocLayoutBase becomes the highest end among sections that have an address, and sections at
    // address 0 are counted.
    relocLayoutBase = 0;
    std::size_t atZero = 0;
    for (std::size_t i : chosen) {
        const ElfSectionHeader& sh = sectionHeaders[i];
        if (sh.sh_addr != 0) relocLayoutBase = std::max(relocLayoutBase, sh.sh_addr + sh.sh_size);
        else ++atZero;
    }
    // Only two or more sections at 0 would overlap, so only then are they laid out after
    // relocLayoutBase; a single one keeps address 0.
    relocLayout = atZero >= 2;
    std::uint64_t cursor = relocLayoutBase;
    for (std::size_t i : chosen) {
        const ElfSectionHeader& sh = sectionHeaders[i];
        ElfSymEntry e;
        e.address = sh.sh_addr;
        // Each section at 0 is placed at the next multiple of its alignment, with 0 treated as 1.
        // Example: with base 0x120, a section of size 0x32 and align 4 goes to 0x120 and moves the
        // cursor to 0x152, and a following section with align 8 goes to 0x158.
        if (relocLayout && sh.sh_addr == 0) {
            const std::uint64_t align = sh.sh_addralign == 0 ? 1 : sh.sh_addralign;
            const std::uint64_t rem = cursor % align;
            e.address = rem == 0 ? cursor : cursor + (align - rem);
            cursor = e.address + sh.sh_size;
        }
        e.size = sh.sh_size;
        e.index = static_cast<std::int32_t>(i);
        e.fileOffset = sh.sh_offset;
        // SHT_NOBITS sections occupy memory but have no file bytes.
        e.fileSize = sh.sh_type == kShtNobits ? 0 : sh.sh_size;
        // SHF_EXECINSTR picks between 5 (Code|FromSection) and 6 (Data|FromSection).
        e.flags = (sh.sh_flags & kShfExecinstr) ? 5 : 6;
        if (power && (sh.sh_flags & 0x10000000)) e.flags |= ElfSymEntry::Vle;
        const char* name = section_name(static_cast<std::uint32_t>(i));
        // A name offset out of range gives an empty name. Without a name table, every range is
        // named by one space, as program-header ranges are.
        e.name = hasNameTable ? (name ? name : "") : " ";
        symEntries.push_back(std::move(e));
    }
}

void ElfFile::fill_absolute_relocation_types()
{
    // Machines not listed keep an empty set.
    absRelocTypes.clear();
    switch (hdr.e_machine) {
    case EM_POWER32: absRelocTypes = {1, 20, 24}; break;
    case EM_POWER64:
        absRelocTypes = {1, 20, 24};
        // The extra types are added only for ELF64 images.
        if (elf64) absRelocTypes.insert({38, 43});
        break;
    case EM_ARM_MACHINE: absRelocTypes = {2, 21}; break;
    case EM_AARCH64_MACHINE: absRelocTypes = {257, 258, 1025}; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Lookups

bool ElfFile::has_overlays() const
{
    // Either section name is enough.
    return section_index(".debug_overlay") >= 0 || section_index(".ovltab") >= 0;
}

bool ElfFile::has_dwarf() const
{
    // Both sections must be present.
    return section_index(".debug_info") >= 0 && section_index(".debug_abbrev") >= 0;
}

std::int32_t ElfFile::section_index(const char* name) const
{
    // A linear scan that returns the first match. Sections whose name offset is out of range are
    // passed over.
    if (name == nullptr || !hasNameTable) return -1;
    for (std::size_t i = 0; i < sectionHeaders.size(); ++i) {
        const char* n = section_name(static_cast<std::uint32_t>(i));
        if (n != nullptr && std::strcmp(n, name) == 0) return static_cast<std::int32_t>(i);
    }
    return -1;
}

const ElfSectionHeader* ElfFile::section_by_name(const char* name) const
{
    const std::int32_t i = section_index(name);
    // The pointer refers into sectionHeaders and stays valid only until the next load rebuilds
    // that vector.
    return i < 0 ? nullptr : &sectionHeaders[static_cast<std::size_t>(i)];
}

const char* ElfFile::section_name(std::uint32_t index) const
{
    if (!hasNameTable || index >= sectionHeaders.size()) return nullptr;
    const std::uint32_t offset = sectionHeaders[index].sh_name;
    if (offset >= nameTableSize) return nullptr;
    return nameTable.data() + offset;
}

std::int32_t ElfFile::section_header(std::uint32_t index, ElfSectionHeader& out) const
{
    if (index >= sectionHeaders.size()) return QMV_E_INVALIDARG;
    out = sectionHeaders[index];
    return 0;
}

std::int32_t ElfFile::sym_entry(std::uint32_t index, ElfSymEntry& out) const
{
    if (index >= symEntries.size()) return QMV_E_INVALIDARG;
    out = symEntries[index];
    return 0;
}

const ElfSymEntry* ElfFile::sym_entry_for_index(std::int32_t index) const
{
    for (const ElfSymEntry& e : symEntries) {
        // Linear search that returns the first range built from that section or program header
        // index.
        if (e.index == index) return &e;
    }
    return nullptr;
}

bool ElfFile::is_code_address(std::uint64_t address) const
{
    for (const ElfSymEntry& e : symEntries) {
        // Testing address - e.address < e.size avoids overflow in e.address + e.size. A zero-size
        // range never matches, and the first matching Code range decides.
        if ((e.flags & ElfSymEntry::Code) && address >= e.address && address - e.address < e.size)
            return e.index != -1;
    }
    return false;
}

std::int32_t ElfFile::section_kind(std::uint32_t index) const
{
    auto it = kspuSectionKinds.find(index);
    return it == kspuSectionKinds.end() ? -1 : it->second;
}

std::int32_t ElfFile::program_header_kind(std::uint32_t index) const
{
    auto it = kspuProgramKinds.find(index);
    return it == kspuProgramKinds.end() ? -1 : it->second;
}

bool ElfFile::kspu_kind_accepts(std::int32_t kind, std::uint32_t wanted) const
{
    if (!is_kspu()) return true;
    // Kind 0 needs code (bit 0), and kinds 1 and 4 need data (bit 1). Every other kind, including
    // -1 for unknown, is refused.
    if (kind == 0) return (wanted & 1) != 0;
    if (kind == 1 || kind == 4) return (wanted & 2) != 0;
    return false;
}

bool ElfFile::section_accepts(std::uint32_t sectionIndex, std::uint32_t wanted) const
{
    // SHN_ABS symbols belong to no section, so they are accepted before the range check, which
    // would refuse 0xFFF1.
    if (sectionIndex == kShnAbs) return true;
    if (sectionIndex >= sectionHeaders.size()) return false;
    // Only sections with SHF_ALLOC are accepted.
    if (!(sectionHeaders[sectionIndex].sh_flags & kShfAlloc)) return false;
    return kspu_kind_accepts(section_kind(sectionIndex), wanted);
}

// ---------------------------------------------------------------------------------------------------------------
// Raw reads

std::uint8_t* ElfFile::read_block(std::uint64_t offset, std::uint64_t length, bool& owned)
{
    owned = false;
    // A zero length gives null with owned false, just as a failure does.
    if (elfStream == nullptr || length == 0) return nullptr;
    const std::uint64_t fileLength = elfStream->length();
    if (offset > fileLength || length > fileLength - offset) return nullptr;
    try {
        // owned is set before the allocation and cleared on every path that returns null. It is
        // therefore true only with a block the caller must pass to release_block.
        owned = true;
        std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[static_cast<std::size_t>(length)]);
        if (elfStream->read_at(offset, block.get(), length) != length) {
            owned = false;
            return nullptr;
        }
        return block.release();
    } catch (...) {
        owned = false;
        return nullptr;
    }
}

std::int32_t ElfFile::release_block(std::uint8_t* block, bool owned)
{
    // Refuses a block not marked owned, so a null from a failed read_block is never deleted.
    if (!owned) return QMV_E_INVALIDARG;
    delete[] block;
    return 0;
}

std::int32_t ElfFile::read_section(const char* name, std::uint8_t*& data, std::uint64_t& size,
                                   std::uint64_t& fileOffset)
{
    data = nullptr;
    size = 0;
    fileOffset = 0;
    const ElfSectionHeader* sh = section_by_name(name);
    if (sh == nullptr) return QMV_E_INVALIDARG;
    bool owned = false;
    data = read_block(sh->sh_offset, sh->sh_size, owned);
    // Every null from read_block reports QMV_E_OUTOFMEMORY, including a section outside the file
    // or one of size 0.
    if (data == nullptr) return QMV_E_OUTOFMEMORY;
    size = sh->sh_size;
    fileOffset = sh->sh_offset;
    return 0;
}

bool ElfFile::section_bytes(const char* name, std::vector<std::uint8_t>& out, std::uint64_t* fileOffset)
{
    out.clear();
    const ElfSectionHeader* sh = section_by_name(name);
    if (sh == nullptr || elfStream == nullptr) return false;
    if (fileOffset) *fileOffset = sh->sh_offset;
    // A section with no file bytes succeeds with out empty, and its offset is still reported.
    if (sh->sh_type == kShtNobits) return true;
    // The mutex is recursive, so a caller that already holds it can call this too.
    std::lock_guard<std::recursive_mutex> guard(elfStream->mutex);
    return read_exact(sh->sh_offset, sh->sh_size, out);
}

bool ElfFile::section_view(const char* name, const std::uint8_t*& data, std::uint64_t& size,
                           std::uint64_t* fileOffset)
{
    data = nullptr;
    size = 0;
    const ElfSectionHeader* sh = section_by_name(name);
    if (sh == nullptr || elfStream == nullptr) return false;
    if (fileOffset) *fileOffset = sh->sh_offset;
    if (sh->sh_type == kShtNobits || sh->sh_size == 0) return true;
    // No lock is taken because view moves no cursor. The pointer stays valid until the stream is
    // closed.
    data = elfStream->view(sh->sh_offset, sh->sh_size);
    if (data == nullptr) return false;
    size = sh->sh_size;
    return true;
}

std::uint64_t ElfFile::seek_section(const char* name)
{
    const ElfSectionHeader* sh = section_by_name(name);
    // Returns 0 both on failure and for an empty section. On success the cursor sits at the
    // section start, ready for plain reads.
    if (sh == nullptr || elfStream == nullptr || !elfStream->seek(sh->sh_offset)) return 0;
    return sh->sh_size;
}

const char* ElfFile::intern(const char* text)
{
    if (text == nullptr) return nullptr;
    try {
        // A std::set node never moves, so each returned pointer stays valid as later strings are
        // added. Equal text returns the copy already stored.
        return interned.emplace(text).first->c_str();
    } catch (...) {
        // A failed allocation yields null.
        return nullptr;
    }
}

}  // namespace internal
}  // namespace ryn
