// The ELF reader against `readelf -W` on small images built by cross compilers (fixtures/make_fixtures.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "ReadelfOracle.h"
#include "symbols/ElfFile.h"

using namespace ryn::internal;

namespace {

// Checks ElfFile against readelf -W listings stored next to each fixture image as "<name>.readelf"
// and parsed by readelf::parse. open_fixture loads one image with the stream's mutex held and
// pairs it with its parsed answer. For each name in kFixtures, the parameterized tests then
// compare the header, sections and program headers, the derived address ranges, both symbol tables
// and the relocations. Expected ranges and relocation addresses are rebuilt from readelf's numbers
// with the reader's own rules, so the two must agree field by field. A last test pins the Arm REL
// addends of arm_mixed.o by relocation type.
std::string fixture(const std::string& name)
{
    return std::string(KT9_SOURCE_DIR) + "/symbols/tests/fixtures/" + name;
}

struct Opened {
    ElfStream stream;
    // Declared after stream so that stream exists when elf takes its address; the unique_ptr from
    // open_fixture keeps that address fixed.
    ElfFile elf{&stream};
    readelf::Answer answer;
};

// A failed open or load is recorded as a test failure, but the readelf answer is still parsed and
// returned.
std::unique_ptr<Opened> open_fixture(const std::string& name)
{
    auto o = std::make_unique<Opened>();
    EXPECT_TRUE(o->stream.open(fixture(name))) << name;
    std::lock_guard<std::recursive_mutex> guard(o->stream.mutex);
    EXPECT_EQ(o->elf.load(), 0) << name;
    o->answer = readelf::parse(fixture(name + ".readelf"));
    return o;
}

// Maps readelf's Ndx column to a section index: UND to 0, ABS to SHN_ABS 0xFFF1, COM to SHN_COMMON
// 0xFFF2. Any other text is read as a decimal number, and std::stoul throws on text that is not
// one.
std::uint16_t ndx_number(const std::string& ndx)
{
    if (ndx == "UND") return 0;
    if (ndx == "ABS") return 0xFFF1;
    if (ndx == "COM") return 0xFFF2;
    return static_cast<std::uint16_t>(std::stoul(ndx));
}

const char* const kFixtures[] = {"arm_thumb.o", "arm_thumb.elf", "arm_mixed.o", "aarch64.o", "aarch64_lib.so",
                                 "riscv64.o",   "riscv64.elf",   "ppc32.o",     "ppc32.elf", "riscv64_stripped.elf"};

// Test names come from the fixture names with '.' replaced by '_', for example arm_thumb_o.
class ElfFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(ElfFixture, HeaderSectionsAndProgramHeadersAgreeWithReadelf)
{
    auto o = open_fixture(GetParam());
    const readelf::Answer& a = o->answer;
    const ElfHeader h = o->elf.header();
    // Maps readelf's type word to e_type. map::at throws on any other word, failing the test.
    const std::map<std::string, std::uint16_t> types = {{"REL", 1}, {"EXEC", 2}, {"DYN", 3}};
    EXPECT_EQ(h.e_type, types.at(a.type));
    EXPECT_EQ(h.e_entry, a.entry);
    EXPECT_EQ(h.e_flags, a.flags);

    ASSERT_EQ(o->elf.sections().size(), a.sections.size());
    for (const readelf::Section& s : a.sections) {
        SCOPED_TRACE(s.name);
        ElfSectionHeader sh;
        ASSERT_EQ(o->elf.section_header(s.index, sh), 0);
        const char* name = o->elf.section_name(s.index);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(name), s.name);
        // section_type_number answers 0xFFFFFFFF for type names it does not know, and then the
        // type check is skipped.
        if (readelf::section_type_number(s.type) != 0xFFFFFFFFu) {
            EXPECT_EQ(sh.sh_type, readelf::section_type_number(s.type));
        }
        EXPECT_EQ(sh.sh_addr, s.address);
        EXPECT_EQ(sh.sh_offset, s.offset);
        EXPECT_EQ(sh.sh_size, s.size);
        EXPECT_EQ(sh.sh_entsize, s.entsize);
        EXPECT_EQ(sh.sh_flags & 0x6F7, s.flags);
        EXPECT_EQ(sh.sh_link, s.link);
        EXPECT_EQ(sh.sh_info, s.info);
        EXPECT_EQ(sh.sh_addralign, s.align);
        // The null section has an empty name and is not looked up by name.
        if (!s.name.empty()) {
            EXPECT_EQ(o->elf.section_index(s.name.c_str()), static_cast<std::int32_t>(s.index));
        }
    }
    EXPECT_EQ(o->elf.section_index(".no_such_section"), -1);
    // An index equal to the section count is out of range and gives nullptr.
    EXPECT_EQ(o->elf.section_name(static_cast<std::uint32_t>(a.sections.size())), nullptr);

    ASSERT_EQ(o->elf.program_headers().size(), a.segments.size());
    for (std::size_t i = 0; i < a.segments.size(); ++i) {
        const readelf::Segment& g = a.segments[i];
        const ElfProgramHeader& ph = o->elf.program_headers()[i];
        EXPECT_EQ(ph.p_offset, g.offset);
        EXPECT_EQ(ph.p_vaddr, g.vaddr);
        EXPECT_EQ(ph.p_paddr, g.paddr);
        EXPECT_EQ(ph.p_filesz, g.filesz);
        EXPECT_EQ(ph.p_memsz, g.memsz);
        // Bits 7 keep PF_R, PF_W and PF_X, the ones readelf shows.
        EXPECT_EQ(ph.p_flags & 7, g.flags);
        EXPECT_EQ(ph.p_align, g.align);
    }
}

// Address ranges: one per program header; for objects one per allocated section, with the zero-address sections
// laid out after the highest placed one when at least two of them sit at address 0.
TEST_P(ElfFixture, AddressRangesFollowProgramHeadersOrAllocatedSections)
{
    auto o = open_fixture(GetParam());
    const readelf::Answer& a = o->answer;
    std::vector<ElfSymEntry> expected;
    // If the image has program headers, there is one range per header, including non-PT_LOAD ones.
    // Range flags are 9 when PF_X is set and 10 otherwise, and the name is a single blank.
    if (!a.segments.empty()) {
        for (std::size_t i = 0; i < a.segments.size(); ++i) {
            const readelf::Segment& g = a.segments[i];
            expected.push_back(ElfSymEntry{g.vaddr, g.memsz, static_cast<std::int32_t>(i), g.offset, g.filesz,
                                           (g.flags & 1) ? 9 : 10, " "});
        }
    } else {
        std::vector<const readelf::Section*> alloc;
        for (const readelf::Section& s : a.sections) {
            // Flag 2 is SHF_ALLOC; only allocated sections get a range.
            if (s.flags & 2) alloc.push_back(&s);
        }
        std::uint64_t base = 0;
        int atZero = 0;
        for (const readelf::Section* s : alloc) {
            // base is the highest end of the sections already placed at a non-zero address.
            if (s->address != 0) base = std::max(base, s->address + s->size);
            else ++atZero;
        }
        std::uint64_t cursor = base;
        for (const readelf::Section* s : alloc) {
            std::uint64_t address = s->address;
            if (atZero >= 2 && address == 0) {
                const std::uint64_t align = s->align ? s->align : 1;
                // Rounds the cursor up to the alignment, for example cursor 0x126 with align 16
                // gives 0x130.
                address = (cursor + align - 1) / align * align;
                cursor = address + s->size;
            }
            expected.push_back(ElfSymEntry{address, s->size, static_cast<std::int32_t>(s->index), s->offset,
                                           s->type == "NOBITS" ? 0 : s->size, (s->flags & 4) ? 5 : 6, s->name});
        }
    }
    ASSERT_EQ(o->elf.sym_entry_count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ElfSymEntry e;
        ASSERT_EQ(o->elf.sym_entry(static_cast<std::uint32_t>(i), e), 0);
        EXPECT_EQ(e.address, expected[i].address) << i;
        EXPECT_EQ(e.size, expected[i].size) << i;
        EXPECT_EQ(e.index, expected[i].index) << i;
        EXPECT_EQ(e.fileOffset, expected[i].fileOffset) << i;
        EXPECT_EQ(e.fileSize, expected[i].fileSize) << i;
        EXPECT_EQ(e.flags, expected[i].flags) << i;
        EXPECT_EQ(e.name, expected[i].name) << i;
    }
    ElfSymEntry unused;
    // The first index past the ranges and the largest index are both rejected.
    EXPECT_EQ(o->elf.sym_entry(static_cast<std::uint32_t>(expected.size()), unused), QMV_E_INVALIDARG);
    EXPECT_EQ(o->elf.sym_entry(0xFFFFFFFFu, unused), QMV_E_INVALIDARG);
}

void expect_symbols(const ElfFile& elf, const std::vector<readelf::Symbol>& table, bool dynamic,
                    const std::vector<std::string>& versionNames)
{
    const std::uint64_t count = dynamic ? elf.dynamic_symbol_count() : elf.static_symbol_count();
    ASSERT_EQ(count, table.size());
    for (const readelf::Symbol& s : table) {
        SCOPED_TRACE(s.name);
        ElfSymbol sym;
        ASSERT_EQ(elf.raw_symbol(s.index, dynamic, sym), 0);
        // An Arm FUNC with an odd value is a Thumb function: the reader reports thumb 1 and the
        // value with bit 0 cleared.
        const bool thumb = elf.machine() == EM_ARM_MACHINE && s.type == "FUNC" && (s.value & 1);
        EXPECT_EQ(sym.thumb, thumb ? 1 : 0);
        EXPECT_EQ(sym.value, thumb ? s.value - 1 : s.value);
        EXPECT_EQ(sym.size, s.size);
        EXPECT_EQ(sym.type(), readelf::symbol_type_number(s.type));
        EXPECT_EQ(sym.binding(), readelf::symbol_bind_number(s.bind));
        EXPECT_EQ(sym.sectionIndex, ndx_number(s.ndx));
        // readelf shows the section's name for these rather than the symbol's own.
        if (s.type == "SECTION") continue;  // readelf shows the section's name for these
        const char* name = dynamic ? elf.dynamic_symbol_name(s.index) : elf.static_symbol_name(s.index);
        const std::string ours = name ? name : "";
        // Static names and dynamic names that readelf already shows with a version are compared
        // exactly.
        if (s.name.find('@') != std::string::npos || !dynamic) {
            EXPECT_EQ(ours, s.name);
        } else {
            // readelf leaves out the base version and the version symbols' own version.
            bool ok = ours == s.name;
            // Otherwise the reader may append "@@" and one of the version names readelf lists.
            for (const std::string& v : versionNames) ok = ok || ours == s.name + "@@" + v;
            EXPECT_TRUE(ok) << ours;
        }
    }
}

TEST_P(ElfFixture, SymbolTablesAgreeWithReadelf)
{
    auto o = open_fixture(GetParam());
    EXPECT_EQ(o->elf.load_symtab(), 0);
    EXPECT_EQ(o->elf.load_dynamic(), 0);
    expect_symbols(o->elf, o->answer.symtab, false, o->answer.versionNames);
    expect_symbols(o->elf, o->answer.dynsym, true, o->answer.versionNames);
    ElfSymbol sym;
    // Index 0, the undefined symbol, and the index equal to the count are both rejected.
    EXPECT_EQ(o->elf.static_symbol(0, sym), QMV_E_INVALIDARG);  // index 0 is the undefined symbol
    EXPECT_EQ(o->elf.static_symbol(o->answer.symtab.size(), sym), QMV_E_INVALIDARG);
    EXPECT_EQ(o->elf.static_symbol_name(~0ull), nullptr);
}

TEST_P(ElfFixture, RelocationsAgreeWithReadelf)
{
    auto o = open_fixture(GetParam());
    {
        std::lock_guard<std::recursive_mutex> guard(o->stream.mutex);
        EXPECT_EQ(o->elf.load_relocations(), 0);
    }
    const readelf::Answer& a = o->answer;
    // e_type 1 (ET_REL) marks an object file, whose relocation sections are checked against their
    // target sections.
    const bool object = o->elf.header().e_type == 1;
    std::vector<const ElfRelocation*> all;
    ASSERT_EQ(o->elf.code_relocations(0, ~0ull, all), 0);
    std::size_t expectedCode = 0;
    for (const readelf::RelocationSection& rs : a.relocations) {
        SCOPED_TRACE(rs.name);
        const bool rela = rs.name.rfind(".rela", 0) == 0;
        // Strips ".rela" (5 characters) or ".rel" (4) from the section name, so ".rela.text"
        // targets ".text".
        const std::string targetName = rs.name.substr(rela ? 5 : 4);
        if (rs.name == ".rela.dyn" || rs.name == ".rela.plt" || rs.name == ".rel.dyn" || rs.name == ".rel.plt") {
            // Of the dynamic and PLT tables only ".rela.dyn" is compared, by its raw offsets. Only
            // the first entry at each offset counts.
            if (rs.name != ".rela.dyn") continue;
            std::set<std::uint64_t> seen;
            for (const readelf::Relocation& r : rs.entries) {
                if (!seen.insert(r.offset).second) continue;
                ++expectedCode;
                std::vector<const ElfRelocation*> got;
                ASSERT_EQ(o->elf.code_relocations(r.offset, r.offset + 1, got), 0);
                ASSERT_EQ(got.size(), 1u);
                EXPECT_EQ(got[0]->type, static_cast<std::int32_t>(r.info & 0xFFFFFFFF));
                EXPECT_EQ(static_cast<std::int64_t>(got[0]->addend), r.addend);
                if (r.hasSymbol) {
                    EXPECT_EQ(got[0]->symbolName, r.symbolName);
                }
            }
            continue;
        }
        // For linked images, relocation sections other than the dynamic ones are not compared.
        if (!object) continue;
        const std::int32_t target = o->elf.section_index(targetName.c_str());
        ASSERT_GE(target, 0);
        ElfSectionHeader tsh;
        ASSERT_EQ(o->elf.section_header(static_cast<std::uint32_t>(target), tsh), 0);
        const bool is64 = o->elf.is64();
        if (targetName.rfind(".debug", 0) == 0) {
            for (const readelf::Relocation& r : rs.entries) {
                // The type sits in the low 32 bits of a 64-bit r_info and the low 8 bits of a
                // 32-bit one.
                const std::int32_t type = static_cast<std::int32_t>(is64 ? (r.info & 0xFFFFFFFF) : (r.info & 0xFF));
                std::uint64_t value = 0;
                const bool found = o->elf.debug_relocation(tsh.sh_offset + r.offset, value);
                // A debug relocation is found only when its type is one of the machine's absolute
                // types.
                const bool absolute = o->elf.absolute_relocation_types().count(type) != 0;
                EXPECT_EQ(found, absolute) << r.type << " at " << r.offset;
                if (!found || !rela) continue;  // readelf does not show the addends kept in REL fields
                // The symbol index is r_info >> 32 for 64-bit images and r_info >> 8 for 32-bit
                // ones.
                const std::uint64_t symbolIndex = is64 ? r.info >> 32 : r.info >> 8;
                ElfSymbol raw;
                ASSERT_EQ(o->elf.raw_symbol(symbolIndex, false, raw), 0);
                const ElfSymEntry* range = o->elf.sym_entry_for_index(raw.sectionIndex);
                // When the zero-address layout applies, the address of the symbol's section range
                // is added to the expected value; otherwise nothing is added.
                const std::uint64_t placed = o->elf.relocatable_layout() && range ? range->address : 0;
                // REL objects keep the addend in the field; the Arm ABS32 fields of a fresh object hold 0.
                EXPECT_EQ(value, r.symbolValue + placed + static_cast<std::uint64_t>(r.addend)) << r.offset;
            }
            continue;
        }
        // Only relocations that patch allocated, executable sections are code relocations.
        if (!(tsh.sh_flags & kShfExecinstr) || !(tsh.sh_flags & kShfAlloc)) continue;
        const ElfSymEntry* range = o->elf.sym_entry_for_index(target);
        ASSERT_NE(range, nullptr);
        std::set<std::uint64_t> seen;
        for (const readelf::Relocation& r : rs.entries) {
            // Code relocations are keyed by the target section's range address plus the offset, so
            // laid-out sections move them too.
            const std::uint64_t address = range->address + r.offset;
            if (!seen.insert(address).second) continue;  // the first relocation at an address wins
            ++expectedCode;
            std::vector<const ElfRelocation*> got;
            ASSERT_EQ(o->elf.code_relocations(address, address + 1, got), 0);
            ASSERT_EQ(got.size(), 1u) << r.type << " at " << r.offset;
            EXPECT_EQ(got[0]->type, static_cast<std::int32_t>(is64 ? (r.info & 0xFFFFFFFF) : (r.info & 0xFF)));
            if (rela) {
                EXPECT_EQ(static_cast<std::int64_t>(got[0]->addend), r.addend);
            }
            // readelf's columns lose trailing blanks (RISC-V's local labels are named ".L0 ").
            std::string name = got[0]->symbolName;
            while (!name.empty() && name.back() == ' ') name.pop_back();
            if (!name.empty()) {
                EXPECT_EQ(name, r.symbolName);
            }
            // A relocation counts as undefined exactly when readelf shows value 0 and the reader
            // reports the value ~0.
            EXPECT_EQ(got[0]->undefined, r.symbolValue == 0 && got[0]->symbolValue == ~0ull);
        }
    }
    // The query over the whole address span returns exactly the relocations counted above.
    EXPECT_EQ(all.size(), expectedCode);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ElfFixture, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

// Arm REL addends live in the patched instruction: BL/B.W pairs and BL words of a fresh object hold the
// pc-relative placeholders -4 (Thumb) and -8 (Arm), data words hold 0.
TEST(ElfRelocations, ArmRelAddendsComeFromThePatchedField)
{
    // arm_mixed.o has four code relocations.
    auto o = open_fixture("arm_mixed.o");
    {
        std::lock_guard<std::recursive_mutex> guard(o->stream.mutex);
        ASSERT_EQ(o->elf.load_relocations(), 0);
    }
    std::vector<const ElfRelocation*> got;
    ASSERT_EQ(o->elf.code_relocations(0, ~0ull, got), 0);
    ASSERT_EQ(got.size(), 4u);
    // Types 28 and 10 carry the Arm and Thumb call placeholders -8 and -4, and type 2 a data word
    // of 0. map::at fails the test on any other type.
    const std::map<std::int32_t, std::int64_t> addendByType = {{28, -8}, {10, -4}, {2, 0}};
    for (const ElfRelocation* r : got) {
        SCOPED_TRACE(r->symbolName);
        EXPECT_EQ(static_cast<std::int64_t>(r->addend), addendByType.at(r->type));
        // Each relocation is either undefined or refers to arm_side.
        EXPECT_TRUE(r->undefined || r->symbolName == "arm_side");
    }
}

}  // namespace
