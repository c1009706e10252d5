// The ELF reader's rules on images made to order: byte orders, relocatable layout, ".opd", KSPU memory kinds,
// vendor records, version names, Arm REL addends and damaged headers.
#include <gtest/gtest.h>

#include <mutex>

#include "ElfBuilder.h"
#include "symbols/ElfFile.h"
#include "symbols/SymDatabase.h"
#include "symbols/SymbolIndex.h"

using namespace ryn::internal;

namespace {

// Builds small ELF images in memory with the elfbuild helpers, writes each to a file, loads it
// through ElfStream and ElfFile, and checks what the reader derives from it. The checks cover
// class and byte order, address ranges, relocatable layout, ".opd" descriptors, KSPU memory kinds,
// ".qm_info" vendor records, version-suffixed dynamic names, dynamic and Arm relocations, and the
// SymDatabase symbol index. The helpers load, alloc, sample, kspu_object and versioned make the
// images; load returns stream and reader together so the reader's pointer to its stream stays
// valid. Calls such as ElfFile::load, load_relocations and SymDatabase::load run with the stream's
// recursive mutex held, and a relocation query made before load_dynamic fails.
struct Loaded {
    ElfStream stream;
    // Declared after stream, so stream is constructed first and elf can take its address; because
    // Loaded lives behind a unique_ptr, the pair never moves once elf points at stream.
    ElfFile elf{&stream};
    // Stays -1 until load stores ElfFile::load's result; 0 means the image loaded.
    std::int32_t rc = -1;
};

// Writes the image under the given file name and opens the path Image::write returns. It then runs
// ElfFile::load with the stream's mutex held. A failed open only records a test failure and the
// load still runs, so rc then carries the reader's own error code.
std::unique_ptr<Loaded> load(const elfbuild::Image& image, const std::string& name)
{
    auto l = std::make_unique<Loaded>();
    EXPECT_TRUE(l->stream.open(image.write(name)));
    std::lock_guard<std::recursive_mutex> guard(l->stream.mutex);
    l->rc = l->elf.load();
    return l;
}

// Makes an allocated section of size bytes, each 0xAB. By the ELF flag bits, 6 is
// SHF_ALLOC|SHF_EXECINSTR for code and 3 is SHF_WRITE|SHF_ALLOC for data.
elfbuild::Section alloc(const std::string& name, std::uint64_t addr, std::uint64_t size, std::uint64_t align, bool code)
{
    elfbuild::Section s;
    s.name = name;
    s.flags = code ? 6 : 3;
    s.addr = addr;
    s.align = align;
    s.bytes.assign(size, 0xAB);
    return s;
}

// The image the byte-order test loads in each class and byte order: entry 0x1000, a code and a
// data section with matching PT_LOAD (type 1) segments, a non-allocated ".comment" section and a
// PT_NOTE segment.
elfbuild::Image sample(bool is64, bool big)
{
    elfbuild::Image img;
    img.is64 = is64;
    img.big = big;
    img.machine = 20;
    img.entry = 0x1000;
    img.sections.push_back(alloc(".text", 0x1000, 0x40, 4, true));
    img.sections.push_back(alloc(".data", 0x2000, 0x10, 8, false));
    elfbuild::Section note;
    note.name = ".comment";
    note.bytes = {'x', 0};
    img.sections.push_back(note);
    img.segments.push_back(elfbuild::Segment{1, 5, 0x1000, 0x40, 0x40, 0x100});
    // The data segment carries the 0x10000000 flag, which the reader turns into the 0x10 bit of
    // that range's flags below.
    img.segments.push_back(elfbuild::Segment{1, 6 | 0x10000000, 0x2000, 0x10, 0x20, 0x200});
    img.segments.push_back(elfbuild::Segment{4, 4, 0, 0, 0, 0});  // PT_NOTE
    return img;
}

TEST(ElfEdgeCases, ByteOrderAndClassGiveTheSameModel)
{
    struct Case {
        bool is64, big;
        std::uint8_t eiData, eiClass;
    };
    // The first four cases cover each class and byte order. The last two store odd identification
    // bytes, 7 as the data byte of a big-endian image and 9 as the class byte of a 32-bit image,
    // and must read the same as the plain cases.
    const Case cases[] = {{true, false, 0, 0}, {true, true, 0, 0},   {false, false, 0, 0},
                          {false, true, 0, 0}, {false, true, 7, 0}, {false, true, 0, 9}};
    // The 64-bit little-endian image is the yardstick: whatever the class or byte order, section
    // names, addresses, sizes and flags, and range addresses and sizes, must match it.
    auto reference = load(sample(true, false), "order_ref.elf");
    ASSERT_EQ(reference->rc, 0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        elfbuild::Image img = sample(c.is64, c.big);
        img.eiData = c.eiData;    // any value but 1 reads as big-endian
        img.eiClass = c.eiClass;  // any value but 2 reads as 32-bit
        auto l = load(img, "order_" + std::to_string(n++) + ".elf");
        ASSERT_EQ(l->rc, 0);
        EXPECT_EQ(l->elf.is64(), c.is64);
        EXPECT_EQ(l->elf.big_endian(), c.big);
        EXPECT_EQ(l->elf.header().e_entry, 0x1000u);
        EXPECT_EQ(l->elf.machine(), 20);
        ASSERT_EQ(l->elf.sections().size(), reference->elf.sections().size());
        for (std::uint32_t i = 0; i < l->elf.sections().size(); ++i) {
            EXPECT_STREQ(l->elf.section_name(i), reference->elf.section_name(i));
            EXPECT_EQ(l->elf.sections()[i].sh_addr, reference->elf.sections()[i].sh_addr);
            EXPECT_EQ(l->elf.sections()[i].sh_size, reference->elf.sections()[i].sh_size);
            EXPECT_EQ(l->elf.sections()[i].sh_flags, reference->elf.sections()[i].sh_flags);
        }
        // Three ranges, one per program header including the PT_NOTE one. Range flags are 9 for
        // the executable segment and 10 otherwise, with 0x10 added for the segment carrying the
        // VLE flag. Each range's name is a single blank.
        ASSERT_EQ(l->elf.sym_entry_count(), 3u);
        const std::int32_t flags[] = {9, 10 | 0x10, 10};  // the VLE bit of a Power segment
        for (std::uint32_t i = 0; i < 3; ++i) {
            ElfSymEntry e;
            ASSERT_EQ(l->elf.sym_entry(i, e), 0);
            EXPECT_EQ(e.flags, flags[i]);
            EXPECT_EQ(e.name, " ");
            EXPECT_EQ(e.address, reference->elf.sym_entries()[i].address);
            EXPECT_EQ(e.size, reference->elf.sym_entries()[i].size);
        }
        // 0x1010 lies inside .text (0x1000 to 0x1040); 0x2000 starts .data, which is not code.
        EXPECT_TRUE(l->elf.is_code_address(0x1010));
        EXPECT_FALSE(l->elf.is_code_address(0x2000));

        // Power code kinds come from the ranges: Book E, VLE for the range with the VLE flag.
        SymDatabase db(&l->elf);
        {
            std::lock_guard<std::recursive_mutex> guard(l->stream.mutex);
            ASSERT_EQ(db.load(), 0);
        }
        std::int32_t kind = -1;
        const std::uint64_t addresses[] = {0x1004, 0x2004};
        // code_kind_at takes a pointer to the address and writes the kind through its second
        // argument. 0x1004 falls in the first range and 0x2004 in the second.
        ASSERT_EQ(db.code_kind_at(&addresses[0], kind), 0);
        EXPECT_EQ(kind, 1);
        ASSERT_EQ(db.code_kind_at(&addresses[1], kind), 0);
        EXPECT_EQ(kind, 2);
        // The image has no symbol table, so the only entry is the placeholder made for its single
        // executable range.
        ASSERT_EQ(db.functions_by_address().size(), 1u);  // no symbols: one "(AsmSection)" per code range
        EXPECT_STREQ(db.functions_by_address().begin()->second->name, "(AsmSection)");
    }
}

TEST(ElfEdgeCases, RelocatableLayoutPlacesZeroAddressSections)
{
    elfbuild::Image img;
    // Type 1 is ET_REL, which makes the reader consider a layout for zero-address sections.
    img.type = 1;
    img.sections.push_back(alloc(".text", 0, 6, 4, true));
    img.sections.push_back(alloc(".data", 0, 8, 16, false));
    img.sections.push_back(alloc(".rodata", 0, 3, 1, false));
    img.sections.push_back(alloc(".fixed", 0x100, 0x20, 4, false));
    auto l = load(img, "layout.o");
    ASSERT_EQ(l->rc, 0);
    EXPECT_TRUE(l->elf.relocatable_layout());
    // Worked layout: .fixed ends at 0x100 + 0x20 = 0x120, the base. .text (align 4) goes to 0x120
    // and ends at 0x126. .data (align 16) rounds up to 0x130 and ends at 0x138. .rodata (align 1)
    // follows at 0x138, and .fixed keeps 0x100.
    EXPECT_EQ(l->elf.layout_base(), 0x120u);
    ASSERT_EQ(l->elf.sym_entry_count(), 4u);
    const std::uint64_t expected[] = {0x120, 0x130, 0x138, 0x100};
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(l->elf.sym_entries()[i].address, expected[i]) << i;
    // Range flags are 5 for a code section and 6 for a data section, the same split the fixture
    // test rebuilds from SHF_EXECINSTR.
    EXPECT_EQ(l->elf.sym_entries()[0].flags, 5);
    EXPECT_EQ(l->elf.sym_entries()[1].flags, 6);

    // Only one section sits at address 0 here, so no layout is applied and .text keeps address 0.
    elfbuild::Image single;
    single.type = 1;
    single.sections.push_back(alloc(".text", 0, 6, 4, true));
    single.sections.push_back(alloc(".fixed", 0x100, 0x20, 4, false));
    auto s = load(single, "layout_single.o");
    ASSERT_EQ(s->rc, 0);
    EXPECT_FALSE(s->elf.relocatable_layout());
    EXPECT_EQ(s->elf.sym_entries()[0].address, 0u);
}

TEST(ElfEdgeCases, PowerDescriptorsReplaceEntryAndSymbolValues)
{
    elfbuild::Image img;
    img.machine = 21;
    img.big = true;
    img.entry = 0x20018;  // the second descriptor
    elfbuild::Section opd;
    opd.name = ".opd";
    opd.flags = 3;
    opd.addr = 0x20000;
    elfbuild::Bytes d = img.bytes();
    // Two 24-byte descriptors of three 64-bit words each. The first word is the code address the
    // reader substitutes: 0x10000 for the descriptor at 0x20000, 0x10040 for the one at 0x20018.
    d.u64(0x10000).u64(0x28000).u64(0).u64(0x10040).u64(0x28000).u64(0);
    opd.bytes = d.data;
    img.sections.push_back(alloc(".text", 0x10000, 0x80, 4, true));
    img.sections.push_back(opd);
    elfbuild::Bytes names = img.bytes();
    // Offset 0 is the empty name, so "f" sits at offset 1, the name offset of symbol 1 below.
    names.u8(0).text("f");
    elfbuild::Bytes syms = img.bytes();
    elfbuild::symbol(syms, true, 0, 0, 0, 0, 0);
    elfbuild::symbol(syms, true, 1, 0x20018, 0x40, 0x12, 2);  // global function whose value is a descriptor
    elfbuild::Section symtab;
    symtab.name = ".symtab";
    symtab.type = 2;
    symtab.bytes = syms.data;
    // sh_link 4 names .strtab, counting .text 1, .opd 2, .symtab 3 and .strtab 4 after the null
    // section.
    symtab.link = 4;
    elfbuild::Section strtab;
    strtab.name = ".strtab";
    strtab.type = 3;
    strtab.bytes = names.data;
    img.sections.push_back(symtab);
    img.sections.push_back(strtab);
    auto l = load(img, "opd.elf");
    ASSERT_EQ(l->rc, 0);
    // e_entry 0x20018 falls on the second descriptor, so its first word, 0x10040, replaces it.
    EXPECT_EQ(l->elf.header().e_entry, 0x10040u);
    ASSERT_EQ(l->elf.load_symtab(), 0);
    ElfSymbol sym;
    ASSERT_EQ(l->elf.static_symbol(1, sym), 0);
    // The symbol value passes through the same lookup: 0x20018 becomes 0x10040.
    EXPECT_EQ(sym.value, 0x10040u);
}

// A 32-bit relocatable object for machine 190 whose three sections sit at addresses with bit 24,
// bit 26 and bit 25 set. The trailing comments name the memory kind each bit stands for in the
// checks below.
elfbuild::Image kspu_object()
{
    elfbuild::Image img;
    img.machine = 190;
    img.type = 1;
    img.is64 = false;
    img.sections.push_back(alloc(".prog", 0x01000100, 0x40, 4, true));  // program memory
    img.sections.push_back(alloc(".xmem", 0x04000200, 0x40, 4, false));  // ignored memory
    img.sections.push_back(alloc(".dmem", 0x02000300, 0x40, 4, false));  // data memory
    return img;
}

TEST(ElfEdgeCases, KspuMemoryKindsFromAddressesOrVendorRecords)
{
    auto l = load(kspu_object(), "kspu.o");
    ASSERT_EQ(l->rc, 0);
    // With no ".qm_info" the kinds come from the address bits: section 1 (bit 24) gets kind 0,
    // section 2 (bit 26) kind 2 and section 3 (bit 25) kind 1.
    EXPECT_TRUE(l->elf.kinds_from_addresses());
    EXPECT_EQ(l->elf.section_kind(1), 0);
    EXPECT_EQ(l->elf.section_kind(2), 2);
    EXPECT_EQ(l->elf.section_kind(3), 1);
    EXPECT_EQ(l->elf.sections()[1].sh_addr, 0x100u);        // bits 24 and 25 cleared
    EXPECT_EQ(l->elf.sections()[2].sh_addr, 0x04000200u);   // bit 26 stays
    ASSERT_EQ(l->elf.sym_entry_count(), 2u);                // the ignored memory gets no range
    EXPECT_EQ(l->elf.sym_entries()[0].address, 0x100u);
    // The second range belongs to section 3, .dmem, since .xmem was skipped.
    EXPECT_EQ(l->elf.sym_entries()[1].index, 3);
    // section_accepts does not use section_kind's numbers. Program memory section 1 takes 1 but
    // not 2, data memory section 3 takes 2, the ignored section 2 does not take 3, and the
    // absolute index takes 0.
    EXPECT_TRUE(l->elf.section_accepts(1, 1));
    EXPECT_FALSE(l->elf.section_accepts(1, 2));
    EXPECT_TRUE(l->elf.section_accepts(3, 2));
    EXPECT_FALSE(l->elf.section_accepts(2, 3));
    EXPECT_TRUE(l->elf.section_accepts(kShnAbs, 0));

    // Records of ".qm_info" name the kinds: the unlisted sections get no range and nothing is masked.
    elfbuild::Image listed = kspu_object();
    elfbuild::Bytes records = listed.bytes();
    // A record length counts its own 5-byte head, a 4-byte length plus a 1-byte kind, so 13 = 5 +
    // 4 + 4.
    records.u32(13).u8(15).u32(1).u32(0);                        // section 1: program memory
    records.u32(9).u8(99).u32(0);                                // unknown kind, skipped
    // The list closes with a zero length word.
    records.u32(0);
    elfbuild::Section qm;
    qm.name = ".qm_info";
    qm.bytes = records.data;
    listed.sections.push_back(qm);
    auto q = load(listed, "kspu_listed.o");
    ASSERT_EQ(q->rc, 0);
    EXPECT_FALSE(q->elf.kinds_from_addresses());
    EXPECT_EQ(q->elf.section_kind(1), 0);
    EXPECT_EQ(q->elf.section_kind(3), -1);
    // When the kinds are listed, the address bits are left as they are.
    EXPECT_EQ(q->elf.sections()[1].sh_addr, 0x01000100u);
    // Only section 1 is listed, so only it gets a range.
    ASSERT_EQ(q->elf.sym_entry_count(), 1u);

    // A record shorter than its own header, or longer than the section, is a damaged file.
    for (std::uint32_t badLength : {3u, 400u}) {
        elfbuild::Image bad = kspu_object();
        elfbuild::Bytes r = bad.bytes();
        r.u32(badLength).u8(15).u32(1).u32(0);
        elfbuild::Section s;
        s.name = ".qm_info";
        s.bytes = r.data;
        bad.sections.push_back(s);
        EXPECT_EQ(load(bad, "kspu_bad.o")->rc, ELF_E_FILE_CORRUPTED) << badLength;
    }
}

TEST(ElfEdgeCases, DamagedHeadersAreRejected)
{
    elfbuild::Image img = sample(true, false);
    // Index 40 for the section-name table lies past the image's sections.
    img.shstrndxOverride = 40;
    EXPECT_EQ(load(img, "bad_shstrndx.elf")->rc, ELF_E_FILE_CORRUPTED);

    // A 32-bit big-endian image cut to each kept length. 0 and 15 bytes are fewer than the 16
    // identification bytes and give ELF_E_UNKNOWN_FILE_TYPE. 30 bytes hold the identification but
    // not the whole header, and that case and the image one byte short both give
    // ELF_E_FILE_CORRUPTED.
    const std::vector<std::uint8_t> good = sample(false, true).build();
    struct Case {
        std::size_t keep;
        std::int32_t rc;
    };
    const Case cuts[] = {{0, ELF_E_UNKNOWN_FILE_TYPE}, {15, ELF_E_UNKNOWN_FILE_TYPE}, {30, ELF_E_FILE_CORRUPTED},
                         {good.size() - 1, ELF_E_FILE_CORRUPTED}};
    for (const Case& c : cuts) {
        const std::string path = std::string(KT9_BINARY_DIR) + "/cut.elf";
        // Each cut rewrites the same file; the temporary ofstream closes at the end of this
        // statement, before the stream opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good.data()),
                                                    static_cast<std::streamsize>(c.keep));
        ElfStream stream;
        ASSERT_TRUE(stream.open(path));
        ElfFile elf(&stream);
        EXPECT_EQ(elf.load(), c.rc) << c.keep;
        // A failed load leaves the reader marked not loaded.
        EXPECT_FALSE(elf.loaded());
    }
    ElfFile noStream(nullptr);
    // A reader built without a stream reports QMV_E_POINTER instead of reading.
    EXPECT_EQ(noStream.load(), QMV_E_POINTER);
}

// Dynamic symbols with version definitions, a string table whose tail has no terminator, and ".rela.dyn".
elfbuild::Image versioned(bool overrunVerdef)
{
    elfbuild::Image img;
    img.type = 3;
    img.machine = 183;
    elfbuild::Bytes dynstr = img.bytes();
    // The trailing comment gives each string's offset: lib.so at 7, V1 at 14, V2 at 17.
    dynstr.u8(0).text("f").text("g").text("h").text("lib.so").text("V1").text("V2");  // 1 f, 3 g, 5 h, 7, 14, 17
    dynstr.text("tail", false);                                                         // 20: no terminator
    elfbuild::Bytes dynsym = img.bytes();
    elfbuild::symbol(dynsym, true, 0, 0, 0, 0, 0);
    elfbuild::symbol(dynsym, true, 1, 0x100, 8, 0x12, 1);
    elfbuild::symbol(dynsym, true, 3, 0x108, 8, 0x12, 1);
    elfbuild::symbol(dynsym, true, 5, 0x110, 8, 0x12, 1);
    elfbuild::symbol(dynsym, true, 20, 0x118, 8, 0x12, 1);
    elfbuild::Bytes versym = img.bytes();
    // Version index per symbol. Symbol 1 has 0x8002, index 2 with the hidden bit, shown with one
    // '@'. Symbol 2 has plain 2, shown with "@@". Symbol 3 has 1, the base definition named
    // lib.so. Symbol 4 has 3, which names V2, but its own name cannot be read.
    versym.u16(0).u16(0x8002).u16(0x0002).u16(1).u16(3);
    elfbuild::Bytes verdef = img.bytes();
    auto def = [&](std::uint16_t ndx, std::uint32_t name, std::uint32_t next) {
        // Each definition is a 20-byte record (version, flags, index, count, hash, aux offset 20,
        // next) and an 8-byte auxiliary (name, next 0), so entries sit 28 bytes apart. Flag 1
        // marks the base definition.
        verdef.u16(1).u16(ndx == 1 ? 1 : 0).u16(ndx).u16(1).u32(0).u32(20).u32(next);
        verdef.u32(name).u32(0);
    };
    def(1, 7, 28);
    def(2, 14, 28);
    // With the overrun, the third entry at offset 56 points 20 bytes on, to 76, where a 28-byte
    // entry no longer fits in the 84-byte section.
    def(3, 17, overrunVerdef ? 20 : 0);  // a next entry that does not fit
    elfbuild::Bytes rela = img.bytes();
    // A 64-bit r_info holds the symbol in its high 32 bits and the type in its low 32 bits: symbol
    // 1, type 257, addend 5.
    rela.u64(0x2000).u64(std::uint64_t(1) << 32 | 257).u64(5);
    rela.u64(0x2000).u64(std::uint64_t(2) << 32 | 257).u64(6);  // same address: the first one stays
    // The third relocation, at 0x2008, refers to symbol 3, h.
    rela.u64(0x2008).u64(std::uint64_t(3) << 32 | 1025).u64(7);
    img.sections.push_back(alloc(".text", 0x100, 0x40, 4, true));
    auto add = [&](const char* name, std::uint32_t type, const elfbuild::Bytes& b) {
        elfbuild::Section s;
        s.name = name;
        s.type = type;
        // Flag 2 is SHF_ALLOC.
        s.flags = 2;
        s.bytes = b.data;
        img.sections.push_back(s);
    };
    // Types 11, 3 and 4 are SHT_DYNSYM, SHT_STRTAB and SHT_RELA; the two 0x6fff values are the GNU
    // version-symbol and version-definition tables.
    add(".dynsym", 11, dynsym);
    add(".dynstr", 3, dynstr);
    add(".gnu.version", 0x6fffffff, versym);
    add(".gnu.version_d", 0x6ffffffd, verdef);
    add(".rela.dyn", 4, rela);
    return img;
}

TEST(ElfEdgeCases, VersionedDynamicNamesAndDynamicRelocations)
{
    auto l = load(versioned(false), "versions.so");
    ASSERT_EQ(l->rc, 0);
    std::vector<const ElfRelocation*> none;
    EXPECT_EQ(l->elf.code_relocations(0, ~0ull, none), QMV_E_INVALIDARG);  // before the dynamic tables
    ASSERT_EQ(l->elf.load_dynamic(), 0);
    EXPECT_STREQ(l->elf.dynamic_symbol_name(1), "f@V1");
    EXPECT_STREQ(l->elf.dynamic_symbol_name(2), "g@@V1");
    EXPECT_STREQ(l->elf.dynamic_symbol_name(3), "h@@lib.so");
    EXPECT_EQ(l->elf.dynamic_symbol_name(4), nullptr);  // its name lies in the unterminated tail
    // Index 5 is past the four dynamic symbols after the null one.
    EXPECT_EQ(l->elf.dynamic_symbol_name(5), nullptr);
    std::vector<const ElfRelocation*> rels;
    ASSERT_EQ(l->elf.code_relocations(0, ~0ull, rels), 0);
    // Three entries become two because the second one at 0x2000 loses to the first.
    ASSERT_EQ(rels.size(), 2u);
    EXPECT_EQ(rels[0]->symbolName, "f@V1");
    EXPECT_EQ(rels[0]->addend, 5u);
    EXPECT_EQ(rels[0]->type, 257);
    EXPECT_EQ(rels[1]->symbolName, "h@@lib.so");
    EXPECT_EQ(rels[1]->symbolValue, 0x110u);

    auto bad = load(versioned(true), "versions_bad.so");
    ASSERT_EQ(bad->rc, 0);
    // The image itself loads; the overrun shows only when load_dynamic walks the definitions.
    EXPECT_EQ(bad->elf.load_dynamic(), ELF_E_FILE_CORRUPTED);
}

// Arm REL addends come from the patched field; debug relocations keep only the machine's absolute types.
TEST(ElfEdgeCases, ArmRelAddendsAndDebugRelocations)
{
    elfbuild::Image img;
    img.type = 1;
    // Machine 40 is EM_ARM, whose relocation addends this test reads from the section bytes.
    img.machine = 40;
    img.is64 = false;
    elfbuild::Bytes code = img.bytes();
    code.u16(0xF7FF).u16(0xFFFE);  // Thumb BL, offset -4
    code.u32(0x00000010);          // data word
    code.u32(0xEBFFFFFE);          // BL, immediate -2
    code.u32(0xE30F0FFF | (0xF << 16));  // MOVW with imm16 0xFFFF
    // .text starts at address 0 and holds the four 4-byte fields above, at offsets 0, 4, 8 and 12.
    elfbuild::Section text = alloc(".text", 0, 0, 4, true);
    text.bytes = code.data;
    elfbuild::Section info;
    info.name = ".debug_info";
    info.bytes.assign(16, 0);
    elfbuild::Bytes names = img.bytes();
    names.u8(0).text("callee").text("thumbfn");
    elfbuild::Bytes syms = img.bytes();
    elfbuild::symbol(syms, false, 0, 0, 0, 0, 0);
    elfbuild::symbol(syms, false, 1, 0, 0, 0x10, 0);     // undefined global
    elfbuild::symbol(syms, false, 8, 0x5, 4, 0x12, 1);   // Thumb function at 4
    elfbuild::Bytes rel = img.bytes();
    // A 32-bit r_info holds symbol << 8 | type. Symbol 1 (callee) is used with types 10, 2, 28 and
    // 43 at offsets 0, 4, 8 and 12.
    rel.u32(0).u32(1 << 8 | 10).u32(4).u32(1 << 8 | 2).u32(8).u32(1 << 8 | 28).u32(12).u32(1 << 8 | 43);
    rel.u32(12).u32(2 << 8 | 2);  // second relocation at 12: dropped
    elfbuild::Bytes debugRel = img.bytes();
    // Both debug relocations refer to symbol 2, thumbfn.
    debugRel.u32(0).u32(2 << 8 | 2).u32(4).u32(2 << 8 | 3);  // ABS32 kept, REL32 (3) not absolute
    img.sections.push_back(text);                              // 1
    img.sections.push_back(info);                              // 2
    elfbuild::Section symtab;
    symtab.name = ".symtab";
    symtab.type = 2;
    symtab.bytes = syms.data;
    img.sections.push_back(symtab);                            // 3
    elfbuild::Section strtab;
    strtab.name = ".strtab";
    strtab.type = 3;
    strtab.bytes = names.data;
    img.sections.push_back(strtab);                            // 4
    elfbuild::Section relText;
    relText.name = ".rel.text";
    relText.type = 9;
    // sh_info names the section the relocations patch: 1 is .text, 2 is .debug_info.
    relText.info = 1;
    relText.bytes = rel.data;
    img.sections.push_back(relText);
    elfbuild::Section relInfo;
    relInfo.name = ".rel.debug_info";
    relInfo.type = 9;
    relInfo.info = 2;
    relInfo.bytes = debugRel.data;
    img.sections.push_back(relInfo);
    auto l = load(img, "arm_rel.o");
    ASSERT_EQ(l->rc, 0);
    {
        std::lock_guard<std::recursive_mutex> guard(l->stream.mutex);
        ASSERT_EQ(l->elf.load_relocations(), 0);
    }
    std::vector<const ElfRelocation*> rels;
    ASSERT_EQ(l->elf.code_relocations(0, ~0ull, rels), 0);
    ASSERT_EQ(rels.size(), 4u);
    // Worked addends: the Thumb BL pair gives -4, and the data word 0x10 gives 16. The Arm BL
    // immediate -2 is scaled by 4 to -8. MOVW's 16-bit immediate 0xFFFF, read as signed, gives -1.
    const std::int64_t addends[] = {-4, 16, -8, -1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<std::int64_t>(rels[i]->addend), addends[i]) << i;
        EXPECT_EQ(rels[i]->symbolName, "callee");
        EXPECT_TRUE(rels[i]->undefined);
        // callee is undefined, so its value reads as ~0.
        EXPECT_EQ(rels[i]->symbolValue, ~0ull);
    }
    ElfSectionHeader infoHeader;
    ASSERT_EQ(l->elf.section_header(2, infoHeader), 0);
    std::uint64_t value = 0;
    // Debug relocations are looked up by file offset, here the .debug_info offset plus the field
    // offset 0.
    ASSERT_TRUE(l->elf.debug_relocation(infoHeader.sh_offset, value));
    EXPECT_EQ(value, 0x4u | 1u);  // addend 0 + Thumb function value, bit 0 set again
    EXPECT_FALSE(l->elf.debug_relocation(infoHeader.sh_offset + 4, value));
}

TEST(ElfEdgeCases, SymbolIndexOrderAndModes)
{
    elfbuild::Image img;
    img.machine = 40;
    img.is64 = false;
    img.entry = 0x100;
    img.sections.push_back(alloc(".text", 0x100, 0x200, 4, true));
    img.sections.push_back(alloc(".data", 0x1000, 0x10, 4, false));
    // One executable PT_LOAD segment covers .text, 0x100 to 0x300.
    img.segments.push_back(elfbuild::Segment{1, 5, 0x100, 0x200, 0x200, 0});
    elfbuild::Bytes names = img.bytes();
    names.u8(0).text("$t").text("$a").text("$d.x").text("local_f").text("global_f").text("obj").text("later");
    // offsets: $t 1, $a 4, $d.x 7, local_f 12, global_f 20, obj 29, later 33
    elfbuild::Bytes syms = img.bytes();
    elfbuild::symbol(syms, false, 0, 0, 0, 0, 0);
    elfbuild::symbol(syms, false, 1, 0x100, 0, 0x00, 1);   // $t
    elfbuild::symbol(syms, false, 4, 0x200, 0, 0x00, 1);   // $a
    elfbuild::symbol(syms, false, 7, 0x280, 0, 0x00, 1);   // $d.x counts as $d
    elfbuild::symbol(syms, false, 12, 0x101, 8, 0x02, 1);  // local Thumb function
    elfbuild::symbol(syms, false, 20, 0x101, 8, 0x12, 1);  // global function, same value, later
    elfbuild::symbol(syms, false, 29, 0x1000, 4, 0x11, 2); // global object "obj"
    elfbuild::symbol(syms, false, 29, 0x200, 4, 0x12, 1);  // later global function "obj"
    elfbuild::symbol(syms, false, 29, 0x300, 0, 0x20, 1);  // later weak notype "obj": changes nothing
    elfbuild::Section symtab;
    symtab.name = ".symtab";
    symtab.type = 2;
    symtab.bytes = syms.data;
    elfbuild::Section strtab;
    strtab.name = ".strtab";
    strtab.type = 3;
    strtab.bytes = names.data;
    img.sections.push_back(symtab);
    img.sections.push_back(strtab);
    auto l = load(img, "index.elf");
    ASSERT_EQ(l->rc, 0);
    SymDatabase db(&l->elf);
    {
        std::lock_guard<std::recursive_mutex> guard(l->stream.mutex);
        ASSERT_EQ(db.load(), 0);
    }
    Dwarf2SymbolData* index = db.symbol_index();
    ASSERT_NE(index, nullptr);
    // Modes by address: 1 before any mapping symbol, 2 from $t at 0x100 through 0x1FF, 1 again
    // from $a at 0x200, and 0 from $d.x at 0x280.
    const std::pair<std::uint64_t, std::uint64_t> modes[] = {{0x80, 1},  {0x100, 2}, {0x1FF, 2},
                                                             {0x200, 1}, {0x27F, 1}, {0x280, 0}};
    for (const auto& m : modes) EXPECT_EQ(index->mode_at(m.first), m.second) << std::hex << m.first;
    SymbolRecord rec;
    // local_f and global_f both have value 0x101, with the Thumb bit set, so both sit at 0x100.
    // symbol_at picks the global one and marks it Thumb.
    ASSERT_EQ(index->symbol_at(0x100, rec), 0);
    EXPECT_STREQ(rec.name, "global_f");
    EXPECT_EQ(rec.thumb, 1);
    std::vector<SymbolRecord> all;
    // symbols_at returns both, the global one first and local_f second.
    ASSERT_EQ(index->symbols_at(0x100, all), 0);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[1].name, "local_f");
    // Of the three "obj" symbols, the name lookup yields the global function at 0x200 rather than
    // the earlier object at 0x1000. The weak one at 0x300 does not displace it.
    ASSERT_EQ(index->symbol_by_name("obj", rec), 0);
    EXPECT_EQ(rec.address, 0x200u);
    EXPECT_EQ(index->symbol_at(0x1000, rec), QMV_E_INVALIDARG);  // data symbol
    // Local symbols are not found by name.
    EXPECT_EQ(index->symbol_by_name("local_f", rec), QMV_E_INVALIDARG);

    // Functions of the plain database: FUNC symbols of non-zero size, ids in symbol order.
    const auto& functions = db.functions_by_address();
    // local_f, global_f and the function obj are the three sized FUNC symbols; mapping symbols and
    // the object are left out.
    ASSERT_EQ(functions.size(), 3u);
    std::vector<std::uint64_t> ids;
    for (const auto& f : functions) ids.push_back(f.second->id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{0x80000001u, 0x80000002u, 0x80000003u}));
    // 0x50 lies below .text, so no scope covers it.
    EXPECT_EQ(db.scope_at_address(0x50, SymScope::Other), kNoId);
    // 0x102 lies inside both local_f and global_f (0x100 to 0x108); the answer is id 0x80000001,
    // the first in symbol order, local_f.
    EXPECT_EQ(db.scope_at_address(0x102, SymScope::Function), 0x80000001u);
}

TEST(ElfEdgeCases, KspuUnitsAndLoadAddrSymbols)
{
    elfbuild::Image img = kspu_object();
    elfbuild::Bytes names = img.bytes();
    names.u8(0).text("LoadAddr_blob").text("func");
    elfbuild::Bytes syms = img.bytes();
    elfbuild::symbol(syms, false, 0, 0, 0, 0, 0);
    elfbuild::symbol(syms, false, 1, 0x01001000, 0, 0x10, 1);  // global LoadAddr_ in program memory
    elfbuild::symbol(syms, false, 15, 0x01001000, 0x40, 0x12, 1);
    elfbuild::Section symtab;
    symtab.name = ".symtab";
    symtab.type = 2;
    symtab.bytes = syms.data;
    elfbuild::Section strtab;
    strtab.name = ".strtab";
    strtab.type = 3;
    strtab.bytes = names.data;
    img.sections.push_back(symtab);
    img.sections.push_back(strtab);
    auto l = load(img, "kspu_syms.o");
    ASSERT_EQ(l->rc, 0);
    SymDatabase db(&l->elf);
    {
        std::lock_guard<std::recursive_mutex> guard(l->stream.mutex);
        ASSERT_EQ(db.load(), 0);
    }
    // Code addresses for this machine count in 4-byte units.
    EXPECT_EQ(db.code_address_unit(), 4u);
    ASSERT_EQ(db.functions_by_address().size(), 1u);
    const SymScope* f = db.functions_by_address().begin()->second;
    // Masked address 0x1000 (plus the section's place in the object's layout), in 4-byte units.
    const std::uint64_t start = (0x1000 + l->elf.sym_entries()[0].address - 0x100) / 4;
    EXPECT_EQ(f->start, start);
    // The 0x40-byte size becomes 0x10 units.
    EXPECT_EQ(f->end - f->start, 0x10u);
    SymbolRecord rec;
    Dwarf2SymbolData* index = db.symbol_index();
    ASSERT_EQ(index->symbol_at(start, rec), 0);
    EXPECT_STREQ(rec.name, "func");
    std::vector<SymbolRecord> all;
    ASSERT_EQ(index->symbols_at(start, all), 0);
    EXPECT_EQ(all.size(), 1u);  // the LoadAddr_ symbol is not indexed by address
    // The LoadAddr_ symbol is still found by name.
    EXPECT_EQ(index->symbol_by_name("LoadAddr_blob", rec), 0);
}

TEST(ElfEdgeCases, DunecoreVendorRecordsOverrideNamesAndValues)
{
    elfbuild::Image img;
    img.machine = 58;
    img.is64 = false;
    img.sections.push_back(alloc(".text", 0x100, 0x100, 4, true));
    img.segments.push_back(elfbuild::Segment{1, 5, 0x100, 0x100, 0x100, 0});
    elfbuild::Bytes names = img.bytes();
    names.u8(0).text("raw");
    elfbuild::Bytes syms = img.bytes();
    elfbuild::symbol(syms, false, 0, 0, 0, 0, 0);
    elfbuild::symbol(syms, false, 1, 0x100, 8, 0x12, 1);
    elfbuild::Bytes records = img.bytes();
    // Record lengths again count the 5-byte head: 21 = 5 + 8 + the 8 bytes of "renamed" and its
    // NUL.
    records.u32(5 + 8 + 8).u8(2).u32(1).u32(8).text("renamed", true);  // name record, NUL inside the 8 bytes
    // The value record's effect is read back on symbol 1: value 0x180 in place of the symbol
    // table's 0x100.
    records.u32(5 + 12).u8(9).u32(1).u32(0).u32(0x180);                // value record
    records.u32(0);
    elfbuild::Section symtab;
    symtab.name = ".symtab";
    symtab.type = 2;
    symtab.bytes = syms.data;
    elfbuild::Section strtab;
    strtab.name = ".strtab";
    strtab.type = 3;
    strtab.bytes = names.data;
    elfbuild::Section qm;
    qm.name = ".qm_info";
    qm.bytes = records.data;
    img.sections.push_back(symtab);
    img.sections.push_back(strtab);
    img.sections.push_back(qm);
    auto l = load(img, "dunecore.elf");
    ASSERT_EQ(l->rc, 0);
    ASSERT_EQ(l->elf.load_symtab(), 0);
    // The vendor name replaces "raw" from .strtab.
    EXPECT_STREQ(l->elf.static_symbol_name(1), "renamed");
    ElfSymbol sym;
    ASSERT_EQ(l->elf.static_symbol(1, sym), 0);
    EXPECT_EQ(sym.value, 0x180u);
}

}  // namespace
