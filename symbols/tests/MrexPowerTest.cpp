// A cross-built big-endian Power image through the loader on machine 20: every instruction of its code decodes
// with length 4 and every direct branch reaches the address GNU objdump names.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "common/ApiHeap.h"
#include "symbols/ElfInterface.h"
#include "symbols/MrexInterface.h"
#include "ToolSupport.h"
#include "testing/TestRequirements.h"

TEST(MrexPower, CrossBuiltImageDecodesWithObjdumpTargets) {
  const std::string image = symtest::fixture("symbols", "ppc32.elf");
  KT9_REQUIRE_COMMANDS("binutils-powerpc-linux-gnu", "powerpc-linux-gnu-objdump");
  // The objdump listing is the reference: each address it prints must decode, and each branch
  // target it shows must match the loader's answer.
  const std::string listing = symtest::run("powerpc-linux-gnu-objdump -d '" + image + "' 2>/dev/null");
  ASSERT_FALSE(listing.empty()) << "powerpc-linux-gnu-objdump listed nothing for " << image;

  QmvHandle reader = 0;
  ASSERT_EQ(QmvOpenElf(image.c_str(), &reader), 0);
  std::uint32_t count = 0;
  QmvHandle* entries = nullptr;
  ASSERT_EQ(QmvGetElfSymEntries(reader, &count, &entries), 0);
  QmvHandle loader = 0;
  ASSERT_EQ(QmvCreateMrex(&loader, "R977", 20), 0);
  std::size_t loaded = 0;
  // Every entry whose flags have bit 0 set is loaded at its own address; a refused load is
  // skipped, but at least one must succeed.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t flags = 0;
    std::uint64_t address = 0;
    if (QmvGetElfSymEntryFlags(entries[i], &flags) != 0 || !(flags & 1)) continue;
    QmvGetElfSymEntryAddress(entries[i], &address);
    if (QmvLoadMrexElf(loader, address, entries[i], reader) == 0) ++loaded;
  }
  ASSERT_GT(loaded, 0u);

  // Captures the address, four byte pairs, the mnemonic and the operand field of each listing
  // line; lines such as section and symbol headings do not match and are skipped.
  const std::regex line(R"(^\s*([0-9a-f]+):\s+((?:[0-9a-f]{2} ){4})\s*(\S+)\s*(\S*))");
  // Takes the last comma-separated field when it is all hex: for "cr7,100004a8" this gives
  // 100004a8, and for "100004a8" the whole field.
  const std::regex target(R"(^(?:[^,]*,)*([0-9a-f]+)$)");
  std::istringstream in(listing);
  std::size_t instructions = 0, branches = 0;
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (!std::regex_search(text, m, line)) continue;
    const std::uint64_t address = std::stoull(m[1], nullptr, 16);
    const std::string mnemonic = m[3];
    SCOPED_TRACE(text);
    InstructionInfo info{};
    ASSERT_EQ(QmvGetMrexInstructionInfo(loader, address, &info), 0);
    ++instructions;
    EXPECT_EQ(info.length, 4);
    EXPECT_NE(info.kind, 7);
    std::smatch t;
    const std::string operands = m[4];
    // Counts as a direct branch only when the mnemonic starts with 'b', the line has a '<' symbol
    // note and the operands end in a hex address.
    if (mnemonic[0] == 'b' && text.find('<') != std::string::npos && std::regex_match(operands, t, target)) {
      ++branches;
      EXPECT_EQ(info.has_target, 1);
      EXPECT_EQ(info.target, std::stoull(t[1], nullptr, 16));
    }
  }
  // The lower bounds make sure the listing was really parsed, rather than passing because nothing
  // matched.
  EXPECT_GT(instructions, 50u);
  EXPECT_GT(branches, 5u);
  QmvCloseHandle(loader);
  for (std::uint32_t i = 0; i < count; ++i) QmvCloseHandle(entries[i]);
  api_free(entries);
  QmvCloseHandle(reader);
}
