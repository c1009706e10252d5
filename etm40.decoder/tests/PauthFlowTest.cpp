// Program flow through pointer-authentication branches: a hand-made ETMv4 stream over the A64 fixture of the
// disassembler tests (fixtures/pauth_flow, made by its script) passes blraa, retaa and braaz and LSE atomics
// without losing the position; every taken branch reaches the address the stream gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "etm40.decoder/tests/OpenCsdFlowOracle.h"

namespace ETM4_0 {
namespace {

const std::string kFixture = std::string(KT9_SOURCE_DIR) + "/etm40.decoder/tests/fixtures/pauth_flow";
const std::string kImage = std::string(KT9_SOURCE_DIR) + "/disasm/tests/fixtures/a64ext.elf";

// Instructions from `first` to `last`, 4 bytes each.
std::vector<std::uint64_t> run(std::uint64_t first, std::uint64_t last) {
  std::vector<std::uint64_t> addresses;
  for (std::uint64_t a = first; a <= last; a += 4) addresses.push_back(a);
  return addresses;
}

TEST(PauthFlow, BranchesWithPointerAuthenticationKeepThePosition) {
  const testing::Snapshot snapshot = testing::readSnapshot(kFixture);
  ASSERT_EQ(snapshot.cores.size(), 1u);
  const std::string work = testing::freshFolder("pauth_flow");
  const auto inputs = testing::writeDecoderInputs(snapshot, {kImage}, work);
  const testing::Flows ours = testing::csvFlows(testing::runDecoder(inputs.first, inputs.second, work, "1024"), snapshot);
  ASSERT_EQ(ours.count(0x10), 1u);

  // The flow the stream was made for: call_through, bump, call_through up to the blraa, authenticated_return up
  // to its retaa, the braaz, tag_block, call_through up to its retaa, bump.
  testing::Flow expected;
  for (const auto& piece : {run(0x400074, 0x40009C), run(0x400000, 0x400010), run(0x4000A0, 0x4000B0),
                            run(0x400134, 0x400144), run(0x4000B4, 0x4000B4), run(0x400064, 0x400070),
                            run(0x4000B8, 0x4000C8), run(0x400000, 0x400010)})
    expected.executed.insert(expected.executed.end(), piece.begin(), piece.end());
  expected.taken = {{0x40009C, 0x400000}, {0x400010, 0x4000A0}, {0x4000B0, 0x400134}, {0x400144, 0x4000B4},
                    {0x4000B4, 0x400064}, {0x400070, 0x4000B8}, {0x4000C8, 0x400000}, {0x400010, 0x4000B4}};
  EXPECT_EQ(testing::compareFlows(expected, ours.at(0x10)), "");
  EXPECT_TRUE(ours.at(0x10).lost.empty());
  std::system(("rm -rf '" + work + "'").c_str());
}

}  // namespace
}  // namespace ETM4_0
