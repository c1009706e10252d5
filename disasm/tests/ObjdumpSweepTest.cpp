// Sweeps over Thumb halfwords and random A32, A64, RV32 and RV64 words: whether the bytes decode, the length and the
// mnemonic must agree with llvm-objdump-14 run on the same bytes. The only accepted difference: encodings that
// LLVM decodes only as "potentially undefined" (a soft failure), which the plug-ins report as data; llvm-mc-14
// must confirm each of them with its warning.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "common/ApiHeap.h"
#include "disasm/arm/ArmFeatures.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "ElfWriter.h"
#include "TestTools.h"
#include "testing/TestRequirements.h"

using namespace vexaov::disasm;

namespace {


struct ObjdumpLine {
  std::size_t length = 0;
  bool decoded = false;
  std::string mnemonic;
};

// Address to first line of llvm-objdump's listing.
std::map<std::uint64_t, ObjdumpLine> parseObjdump(const std::string& listing) {
  std::map<std::uint64_t, ObjdumpLine> lines;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || line[0] != ' ') continue;
    char* end = nullptr;
    const std::uint64_t address = std::strtoull(line.c_str(), &end, 16);
    if (end != line.c_str() + colon) continue;
    const std::size_t tab = line.find('\t', colon);
    const std::string hex = line.substr(colon + 1, tab == std::string::npos ? std::string::npos : tab - colon - 1);
    ObjdumpLine entry;
    std::istringstream bytes(hex);
    std::string group;
    while (bytes >> group) entry.length += group.size() / 2;
    const std::string text = tab == std::string::npos ? "" : line.substr(tab + 1);
    entry.decoded = text.find("<unknown>") == std::string::npos;
    entry.mnemonic = text.substr(0, text.find_first_of("\t "));
    lines.emplace(address, entry);
  }
  return lines;
}

// The 1-based input lines of llvm-mc's listing that it flags as potentially undefined encodings.
std::set<std::size_t> softFailLines(const std::string& triple, const std::string& options,
                                    const std::vector<std::vector<std::uint8_t>>& instructions) {
  char path[] = "/tmp/disasm-softfail-XXXXXX";
  const int fd = mkstemp(path);
  std::string input;
  for (const auto& bytes : instructions) {
    for (std::uint8_t b : bytes) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x ", b);
      input += hex;
    }
    input += '\n';
  }
  if (write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) ADD_FAILURE() << "write";
  close(fd);
  const std::string out = disasm_test::runCommand("llvm-mc-14 --disassemble -triple=" + triple + " " + options +
                                                  " < " + path + " 2>&1 >/dev/null");
  unlink(path);
  std::set<std::size_t> lines;
  const std::regex warning(R"(<stdin>:(\d+):\d+: warning: potentially undefined instruction encoding)");
  for (std::sregex_iterator it(out.begin(), out.end(), warning), end; it != end; ++it) {
    lines.insert(std::stoul((*it)[1]));
  }
  return lines;
}

struct Sweep {
  const char* name;
  std::uint16_t machine;
  bool is64;
  const char* triple;         // for the tools
  std::string toolOptions;    // processor and features for the tools
  bool riscv;
  const char* arch;           // RISC-V ISA string
  std::uint64_t armFlags;
  std::size_t slot = 4;
};

void runSweep(const Sweep& sweep, const std::vector<std::uint8_t>& code) {
  const std::size_t slot = sweep.slot;
  KT9_REQUIRE_COMMANDS("llvm-14", "llvm-objdump-14", "llvm-mc-14");
  char path[] = "/tmp/disasm-sweep-XXXXXX";
  close(mkstemp(path));
  ASSERT_TRUE(disasm_test::writeSlottedElf(path, sweep.is64, sweep.machine, 0, code, slot));
  bool ok = false;
  const std::string listing = disasm_test::runCommand(std::string("llvm-objdump-14 -d -z ") +
                                                          "--triple=" + sweep.triple + " " + sweep.toolOptions +
                                                          " " + path,
                                                      &ok);
  unlink(path);
  ASSERT_TRUE(ok) << "llvm-objdump-14 failed";
  const auto lines = parseObjdump(listing);

  const DisassemblerPlugin& plugin = sweep.riscv ? riscvDisassemblerPlugin() : armDisassemblerPlugin();
  std::uint64_t flags = sweep.armFlags;
  if (sweep.riscv) {
    const char* words[] = {".riscv.attributes", sweep.arch, nullptr};
    ASSERT_EQ(plugin.parse_options(words, &flags), kResultOk);
  }
  std::vector<std::vector<std::uint8_t>> onlyObjdumpDecodes;
  std::size_t mismatches = 0, decodedCount = 0;
  for (std::size_t offset = 0; offset + slot <= code.size(); offset += slot) {
    auto found = lines.find(offset);
    if (found == lines.end()) {
      if (++mismatches <= 10) ADD_FAILURE() << "no llvm-objdump line at 0x" << std::hex << offset;
      continue;
    }
    const ObjdumpLine& expected = found->second;
    InstructionInfo info{};
    char* mnemonic = nullptr;
    ASSERT_EQ(plugin.disassemble("ARMv8", flags, &code[offset], slot, offset, &mnemonic, nullptr, nullptr, &info),
              kResultOk);
    const std::string ours = mnemonic ? mnemonic : "";
    api_free(mnemonic);
    const bool decoded = info.kind != kInstructionUndecodable;
    decodedCount += decoded;
    if (!decoded && expected.decoded) {
      onlyObjdumpDecodes.emplace_back(&code[offset], &code[offset] + expected.length);
      continue;
    }
    if (decoded != expected.decoded ||
        (decoded && (static_cast<std::size_t>(info.length) != expected.length || ours != expected.mnemonic))) {
      if (++mismatches <= 10) {
        char bytes[32];
        std::snprintf(bytes, sizeof bytes, "%02x %02x %02x %02x", code[offset], code[offset + 1], code[offset + 2],
                      code[offset + 3]);
        ADD_FAILURE() << sweep.name << " at 0x" << std::hex << offset << " (" << bytes << "): ours " << ours << "/"
                      << std::dec << info.length << ", llvm-objdump " << expected.mnemonic << "/" << expected.length
                      << (expected.decoded ? "" : " unknown");
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(decodedCount, code.size() / slot / 20) << "too few decodable slots to mean anything";
  if (!onlyObjdumpDecodes.empty()) {
    const std::set<std::size_t> soft = softFailLines(sweep.triple, sweep.toolOptions, onlyObjdumpDecodes);
    for (std::size_t i = 0; i < onlyObjdumpDecodes.size(); ++i) {
      EXPECT_TRUE(soft.count(i + 1)) << sweep.name << ": decoded by llvm-objdump, not by us, and not a soft failure";
    }
  }
  ::testing::Test::RecordProperty("soft_failures", static_cast<int>(onlyObjdumpDecodes.size()));
}

std::vector<std::uint8_t> randomWords(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> code;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t word = random();
    for (int b = 0; b < 4; ++b) code.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
  }
  return code;
}

constexpr std::size_t kRandomWords = 40000;

// Each slot holds the halfword, a random second halfword (read when the first starts a 32-bit instruction) and six
// zero halfwords, so that an IT block begun in a slot always ends inside it: llvm-objdump carries IT state from one
// instruction to the next, the plug-in decodes every instruction as if alone. Zero bytes also keep llvm-objdump's
// odd-aligned reads after a one-byte failure from forming an IT instruction at the end of a slot.
TEST(DisasmSweep, EveryThumbHalfword) {
  std::mt19937 random(1);
  std::vector<std::uint8_t> code;
  for (std::uint32_t h = 0; h < 0x10000; ++h) {
    const std::uint32_t second = random() & 0xFFFF;
    code.push_back(static_cast<std::uint8_t>(h)), code.push_back(static_cast<std::uint8_t>(h >> 8));
    code.push_back(static_cast<std::uint8_t>(second)), code.push_back(static_cast<std::uint8_t>(second >> 8));
    code.insert(code.end(), 12, 0x00);
  }
  runSweep({"thumb", 40, false, "thumb", std::string("--mattr=") + kAArch32V8Features, false, nullptr,
            0x0100000000000001ull, 16},
           code);
}

TEST(DisasmSweep, RandomA32Words) {
  runSweep({"a32", 40, false, "arm", std::string("--mattr=") + kAArch32V8Features, false, nullptr, 0},
           randomWords(kRandomWords, 2));
}

TEST(DisasmSweep, RandomA64Words) {
  runSweep({"a64", 183, true, "aarch64", std::string("--mattr=") + kA64Features, false, nullptr, 0x2},
           randomWords(kRandomWords, 3));
}

TEST(DisasmSweep, RandomRv32Words) {
  runSweep({"rv32", 243, false, "riscv32", "--mattr=+m,+a,+c", true, "rv32imac", 0}, randomWords(kRandomWords, 4));
}

TEST(DisasmSweep, RandomRv64Words) {
  runSweep({"rv64", 243, true, "riscv64", "--mattr=+m,+a,+f,+d,+c,+zba,+zbb", true, "rv64gc_zba1p0_zbb1p0", 0},
           randomWords(kRandomWords, 5));
}

}  // namespace
