// Classification of executed instructions over a fake executable with calls, branches and returns.
#include <gtest/gtest.h>

#include "processors/InstructionProvider.h"
#include "processors/tests/HPFakeExecutable.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace vexaov {
namespace {

using namespace processortest;
using SampleKind = InstructionSampleKind;

class InstructionProviderTest : public ::testing::Test {
 protected:
  InstructionProviderTest() : maker(&executable) {
    executable.addFunction("alpha", 0x1000, 0x40, 2);
    executable.addFunction("beta", 0x2000, 0x40, 3);
    // nodebug is registered with function id 0, which the table expects back for its return at
    // 0x3000.
    executable.addFunction("nodebug", 0x3000, 0x20, 0, 4, -1, true);
    executable.addFunction("one", 0x4000, 0x10, 1);
    executable.addFunction("hidden", 0x5000, 0x10, 5);
    // 0x5000 is no valid code address, so the call at 0x1028 into hidden classifies as Plain.
    executable.denyCodeAddress(0x5000);
    executable.place(0x1004, FakeOp::Call, 0x2000);
    executable.place(0x1008, FakeOp::Call);
    executable.place(0x100c, FakeOp::Branch, 0x1020);
    executable.place(0x1010, FakeOp::Branch, 0x2000);
    executable.place(0x1014, FakeOp::Branch, 0x2008);
    executable.place(0x1018, FakeOp::Branch, 0x2000, true);
    executable.place(0x101c, FakeOp::Return);
    executable.place(0x1020, FakeOp::ConditionalReturn);
    executable.place(0x1024, FakeOp::Call, 0x4000);
    executable.place(0x1028, FakeOp::Call, 0x5000);
    executable.place(0x102c, FakeOp::Branch);
    executable.place(0x3000, FakeOp::Return);
    maker.addSource(0, "CORE_A53_0");
  }
  // Each call builds a new provider from source 0's trace configuration in the maker's data set.
  InstructionProvider provider() const { return InstructionProvider(maker.dataSet()->getTraceConfiguration(0), 0, 1); }

  ProfiledExecutable executable;
  EventMaker maker;
};

struct SampleCase {
  const char* name;
  std::uint64_t address;
  bool withChangeOfFlow;  // a branch event from the address to 0x2000
  std::uint64_t sampleAddress;
  std::uint32_t functionId;
  std::uint32_t calleeId;
  SampleKind kind;
};

// A branch counts as a Call when it lands on a function start and as a Return when it lands inside
// another function's body; an address that is not an instruction start gives None with a zero
// address.
TEST_F(InstructionProviderTest, SampleAtTable) {
  const SampleCase cases[] = {
      {"plain", 0x1000, false, 0x1000, 2, 0, SampleKind::Plain},
      {"call with a static target", 0x1004, false, 0x1004, 2, 3, SampleKind::Call},
      {"call without target in a linear event", 0x1008, false, 0x1008, 2, 0, SampleKind::Call},
      {"call without target takes the event's target", 0x1008, true, 0x1008, 2, 3, SampleKind::Call},
      {"branch inside its function", 0x100c, false, 0x100c, 2, 0, SampleKind::LocalBranch},
      {"branch to the start of another function", 0x1010, false, 0x1010, 2, 3, SampleKind::Call},
      {"branch into the body of another function", 0x1014, false, 0x1014, 2, 3, SampleKind::Return},
      {"conditional branch like any branch", 0x1018, false, 0x1018, 2, 3, SampleKind::Call},
      {"return", 0x101c, false, 0x101c, 2, 0, SampleKind::Return},
      {"conditional return", 0x1020, false, 0x1020, 2, 0, SampleKind::ConditionalReturn},
      {"callee id 1 is reported as 0", 0x1024, false, 0x1024, 2, 0, SampleKind::Call},
      {"entered function not at a valid code address", 0x1028, false, 0x1028, 2, 0, SampleKind::Plain},
      {"branch without target", 0x102c, false, 0x102c, 2, 0, SampleKind::Plain},
      {"return without debug information", 0x3000, false, 0x3000, 0, 0, SampleKind::Return},
      {"address outside every function", 0x9000, true, 0, 0, 0, SampleKind::None},
      {"address inside an instruction", 0x1002, false, 0, 0, 0, SampleKind::None},
  };
  const InstructionProvider p = provider();
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without change of flow the event is a linear run of four instructions from 0x1000 that
    // carries no target, so a call without a static target keeps callee 0.
    const std::shared_ptr<TraceEvent> event =
        c.withChangeOfFlow ? maker.branch(0, 1, 7, c.address, c.address, 0x2000, 1) : maker.linear(0, 1, 7, 0x1000, 4);
    const InstructionSample sample = p.sampleAt(c.address, event.get());
    EXPECT_EQ(sample.address, c.sampleAddress);
    EXPECT_EQ(sample.functionId, c.functionId);
    EXPECT_EQ(sample.calleeId, c.calleeId);
    EXPECT_EQ(sample.kind, c.kind);
    // In every case sampleAt leaves the sample's event null and its cost at zero.
    EXPECT_EQ(sample.event, nullptr);
    EXPECT_EQ(sample.cost.time, 0u);
  }
}

TEST_F(InstructionProviderTest, LookupsAndTheEmptyConfiguration) {
  const InstructionProvider p = provider();
  EXPECT_EQ(p.getProcedureById(3)->get_name(), "beta");
  EXPECT_FALSE(p.getProcedureById(99));
  EXPECT_TRUE(p.isFunctionKnown(2));
  EXPECT_FALSE(p.isFunctionKnown(99));
  EXPECT_EQ(p.getProcedureAt(0x2010)->get_name(), "beta");
  EXPECT_FALSE(p.getProcedureAt(0x9000));
  // The fake executable's instructions are 4 bytes; an address outside every function reports size
  // 0.
  EXPECT_EQ(p.getInstructionSize(0x2010), 4u);
  EXPECT_EQ(p.getInstructionSize(0x9000), 0u);
  std::vector<std::uint64_t> addresses;
  for (const auto& instruction : p.getFunctionInstructions(3)) addresses.push_back(instruction.get_runtime_address());
  // beta spans 0x40 bytes, so 16 instructions of 4 bytes, from 0x2000 to 0x203c.
  ASSERT_EQ(addresses.size(), 16u);
  EXPECT_EQ(addresses.front(), 0x2000u);
  EXPECT_EQ(addresses.back(), 0x203cu);
  // An unknown function id yields an empty range rather than an error.
  EXPECT_EQ(p.getFunctionInstructions(99).begin(), p.getFunctionInstructions(99).end());

  // A provider built on a null configuration answers every lookup with nothing, None or zero.
  const InstructionProvider empty(nullptr, 0, 1);
  const InstructionSample sample = empty.sampleAt(0x1000, nullptr);
  EXPECT_EQ(sample.kind, SampleKind::None);
  EXPECT_EQ(sample.address, 0u);
  EXPECT_FALSE(empty.getProcedureById(2));
  EXPECT_FALSE(empty.getProcedureAt(0x1000));
  EXPECT_EQ(empty.getInstructionSize(0x1000), 0u);
  EXPECT_FALSE(empty.isFunctionKnown(2));
}

TEST_F(InstructionProviderTest, AnAddressWithoutInstructionIsLoggedAtDebug) {
  LogCapture capture(hierarchicalProcessorLog());
  provider().sampleAt(0x1002, nullptr);
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);  // the text ends in its own line end
  // 4098 is 0x1002 written in decimal, the address inside the instruction that starts at 0x1000.
  EXPECT_EQ(lines[0], "DEBUG: NULL implementation for instruction from : 4098");
}

}  // namespace
}  // namespace vexaov
