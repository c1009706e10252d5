// Code read from relocatable objects is relocated as a linker would: every relocated field of a code-only object
// loaded at X equals the bytes of `ld.lld --no-relax -Ttext=X`; branch ranges stop at the ABI's limits; unresolved
// symbols are named, or relocated against 0 when the loader is told not to name them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "sym.services/MrexExecutable.h"
#include "symbols/tests/ToolSupport.h"
#include "common/ApiHeap.h"
#include "symbols/MrexObjects.h"

using namespace ov_sym_service;

namespace {

std::string assemble(const symtest::TempDir& dir, const std::string& fixture, const std::string& target) {
  const std::string out = dir.path() + "/" + fixture + ".o";
  const std::string command = "clang-14 --target=" + target + " -c '" + symtest::fixture("sym.services", fixture) + "' -o '" + out +
                              "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? out : "";
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Offsets of the relocations of .text, as llvm-readelf lists them.
std::vector<std::uint64_t> relocation_offsets(const std::string& object) {
  std::vector<std::uint64_t> offsets;
  std::istringstream in(symtest::run("llvm-readelf-14 -r '" + object + "'"));
  std::string line;
  const std::regex row(R"(^([0-9a-f]{8,16})\s+[0-9a-f]+\s+R_)");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, row)) offsets.push_back(std::stoull(m[1], nullptr, 16));
  return offsets;
}

ryn::internal::InternalMrex& loader_of(Executable& executable) {
  auto* mrex = dynamic_cast<MrexExecutable_Impl*>(executable.get_impl());
  return *lookup_handle_as<ryn::internal::InternalMrex>(mrex->loader());
}

// The fetched, relocated bytes at a run-time address; empty with the failing status.
std::vector<std::uint8_t> fetched(Executable& executable, std::uint64_t address, std::int32_t* status = nullptr) {
  ryn::internal::MrexCode code;
  const std::int32_t rc = loader_of(executable).read_code(address, code);
  if (status) *status = rc;
  std::vector<std::uint8_t> bytes(code.block, code.block + code.length);
  api_free(code.block);
  return bytes;
}

struct LinkCase {
  const char* fixture;
  const char* target;
  const char* core;
  std::uint64_t bases[2];  // load addresses to compare at (absolute moves limit them)
};

class LinkerComparison : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkerComparison, RelocatedFieldsEqualTheLinkersBytes) {
  const LinkCase& c = GetParam();
  symtest::TempDir dir;
  const std::string object = assemble(dir, c.fixture, c.target);
  ASSERT_FALSE(object.empty());
  for (std::uint64_t base : c.bases) {
    std::ostringstream linkBase;
    linkBase << "0x" << std::hex << base;
    const std::string linked = dir.path() + "/linked.elf";
    const std::string text = dir.path() + "/text.bin";
    ASSERT_EQ(std::system(("ld.lld-14 --no-relax -e start -Ttext=" + linkBase.str() + " '" + object + "' -o '" +
                           linked + "' >/dev/null 2>&1 && llvm-objcopy-14 -O binary --only-section=.text '" + linked +
                           "' '" + text + "'")
                              .c_str()),
              0);
    const std::vector<std::uint8_t> expected = read_file(text);
    const std::vector<std::uint64_t> offsets = relocation_offsets(object);
    ASSERT_GE(offsets.size(), 2u);
    auto executable = get_executable({{object, base}}, c.core);
    for (std::uint64_t offset : offsets) {
      std::int32_t status = 0;
      const std::vector<std::uint8_t> bytes = fetched(*executable, base + offset, &status);
      ASSERT_EQ(status, 0) << "offset 0x" << std::hex << offset;
      ASSERT_GE(bytes.size(), 4u);
      ASSERT_LE(offset + 4, expected.size());
      const std::vector<std::uint8_t> want(expected.begin() + offset, expected.begin() + offset + 4);
      EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), want)
          << c.fixture << " at 0x" << std::hex << offset << " loaded at 0x" << base;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Objects, LinkerComparison,
                         ::testing::Values(LinkCase{"reloc_aarch64.s", "aarch64-none-elf", "ARMv8", {0x4000, 0x8000}},
                                           LinkCase{"reloc_arm.s", "armv7a-none-eabi", "ARMv7", {0x8000, 0x123400}},
                                           LinkCase{"reloc_thumb.s", "armv7a-none-eabi", "ARMv7", {0x8000, 0x123400}}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                           std::string name = info.param.fixture;
                           return name.substr(6, name.find('.') - 6);
                         });

struct RangeCase {
  const char* name;
  const char* caller;
  const char* callee;
  const char* target;
  const char* core;
  std::uint64_t offset;    // of the relocated instruction in the caller
  std::uint64_t distance;  // largest forward distance S - P the ABI allows
  std::uint64_t unit;      // instruction alignment: the next distance is one past
};

// The caller at 0x100000 and the callee (resolved by name over the loaded images) at the largest distance the
// ABI allows, and one unit further.
class BranchRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(BranchRange, LastDistanceInRangeDecodesAndOnePastFails) {
  const RangeCase& c = GetParam();
  symtest::TempDir dir;
  const std::string caller = assemble(dir, c.caller, c.target);
  const std::string callee = assemble(dir, c.callee, c.target);
  ASSERT_FALSE(caller.empty());
  ASSERT_FALSE(callee.empty());
  const std::uint64_t base = 0x1000000;
  const std::uint64_t p = base + c.offset;
  for (std::uint64_t step : {std::uint64_t(0), c.unit}) {
    const std::uint64_t s = p + c.distance + step;
    auto executable = get_executable({{caller, base}, {callee, s}}, c.core);
    std::uint32_t length = 0;
    bool conditional = false;
    executable->get_impl()->getInstructionInfo(p, length, conditional);
    std::int32_t status = 0;
    fetched(*executable, p, &status);
    if (step == 0) {
      EXPECT_EQ(status, 0) << c.name;
      Instruction instruction = executable->get_impl()->populate_instruction(p, false);
      Instruction_Impl& impl = *instruction.get_impl();
      ASSERT_TRUE(impl.is_branch() || impl.is_call()) << c.name;
      Instruction target = impl.as_call() ? impl.as_call()->get_target() : impl.as_branch()->get_target();
      ASSERT_TRUE(target) << c.name;
      EXPECT_EQ(target->get_address(), s) << c.name;
    } else {
      EXPECT_EQ(status, static_cast<std::int32_t>(0x80070057u)) << c.name;
      EXPECT_EQ(length, 0u) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, BranchRange,
    ::testing::Values(
        RangeCase{"JUMP26", "far_caller_aarch64.s", "far_callee_aarch64.s", "aarch64-none-elf", "ARMv8", 0,
                  (1ull << 27) - 4, 4},
        RangeCase{"CALL26", "far_caller_aarch64.s", "far_callee_aarch64.s", "aarch64-none-elf", "ARMv8", 4,
                  (1ull << 27) - 4, 4},
        RangeCase{"CONDBR19", "far_caller_aarch64.s", "far_callee_aarch64.s", "aarch64-none-elf", "ARMv8", 8,
                  (1ull << 20) - 4, 4},
        RangeCase{"TSTBR14", "far_caller_aarch64.s", "far_callee_aarch64.s", "aarch64-none-elf", "ARMv8", 12,
                  (1ull << 15) - 4, 4},
        // Thumb: the stored addend is -4 (the PC bias) and T sets bit 0, so S - P may reach 2^24 + 2.
        RangeCase{"THM_CALL", "far_caller_thumb.s", "far_callee_thumb.s", "thumbv7m-none-eabi", "ARMv7", 0,
                  (1ull << 24) + 2, 2},
        RangeCase{"THM_JUMP24", "far_caller_thumb.s", "far_callee_thumb.s", "thumbv7m-none-eabi", "ARMv7", 4,
                  (1ull << 24) + 2, 2}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(UnresolvedSymbols, NamedWithTheOptionAndRelocatedAgainstZeroWithout) {
  symtest::TempDir dir;
  const std::string caller = assemble(dir, "far_caller_aarch64.s", "aarch64-none-elf");
  ASSERT_FALSE(caller.empty());
  const std::uint64_t base = 0x40000;
  const std::uint64_t call = base + 16;  // bl missing_fn
  auto executable = get_executable({{caller, base}}, "ARMv8");
  auto* mrex = dynamic_cast<MrexExecutable_Impl*>(executable->get_impl());

  InstructionInfo info{};
  std::uint8_t* bytes = nullptr;
  char* symbols = nullptr;
  ASSERT_EQ(QmvMrexDisassemble(mrex->loader(), call, &bytes, nullptr, nullptr, nullptr, &info, &symbols), 0);
  ASSERT_NE(symbols, nullptr);
  EXPECT_STREQ(symbols, "missing_fn");
  // The call is left as the object stores it: bl with offset 0.
  EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24, 0x94000000u);
  api_free(bytes);
  api_free(symbols);

  // Only the names of the fetched instruction's own relocations.
  symbols = nullptr;
  ASSERT_EQ(QmvMrexDisassemble(mrex->loader(), base, nullptr, nullptr, nullptr, nullptr, &info, &symbols), 0);
  ASSERT_NE(symbols, nullptr);
  EXPECT_STREQ(symbols, "far_fn");
  api_free(symbols);
  symbols = nullptr;

  ASSERT_EQ(QmvSetMrexOptions(mrex->loader(), 0), 0);
  ASSERT_EQ(QmvMrexDisassemble(mrex->loader(), call, nullptr, nullptr, nullptr, nullptr, &info, &symbols), 0);
  EXPECT_EQ(symbols, nullptr);
  ASSERT_EQ(info.has_target, 1);
  EXPECT_EQ(info.target, 0u);
}

TEST(UnresolvedSymbols, BranchToAddressZeroResolvesToTheInstructionThere) {
  symtest::TempDir dir;
  const std::string caller = assemble(dir, "far_caller_aarch64.s", "aarch64-none-elf");
  ASSERT_FALSE(caller.empty());
  // Loaded at 0 and relocated against 0: the call's direct target is address 0, the object's first instruction.
  auto executable = get_executable({{caller, 0}}, "ARMv8");
  auto* mrex = dynamic_cast<MrexExecutable_Impl*>(executable->get_impl());
  ASSERT_EQ(QmvSetMrexOptions(mrex->loader(), 0), 0);
  Instruction call = executable->get_impl()->populate_instruction(16, false);
  ASSERT_TRUE(call->is_call());
  Instruction target = call.get_impl()->as_call()->get_target();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->get_address(), 0u);
  EXPECT_TRUE(target->is_branch());
}

}  // namespace
