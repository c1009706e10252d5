// Thumb program flow on a Cortex-A53 in AArch32: a hand-made trace stream over code built by the Arm assembler
// (fixtures/thumb_flow, made by its script) gives the address sequence trc_pkt_lister decodes: seven ranges, the
// pop {r4, pc} taken as a return, the bxlt lr in its IT block not taken, instructions of 2 and 4 bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "etm40.decoder/tests/OpenCsdFlowOracle.h"
#include "testing/TestRequirements.h"

namespace ETM4_0 {
namespace {

const std::string kThumbFixture = std::string(KT9_SOURCE_DIR) + "/etm40.decoder/tests/fixtures/thumb_flow";

// Instruction sizes from the objdump listing: "    8004:\tf000 f806 \tbl ...".
std::map<std::uint64_t, std::uint32_t> instructionSizes() {
  std::map<std::uint64_t, std::uint32_t> sizes;
  std::ifstream in(kThumbFixture + "/thumb_flow.objdump");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string address, halfword;
    fields >> address;
    std::uint32_t size = 0;
    const auto tab = line.find('\t');
    std::istringstream bytes(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
    while (bytes >> halfword) size += static_cast<std::uint32_t>(halfword.size() / 2);
    sizes[std::stoull(address, nullptr, 16)] = size;
  }
  return sizes;
}

TEST(ThumbFlow, SameAddressesAsTheListerAnswer) {
  const auto sizes = instructionSizes();
  ASSERT_EQ(sizes.size(), 12u);
  EXPECT_EQ(sizes.at(0x8004), 4u);
  EXPECT_EQ(sizes.at(0x801C), 2u);
  const testing::Flows theirs = testing::readListerFlows(kThumbFixture + "/thumb_flow.lister.txt", sizes);
  ASSERT_EQ(theirs.size(), 1u);
  const testing::Flow& answer = theirs.at(0x10);
  ASSERT_EQ(answer.executed.size(), 23u);
  EXPECT_EQ(answer.taken.size(), 5u);
  {
    // The captured answer is still the lister's.
    KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
    const testing::Flows now = testing::listerFlows(kThumbFixture, sizes);
    ASSERT_EQ(now.count(0x10), 1u);
    EXPECT_EQ(testing::compareFlows(now.at(0x10), answer), "");
  }

  const testing::Snapshot snapshot = testing::readSnapshot(kThumbFixture);
  ASSERT_EQ(snapshot.cores.size(), 1u);
  const std::string work = testing::freshFolder("thumb_flow");
  // The linked image: its mapping symbols mark the code as Thumb.
  const auto inputs = testing::writeDecoderInputs(snapshot, {kThumbFixture + "/thumb_flow.elf"}, work);
  const testing::Flows ours = testing::csvFlows(testing::runDecoder(inputs.first, inputs.second, work, "1024"), snapshot);
  ASSERT_EQ(ours.count(0x10), 1u);
  EXPECT_EQ(testing::compareFlows(answer, ours.at(0x10)), "");
  std::system(("rm -rf '" + work + "'").c_str());
}

}  // namespace
}  // namespace ETM4_0
