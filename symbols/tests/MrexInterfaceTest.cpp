// The MREX interface over images built by clang-14: argument and heap rules, image ranges and their ids, address
// queries, load-address translation, the option words offered to the plug-in, and the RISC-V attribute walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/dunecore/DncNames.h"
#include "symbols/MrexDisassemblerSelection.h"
#include "symbols/MrexInterface.h"
#include "symbols/MrexObjects.h"
#include "symbols/RiscvAttributes.h"
#include "symbols/tests/ToolSupport.h"

namespace {

// Status values compared against what the Qmv calls return.
constexpr std::int32_t kInvalidArg = static_cast<std::int32_t>(0x80070057u);
constexpr std::int32_t kPointer = static_cast<std::int32_t>(0x80004003u);
constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);

// Holds one opened image with its symbol entries; the entries are closed before the reader that
// produced them.
struct MrexImage {
  QmvHandle reader = 0;
  std::vector<QmvHandle> entries;
  ~MrexImage() {
    for (QmvHandle e : entries) QmvCloseHandle(e);
    if (reader) QmvCloseHandle(reader);
  }
};

// A failed ASSERT returns from this void function early, so the caller's image may hold a reader
// but no entries.
void open_image(const std::string& path, MrexImage& image) {
  ASSERT_EQ(QmvOpenElf(path.c_str(), &image.reader), 0) << path;
  std::uint32_t count = 0;
  QmvHandle* array = nullptr;
  ASSERT_EQ(QmvGetElfSymEntries(image.reader, &count, &array), 0);
  image.entries.assign(array, array + count);
  // The array comes from the API heap, so it goes back through api_free once its handles are
  // copied out.
  api_free(array);
}

// The first code entry of an image.
QmvHandle code_entry(const MrexImage& image) {
  // Takes the first entry whose flags have bit 0 set and whose size is non-zero; 0 comes back when
  // none qualifies, which the load calls then refuse.
  for (QmvHandle e : image.entries) {
    std::int32_t flags = 0;
    std::uint64_t size = 0;
    if (QmvGetElfSymEntryFlags(e, &flags) == 0 && (flags & 1) && QmvGetElfSymEntrySize(e, &size) == 0 && size)
      return e;
  }
  return 0;
}

class MrexImages : public ::testing::Test {
 protected:
  // The four images are built once for the whole suite from the same source, one per target
  // triple.
  static void SetUpTestSuite() {
    dir = new symtest::TempDir;
    const std::string source = symtest::fixture("sym.services", "flow.c");
    aarch64 = symtest::build_image(*dir, "aarch64-none-elf", source);
    thumb = symtest::build_image(*dir, "thumbv7m-none-eabi", source);
    riscv64 = symtest::build_image(*dir, "riscv64-none-elf", source);
    riscv32 = symtest::build_image(*dir, "riscv32-none-elf", source);
  }
  static void TearDownTestSuite() { delete dir; }
  // A failed build leaves a path empty; checking here fails each test cleanly instead of letting
  // it open an empty path.
  void SetUp() override { ASSERT_FALSE(aarch64.empty() || thumb.empty() || riscv64.empty() || riscv32.empty()); }

  static symtest::TempDir* dir;
  static std::string aarch64, thumb, riscv64, riscv32;
};
symtest::TempDir* MrexImages::dir = nullptr;
std::string MrexImages::aarch64, MrexImages::thumb, MrexImages::riscv64, MrexImages::riscv32;

// A handle that stands for "the next number the registry hands out".
QmvHandle next_handle() {
  // Registers and closes a throwaway so the next number can be read. This works only because
  // handles grow by one and are not reused, and only while nothing else registers before the
  // handle being predicted.
  const QmvHandle h = register_handle(handle_registry(), new ryn::internal::InternalMrexSourceEntry);
  QmvCloseHandle(h);
  return h + 1;
}

// Each case gives whether an out pointer is passed, the core name, the machine number and the
// status expected from QmvCreateMrex.
TEST(MrexCreate, ArgumentsAndMachines) {
  struct Case {
    bool out;
    const char* core;
    std::uint16_t machine;
    std::int32_t status;
  } cases[] = {
      {false, "ARMv8", 183, kPointer}, {true, nullptr, 183, kPointer}, {true, "ARMv8", 3, kFail},
      {true, "ARMv8", 62, kFail},      {true, "R977", 20, 0},          {true, "R977", 21, 0},
      {true, "DNC2", 58, 0},           {true, "KSPU", 190, 0},         {true, "KSPU", 16584, 0},
      {true, "ARMv7", 40, 0},          {true, "ARMv8", 183, 0},        {true, "RV", 243, 0},
  };
  for (const Case& c : cases) {
    QmvHandle loader = 0;
    const QmvHandle expected = next_handle();
    EXPECT_EQ(QmvCreateMrex(c.out ? &loader : nullptr, c.core, c.machine), c.status) << c.machine;
    if (c.status == 0) {
      // A successful create registers exactly one handle, the one next_handle predicted.
      EXPECT_EQ(loader, expected);
      std::uint64_t options = 0;
      EXPECT_EQ(QmvGetMrexOptions(loader, &options), 0);
      EXPECT_EQ(options, MREX_OPT_UNDEF_SYMBOL);
      EXPECT_EQ(QmvCloseHandle(loader), 0);
      // The first close freed the loader, so a second close of the same number is refused.
      EXPECT_EQ(QmvCloseHandle(loader), kInvalidArg);
    } else {
      // Nothing was registered by the failed call.
      EXPECT_EQ(next_handle(), expected + 1) << c.machine;
    }
  }
  EXPECT_EQ(QmvCloseHandle(0), kInvalidArg);
}

TEST_F(MrexImages, RangesIdsListingAndUnloading) {
  MrexImage image;
  open_image(aarch64, image);
  QmvHandle loader = 0;
  ASSERT_EQ(QmvCreateMrex(&loader, "ARMv8", 183), 0);
  std::uint32_t count = 7;
  // Non-zero sentinels prove the call writes both outputs even when the loader holds no ranges.
  QmvHandle* array = reinterpret_cast<QmvHandle*>(1);
  ASSERT_EQ(QmvGetMrexSymEntries(loader, &count, &array), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(array, nullptr);

  const QmvHandle entry = code_entry(image);
  ASSERT_NE(entry, 0u);
  std::int32_t flags = 0;
  std::uint64_t link = 0, size = 0;
  QmvGetElfSymEntryFlags(entry, &flags);
  QmvGetElfSymEntryAddress(entry, &link);
  QmvGetElfSymEntrySize(entry, &size);
  ASSERT_EQ(QmvLoadMrexElf(loader, 0x40000000, entry, image.reader), 0);
  // Loading the same entry at the same address again is refused, while a second load address for
  // it is accepted, leaving two ranges.
  EXPECT_EQ(QmvLoadMrexElf(loader, 0x40000000, entry, image.reader), kInvalidArg);
  ASSERT_EQ(QmvLoadMrexElf(loader, link, entry, image.reader), 0);
  EXPECT_EQ(QmvLoadMrexElf(loader, 0x1000, 0, image.reader), kInvalidArg);
  EXPECT_EQ(QmvLoadMrexElf(loader, 0x1000, entry, 0), kInvalidArg);

  char flagsHex[16];
  std::snprintf(flagsHex, sizeof flagsHex, "%x", static_cast<unsigned>(flags));
  char linkHex[24];
  std::snprintf(linkHex, sizeof linkHex, "%llx", static_cast<unsigned long long>(link));
  std::vector<std::string> ids;
  // Listing twice checks that the order of ranges is stable and that each listing hands out fresh
  // handles, which are closed every time.
  for (int listing = 0; listing < 2; ++listing) {
    ASSERT_EQ(QmvGetMrexSymEntries(loader, &count, &array), 0);
    ASSERT_EQ(count, 2u);
    ids.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      char* id = nullptr;
      ASSERT_EQ(QmvGetMrexSymEntryId(array[i], &id), 0);
      ids.emplace_back(id);
      api_free(id);
      std::uint64_t elfAddress = 0;
      ASSERT_EQ(QmvGetMrexSymEntryElfAddress(array[i], &elfAddress), 0);
      EXPECT_EQ(elfAddress, link);
      // A range handle is not a loader.
      std::uint64_t options = 0;
      // A range handle passed where a loader is expected gives kInvalidArg, not a crash.
      EXPECT_EQ(QmvGetMrexOptions(array[i], &options), kInvalidArg);
      EXPECT_EQ(QmvCloseHandle(array[i]), 0);
    }
    api_free(array);
  }
  // The load address and the flags in lower-case hexadecimal, ordered byte-wise by that text.
  std::vector<std::string> expected{std::string("40000000|") + flagsHex, std::string(linkHex) + "|" + flagsHex};
  // The order is by text, not by number: for instance "40000000|…" sorts before "8000…|…" because
  // '4' comes before '8'.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);

  EXPECT_EQ(QmvUnloadMrexElf(loader, ids[0].c_str()), 0);
  // Once a range is unloaded its id no longer matches anything, and a null id is a pointer error.
  EXPECT_EQ(QmvUnloadMrexElf(loader, ids[0].c_str()), kInvalidArg);
  EXPECT_EQ(QmvUnloadMrexElf(loader, nullptr), kPointer);
  EXPECT_EQ(QmvUnloadMrexElf(loader, ids[1].c_str()), 0);
  EXPECT_EQ(QmvCloseHandle(loader), 0);
}

TEST_F(MrexImages, MachineMismatchIsRefused) {
  MrexImage image;
  open_image(thumb, image);
  QmvHandle loader = 0;
  ASSERT_EQ(QmvCreateMrex(&loader, "ARMv8", 183), 0);
  // A Thumb image offered to a loader created for machine 183 is refused.
  EXPECT_EQ(QmvLoadMrexElf(loader, 0x1000, code_entry(image), image.reader), kInvalidArg);
  QmvCloseHandle(loader);
}

TEST_F(MrexImages, AddressQueriesFollowTheLoadAddress) {
  MrexImage image;
  open_image(aarch64, image);
  const QmvHandle entry = code_entry(image);
  std::uint64_t link = 0;
  QmvGetElfSymEntryAddress(entry, &link);
  // The first pass loads at the link address, so delta is 0. The second pass moves the image; if
  // 0x7000000 is below link, delta wraps, but link + delta still equals load in unsigned
  // arithmetic.
  for (std::uint64_t load : {link, std::uint64_t(0x7000000)}) {
    QmvHandle loader = 0;
    ASSERT_EQ(QmvCreateMrex(&loader, "ARMv8", 183), 0);
    ASSERT_EQ(QmvLoadMrexElf(loader, load, entry, image.reader), 0);
    const std::uint64_t delta = load - link;

    std::uint32_t count = 0;
    QmvHandle* functions = nullptr;
    ASSERT_EQ(QmvGetMrexFunctions(loader, &count, &functions), 0);
    ASSERT_GT(count, 2u);
    bool sawCall = false;
    int symbolsChecked = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint64_t address = 0, elfAddress = 0, size = 0;
      ASSERT_EQ(QmvGetMrexFunctionAddress(functions[i], &address), 0);
      char* name = nullptr;
      ASSERT_EQ(QmvGetMrexFunctionName(functions[i], &name), 0);
      const std::string text = name ? name : "";
      api_free(name);
      // Only these three names are looked up, and symbolsChecked must reach 3, so each of them has
      // to appear among the listed functions.
      if (text == "leaf" || text == "work" || text == "start") {
        QmvHandle symbol = 0;
        ASSERT_EQ(QmvGetMrexSymbolByName(loader, text.c_str(), &symbol), 0) << text;
        ASSERT_EQ(QmvGetMrexSymbolEntryAddress(symbol, &elfAddress), 0);
        EXPECT_EQ(address, elfAddress) << text;  // both in load addresses
        QmvCloseHandle(symbol);
        ++symbolsChecked;
      }
      ASSERT_EQ(QmvGetMrexFunctionSize(functions[i], &size), 0);
      // Steps by 4 through each function, since every instruction of this image is expected to be
      // 4 bytes long.
      for (std::uint64_t a = address; a < address + size; a += 4) {
        InstructionInfo info{};
        ASSERT_EQ(QmvGetMrexInstructionInfo(loader, a, &info), 0);
        EXPECT_EQ(info.length, 4);
        // A kind of 4 with a target counts as a call; its target must lie in code and at or above
        // the moved link address.
        if (info.kind == 4 && info.has_target) {
          // The call's target is a function start, moved with the image.
          std::int32_t isCode = 0;
          EXPECT_EQ(QmvIsMrexCodeAddress(loader, info.target, &isCode), 0);
          EXPECT_EQ(isCode, 1);
          EXPECT_GE(info.target, link + delta);
          sawCall = true;
        }
      }
      QmvCloseHandle(functions[i]);
    }
    api_free(functions);
    EXPECT_TRUE(sawCall);
    EXPECT_EQ(symbolsChecked, 3);

    // Outside every range: not code (status 0), no source entry, no symbols.
    const std::uint64_t outside = load - 0x100;
    // Starting at 5 shows the call really wrote 0 and did not leave the value untouched.
    std::int32_t isCode = 5;
    EXPECT_EQ(QmvIsMrexCodeAddress(loader, outside, &isCode), 0);
    EXPECT_EQ(isCode, 0);
    QmvHandle source = 0;
    // The three misses report differently: no source entry gives kInvalidArg, no symbols at the
    // address gives kFail, and an unknown name gives kInvalidArg.
    EXPECT_EQ(QmvGetMrexSourceEntry(loader, outside, &source), kInvalidArg);
    QmvHandle* symbols = nullptr;
    EXPECT_EQ(QmvGetMrexSymbolsByAddress(loader, outside, &count, &symbols), kFail);
    EXPECT_EQ(QmvGetMrexSymbolByName(loader, "no_such_symbol", &source), kInvalidArg);
    QmvCloseHandle(loader);
  }
}

// A plug-in that records the option texts offered and the word each decode gets.
struct Recorder {
  // Guards both lists, because the plug-in callbacks and the test touch them from different
  // places.
  std::mutex mutex;
  std::vector<std::string> offered;
  std::vector<std::uint64_t> words;
} g_recorder;

// Builds the option word from the texts offered: littleEndian sets bit 63, 64bit sets bit 1, and
// compact sets bits 0 and 56. ".riscv.attributes" takes the next text as its value, joined by a
// space, so one recorded entry holds both.
std::int32_t record_options(const char* const* words, std::uint64_t* flags) {
  if (!words || !flags) return kPointer;
  std::lock_guard<std::mutex> guard(g_recorder.mutex);
  std::uint64_t word = 0;
  for (const char* const* w = words; *w; ++w) {
    std::string text = *w;
    if (text == ".riscv.attributes" && w[1]) text += " " + std::string(*++w);
    g_recorder.offered.push_back(text);
    if (text == "littleEndian") word |= 1ull << 63;
    if (text == "64bit") word |= 1ull << 1;
    if (text == "compact") word |= 1ull | 1ull << 56;
  }
  *flags = word;
  return 0;
}

std::int32_t record_decode(const char*, std::uint64_t flags, const std::uint8_t*, std::uint32_t, std::uint64_t,
                           char**, char**, char**, InstructionInfo* info) {
  std::lock_guard<std::mutex> guard(g_recorder.mutex);
  g_recorder.words.push_back(flags);
  *info = InstructionInfo{1, 2, 0, 0, 0, -1};
  return 0;
}

// Only the options and decode callbacks are supplied; the other three slots are null.
const DisassemblerPlugin kRecorder{record_options, record_decode, nullptr, nullptr, nullptr};

TEST_F(MrexImages, OptionWordsOfferedToThePlugIn) {
  // The expected architecture text is read from readelf's Tag_RISCV_arch line of the 64-bit image.
  const std::string arch64 = [] {
    std::smatch m;
    const std::string out = symtest::run("readelf -A '" + riscv64 + "'");
    return std::regex_search(out, m, std::regex(R"(Tag_RISCV_arch: \"([^\"]+)\")")) ? m[1].str() : std::string();
  }();
  ASSERT_FALSE(arch64.empty());
  const std::string bare = dir->path() + "/bare.elf";
  // The bare copies have no attributes section, so the loader must fall back to rv64gc or rv32gc
  // according to the image's width.
  ASSERT_EQ(std::system(("llvm-objcopy-14 --remove-section=.riscv.attributes '" + riscv64 + "' '" + bare + "'").c_str()),
            0);
  const std::string bare32 = dir->path() + "/bare32.elf";
  ASSERT_EQ(std::system(("llvm-objcopy-14 --remove-section=.riscv.attributes '" + riscv32 + "' '" + bare32 + "'").c_str()),
            0);
  struct Case {
    const char* name;
    std::string image;
    std::uint16_t machine;
    std::vector<std::string> atLoad;
    std::uint64_t word;  // the word of every decode (Thumb adds "compact" per address)
  } cases[] = {
      {"thumb", thumb, 40, {"littleEndian", "compact"}, 1ull << 63 | 1ull | 1ull << 56},
      {"aarch64", aarch64, 183, {"littleEndian", "64bit"}, 1ull << 63 | 1ull << 1},
      {"riscv64", riscv64, 243, {"64bit", ".riscv.attributes " + arch64}, 1ull << 1},
      {"riscv64 without attributes", bare, 243, {"64bit", ".riscv.attributes rv64gc"}, 1ull << 1},
      {"riscv32 without attributes", bare32, 243, {".riscv.attributes rv32gc"}, 0},
  };
  for (const Case& c : cases) {
    // The recorder is installed for this machine number only and taken out again at the end of the
    // case.
    ryn::internal::set_disassembler_for_machine(c.machine, &kRecorder, 4);
    {
      std::lock_guard<std::mutex> guard(g_recorder.mutex);
      g_recorder.offered.clear();
      g_recorder.words.clear();
    }
    MrexImage image;
    open_image(c.image, image);
    QmvHandle loader = 0;
    ASSERT_EQ(QmvCreateMrex(&loader, "core", c.machine), 0);
    const QmvHandle entry = code_entry(image);
    std::uint64_t link = 0;
    QmvGetElfSymEntryAddress(entry, &link);
    ASSERT_EQ(QmvLoadMrexElf(loader, link, entry, image.reader), 0) << c.name;
    InstructionInfo info{};
    ASSERT_EQ(QmvGetMrexInstructionInfo(loader, link, &info), 0) << c.name;
    {
      std::lock_guard<std::mutex> guard(g_recorder.mutex);
      EXPECT_EQ(g_recorder.offered, c.atLoad) << c.name;
      // One instruction query must cause exactly one decode.
      ASSERT_EQ(g_recorder.words.size(), 1u);
      EXPECT_EQ(g_recorder.words[0], c.word) << c.name;
    }
    QmvCloseHandle(loader);
    ryn::internal::set_disassembler_for_machine(c.machine, nullptr, 0);
  }
}

// Choosing the Dunecore plug-in hands its handler library this system's demangler, so the names it lists from a
// symbol table read as demangled ones (the text c++filt gives for the name).
TEST(MrexDisassemblerSelection, DunecoreLibraryGetsTheDemangler) {
  ryn::internal::DisassemblerSelection selection;
  ASSERT_TRUE(ryn::internal::disassembler_for_machine(58, selection));
  DNCDisasmLib::DncLibraryContext context;
  // The table holds one item whose name starts at offset 1, just past the string block's leading
  // null; the expected text keeps the mangled name and adds its demangled form in braces.
  context.demangle = 1;
  DNCDisasmLib::DncSymbolTable table;
  table.mode = 2;
  table.strings = std::string("\0_ZN3Foo3barEi\0", 16);
  DNCDisasmLib::DncSymbolItem item;
  item.name = 1;
  item.address = 0x1000;
  item.size = 4;
  item.info = 0x12;
  table.items.push_back(item);
  DNCDisasmLib::dnc_set_symbol_table(context, table);
  EXPECT_EQ(DNCDisasmLib::dnc_name_address(0x1000, context), "($00001000=_ZN3Foo3barEi{Foo::bar(int)})");
}

TEST_F(MrexImages, RiscvAttributesCutAtEveryByte) {
  const std::string section = dir->path() + "/attributes.bin";
  ASSERT_EQ(std::system(("llvm-objcopy-14 --dump-section=.riscv.attributes='" + section + "' '" + riscv64 + "' '" +
                         dir->path() + "/scratch.elf'")
                            .c_str()),
            0);
  std::ifstream in(section, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 16u);
  std::smatch m;
  const std::string readelf = symtest::run("readelf -A '" + riscv64 + "'");
  ASSERT_TRUE(std::regex_search(readelf, m, std::regex(R"(Tag_RISCV_arch: \"([^\"]+)\")")));
  const std::string expected = m[1];
  const std::string asText(bytes.begin(), bytes.end());
  // The offset just past the arch string's terminator; the walk can report the string only once a
  // cut reaches this point.
  const std::size_t textEnd = asText.find(expected) + expected.size() + 1;  // through the terminator

  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    // A copy of exactly `cut` bytes, so any read past it is a read past the block.
    std::vector<std::uint8_t> piece(bytes.begin(), bytes.begin() + cut);
    std::string arch;
    bool found = false;
    const std::int32_t rc = ryn::internal::riscv_arch_from_attributes(piece.data(), piece.size(), arch, found);
    // Fewer than 5 bytes are refused outright; every longer cut is accepted, whether or not it
    // reaches the string.
    if (cut < 5) {
      EXPECT_EQ(rc, kFail) << cut;
      continue;
    }
    EXPECT_EQ(rc, 0) << cut;
    EXPECT_EQ(found, cut >= textEnd) << cut;
    if (found) EXPECT_EQ(arch, expected) << cut;
  }
  std::vector<std::uint8_t> wrongVersion = bytes;
  // Changing the first byte of the section alone makes the whole block refused.
  wrongVersion[0] = 'B';
  std::string arch;
  bool found = false;
  EXPECT_EQ(ryn::internal::riscv_arch_from_attributes(wrongVersion.data(), wrongVersion.size(), arch, found), kFail);
}

}  // namespace
