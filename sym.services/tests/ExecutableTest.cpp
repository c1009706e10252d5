// The executable's own rules on clang-built images: the cache key and release, names of clashing procedures, inline
// entries, instruction kinds and walks, source positions, and the mends of the lookup paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <tuple>
#include <set>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/Exception.h"
#include "sym.services/ExecutableCache.h"
#include "sym.services/MrexExecutable.h"
#include "sym.services/MrexProcedure.h"
#include "symbols/MrexInterface.h"
#include "symbols/tests/ToolSupport.h"

using namespace ov_sym_service;

namespace {

// Builds three aarch64 images once for the whole suite and keeps their paths in static members
// that every test reads: flow from flow.c, names from names_a.c and names_b.c linked together, and
// a_nodebug from the same two sources built with -g0 and its text placed at 0x400000.
class ExecutableTest : public ::testing::Test {
 protected:
  // The TempDir is made on the heap so it outlives each test, and it is deleted only in
  // TearDownTestSuite. The fourth argument of build_image carries extra command text, here the
  // quoted second source. The last argument names the image, which lets a_nodebug sort before
  // names.
  static void SetUpTestSuite() {
    dir = new symtest::TempDir;
    flow = symtest::build_image(*dir, "aarch64-none-elf", symtest::fixture("sym.services", "flow.c"));
    names = symtest::build_image(*dir, "aarch64-none-elf", symtest::fixture("sym.services", "names_a.c"),
                                 "'" + symtest::fixture("sym.services", "names_b.c") + "'", "names");
    nodebug = symtest::build_image(*dir, "aarch64-none-elf", symtest::fixture("sym.services", "names_a.c"),
                                   "-g0 -Wl,-Ttext=0x400000 '" + symtest::fixture("sym.services", "names_b.c") + "'",
                                   "a_nodebug");
  }
  static void TearDownTestSuite() { delete dir; }
  // An empty path marks a failed build, so every test stops here instead of loading nothing.
  void SetUp() override { ASSERT_FALSE(flow.empty() || names.empty() || nodebug.empty()); }

  // Addresses of the named symbols, as llvm-nm lists them.
  static std::multimap<std::string, std::uint64_t> symbols(const std::string& image) {
    // The multimap keeps duplicate names, so a name defined in both sources, such as init, yields
    // one entry per definition.
    std::multimap<std::string, std::uint64_t> found;
    std::istringstream in(symtest::run("llvm-nm-14 '" + image + "'"));
    std::string address, kind, name;
    while (in >> address >> kind >> name) found.emplace(name, std::stoull(address, nullptr, 16));
    return found;
  }

  // Owned by the suite: it is set in SetUpTestSuite and freed in TearDownTestSuite.
  static symtest::TempDir* dir;
  // The built image paths, each empty if its build failed.
  static std::string flow, names, nodebug;
};
symtest::TempDir* ExecutableTest::dir = nullptr;
std::string ExecutableTest::flow, ExecutableTest::names, ExecutableTest::nodebug;

TEST_F(ExecutableTest, CacheSharesOneExecutablePerImageMapAndDropsItWithTheLastHandle) {
  // The cache is a process-wide singleton shared with other tests, so sizes are compared with the
  // size before this test rather than with fixed numbers.
  const std::size_t before = ExecutableCache::instance().size();
  auto first = get_executable({{flow, kNoAddress}}, "ARMv8");
  auto hit = get_executable({{flow, kNoAddress}}, "ARMv7");  // the core name is not part of the key
  // The same image listed twice gives the same key as a single entry, so this request creates no
  // new executable.
  auto repeated = get_executable_for_images({flow, flow}, "ARMv8");
  // A load address other than kNoAddress is part of the key and gives a second entry.
  auto moved = get_executable({{flow, 0x80000000}}, "ARMv8");
  EXPECT_EQ(first->get_impl(), hit->get_impl());
  EXPECT_EQ(first->get_impl(), repeated->get_impl());
  EXPECT_NE(first->get_impl(), moved->get_impl());
  // Two entries were added: one for flow at kNoAddress, shared by first, hit and repeated, and one
  // for moved.
  EXPECT_EQ(ExecutableCache::instance().size(), before + 2);
  auto* shared = dynamic_cast<MrexExecutable_Impl*>(first->get_impl());
  // The three handles first, hit and repeated share this impl, while moved holds its own.
  EXPECT_EQ(shared->reference_count(), 3);
  first.reset();
  hit.reset();
  // While one handle remains, the shared entry stays cached.
  EXPECT_EQ(ExecutableCache::instance().size(), before + 2);
  repeated.reset();
  // Releasing the last handle removes the entry, leaving only moved's.
  EXPECT_EQ(ExecutableCache::instance().size(), before + 1);
  // A later request builds anew.
  auto again = get_executable({{flow, kNoAddress}}, "ARMv8");
  // A count of 1 shows that a fresh impl was built rather than the released one being reused.
  EXPECT_EQ(dynamic_cast<MrexExecutable_Impl*>(again->get_impl())->reference_count(), 1);
}

TEST_F(ExecutableTest, MissingFirstImageThrowsAndCachesNothing) {
  const std::size_t before = ExecutableCache::instance().size();
  // A path inside the suite's directory that no build creates.
  const std::string missing = dir->path() + "/0_missing.elf";
  try {
    get_executable({{missing, kNoAddress}, {flow, kNoAddress}}, "ARMv8");
    FAIL() << "no exception";
  } catch (const vexaov::Exception& e) {
    const std::string text = e.what();
    // rfind at position 0 checks only that the message starts with this text, so whatever follows
    // the final colon and space is not compared.
    EXPECT_EQ(text.rfind("MREX Exception 1: Could not find file `" + missing + "`: ", 0), 0u) << text;
  }
  // A failure on the first image leaves the cache size unchanged, even though the second image
  // exists.
  EXPECT_EQ(ExecutableCache::instance().size(), before);
}

TEST_F(ExecutableTest, ClashingNamesGetTheirEntryAddress) {
  auto executable = get_executable({{names, kNoAddress}}, "ARMv8");
  std::set<std::string> expected;
  // Each nm symbol named init gives the expected decoration init_0x followed by its address in
  // lowercase hex without leading zeros, so an init at 0x400120 becomes init_0x400120.
  for (const auto& symbol : symbols(names)) {
    if (symbol.first != "init") continue;
    std::ostringstream name;
    name << "init_0x" << std::hex << symbol.second;
    expected.insert(name.str());
  }
  // Exactly two init definitions must exist for the clash to be tested at all.
  ASSERT_EQ(expected.size(), 2u);
  std::set<std::string> got;
  for (const auto& entry : executable->get_impl()->procedures())
    if (entry.second->get_name().rfind("init", 0) == 0) got.insert(entry.second->get_name());
  EXPECT_EQ(got, expected);
}

TEST_F(ExecutableTest, InlinedCopiesAreNamedByEntryAndMarkTheirEntry) {
  auto executable = get_executable({{flow, kNoAddress}}, "ARMv8");
  Executable_Impl& impl = *executable->get_impl();
  std::map<std::string, int> copies;  // plain name -> inlined copies
  std::vector<Procedure_Impl*> inlined;
  for (const auto& entry : impl.procedures()) {
    Procedure_Impl* p = entry.second;
    // Placeholder procedures are skipped, and only inlined copies are counted under their plain
    // name.
    if (p->is_unknown() || !p->is_inlined()) continue;
    inlined.push_back(p);
    const std::string name = p->get_name();
    // When the name has no _0x, find returns npos and substr keeps the whole name.
    ++copies[name.substr(0, name.find("_0x"))];
  }
  ASSERT_FALSE(inlined.empty());
  for (Procedure_Impl* p : inlined) {
    const std::string name = p->get_name();
    const std::string plain = name.substr(0, name.find("_0x"));
    std::ostringstream decorated;
    decorated << plain << "_0x" << std::hex << p->get_entry_address() << " - inline";
    // A plain name shared by several inlined copies must read plain_0x<entry> - inline, for
    // example f_0x4000a8 - inline, while a copy whose plain name is unique keeps that plain name.
    EXPECT_EQ(name, copies[plain] > 1 ? decorated.str() : plain) << name;
    // At an inlined copy's entry the instruction carries that copy and the inline-entry mark.
    if (p->get_size() == 0) continue;
    Instruction instruction = impl.populate_instruction(p->get_entry_address(), false);
    // A deeper copy may start at the same address, so the instruction is compared with the
    // innermost procedure rather than with p.
    Procedure_Impl* innermost = impl.get_innermost_procedure_at_address(p->get_entry_address()).get_impl();
    EXPECT_EQ(instruction->get_procedure().get_impl(), innermost);
    EXPECT_EQ(instruction->is_inline_entry(), impl.is_inline_entry_address(p->get_entry_address()));
    // The inline-entry mark is required only when p itself is innermost at its entry.
    if (innermost == p) EXPECT_TRUE(instruction->is_inline_entry()) << name;
  }
  // The entry of a function that nothing else covers is no inline entry.
  const auto nm = symbols(flow);
  // leaf's address comes from nm.
  const std::uint64_t leaf = nm.find("leaf")->second;
  EXPECT_FALSE(impl.populate_instruction(leaf, false)->is_inline_entry());
  EXPECT_EQ(impl.populate_instruction(leaf, false)->get_procedure()->get_name(), "leaf");
}

TEST_F(ExecutableTest, WalksKindsAndPlaceholders) {
  auto executable = get_executable({{flow, kNoAddress}}, "ARMv8");
  Executable_Impl& impl = *executable->get_impl();
  const std::uint64_t work = symbols(flow).find("work")->second;
  Procedure procedure = impl.get_procedure_at_address(work);
  ASSERT_EQ(procedure->get_name(), "work");
  const InstructionRange& range = procedure->instructions();
  EXPECT_EQ(&range, &procedure->instructions());  // looked up once
  EXPECT_EQ(range.start(), work);
  // The range spans exactly the procedure's bytes, and its end is exclusive.
  EXPECT_EQ(range.end_address(), work + procedure->get_size());
  std::vector<std::uint64_t> visited;
  for (const Instruction& instruction : range) visited.push_back(instruction->get_address());
  // Iterating the range yields the same addresses, in the same order, as instruction_addresses
  // over the same half-open span.
  EXPECT_EQ(visited, impl.instruction_addresses(work, work + procedure->get_size()));
  // Every A64 instruction is 4 bytes, so the count is the size divided by 4.
  ASSERT_EQ(visited.size(), procedure->get_size() / 4);
  // A start above the end gives no addresses.
  EXPECT_TRUE(impl.instruction_addresses(work + 8, work).empty());

  // Three instructions from work end 12 bytes later, 3 × 4.
  const InstructionRange counted = impl.instruction_range_of_count(work, 3, false);
  EXPECT_EQ(counted.end_address(), work + 12);

  int calls = 0, branches = 0, returns = 0, loads = 0, stores = 0;
  for (const Instruction& instruction : range) {
    Instruction_Impl& i = *instruction.get_impl();
    // Each bool adds 0 or 1, so at most one kind may be set on an instruction.
    const int kinds = i.is_call() + i.is_branch() + i.is_return() + i.is_load() + i.is_store();
    EXPECT_LE(kinds, 1);
    // Each as_ accessor must return non-null exactly when its is_ predicate holds.
    EXPECT_EQ(i.as_call() != nullptr, i.is_call());
    EXPECT_EQ(i.as_branch() != nullptr, i.is_branch());
    EXPECT_EQ(i.as_return() != nullptr, i.is_return());
    EXPECT_EQ(i.as_load() != nullptr, i.is_load());
    EXPECT_EQ(i.as_store() != nullptr, i.is_store());
    calls += i.is_call();
    branches += i.is_branch();
    returns += i.is_return();
    loads += i.is_load();
    stores += i.is_store();
    // flow is loaded at kNoAddress, so the run-time and link addresses agree.
    EXPECT_EQ(i.get_runtime_address(), i.get_address());
    // A 4-byte opcode prints as eight hex digits.
    EXPECT_EQ(i.get_opcode_hex().size(), 8u);
    if (i.is_call()) {
      // A call in work goes to leaf, with leaf's procedure.
      Instruction target = i.as_call()->get_target();
      ASSERT_TRUE(target);
      EXPECT_EQ(target->get_procedure()->get_name(), "leaf");
      // A second get_target must return the same impl as the first.
      EXPECT_EQ(target.get_impl(), i.as_call()->get_target().get_impl());
    }
  }
  EXPECT_GT(calls, 0);
  EXPECT_GT(branches, 0);
  EXPECT_GT(returns, 0);
  EXPECT_GT(loads + stores, 0);

  // Outside every code range: a void instruction of the placeholder procedure.
  Instruction outside = impl.populate_instruction(0x10, false);
  ASSERT_TRUE(outside);
  // The void instruction has size zero and keeps the requested address as its run-time address.
  EXPECT_EQ(outside->get_size(), 0u);
  EXPECT_EQ(outside->get_runtime_address(), 0x10u);
  EXPECT_EQ(outside->get_procedure()->get_name(), "<no debug info>");
  EXPECT_TRUE(outside->get_procedure()->is_unknown());
  // Image index -1 marks a procedure tied to no image.
  EXPECT_EQ(outside->get_procedure()->get_image_index(), -1);
  // Asking again returns the same impl, so the placeholder is made only once for this address.
  EXPECT_EQ(impl.populate_instruction(0x10, false).get_impl(), outside.get_impl());

  // Id 1 is the Unknown procedure, whose parent id is 0 and which holds no instructions.
  Procedure unknown = impl.get_procedure_by_id(1);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->get_name(), "Unknown");
  EXPECT_EQ(unknown->get_parent_id(), 0);
  EXPECT_FALSE(unknown->is_inlined());
  EXPECT_EQ(unknown->instructions().begin(), unknown->instructions().end());
  EXPECT_FALSE(unknown->get_instruction_at_address(work));  // work's code has a procedure

  // An id with no procedure gives an empty handle, and dereferencing it throws Error with code 16
  // and the null-impl text.
  Procedure none = impl.get_procedure_by_id(0x7654321);
  EXPECT_FALSE(none);
  try {
    none->get_name();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code, 16);
    EXPECT_EQ(e.text, "Attempt to dereference a null impl");
  }
}

TEST_F(ExecutableTest, SourcePositionsAndTextsFollowTheTools) {
  auto executable = get_executable({{flow, kNoAddress}}, "ARMv8");
  Executable_Impl& impl = *executable->get_impl();
  const std::uint64_t leaf = symbols(flow).find("leaf")->second;
  // addr2line takes a hex address, so the lambda formats leaf as 0x<hex> in place.
  std::istringstream answer(symtest::run("addr2line -e '" + flow + "' 0x" + [&] {
    std::ostringstream hex;
    hex << std::hex << leaf;
    return hex.str();
  }()));
  std::string position;
  std::getline(answer, position);
  // addr2line prints file:line. Splitting at the last colon keeps any colon in the path with the
  // file, and stoi reads only the leading digits after it.
  const std::size_t colon = position.rfind(':');
  ASSERT_NE(colon, std::string::npos);
  const SourceLocation location = impl.populate_instruction(leaf, false)->source_location();
  EXPECT_EQ(location.file, position.substr(0, colon));
  EXPECT_EQ(location.line, std::stoi(position.substr(colon + 1)));
  std::uint64_t line = 0;
  std::string file;
  // The out-parameter form must agree with source_location on both the file and the line.
  impl.get_source_for_address(leaf, line, file);
  EXPECT_EQ(file, location.file);
  EXPECT_EQ(line, static_cast<std::uint64_t>(location.line));

  // The address of a source line, found by its file name.
  const SymbolAddress found = impl.find_address_for_source(location.file, location.line);
  // Address 0 is the not-found result, as the lookup of the unknown file shows.
  EXPECT_NE(found.address, 0u);
  EXPECT_EQ(impl.find_address_for_source("no/such/file.c", 3).address, 0u);

  std::string text, opcode;
  // reserved starts at 7 so that the check below proves the call writes 0 into it.
  std::int32_t reserved = 7;
  bool flow = true, conditional = true;
  ASSERT_TRUE(impl.DisassembleInstructionAtAddress(leaf, text, opcode, reserved, flow, conditional));
  // this->flow is the member path, because the local bool flow hides it.
  const std::string objdump = symtest::run("llvm-objdump-14 -d --start-address=" + std::to_string(leaf) +
                                           " --stop-address=" + std::to_string(leaf + 4) + " '" + this->flow + "'");
  std::smatch m;
  // The regex captures the four byte pairs after the address colon, then the mnemonic, then the
  // operands.
  ASSERT_TRUE(std::regex_search(objdump, m, std::regex(R"(:\s+((?:[0-9a-f]{2} ){4})\s*\t(\S+)\s*\t?([^\n]*))")));
  const std::string bytes = m[1];
  // objdump lists the bytes in memory order, and reversing them gives the little-endian word: aa
  // bb cc dd becomes ddccbbaa.
  EXPECT_EQ(opcode, bytes.substr(9, 2) + bytes.substr(6, 2) + bytes.substr(3, 2) + bytes.substr(0, 2));
  // Only the mnemonic, the text before the first space, is compared.
  EXPECT_EQ(text.substr(0, text.find(' ')), m[2].str());
  EXPECT_EQ(reserved, 0);
  std::vector<std::string> names;
  // Every symbol at leaf's address is listed, and leaf must be among them.
  impl.getSymbolsByAddress(leaf, names);
  EXPECT_NE(std::find(names.begin(), names.end(), "leaf"), names.end());
  EXPECT_EQ(impl.get_symbol_link_address_by_name("leaf").address, leaf);
  // An unknown name gives address 0.
  EXPECT_EQ(impl.get_symbol_link_address_by_name("no_such_symbol").address, 0u);
}

TEST_F(ExecutableTest, SourceSearchSkipsAnImageWithoutFileEntries) {
  // "a_nodebug" sorts first and has no debug information; the file is found in the second image.
  auto single = get_executable({{names, kNoAddress}}, "ARMv8");
  const std::uint64_t start = symbols(names).find("start")->second;
  const SourceLocation location = single->get_impl()->populate_instruction(start, false)->source_location();
  ASSERT_FALSE(location.file.empty());
  // The address found with names alone is the reference for the two-image case.
  const std::uint64_t expected = single->get_impl()->find_address_for_source(location.file, location.line).address;
  ASSERT_NE(expected, 0u);
  auto both = get_executable({{nodebug, kNoAddress}, {names, kNoAddress}}, "ARMv8");
  // get_file_names lists nodebug first, so the search meets the image without file entries before
  // it reaches names.
  EXPECT_EQ(both->get_impl()->get_file_names(), (std::vector<std::string>{nodebug, names}));
  // Getting the same address shows that the search passes over a_nodebug instead of stopping
  // there.
  EXPECT_EQ(both->get_impl()->find_address_for_source(location.file, location.line).address, expected);
}

TEST_F(ExecutableTest, FailedInstructionLookUpCanBeRetried) {
  // A procedure without an executable fails its look-up and leaves it to be tried again, without a recursion error.
  const std::string path = "image";
  // A null first argument leaves the procedure without an executable.
  MrexProcedure_Impl orphan(nullptr, &path, 0x100, "orphan", 9, 0x10);
  // Two passes show that a failed look-up leaves nothing behind that blocks or changes the next
  // call.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const InstructionRange& range = orphan.instructions();
    EXPECT_EQ(range.executable(), nullptr);
    EXPECT_EQ(range.begin(), range.end());
  }
}

// The address, offset and size of a section in a captured `readelf -W --sections` answer.
struct SectionRow {
  // Only the address and size columns are kept.
  std::uint64_t address = 0, size = 0;
};
// For each row of readelf's section table, the regex skips the type column, takes Address, skips
// Off and takes Size. A later row with the same name overwrites an earlier one.
std::map<std::string, SectionRow> captured_sections(const std::string& path) {
  std::ifstream in(path);
  const std::regex row(R"(^\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s)");
  std::map<std::string, SectionRow> out;
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, row)) out[m[1]] = {std::stoull(m[2], nullptr, 16), std::stoull(m[3], nullptr, 16)};
  return out;
}

// An image with overlays is loaded overlay by overlay at the run addresses, from the sections at the image
// addresses, and its other ranges are not loaded. riscv64_overlay_moved.elf holds the overlays at their image
// addresses; riscv64_overlay.elf, the same link before the move, has them at their run addresses (readelf's answers
// captured by symbols/tests/fixtures/make_overlay_fixture.sh). Overlay 1 is code, overlay 2 data; overlay 3 runs
// where overlay 1 was loaded, the loader refuses a second range at one address, and that failure ends the image's
// loading, so overlay 4 is not loaded either.
TEST(ExecutableOverlays, OnlyTheOverlaysAreLoadedAtTheirRunAddresses) {
  // Run addresses come from the link before the move.
  const auto run = captured_sections(symtest::fixture("symbols", "riscv64_overlay.elf.readelf"));
  // Image addresses and sizes come from the moved link, the one that is loaded.
  const auto image = captured_sections(symtest::fixture("symbols", "riscv64_overlay_moved.elf.readelf"));
  ASSERT_EQ(image.count(".ovl_a"), 1u);
  auto executable = get_executable({{symtest::fixture("symbols", "riscv64_overlay_moved.elf"), kNoAddress}}, "RV");
  auto* impl = dynamic_cast<MrexExecutable_Impl*>(executable->get_impl());
  ASSERT_NE(impl, nullptr);
  std::uint32_t count = 0;
  QmvHandle* entries = nullptr;
  // A return of 0 means success, with count entry handles in entries. Each handle is closed after
  // it is read, and the array is freed with std::free.
  ASSERT_EQ(QmvGetMrexSymEntries(impl->loader(), &count, &entries), 0);
  std::set<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> loaded, expected;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t address = 0, linked = 0, size = 0;
    // Each loaded range gives its run address, its address in the ELF and its size.
    EXPECT_EQ(QmvGetMrexSymEntryAddress(entries[i], &address), 0);
    EXPECT_EQ(QmvGetMrexSymEntryElfAddress(entries[i], &linked), 0);
    EXPECT_EQ(QmvGetMrexSymEntrySize(entries[i], &size), 0);
    loaded.emplace(address, linked, size);
    QmvCloseHandle(entries[i]);
  }
  std::free(entries);
  for (const char* name : {".ovl_a", ".dovl_a"})
    expected.emplace(run.at(name).address, image.at(name).address, image.at(name).size);
  EXPECT_EQ(loaded, expected);
  // ovl_b must run at ovl_a's run address.
  EXPECT_EQ(run.at(".ovl_b").address, run.at(".ovl_a").address);
}

// A procedure whose instruction look-up starts it again on the same thread fails with code 1 rather than looping.
class ReenteringProcedure : public MrexProcedure_Impl {
 public:
  using MrexProcedure_Impl::MrexProcedure_Impl;
  // Calling instructions() from inside the look-up re-enters it on the same thread. The nested
  // call throws, so this function never reaches its return, and calls counts each entry.
  std::shared_ptr<Executable> get_executable() override {
    ++calls;
    instructions();
    return nullptr;
  }
  // The number of times the look-up reached get_executable.
  int calls = 0;
};

TEST(ProcedureLookUp, ReenteringTheLookUpIsARecursionError) {
  const std::string path = "image";
  // A null first argument leaves the procedure without an executable.
  ReenteringProcedure procedure(nullptr, &path, 0x100, "again", 4, 0x10);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      // The outer call reaches get_executable, whose nested instructions() throws code 1, and the
      // error propagates out to here.
      procedure.instructions();
      ADD_FAILURE() << "no recursion error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code, 1);
      EXPECT_EQ(e.text, "get instruction recursion");
    }
  }
  EXPECT_EQ(procedure.calls, 2);  // the failed look-up is left to be tried again
}

}  // namespace
