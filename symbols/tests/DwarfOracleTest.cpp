// The DWARF database on real images from several compilers, against the answers that addr2line and
// llvm-dwarfdump gave for the same images (captured by dwarf_fixtures/make_fixtures.py).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "symbols/DwarfDatabase.h"
#include "symbols/ElfFile.h"
#include "symbols/ElfInterface.h"

using namespace ryn::internal;

namespace {

// KT9_SOURCE_DIR names the source tree the fixtures are read from.
std::string oracle_fixture_path(const std::string& name) {
  return std::string(KT9_SOURCE_DIR) + "/symbols/tests/dwarf_fixtures/" + name;
}

struct AddressAnswer {
  std::uint64_t address;
  // The chain runs innermost first, and location is written as "path:line".
  std::vector<std::string> chain;
  std::string location;
};

struct LineAnswer {
  std::string path;
  std::uint64_t line;
  std::set<std::uint64_t> addresses;
};

struct ColumnAnswer {
  std::uint64_t address;
  std::uint64_t line;
  std::uint64_t column;
};

struct Oracle {
  std::vector<AddressAnswer> addresses;
  std::vector<LineAnswer> lines;
  std::vector<ColumnAnswer> columns;
};

// Strips spaces only; a string of nothing but spaces becomes empty.
std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  std::size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Reads lines of the forms "A addr | name;name | path:line", "L path line <separator> addr ..."
// and "C addr line column", with addresses in hex. Empty lines and lines starting with '#' are
// skipped, and substr(2) drops the tag and the character after it. A missing file yields an empty
// oracle, which the tests that require answers reject.
Oracle read_oracle(const std::string& name) {
  Oracle o;
  std::ifstream in(oracle_fixture_path(name + ".oracle"));
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream is(text.substr(2));
    if (text[0] == 'A') {
      std::string addr, rest;
      std::getline(is, addr, '|');
      AddressAnswer a;
      a.address = std::stoull(trim(addr), nullptr, 16);
      std::string names;
      std::getline(is, names, '|');
      std::istringstream ns(trim(names));
      for (std::string n; std::getline(ns, n, ';');) a.chain.push_back(n);
      std::getline(is, rest);
      a.location = trim(rest);
      o.addresses.push_back(a);
    } else if (text[0] == 'L') {
      LineAnswer l;
      // bar takes the separator token between the line number and the addresses.
      std::string bar, a;
      is >> l.path >> l.line >> bar;
      while (is >> a) l.addresses.insert(std::stoull(a, nullptr, 16));
      o.lines.push_back(l);
    } else if (text[0] == 'C') {
      ColumnAnswer c;
      std::string a;
      is >> a >> c.line >> c.column;
      c.address = std::stoull(a, nullptr, 16);
      o.columns.push_back(c);
    }
  }
  return o;
}

// One opened image with its DWARF database.
struct OracleImage {
  ElfStream stream;
  std::unique_ptr<ElfFile> elf;
  std::unique_ptr<Dwarf2Database> db;

  // Both loads run while the stream's mutex is held. Failures are recorded with EXPECT and
  // construction goes on.
  explicit OracleImage(const std::string& name) {
    EXPECT_TRUE(stream.open(oracle_fixture_path(name))) << name;
    elf.reset(new ElfFile(&stream));
    std::lock_guard<std::recursive_mutex> lock(stream.mutex);
    EXPECT_EQ(0, elf->load()) << name;
    db.reset(new Dwarf2Database(elf.get()));
    EXPECT_EQ(0, db->load()) << name;
  }
};

std::string hex(std::uint64_t v) {
  std::ostringstream s;
  s << std::hex << v;
  return s.str();
}

class DwarfOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(DwarfOracle, FunctionsInlinedCallsAndLocationsAgreeWithAddr2line) {
  const std::string name = GetParam();
  OracleImage img(name);
  Oracle o = read_oracle(name);
  ASSERT_FALSE(o.addresses.empty()) << name;
  for (const AddressAnswer& a : o.addresses) {
    SCOPED_TRACE(name + " @0x" + hex(a.address));
    // Compared in the order inline_chain returns, innermost first.
    std::vector<const SymScope*> chain = img.db->inline_chain(a.address);
    // Names are compared up to their parameter list: a name taken from DW_AT_name has none, and one demangled
    // from a linkage name words its parameters as this system's demangler does ("const T&" for "T const&").
    auto bare = [](const std::string& n) { return n.substr(0, n.find('(')); };
    std::vector<std::string> names, expected;
    // A scope without a name compares as an empty string.
    for (const SymScope* s : chain) names.push_back(bare(s->name != nullptr ? s->name : ""));
    for (const std::string& n : a.chain) expected.push_back(bare(n));
    EXPECT_EQ(expected, names);
    SourceLocation loc;
    std::uint64_t addr = a.address;
    ASSERT_EQ(0, img.db->source_location_at(&addr, loc));
    EXPECT_EQ(a.location, std::string(loc.path) + ":" + std::to_string(loc.line));
  }
}

TEST_P(DwarfOracle, LineAndColumnOfStatementRowsAgreeWithDwarfdump) {
  const std::string name = GetParam();
  OracleImage img(name);
  Oracle o = read_oracle(name);
  for (const ColumnAnswer& c : o.columns) {
    SCOPED_TRACE(name + " @0x" + hex(c.address));
    SourceLocation loc;
    std::uint64_t addr = c.address;
    ASSERT_EQ(0, img.db->source_location_at(&addr, loc));
    EXPECT_EQ(c.line, loc.line);
    EXPECT_EQ(c.column, loc.column);
  }
}

TEST_P(DwarfOracle, AddressesOfASourceLineAreStatementRowsOfThatLine) {
  const std::string name = GetParam();
  OracleImage img(name);
  Oracle o = read_oracle(name);
  ASSERT_FALSE(o.lines.empty());
  std::size_t answered = 0;
  for (const LineAnswer& l : o.lines) {
    SCOPED_TRACE(name + " " + l.path + ":" + std::to_string(l.line));
    std::uint64_t file = img.db->source_file_id_by_path(SourcePath(l.path.c_str()));
    ASSERT_NE(kDwarfNoId, file);
    std::uint64_t used = 0;
    std::vector<std::uint64_t> all, first;
    // Mode 0 asks for every address. used reports the line that was actually answered, which must
    // be the one asked for.
    std::int32_t rc = img.db->addresses_for_line(&file, &l.line, 0, used, all);
    if (rc != 0) continue;
    ++answered;
    EXPECT_EQ(l.line, used);
    // Every returned address must be in the oracle's set, which may hold more.
    for (std::uint64_t a : all) EXPECT_TRUE(l.addresses.count(a)) << std::hex << a;
    // Mode 1 must not return more addresses than mode 0.
    ASSERT_EQ(0, img.db->addresses_for_line(&file, &l.line, 1, used, first));
    EXPECT_LE(first.size(), all.size());
  }
  // Most lines with statement rows must be found; the rest are rows that a later row at the same address
  // replaced or that repeat the line of the row before them.
  EXPECT_GE(answered * 2, o.lines.size());
}

// The same answers through the C-style interface that the symbol services use.
TEST_P(DwarfOracle, CInterfaceSourceEntriesAndLineAddressesAgreeWithTheTools) {
  const std::string name = GetParam();
  Oracle o = read_oracle(name);
  QmvHandle reader = 0;
  // The reader handle holds the opened image until QmvCloseHandle at the end.
  ASSERT_EQ(0, QmvOpenElf(oracle_fixture_path(name).c_str(), &reader));
  for (const AddressAnswer& a : o.addresses) {
    SCOPED_TRACE(name + " @0x" + hex(a.address));
    QmvHandle source = 0;
    ASSERT_EQ(0, QmvGetElfSourceEntry(reader, a.address, &source));
    char* file = nullptr;
    std::uint64_t line = 0;
    EXPECT_EQ(0, QmvGetElfSourceEntryFile(source, &file));
    EXPECT_EQ(0, QmvGetElfSourceEntryLine(source, &line));
    EXPECT_EQ(a.location, std::string(file != nullptr ? file : "") + ":" + std::to_string(line));
    // The test releases the returned file name with std::free; a null name compares as empty.
    std::free(file);
    // Each source entry is its own handle and is closed before the next address.
    EXPECT_EQ(0, QmvCloseHandle(source));
  }
  EXPECT_EQ(0, QmvCloseHandle(reader));
}

INSTANTIATE_TEST_SUITE_P(Images, DwarfOracle,
                         ::testing::Values("host_O0_dw2", "host_O2_dw4", "host_O2_dw3_64", "host_cpp_types", "host_cpp_O2_dw3",
                                           "riscv_O2_dw4", "arm_O2_dw3.o", "aarch64_O2_dw4.o"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "arm_O2_dw3.o" becomes "arm_O2_dw3_o".
                           std::string n = info.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace

namespace {

// Rows are formatted on several threads: line tables and line mappings built on first use must give every
// thread the answers that one thread gets.
TEST(DwarfConcurrency, QueriesFromManyThreadsAgreeWithOneThread) {
  const std::string name = "host_O0_dw2";
  Oracle o = read_oracle(name);
  OracleImage img(name);
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  // 8 threads run 20 rounds each. Thread t starts its walk at offset t so the threads ask for
  // different addresses at once, and every failure counts into one atomic counter.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (std::size_t k = 0; k < o.addresses.size(); ++k) {
          const AddressAnswer& a = o.addresses[(k + static_cast<std::size_t>(t)) % o.addresses.size()];
          SourceLocation loc;
          std::uint64_t addr = a.address;
          if (img.db->source_location_at(&addr, loc) != 0 ||
              a.location != std::string(loc.path) + ":" + std::to_string(loc.line))
            ++mismatches;
        }
        // Each round also asks for one line, rotating by thread and round.
        const LineAnswer& l = o.lines[static_cast<std::size_t>(t + round) % o.lines.size()];
        std::uint64_t file = img.db->source_file_id_by_path(SourcePath(l.path.c_str()));
        std::uint64_t used = 0;
        std::vector<std::uint64_t> out;
        // Only addresses outside the oracle's set count as mismatches; a non-zero return code is
        // not counted here.
        if (img.db->addresses_for_line(&file, &l.line, 0, used, out) == 0)
          for (std::uint64_t x : out)
            if (!l.addresses.count(x)) ++mismatches;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(0, mismatches.load());
}

}  // namespace
