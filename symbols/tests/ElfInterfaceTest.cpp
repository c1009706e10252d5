// The ELF C-style interface over the cross-compiled fixtures, with readelf's answers as the reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <tuple>
#include <set>
#include <map>
#include <fstream>
#include <thread>

#include "ReadelfOracle.h"
#include "symbols/ElfInterface.h"
#include "symbols/ElfInterfaceObjects.h"
#include "symbols/DwarfOverlayDatabase.h"

namespace {

// Builds the path of a checked-in fixture under the source tree; KT9_SOURCE_DIR must be defined by
// the build, and the file itself is not checked for existence.
std::string elf_fixture(const std::string& name)
{
    return std::string(KT9_SOURCE_DIR) + "/symbols/tests/fixtures/" + name;
}

// Owns one interface handle and closes it when the scope ends; a handle left at 0 is skipped, so a
// test can pass &h to a call that may fail without closing anything.
struct Handle {
    QmvHandle h = 0;
    ~Handle()
    {
        if (h != 0) QmvCloseHandle(h);
    }
};

// Owns the array that the list queries fill in: every item is closed, then the array itself is
// released with std::free; with count 0 and items null the destructor does nothing harmful.
struct HandleList {
    std::uint32_t count = 0;
    QmvHandle* items = nullptr;
    ~HandleList()
    {
        for (std::uint32_t i = 0; i < count; ++i) QmvCloseHandle(items[i]);
        std::free(items);
    }
};

// Copies a C string handed out by the interface into a std::string and frees the original; a null
// pointer becomes an empty string.
std::string take_text(char* text)
{
    std::string s = text != nullptr ? text : "";
    std::free(text);
    return s;
}

// Reads up to size bytes at offset from a file; the result is shrunk to what was actually read, so
// a range past the end of the file yields a shorter or empty string rather than padding with
// zeros.
std::string file_bytes(const std::string& path, std::uint64_t offset, std::uint64_t size)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(size, '\0');
    in.read(&bytes[0], static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

TEST(ElfInterface, OpenRejectsWhatIsNoElfImage)
{
    const std::string dir = std::string(KT9_BINARY_DIR) + "/";
    // Three bytes: the start of the ELF magic without its last byte.
    std::ofstream(dir + "elf_short.bin") << "\x7f" "EL";
    std::ofstream(dir + "elf_magic.bin") << "this is not an ELF image, just text that is long enough";
    std::string truncated = file_bytes(elf_fixture("arm_thumb.elf"), 0, 40);  // header cut short
    std::ofstream(dir + "elf_truncated.bin", std::ios::binary) << truncated;
    std::string noSections = file_bytes(elf_fixture("arm_thumb.elf"), 0, 0x1000);  // section headers past the end
    std::ofstream(dir + "elf_cut.bin", std::ios::binary) << noSections;

    // Preset to a sentinel so the loop can check that a failed open never writes the output
    // handle.
    QmvHandle h = 12345;
    // The first name is never created, so it covers a missing file; the other four are the files
    // just written into the build directory.
    for (const std::string name : {"no_such_file.elf", "elf_short.bin", "elf_magic.bin", "elf_truncated.bin",
                                   "elf_cut.bin"}) {
        EXPECT_EQ(QmvOpenElf((dir + name).c_str(), &h), QMV_E_FAIL) << name;
        EXPECT_EQ(h, 12345u);
    }
    // An empty path is an ordinary open failure; only null pointer arguments produce
    // QMV_E_POINTER.
    EXPECT_EQ(QmvOpenElf("", &h), QMV_E_FAIL);
    EXPECT_EQ(QmvOpenElf(nullptr, &h), QMV_E_POINTER);
    EXPECT_EQ(QmvOpenElf(elf_fixture("arm_thumb.elf").c_str(), nullptr), QMV_E_POINTER);
}

TEST(ElfInterface, HeaderSectionsAndRangesOfAnExecutable)
{
    // The reference answer is parsed from readelf output captured beside the image.
    const readelf::Answer a = readelf::parse(elf_fixture("arm_thumb.elf.readelf"));
    Handle reader;
    ASSERT_EQ(QmvOpenElf(elf_fixture("arm_thumb.elf").c_str(), &reader.h), QMV_S_OK);

    Handle header;
    ASSERT_EQ(QmvGetElfHeader(reader.h, &header.h), QMV_S_OK);
    std::uint16_t machine = 0, type = 0;
    std::uint8_t cls = 0, data = 0;
    EXPECT_EQ(QmvGetElfHeaderMachine(header.h, &machine), QMV_S_OK);
    EXPECT_EQ(QmvGetElfHeaderType(header.h, &type), QMV_S_OK);
    EXPECT_EQ(QmvGetElfHeaderClass(header.h, &cls), QMV_S_OK);
    EXPECT_EQ(QmvGetElfHeaderDataEncoding(header.h, &data), QMV_S_OK);
    // Standard ELF values: machine 40 is EM_ARM, type 2 is ET_EXEC, class 1 is ELFCLASS32 and
    // encoding 1 is little-endian.
    EXPECT_EQ(machine, 40);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(cls, 1);
    EXPECT_EQ(data, 1);
    std::uint32_t codeUnit = 0;
    EXPECT_EQ(QmvGetElfBytesPerCodeAddress(reader.h, &codeUnit), QMV_S_OK);
    EXPECT_EQ(codeUnit, 1u);

    HandleList sections;
    ASSERT_EQ(QmvGetElfSections(reader.h, &sections.count, &sections.items), QMV_S_OK);
    // Items are looked up by readelf's section index, so the interface must return one item per
    // section header in header-table order, the null section included.
    ASSERT_EQ(sections.count, a.sections.size());
    for (const readelf::Section& s : a.sections) {
        SCOPED_TRACE(s.name);
        std::int32_t t = -1;
        EXPECT_EQ(QmvGetElfSectionType(sections.items[s.index], &t), QMV_S_OK);
        // section_type_number yields 0xFFFFFFFF for type names it cannot map; those sections skip
        // the type check but still get the data check.
        if (readelf::section_type_number(s.type) != 0xFFFFFFFFu) {
            EXPECT_EQ(static_cast<std::uint32_t>(t), readelf::section_type_number(s.type));
        }
        std::uint8_t* bytes = nullptr;
        // Preset to a non-zero value so the empty case proves the size is written as 0, not left
        // alone.
        std::uint32_t size = 99;
        ASSERT_EQ(QmvGetElfSectionData(sections.items[s.index], &bytes, &size), QMV_S_OK);
        // NOBITS sections (such as .bss) and empty sections have no file bytes, so the interface
        // gives a null pointer and size 0; every other section must match its bytes in the file at
        // its offset.
        if (s.type == "NOBITS" || s.size == 0) {
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(size, 0u);
        } else {
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size),
                      file_bytes(elf_fixture("arm_thumb.elf"), s.offset, s.size));
        }
        std::free(bytes);
    }

    HandleList ranges;
    // Ranges correspond one to one, in program-header order, to the segments whose memory size is
    // non-zero; segments with memsz 0 get no range.
    ASSERT_EQ(QmvGetElfSymEntries(reader.h, &ranges.count, &ranges.items), QMV_S_OK);
    std::vector<const readelf::Segment*> sized;
    for (const readelf::Segment& g : a.segments) {
        if (g.memsz != 0) sized.push_back(&g);
    }
    ASSERT_EQ(ranges.count, sized.size());
    for (std::uint32_t i = 0; i < ranges.count; ++i) {
        std::uint64_t address = 0, size = 0;
        std::int32_t flags = 0;
        EXPECT_EQ(QmvGetElfSymEntryAddress(ranges.items[i], &address), QMV_S_OK);
        EXPECT_EQ(QmvGetElfSymEntrySize(ranges.items[i], &size), QMV_S_OK);
        EXPECT_EQ(QmvGetElfSymEntryFlags(ranges.items[i], &flags), QMV_S_OK);
        EXPECT_EQ(address, sized[i]->vaddr);
        EXPECT_EQ(size, sized[i]->memsz);
        // Bit 0 of p_flags is PF_X: executable segments must report flags 9, all others 10.
        EXPECT_EQ(flags, (sized[i]->flags & 1) ? 9 : 10);
    }

    // Code bytes: the whole text, a range cut at the end of the file data, and the argument errors.
    const readelf::Segment& code = *sized[0];
    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    // The request runs 0x100 past the file data, and the answer is cut at the end of the file
    // data: for filesz 0x200, starting at vaddr+4 gives 0x1FC bytes from file offset offset+4.
    ASSERT_EQ(QmvReadElfCode(reader.h, code.vaddr + 4, code.vaddr + code.filesz + 0x100, &bytes, &size), QMV_S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size),
              file_bytes(elf_fixture("arm_thumb.elf"), code.offset + 4, code.filesz - 4));
    std::free(bytes);
    // An empty range (start equal to end) is rejected, and so is a range that lies in no segment
    // of this image.
    EXPECT_EQ(QmvReadElfCode(reader.h, code.vaddr, code.vaddr, &bytes, &size), QMV_E_INVALIDARG);
    EXPECT_EQ(QmvReadElfCode(reader.h, 0x10, 0x20, &bytes, &size), QMV_E_INVALIDARG);
    EXPECT_EQ(QmvReadElfCode(reader.h, code.vaddr, code.vaddr + 4, nullptr, &size), QMV_E_POINTER);

    Handle entry;
    // Any address inside the range selects it; vaddr+2 is inside the first, executable range.
    EXPECT_EQ(QmvGetElfCodeSectionEntry(reader.h, code.vaddr + 2, &entry.h), QMV_S_OK);
    Handle dataEntry;
    // The last byte of the second range still selects it, so the range end is exclusive at
    // vaddr+memsz only.
    EXPECT_EQ(QmvGetElfDataSectionEntry(reader.h, sized[1]->vaddr + sized[1]->memsz - 1, &dataEntry.h), QMV_S_OK);
    QmvHandle none = 0;
    // The code lookup does not match the data range, even at its first byte.
    EXPECT_EQ(QmvGetElfCodeSectionEntry(reader.h, sized[1]->vaddr, &none), QMV_E_INVALIDARG);
}

// Functions come from the FUNC symbols of non-zero size, in address order; Thumb functions lose bit 0.
TEST(ElfInterface, FunctionsSymbolsAndCodeKindsOfAnArmImage)
{
    const readelf::Answer a = readelf::parse(elf_fixture("arm_thumb.elf.readelf"));
    Handle reader;
    ASSERT_EQ(QmvOpenElf(elf_fixture("arm_thumb.elf").c_str(), &reader.h), QMV_S_OK);

    // Keys drop bit 0 so a Thumb symbol at 0x8005 is expected at 0x8004; the multimap keeps
    // aliases at one address and iterates in ascending address order, with equal addresses kept in
    // symbol-table order, which the interface's list must follow.
    std::multimap<std::uint64_t, const readelf::Symbol*> expected;
    for (const readelf::Symbol& s : a.symtab) {
        if (s.type == "FUNC" && s.size != 0) expected.emplace(s.value & ~1ull, &s);
    }
    HandleList functions;
    ASSERT_EQ(QmvGetElfFunctionsInRange(reader.h, 0, ~0ull, &functions.count, &functions.items), QMV_S_OK);
    ASSERT_EQ(functions.count, expected.size());
    std::set<std::uint64_t> ids;
    std::uint32_t i = 0;
    for (const auto& e : expected) {
        std::uint64_t address = 0, size = 0, id = 0;
        char* name = nullptr;
        EXPECT_EQ(QmvGetElfFunctionAddress(functions.items[i], &address), QMV_S_OK);
        EXPECT_EQ(QmvGetElfFunctionSize(functions.items[i], &size), QMV_S_OK);
        EXPECT_EQ(QmvGetElfFunctionId(functions.items[i], &id), QMV_S_OK);
        EXPECT_EQ(QmvGetElfFunctionName(functions.items[i], &name), QMV_S_OK);
        EXPECT_EQ(address, e.first);
        EXPECT_EQ(size, e.second->size);
        EXPECT_EQ(take_text(name), e.second->name);
        // Function ids must all exceed 0x80000000 and, as the set size checks afterwards, be
        // unique.
        EXPECT_GT(id, 0x80000000u);
        ids.insert(id);
        // Preset to 7 so the test proves the parent is written; functions taken from ELF symbols
        // report parent 0.
        QmvHandle parent = 7;
        EXPECT_EQ(QmvGetElfFunctionParent(functions.items[i], &parent), QMV_S_OK);
        EXPECT_EQ(parent, 0u);
        ++i;
    }
    EXPECT_EQ(ids.size(), expected.size());
    // A range selects by start address.
    HandleList some;
    const std::uint64_t second = std::next(expected.begin())->first;
    // The half-open range [second, second+1) selects just the functions that start at that
    // address, as many as there are aliases there.
    ASSERT_EQ(QmvGetElfFunctionsInRange(reader.h, second, second + 1, &some.count, &some.items), QMV_S_OK);
    EXPECT_EQ(some.count, static_cast<std::uint32_t>(expected.count(second)));

    // Symbols by name and address.
    Handle compute;
    ASSERT_EQ(QmvGetElfSymbolByName(reader.h, "compute", &compute.h), QMV_S_OK);
    std::uint64_t address = 0;
    std::int32_t thumb = 0;
    std::uint8_t type = 0;
    char* name = nullptr;
    EXPECT_EQ(QmvGetElfSymbolEntryAddress(compute.h, &address), QMV_S_OK);
    EXPECT_EQ(QmvGetElfSymbolEntryThumb(compute.h, &thumb), QMV_S_OK);
    EXPECT_EQ(QmvGetElfSymbolEntrySymType(compute.h, &type), QMV_S_OK);
    EXPECT_EQ(QmvGetElfSymbolEntryName(compute.h, &name), QMV_S_OK);
    EXPECT_EQ(take_text(name), "compute");
    // compute is a Thumb function; symbol type 2 is STT_FUNC.
    EXPECT_EQ(thumb, 1);
    EXPECT_EQ(type, 2);
    HandleList at;
    ASSERT_EQ(QmvGetElfSymbolsByAddress(reader.h, address, &at.count, &at.items), QMV_S_OK);
    // Several symbols can share the address, but the first one returned must be compute.
    ASSERT_GE(at.count, 1u);
    EXPECT_EQ(QmvGetElfSymbolEntryName(at.items[0], &name), QMV_S_OK);
    EXPECT_EQ(take_text(name), "compute");
    QmvHandle nothing = 0;
    EXPECT_EQ(QmvGetElfSymbolByName(reader.h, "no_such_symbol", &nothing), QMV_E_INVALIDARG);
    EXPECT_EQ(QmvGetElfSymbolByName(reader.h, "twice", &nothing), QMV_E_INVALIDARG);  // local symbols are not named
    EXPECT_EQ(QmvGetElfSymbolByName(reader.h, nullptr, &nothing), QMV_E_POINTER);
    HandleList none;
    EXPECT_EQ(QmvGetElfSymbolsByAddress(reader.h, 0x9060, &none.count, &none.items), QMV_E_INVALIDARG);  // data

    // Code kinds follow the mapping symbols: $t Thumb, $d data, 1 below the first one.
    std::map<std::uint64_t, std::uint8_t> modes;
    for (const readelf::Symbol& s : a.symtab) {
        // Only mapping symbols of section index 1 count; a later symbol at the same address
        // overwrites an earlier one in the map.
        if (s.name == "$t" && s.ndx == "1") modes[s.value] = 2;
        if (s.name == "$d" && s.ndx == "1") modes[s.value] = 0;
        if (s.name == "$a" && s.ndx == "1") modes[s.value] = 1;
    }
    ASSERT_FALSE(modes.empty());
    std::uint8_t kind = 9;
    // The first mapping symbol must sit above address 0, or the subtraction would wrap to the top
    // of the address space.
    EXPECT_EQ(QmvGetElfCodeKind(reader.h, modes.begin()->first - 1, &kind), QMV_S_OK);
    EXPECT_EQ(kind, 1);
    for (const auto& m : modes) {
        EXPECT_EQ(QmvGetElfCodeKind(reader.h, m.first, &kind), QMV_S_OK);
        EXPECT_EQ(kind, m.second) << std::hex << m.first;
        // A kind holds past its mapping symbol, so the byte after it must report the same kind;
        // this assumes no two mapping symbols are one byte apart.
        EXPECT_EQ(QmvGetElfCodeKind(reader.h, m.first + 1, &kind), QMV_S_OK);
        EXPECT_EQ(kind, m.second) << std::hex << m.first + 1;
    }

    // An image without debug information has no source files, lines or overlays.
    HandleList files, overlays;
    EXPECT_EQ(QmvGetElfFileEntries(reader.h, &files.count, &files.items), QMV_S_OK);
    EXPECT_EQ(files.count, 0u);
    EXPECT_EQ(QmvGetElfOverlayEntries(reader.h, &overlays.count, &overlays.items), QMV_S_OK);
    EXPECT_EQ(overlays.count, 0u);
    // An empty overlay list comes back with a null array, not an empty allocation.
    EXPECT_EQ(overlays.items, nullptr);
    QmvHandle source = 0;
    EXPECT_EQ(QmvGetElfSourceEntry(reader.h, 0x8004, &source), QMV_E_INVALIDARG);
    std::uint64_t used = 0, *addresses = nullptr;
    std::uint32_t count = 0;
    EXPECT_EQ(QmvGetElfAddressesForSource(reader.h, 1, 1, 2, &used, &addresses, &count), QMV_E_INVALIDARG);
}

TEST(ElfInterface, ImagesWithoutSymbolsGetOneAsmSectionPerCodeRange)
{
    // A stripped RISC-V 64-bit image, so no function symbols exist to list.
    const readelf::Answer a = readelf::parse(elf_fixture("riscv64_stripped.elf.readelf"));
    Handle reader;
    ASSERT_EQ(QmvOpenElf(elf_fixture("riscv64_stripped.elf").c_str(), &reader.h), QMV_S_OK);
    HandleList functions;
    ASSERT_EQ(QmvGetElfFunctionsInRange(reader.h, 0, ~0ull, &functions.count, &functions.items), QMV_S_OK);
    std::vector<const readelf::Segment*> code;
    for (const readelf::Segment& g : a.segments) {
        // Only executable segments with file bytes count; each must appear as one function named
        // "(AsmSection)" covering vaddr and filesz.
        if ((g.flags & 1) && g.filesz != 0) code.push_back(&g);
    }
    ASSERT_EQ(functions.count, code.size());
    for (std::uint32_t i = 0; i < functions.count; ++i) {
        char* name = nullptr;
        std::uint64_t address = 0, size = 0, id = 0;
        EXPECT_EQ(QmvGetElfFunctionName(functions.items[i], &name), QMV_S_OK);
        EXPECT_EQ(QmvGetElfFunctionAddress(functions.items[i], &address), QMV_S_OK);
        EXPECT_EQ(QmvGetElfFunctionSize(functions.items[i], &size), QMV_S_OK);
        EXPECT_EQ(QmvGetElfFunctionId(functions.items[i], &id), QMV_S_OK);
        EXPECT_EQ(take_text(name), "(AsmSection)");
        EXPECT_EQ(address, code[i]->vaddr);
        EXPECT_EQ(size, code[i]->filesz);
        // Ids for these sections count up from 0x80000001 in segment order: the third code range
        // gets 0x80000003.
        EXPECT_EQ(id, 0x80000001u + i);
    }
}

// Code relocations of an Arm object through a code range handle, against readelf.
TEST(ElfInterface, RelocationsOfAnObjectsCodeRange)
{
    const readelf::Answer a = readelf::parse(elf_fixture("arm_mixed.o.readelf"));
    Handle reader;
    ASSERT_EQ(QmvOpenElf(elf_fixture("arm_mixed.o").c_str(), &reader.h), QMV_S_OK);
    const readelf::RelocationSection* text = nullptr;
    for (const auto& rs : a.relocations) {
        if (rs.name == ".rel.text") text = &rs;
    }
    ASSERT_NE(text, nullptr);
    Handle range;
    // The code range holding address 0 is the one the object's text relocations are expected to
    // cover.
    ASSERT_EQ(QmvGetElfCodeSectionEntry(reader.h, 0, &range.h), QMV_S_OK);
    std::uint64_t base = 0, size = 0;
    ASSERT_EQ(QmvGetElfSymEntryAddress(range.h, &base), QMV_S_OK);
    ASSERT_EQ(QmvGetElfSymEntrySize(range.h, &size), QMV_S_OK);
    HandleList rels;
    ASSERT_EQ(QmvGetElfRelaEntries(range.h, base, base + size, &rels.count, &rels.items), QMV_S_OK);
    // Relocations must come back in the same order as readelf lists .rel.text.
    ASSERT_EQ(rels.count, text->entries.size());
    for (std::uint32_t i = 0; i < rels.count; ++i) {
        const readelf::Relocation& r = text->entries[i];
        std::uint64_t offset = 0, value = 0;
        std::int32_t type = 0, symType = 0;
        std::uint32_t undefined = 0;
        char* name = nullptr;
        EXPECT_EQ(QmvGetElfRelaEntryOffset(rels.items[i], &offset), QMV_S_OK);
        EXPECT_EQ(QmvGetElfRelaEntryType(rels.items[i], &type), QMV_S_OK);
        EXPECT_EQ(QmvGetElfRelaEntrySymbolName(rels.items[i], &name), QMV_S_OK);
        EXPECT_EQ(QmvGetElfRelaEntrySymbolValue(rels.items[i], &value), QMV_S_OK);
        EXPECT_EQ(QmvGetElfRelaEntrySymbolUndefined(rels.items[i], &undefined), QMV_S_OK);
        EXPECT_EQ(QmvGetElfRelaEntrySymbolType(rels.items[i], &symType), QMV_S_OK);
        // readelf offsets are relative to the section, while the interface reports them as
        // addresses: base plus offset.
        EXPECT_EQ(offset, base + r.offset);
        // The relocation type is the low byte of r_info, as ELF32_R_TYPE defines it for 32-bit
        // images.
        EXPECT_EQ(static_cast<std::uint64_t>(type), r.info & 0xFF);
        EXPECT_EQ(take_text(name), r.symbolName);
        // These two names are the symbols the fixture leaves undefined; their value reads as all
        // ones, and every other symbol must report undefined as 0.
        const bool isUndefined = r.symbolName == "far_function" || r.symbolName == "external_value";
        EXPECT_EQ(undefined, isUndefined ? 1u : 0u);
        if (isUndefined) {
            EXPECT_EQ(value, ~0ull);
        }
    }
    HandleList outside;
    // A range reaching one byte past the code range is rejected, and so is an empty range inside
    // it.
    EXPECT_EQ(QmvGetElfRelaEntries(range.h, base, base + size + 1, &outside.count, &outside.items), QMV_E_INVALIDARG);
    EXPECT_EQ(QmvGetElfRelaEntries(range.h, base + 4, base + 4, &outside.count, &outside.items), QMV_E_INVALIDARG);
}

TEST(ElfInterface, BadHandlesAreRejectedAndLeaveOutputsAlone)
{
    Handle reader;
    ASSERT_EQ(QmvOpenElf(elf_fixture("ppc32.elf").c_str(), &reader.h), QMV_S_OK);
    Handle header;
    ASSERT_EQ(QmvGetElfHeader(reader.h, &header.h), QMV_S_OK);
    // Every output starts at 77 so the test can show that no rejected call writes its output.
    std::uint16_t machine = 77;
    std::uint64_t u64 = 77;
    std::int32_t i32 = 77;
    // The string output starts pointing at u64, a value no interface call would hand back, so any
    // write to it shows.
    char* text = reinterpret_cast<char*>(&u64);
    // Three kinds of wrong handle: zero, a live handle of the wrong kind (the reader) and a value
    // that was never issued.
    for (QmvHandle wrong : {QmvHandle(0), reader.h, QmvHandle(0xFFFFFFFFFF)}) {
        EXPECT_EQ(QmvGetElfHeaderMachine(wrong, &machine), QMV_E_INVALIDARG);
        EXPECT_EQ(QmvGetElfFunctionAddress(wrong, &u64), QMV_E_INVALIDARG);
        EXPECT_EQ(QmvGetElfSymbolEntryName(wrong, &text), QMV_E_INVALIDARG);
        EXPECT_EQ(QmvGetElfRelaEntryType(wrong, &i32), QMV_E_INVALIDARG);
        EXPECT_EQ(QmvGetElfOvlEntryAccess(wrong, &i32), QMV_E_INVALIDARG);
    }
    // The header handle is live but of the wrong kind for these calls, including asking a header
    // for a header.
    EXPECT_EQ(QmvGetElfSectionType(header.h, &i32), QMV_E_INVALIDARG);
    EXPECT_EQ(QmvGetElfSymEntryAddress(header.h, &u64), QMV_E_INVALIDARG);
    EXPECT_EQ(QmvGetElfHeader(header.h, &u64), QMV_E_INVALIDARG);
    EXPECT_EQ(machine, 77);
    EXPECT_EQ(u64, 77u);
    EXPECT_EQ(i32, 77);
    EXPECT_EQ(text, reinterpret_cast<char*>(&u64));
    // A null output is reported as QMV_E_POINTER even with a valid handle; machine 20 is EM_PPC.
    EXPECT_EQ(QmvGetElfHeaderMachine(header.h, nullptr), QMV_E_POINTER);
    EXPECT_EQ(QmvGetElfHeaderMachine(header.h, &machine), QMV_S_OK);
    EXPECT_EQ(machine, 20);
}

// Entries keep their image alive: closing the reader first leaves them usable.
TEST(ElfInterface, EntriesOutliveTheirReader)
{
    // A raw handle rather than Handle, because it is closed explicitly in the middle of the test
    // and must not be closed again.
    QmvHandle reader = 0;
    ASSERT_EQ(QmvOpenElf(elf_fixture("arm_thumb.elf").c_str(), &reader), QMV_S_OK);
    HandleList functions, sections;
    ASSERT_EQ(QmvGetElfFunctionsInRange(reader, 0, ~0ull, &functions.count, &functions.items), QMV_S_OK);
    ASSERT_EQ(QmvGetElfSections(reader, &sections.count, &sections.items), QMV_S_OK);
    ASSERT_EQ(QmvCloseHandle(reader), QMV_S_OK);
    std::uint32_t codeUnit = 0;
    // Once closed, the reader handle is rejected like any unknown handle.
    EXPECT_EQ(QmvGetElfBytesPerCodeAddress(reader, &codeUnit), QMV_E_INVALIDARG);
    ASSERT_GT(functions.count, 0u);
    char* name = nullptr;
    // The last function in address order of this image is _start, read after its reader is gone.
    EXPECT_EQ(QmvGetElfFunctionName(functions.items[functions.count - 1], &name), QMV_S_OK);
    EXPECT_EQ(take_text(name), "_start");
    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    // Index 1 is the first section after the null section, so it has bytes to return.
    EXPECT_EQ(QmvGetElfSectionData(sections.items[1], &bytes, &size), QMV_S_OK);
    EXPECT_GT(size, 0u);
    std::free(bytes);
}

// Several threads query one reader at once; the symbol index is built on first use under the image's lock.
TEST(ElfInterface, ConcurrentQueriesOnOneReader)
{
    Handle reader;
    ASSERT_EQ(QmvOpenElf(elf_fixture("arm_thumb.elf").c_str(), &reader.h), QMV_S_OK);
    std::vector<std::thread> threads;
    // Failures are counted from the threads and checked once after all joins.
    std::atomic<int> failures{0};
    std::atomic<int> waiting{0};
    // The spin only ends when all four threads have arrived, so the thread count and the 4 in the
    // loop condition must stay equal.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // All threads reach the first symbol query together.
            ++waiting;
            while (waiting.load() < 4) std::this_thread::yield();
            for (int i = 0; i < 50; ++i) {
                std::uint8_t kind = 0;
                // In this image 0x8004 is Thumb code (kind 2) and 0x8000 to 0x8010 lies in file
                // data, so the read must return exactly 16 bytes.
                if (QmvGetElfCodeKind(reader.h, 0x8004, &kind) != QMV_S_OK || kind != 2) ++failures;
                std::uint8_t* bytes = nullptr;
                std::uint32_t size = 0;
                if (QmvReadElfCode(reader.h, 0x8000, 0x8010, &bytes, &size) != QMV_S_OK || size != 16) ++failures;
                std::free(bytes);
                QmvHandle symbol = 0;
                if (QmvGetElfSymbolByName(reader.h, "_start", &symbol) != QMV_S_OK) ++failures;
                QmvCloseHandle(symbol);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

// Overlays, on riscv64_overlay.elf (made by fixtures/make_overlay_fixture.sh): the overlay entries, and the
// functions of units that overlays hold, listed once whichever overlays are active. Reference: readelf's answer
// captured beside the image; the access flags are those the script's table states.

const readelf::Section& overlay_section(const readelf::Answer& a, const std::string& name)
{
    // Throws when the section is absent, which fails the calling test instead of comparing against
    // nothing.
    for (const readelf::Section& s : a.sections)
        if (s.name == name) return s;
    throw std::runtime_error("no section " + name);
}

// The load address (p_paddr) of the segment that starts at a section's file offset.
std::uint64_t load_address(const readelf::Answer& a, const readelf::Section& s)
{
    // Matches the LOAD segment whose file offset equals the section's; a section inside a segment
    // but not at its start finds nothing and throws.
    for (const readelf::Segment& g : a.segments)
        if (g.type == "LOAD" && g.offset == s.offset) return g.paddr;
    throw std::runtime_error("no segment for " + s.name);
}

using Function = std::tuple<std::uint64_t, std::uint64_t, std::string>;  // address, size, name

// Collects every function of the reader as (address, size, name); a multiset compares regardless
// of order but still counts duplicates, so a function listed twice makes the comparison fail.
std::multiset<Function> listed_functions(QmvHandle reader)
{
    HandleList functions;
    EXPECT_EQ(QmvGetElfFunctionsInRange(reader, 0, ~0ull, &functions.count, &functions.items), QMV_S_OK);
    std::multiset<Function> out;
    for (std::uint32_t i = 0; i < functions.count; ++i) {
        std::uint64_t address = 0, size = 0;
        char* name = nullptr;
        EXPECT_EQ(QmvGetElfFunctionAddress(functions.items[i], &address), QMV_S_OK);
        EXPECT_EQ(QmvGetElfFunctionSize(functions.items[i], &size), QMV_S_OK);
        EXPECT_EQ(QmvGetElfFunctionName(functions.items[i], &name), QMV_S_OK);
        out.emplace(address, size, take_text(name));
    }
    return out;
}

// Gives the base name of the source file holding an address, or "(none)" when there is no source
// entry; a path without separators is returned whole, since npos plus one is 0.
std::string source_file_at(QmvHandle reader, std::uint64_t address)
{
    Handle source;
    if (QmvGetElfSourceEntry(reader, address, &source.h) != QMV_S_OK) return "(none)";
    char* file = nullptr;
    EXPECT_EQ(QmvGetElfSourceEntryFile(source.h, &file), QMV_S_OK);
    const std::string path = take_text(file);
    return path.substr(path.find_last_of("/\\") + 1);
}

// Reaches the reader's internal object to get its overlay database; throws when the handle is no
// reader or its database is not a Dwarf2OverlayDatabase.
ryn::internal::Dwarf2OverlayDatabase& overlay_database(QmvHandle reader)
{
    auto* r = ryn::internal::object_of<ryn::internal::InternalElfReader>(reader);
    auto* db = r != nullptr ? dynamic_cast<ryn::internal::Dwarf2OverlayDatabase*>(r->image->database.get()) : nullptr;
    if (db == nullptr) throw std::runtime_error("the image has no overlay database");
    return *db;
}

TEST(ElfOverlays, EntriesAscendByIdWithRunAndImageAddresses)
{
    const readelf::Answer a = readelf::parse(elf_fixture("riscv64_overlay.elf.readelf"));
    Handle reader;
    ASSERT_EQ(QmvOpenElf(elf_fixture("riscv64_overlay.elf").c_str(), &reader.h), QMV_S_OK);
    HandleList overlays;
    ASSERT_EQ(QmvGetElfOverlayEntries(reader.h, &overlays.count, &overlays.items), QMV_S_OK);
    // Overlays 1 to 4 in the table's order; access 4 read, +2 write (flag 0x2), +1 execute (flag 0x10).
    const struct {
        const char* section;
        std::int32_t access;
    } expected[] = {{".ovl_a", 5}, {".dovl_a", 6}, {".ovl_b", 7}, {".dovl_b", 4}};
    // The image holds exactly four overlays, and the loop relies on them coming back in that
    // order.
    ASSERT_EQ(overlays.count, 4u);
    for (std::uint32_t i = 0; i < overlays.count; ++i) {
        const readelf::Section& s = overlay_section(a, expected[i].section);
        std::uint64_t run = 0, image = 0, size = 0;
        std::int32_t access = 0;
        EXPECT_EQ(QmvGetElfOvlEntryLoadAddress(overlays.items[i], &run), QMV_S_OK);
        EXPECT_EQ(QmvGetElfOvlEntryAddress(overlays.items[i], &image), QMV_S_OK);
        EXPECT_EQ(QmvGetElfOvlEntrySize(overlays.items[i], &size), QMV_S_OK);
        EXPECT_EQ(QmvGetElfOvlEntryAccess(overlays.items[i], &access), QMV_S_OK);
        // The run address is the section's sh_addr, while the image address is the p_paddr of the
        // LOAD segment that starts at the section's file offset.
        EXPECT_EQ(run, s.address) << s.name;
        EXPECT_EQ(image, load_address(a, s)) << s.name;
        EXPECT_EQ(size, s.size) << s.name;
        EXPECT_EQ(access, expected[i].access) << s.name;
    }
    std::uint64_t value = 0;
    std::int32_t access = 0;
    EXPECT_EQ(QmvGetElfOvlEntrySize(reader.h, &value), QMV_E_INVALIDARG);  // a reader is no overlay entry
    EXPECT_EQ(QmvGetElfOvlEntryAccess(overlays.items[0], nullptr), QMV_E_POINTER);
    // Handle 0 is never an overlay entry, whatever the output pointer.
    EXPECT_EQ(QmvGetElfOvlEntryAccess(0, &access), QMV_E_INVALIDARG);
}

// Every function of the image once: the units of the overlays describe theirs in DWARF at the run addresses where
// their ELF symbols also lie, and an active overlay changes which function answers for an address, not the list.
TEST(ElfOverlays, FunctionsAreListedOnceWithAndWithoutAnActiveOverlay)
{
    const readelf::Answer a = readelf::parse(elf_fixture("riscv64_overlay.elf.readelf"));
    std::multiset<Function> expected;
    for (const readelf::Symbol& s : a.symtab)
        if (s.type == "FUNC" && s.size != 0) expected.emplace(s.value, s.size, s.name);
    ASSERT_EQ(expected.size(), 9u);

    Handle reader;
    ASSERT_EQ(QmvOpenElf(elf_fixture("riscv64_overlay.elf").c_str(), &reader.h), QMV_S_OK);
    EXPECT_EQ(listed_functions(reader.h), expected);

    // a_first of overlay 1 and b_first of overlay 3 both run at the address of the ELF symbol a_first.
    std::uint64_t shared = 0;
    for (const readelf::Symbol& s : a.symtab)
        if (s.name == "a_first") shared = s.value;
    ryn::internal::Dwarf2OverlayDatabase& db = overlay_database(reader.h);
    // With no overlay selected, the address that two overlays share belongs to no source file.
    EXPECT_EQ(source_file_at(reader.h, shared), "(none)");
    for (std::uint16_t active : {1, 3}) {
        // Selecting overlay 1 and then overlay 3 keeps the function list unchanged but switches
        // which unit's source file answers for the shared address.
        db.select_overlays({active});
        EXPECT_EQ(listed_functions(reader.h), expected) << "overlay " << active;
        EXPECT_EQ(source_file_at(reader.h, shared), active == 1 ? "overlay_a.c" : "overlay_b.c");
    }
    // An empty selection leaves no overlay active again on this reader's database.
    db.select_overlays({});
}

}  // namespace
