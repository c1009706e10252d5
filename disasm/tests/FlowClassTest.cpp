// The Arm plug-in's flow class against OpenCSD's trc_pkt_lister (fixtures/flow_class/make_flow_class.sh): every
// write of the PC is a waypoint, an ISB a barrier (a waypoint after which the program goes on with the next
// instruction); exception-generating instructions, memory barriers and waits are passed like any other.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "disasm/plugin/DisassemblerPlugin.h"

using namespace vexaov::disasm;

namespace {

constexpr std::uint64_t kA32 = 0, kThumb = 0x0100000000000001ull, kA64 = 0x2;

// One line of flow_class.answers: "<isa> <bytes> <instructions in the lister's first range> <its type>  # text".
struct ListerAnswer {
  std::string isa, text, type;
  std::vector<std::uint8_t> bytes;
  unsigned instructions = 0;
};

std::vector<ListerAnswer> listerAnswers() {
  std::vector<ListerAnswer> answers;
  std::ifstream in(std::string(KT9_SOURCE_DIR) + "/disasm/tests/fixtures/flow_class/flow_class.answers");
  for (std::string line; std::getline(in, line);) {
    ListerAnswer a;
    std::string hex;
    std::istringstream fields(line.substr(0, line.find('#')));
    if (!(fields >> a.isa >> hex >> a.instructions >> a.type)) continue;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      a.bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    a.text = line.substr(line.find('#') + 2);
    answers.push_back(a);
  }
  return answers;
}

class ArmFlowClass : public ::testing::TestWithParam<ListerAnswer> {};

TEST(ArmFlowClassAnswers, EveryEncodingOfTheFixtureIsRead) { EXPECT_EQ(listerAnswers().size(), 45u); }

TEST_P(ArmFlowClass, MatchesTheLister) {
  const ListerAnswer& a = GetParam();
  // One instruction in the range: the atom stopped there; two: it was passed.
  const std::int32_t expected =
      a.instructions == 2 ? kFlowSequential : a.type == "ISB" ? kFlowBarrier : kFlowWaypoint;
  const char* core = a.isa == "a64" ? "ARMv8" : "ARMv7";
  const std::uint64_t flags = a.isa == "a64" ? kA64 : a.isa == "t32" ? kThumb : kA32;
  InstructionInfo info{};
  ASSERT_EQ(armDisassemblerPlugin().disassemble_info(core, flags, a.bytes.data(),
                                                      static_cast<std::uint32_t>(a.bytes.size()), 0x8000, &info),
            kResultOk);
  EXPECT_EQ(info.length, static_cast<std::int32_t>(a.bytes.size()));
  EXPECT_EQ(info.flow, expected) << a.isa << " " << a.text;
}

// Each encoding is its own case, named after its line of the answers file.
INSTANTIATE_TEST_SUITE_P(Encodings, ArmFlowClass, ::testing::ValuesIn(listerAnswers()),
                         [](const ::testing::TestParamInfo<ListerAnswer>& info) {
                           return "line" + std::to_string(info.index + 1) + "_" + info.param.isa;
                         });

}  // namespace
