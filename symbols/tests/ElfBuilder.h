/*
 * Builds ELF files in memory for tests. Bytes writes integers in a chosen byte order, and Section
 * and Segment describe the parts of an image. Image::build lays out the ELF header, the program
 * headers, each section's data at 8-byte alignment, a generated .shstrtab and the section header
 * table. Section indices are shifted by one for the leading null section, and segment offsets are
 * used as given, so a caller has to place them against the built layout. symbol writes one
 * symbol-table entry for either ELF class.
 */
#pragma once
// Builds small ELF images in memory for the edge cases that no compiler produces on request (byte orders, KSPU
// memory kinds, ".opd" descriptors, vendor records, damaged headers).
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace elfbuild {

class Bytes {
public:
    explicit Bytes(bool bigEndian) : big(bigEndian) {}
    Bytes& u8(std::uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return put(v, 2); }
    Bytes& u32(std::uint32_t v) { return put(v, 4); }
    Bytes& u64(std::uint64_t v) { return put(v, 8); }
    Bytes& text(const std::string& s, bool nul = true)
    {
        data.insert(data.end(), s.begin(), s.end());
        if (nul) data.push_back(0);
        return *this;
    }
    // ELF word fields are 8 bytes in 64-bit images and truncated to 4 otherwise.
    Bytes& word(bool is64, std::uint64_t v) { return is64 ? u64(v) : u32(static_cast<std::uint32_t>(v)); }
    std::vector<std::uint8_t> data;

private:
    // Big-endian writes the most significant byte first: u32(0x11223344) gives 11 22 33 44, and
    // little-endian gives 44 33 22 11.
    Bytes& put(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) {
            const int shift = big ? (n - 1 - i) * 8 : i * 8;
            data.push_back(static_cast<std::uint8_t>(v >> shift));
        }
        return *this;
    }
    bool big;
};

// The defaults describe an SHT_PROGBITS section with no flags.
struct Section {
    std::string name;
    std::uint32_t type = 1;
    std::uint64_t flags = 0;
    std::uint64_t addr = 0;
    std::uint64_t align = 1;
    std::uint32_t link = 0;
    std::uint32_t info = 0;
    std::uint64_t entsize = 0;
    std::vector<std::uint8_t> bytes;
    std::uint64_t nobitsSize = 0;  // size of a SHT_NOBITS section
};

struct Segment {
    // PT_LOAD, readable and executable (PF_R | PF_X = 5).
    std::uint32_t type = 1;
    std::uint32_t flags = 5;
    std::uint64_t vaddr = 0;
    std::uint64_t filesz = 0;
    std::uint64_t memsz = 0;
    std::uint64_t offset = 0;
};

struct Image {
    bool is64 = true;
    bool big = false;
    // Non-zero values are written as they are, so a test can produce a header whose class or byte
    // order disagrees with the layout.
    std::uint8_t eiData = 0;   // 0: from `big`
    std::uint8_t eiClass = 0;  // 0: from `is64`
    // ET_EXEC for EM_X86_64.
    std::uint16_t type = 2;
    std::uint16_t machine = 62;
    std::uint32_t flags = 0;
    std::uint64_t entry = 0;
    std::vector<Section> sections;  // index 0 (the null section) is added in front
    std::vector<Segment> segments;
    // A negative value means the index of the generated .shstrtab, which is always the last
    // section.
    int shstrndxOverride = -1;

    Bytes bytes() const { return Bytes(big); }

    // Index a section will have in the image (the null section comes first).
    static std::uint32_t index_of(std::size_t position) { return static_cast<std::uint32_t>(position + 1); }

    std::vector<std::uint8_t> build() const
    {
        // Sizes of the ELF header and of each section and program header entry for the class.
        const std::uint64_t ehsize = is64 ? 64 : 52, shent = is64 ? 64 : 40, phent = is64 ? 56 : 32;
        std::vector<Section> all;
        all.push_back(Section{});
        all.back().type = 0;
        all.insert(all.end(), sections.begin(), sections.end());
        Section shstr;
        shstr.name = ".shstrtab";
        shstr.type = 3;
        std::vector<std::uint32_t> nameOffsets;
        Bytes names(big);
        // A leading NUL makes offset 0 the empty name, which every unnamed section uses.
        names.u8(0);
        for (Section& s : all) {
            nameOffsets.push_back(s.name.empty() ? 0 : static_cast<std::uint32_t>(names.data.size()));
            if (!s.name.empty()) names.text(s.name);
        }
        nameOffsets.push_back(static_cast<std::uint32_t>(names.data.size()));
        names.text(shstr.name);
        shstr.bytes = names.data;
        all.push_back(shstr);

        // Room for the ELF header and program headers is zeroed first and filled last, once the
        // section header offset is known.
        std::vector<std::uint8_t> out(ehsize + phent * segments.size(), 0);
        std::vector<std::uint64_t> offsets;
        for (const Section& s : all) {
            while (out.size() % 8) out.push_back(0);
            offsets.push_back(out.size());
            out.insert(out.end(), s.bytes.begin(), s.bytes.end());
        }
        while (out.size() % 8) out.push_back(0);
        const std::uint64_t shoff = out.size();
        Bytes sh(big);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Section& s = all[i];
            // SHT_NOBITS (8) reports nobitsSize rather than its byte count.
            const std::uint64_t size = s.type == 8 ? s.nobitsSize : s.bytes.size();
            sh.u32(nameOffsets[i]).u32(s.type);
            // The null section keeps offset 0; every other section points at its aligned data.
            sh.word(is64, s.flags).word(is64, s.addr).word(is64, i == 0 ? 0 : offsets[i]).word(is64, size);
            sh.u32(s.link).u32(s.info).word(is64, s.align).word(is64, s.entsize);
        }
        out.insert(out.end(), sh.data.begin(), sh.data.end());

        Bytes eh(big);
        eh.u8(0x7f).text("ELF", false);
        // Class 2 means 64-bit and data 2 means big-endian; ELF version 1 follows.
        eh.u8(eiClass ? eiClass : (is64 ? 2 : 1)).u8(eiData ? eiData : (big ? 2 : 1)).u8(1);
        while (eh.data.size() < 16) eh.u8(0);
        // The program header offset is ehsize only when there are segments, and 0 otherwise.
        eh.u16(type).u16(machine).u32(1).word(is64, entry).word(is64, segments.empty() ? 0 : ehsize);
        eh.word(is64, shoff).u32(flags).u16(static_cast<std::uint16_t>(ehsize)).u16(static_cast<std::uint16_t>(phent));
        eh.u16(static_cast<std::uint16_t>(segments.size())).u16(static_cast<std::uint16_t>(shent));
        eh.u16(static_cast<std::uint16_t>(all.size()));
        eh.u16(static_cast<std::uint16_t>(shstrndxOverride >= 0 ? shstrndxOverride : all.size() - 1));
        std::copy(eh.data.begin(), eh.data.end(), out.begin());

        Bytes ph(big);
        for (const Segment& g : segments) {
            // 64-bit headers put flags second, while 32-bit headers put them after memsz;
            // alignment is 8 in both.
            if (is64) {
                ph.u32(g.type).u32(g.flags).u64(g.offset).u64(g.vaddr).u64(g.vaddr).u64(g.filesz).u64(g.memsz).u64(8);
            } else {
                ph.u32(g.type).u32(static_cast<std::uint32_t>(g.offset)).u32(static_cast<std::uint32_t>(g.vaddr));
                ph.u32(static_cast<std::uint32_t>(g.vaddr)).u32(static_cast<std::uint32_t>(g.filesz));
                ph.u32(static_cast<std::uint32_t>(g.memsz)).u32(g.flags).u32(8);
            }
        }
        std::copy(ph.data.begin(), ph.data.end(), out.begin() + static_cast<std::ptrdiff_t>(ehsize));
        return out;
    }

    // Writes the image under the build directory and returns its path.
    std::string write(const std::string& name) const
    {
        const std::string path = std::string(KT9_BINARY_DIR) + "/" + name;
        const std::vector<std::uint8_t> b = build();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                    static_cast<std::streamsize>(b.size()));
        return path;
    }
};

// One symbol-table entry in the image's class and byte order.
inline void symbol(Bytes& table, bool is64, std::uint32_t name, std::uint64_t value, std::uint64_t size,
                   std::uint8_t info, std::uint16_t shndx)
{
    // The 64-bit entry orders name, info, other, shndx, value, size; the 32-bit entry orders name,
    // value, size, info, other, shndx, with other always 0.
    if (is64) {
        table.u32(name).u8(info).u8(0).u16(shndx).u64(value).u64(size);
    } else {
        table.u32(name).u32(static_cast<std::uint32_t>(value)).u32(static_cast<std::uint32_t>(size));
        table.u8(info).u8(0).u16(shndx);
    }
}

}  // namespace elfbuild
