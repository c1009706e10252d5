// P0 elements through the queue and the atom walk over a hand-made image: the events that come out.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysisdata/TraceConfiguration.h"
#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "etm40.decoder/ETM4AtomWalk.h"
#include "etm40.decoder/ETM4Config.h"
#include "etm40.decoder/ETM4EventCollection.h"
#include "etm40.decoder/ETM4P0Elements.h"
#include "etm40.decoder/tests/EtmFakeImage.h"
#include "etm40.decoder/tests/EtmTestSupport.h"

namespace ETM4_0 {
namespace {

using testing::FakeCode;

// 0x1000: two plain, a direct branch to 0x2000. 0x2000: call 0x3000, plain, indirect branch. 0x3000: plain,
// return. 0x4000: plain, load that writes the PC, plain. 0x5000: indirect call, plain. 0x6000: plain, ISB, plain,
// direct branch to 0x1000. 0xA000: three plain and a branch back to 0xA000. 0xB000: a branch to itself.
const std::vector<FakeCode> kCode = {
    {0x1000, 4, 'o'}, {0x1004, 4, 'o'}, {0x1008, 4, 'b', 0x2000},                     //
    {0x2000, 4, 'c', 0x3000}, {0x2004, 4, 'o'}, {0x2008, 4, 'b'},                     //
    {0x3000, 2, 'o'}, {0x3002, 2, 'r'},                                               //
    {0x4000, 4, 'o'}, {0x4004, 4, 'w'}, {0x4008, 4, 'o'}, {0x400C, 4, 'b', 0x4000},  //
    {0x5000, 4, 'c'}, {0x5004, 4, 'o'}, {0x5008, 4, 'l'}, {0x500C, 4, 'r'},           //
    {0x6000, 4, 'o'}, {0x6004, 4, 'i'}, {0x6008, 4, 'o'}, {0x600C, 4, 'b', 0x1000},  //
    {0xA000, 4, 'o'}, {0xA004, 4, 'o'}, {0xA008, 4, 'o'}, {0xA00C, 4, 'b', 0xA000},  //
    {0xB000, 4, 'b', 0xB000},                                                         //
};

std::string hex(std::uint64_t v) { return testing::RecordingStrategy::hex(v); }

// One word per event: L<start>+<instructions>, B<source>><target>, I<text>, X<error>.
std::string describe(const EventList& events) {
  std::string out;
  for (const auto& event : events) {
    if (!out.empty()) out += ' ';
    if (auto linear = std::dynamic_pointer_cast<vexaov::AsmLinearProgramTraceEvent>(event)) {
      out += "L" + hex(linear->getAddress()) + "+" + std::to_string(linear->getExecHistory().size());
    } else if (auto branch = std::dynamic_pointer_cast<vexaov::AsmBranchEvent>(event)) {
      out += "B" + hex(branch->getSourceAddress()) + ">" + hex(branch->getTargetAddress());
    } else if (auto info = std::dynamic_pointer_cast<vexaov::InfoEvent>(event)) {
      out += "I[" + info->getText() + "]";
    } else if (auto error = std::dynamic_pointer_cast<vexaov::ErrorEvent>(event)) {
      out += "X[" + error->getText() + "]";
    }
  }
  return out;
}

class Harness {
 public:
  explicit Harness(std::uint32_t depth, const std::vector<FakeCode>& code = kCode, bool withImage = true)
      : image(std::make_unique<testing::FakeImage>(code)), context(testing::configuredContext()),
        strategy(std::make_shared<ETM4DefaultStrategy>(&counters)), queue(context, strategy) {
    context->maxSpeculationDepth = depth;
    auto configuration = std::make_shared<vexaov::TraceConfigurationImpl>(0);
    context->traceDataSet->addTraceConfiguration(configuration);
    if (withImage)
      configuration->addExec({testing::kAtbId, 0}, std::make_shared<ov_sym_service::Executable>(image.get()));
  }
  ~Harness() { context->p0Elements.clear(); }

  // Words: E/N atoms (oldest first, one element), @addr, X (exception), XB (exception whose address is the
  // branch target), C<n> commit, K<n> cancel, M mispredict, Q<n> Q element, S<n> placeholders, D discard,
  // T trace on, F end of input, RS the trace unit's return stack on.
  std::string run(const std::string& script) {
    std::istringstream words(script);
    for (std::string w; words >> w;) {
      if (w == "RS") {
        context->returnStackEnabled = true;
        continue;
      }
      const bool counted = std::string("CKQS").find(w[0]) != std::string::npos;
      const std::uint32_t n = counted ? static_cast<std::uint32_t>(std::stoul(w.substr(1))) : 0;
      switch (w[0]) {
        case 'E':
        case 'N': {
          std::uint32_t pattern = 0;
          for (std::size_t i = 0; i < w.size(); ++i) pattern |= (w[i] == 'E' ? 1u : 0u) << i;
          queue.pushAtoms(*context, events, pattern, static_cast<std::uint16_t>(w.size()));
          break;
        }
        case '@':
          queue.applyTargetAddress(*context, events, std::stoull(w.substr(1), nullptr, 16));
          break;
        case 'X':
          queue.pushException(*context, events, "Exception IRQ", w == "XB");
          break;
        case 'C':
          queue.commit(*context, events, n);
          break;
        case 'K':
          queue.cancel(*context, events, n);
          break;
        case 'M':
          queue.mispredictLastAtom(*context);
          break;
        case 'Q':
          queue.pushQ(*context, events, n, true);
          break;
        case 'S':
          queue.pushSpeculative(*context, events, n);
          break;
        case 'D':
          queue.clear(*context, events);
          break;
        case 'T':
          queue.traceOn(*context, events);
          break;
        case 'F':
          breakPosition(*context, events);
          break;
      }
    }
    putTraceEventInVector(context.get(), events);
    return describe(events);
  }

  // The image outlives the data set's handle of it.
  std::unique_ptr<testing::FakeImage> image;
  PacketCounters counters;
  ContextPtr context;
  std::shared_ptr<ETM4Strategy> strategy;
  P0ElementQueue queue;
  EventList events;
};

struct FlowRow {
  const char* name;
  std::uint32_t depth;
  const char* script;
  const char* events;
};

class ProgramFlow : public ::testing::TestWithParam<FlowRow> {};

TEST_P(ProgramFlow, Events) {
  Harness h(GetParam().depth);
  EXPECT_EQ(h.run(GetParam().script), GetParam().events) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(
    Walk, ProgramFlow,
    ::testing::Values(
        // A taken direct branch: the block before it, then the branch with its target.
        FlowRow{"e_direct_branch", 0, "@1000 E", "L0x1000+2 B0x1008>0x2000"},
        // Not taken: the branch starts the next block.
        FlowRow{"n_falls_through", 0, "@1000 N", "L0x1000+2 L0x1008+1"},
        // Before any address the atoms have nowhere to start.
        FlowRow{"atoms_before_address_dropped", 0, "E @1000 E", "L0x1000+2 B0x1008>0x2000"},
        // Call pushes its return address; with the trace unit's return stack on, the return, without an address
        // packet, takes it when the next atom needs the position.
        FlowRow{"call_and_return_from_stack", 0, "RS @1000 EEEE",
                "L0x1000+2 B0x1008>0x2000 B0x2000>0x3000 L0x3000+1 B0x3002>0x2004 L0x2004+1"},
        // With it off every return has its address packet: an atom before the address is dropped.
        FlowRow{"return_waits_without_return_stack", 0, "@1000 EEEE @2004 N",
                "L0x1000+2 B0x1008>0x2000 B0x2000>0x3000 L0x3000+1 B0x3002>0x2004 L0x2004+1 L0x2008+1"},
        // An address packet after a taken indirect branch completes it.
        FlowRow{"indirect_waits_for_address", 0, "@2004 E @4000 N", "L0x2004+1 B0x2008>0x4000 L0x4000+1 L0x4004+1"},
        // A plain-kind instruction that writes the PC is a waypoint of its own.
        FlowRow{"pc_write_is_waypoint", 0, "@4000 E @1000 E", "L0x4000+1 B0x4004>0x1000 L0x1000+2 B0x1008>0x2000"},
        // An ISB spends an atom; E or N, the program goes on with the next instruction.
        FlowRow{"isb_goes_on_with_next", 0, "@6000 EE", "L0x6000+1 L0x6004+2 B0x600c>0x1000"},
        // An indirect call pushes its return address too.
        FlowRow{"indirect_call_pushes", 0, "RS @5000 E @3000 EE",
                "B0x5000>0x3000 L0x3000+1 B0x3002>0x5004 L0x5004+2"},
        // N on a call falls through like any waypoint.
        FlowRow{"n_on_call_falls_through", 0, "@2000 N", "L0x2000+1"},
        // Code walked again (a loop) gives the same events every time, up to the branch and past it.
        FlowRow{"loop_walked_again", 0, "@a000 EEE",
                "L0xa000+3 B0xa00c>0xa000 L0xa000+3 B0xa00c>0xa000 L0xa000+3 B0xa00c>0xa000"},
        FlowRow{"loop_left_by_n", 0, "@a000 EN", "L0xa000+3 B0xa00c>0xa000 L0xa000+3 L0xa00c+1"},
        FlowRow{"branch_to_itself", 0, "@b000 EEE", "B0xb000>0xb000 B0xb000>0xb000 B0xb000>0xb000"},
        // No instruction at the position: one error, then atoms wait for an address.
        FlowRow{"unknown_code_loses_position", 0, "@7000 E E @1000 E",
                "X[Program flow lost - ETM - no instruction at address 0x7000] L0x1000+2 B0x1008>0x2000"},
        // A loss is one error when the flow leaves known code; walks that find no code again add none until one
        // finds code.
        FlowRow{"loss_reported_once_per_departure", 0, "@1000 NNN @100c E @7000 E @1000 E @7000 E",
                "L0x1000+2 L0x1008+1 X[Program flow lost - ETM - no instruction at address 0x100c] L0x1000+2 "
                "B0x1008>0x2000 X[Program flow lost - ETM - no instruction at address 0x7000]"},
        FlowRow{"end_of_input_leaves_branch_open", 0, "@2004 E F", "L0x2004+1 B0x2008>0xffffffffffffffff"},
        FlowRow{"discard_leaves_branch_open", 4, "@2004 E C1 E D E", "L0x2004+1 B0x2008>0xffffffffffffffff"},
        FlowRow{"trace_on_needs_address", 0, "@1000 T E @2004 N", "L0x2004+1 L0x2008+1"},
        // What was queued before trace on ran before the gap.
        FlowRow{"trace_on_commits_queued", 8, "@1000 E T @2004 N C1",
                "L0x1000+2 B0x1008>0x2000 L0x2004+1 L0x2008+1"}));

INSTANTIATE_TEST_SUITE_P(
    Queue, ProgramFlow,
    ::testing::Values(
        // Depth 0: every atom runs as it comes.
        FlowRow{"depth0_commits_each", 0, "@1000 NNN", "L0x1000+2 L0x1008+1 X[Program flow lost - ETM - no instruction at address 0x100c]"},
        // Depth 4 keeps four atoms back; the fifth pushes the oldest out.
        FlowRow{"depth4_commits_oldest", 4, "@1000 NN NNN", "L0x1000+2 L0x1008+1"},
        FlowRow{"commit_runs_queued", 8, "@1000 E N C2", "L0x1000+2 B0x1008>0x2000 L0x2000+1"},
        // Cancel takes the newest atoms first.
        FlowRow{"cancel_newest", 8, "@1000 E NN K2 C5", "L0x1000+2 B0x1008>0x2000"},
        // Mispredict flips the newest atom.
        FlowRow{"mispredict_flips_newest", 8, "@1000 N M C1", "L0x1000+2 B0x1008>0x2000"},
        // Mispredict also drops an address that came after the flipped atom.
        FlowRow{"mispredict_drops_address", 8, "@2004 E @4000 M C1", "L0x2004+1 L0x2008+1"},
        // Placeholders commit and cancel without events.
        FlowRow{"placeholders_silent", 8, "S3 @1000 E C4", "L0x1000+2 B0x1008>0x2000"},
        FlowRow{"placeholders_cancel", 8, "S3 K3 @1000 E C1", "L0x1000+2 B0x1008>0x2000"}));

INSTANTIATE_TEST_SUITE_P(
    Exceptions, ProgramFlow,
    ::testing::Values(
        // The instructions up to the return address ran, then the exception; then an address is needed.
        FlowRow{"exception_walks_to_return_address", 0, "@1000 X @1008 @4008 N",
                "L0x1000+2 I[Exception IRQ] L0x4008+1 L0x400c+1"},
        // A second address while the exception is queued is where the program continues after it.
        FlowRow{"exception_then_continuation_address", 8, "@1000 X @1008 @4008 C1 N C1",
                "L0x1000+2 I[Exception IRQ] L0x4008+1 L0x400c+1"},
        // A walk to the return address through unknown code loses the position there.
        FlowRow{"exception_walk_into_unknown_code", 0, "@7000 X @7008",
                "X[Program flow lost - ETM - no instruction at address 0x7000] I[Exception IRQ]"},
        // The exception waits for its address, even when committed at once.
        FlowRow{"exception_waits_for_address", 0, "@1000 X E", ""},
        // E1:E0 = 0b10: the address completes the waiting branch instead.
        FlowRow{"exception_address_is_branch_target", 0, "@2004 E XB @4000 E",
                "L0x2004+1 B0x2008>0x4000 I[Exception IRQ]"},
        // A waiting branch needed by the exception walk takes the newest return address.
        FlowRow{"exception_walk_uses_return_stack", 0, "RS @2000 E E X @2008",
                "B0x2000>0x3000 L0x3000+1 B0x3002>0x2004 L0x2004+1 I[Exception IRQ]"},
        // Without the return stack there is no walk; the branch leaves without a target.
        FlowRow{"exception_without_return_stack", 0, "@2000 E E X @2008",
                "B0x2000>0x3000 L0x3000+1 I[Exception IRQ] B0x3002>0xffffffffffffffff"},
        // A Q element whose count runs straight to its address is a linear event.
        FlowRow{"q_straight", 0, "@1000 Q2 @1008 N", "L0x1000+2 L0x1008+1"},
        FlowRow{"q_not_traced", 0, "@1000 Q5 @4000 N",
                "I[Q packet - ETM -> 5 instructions executed, path not traced] L0x4000+1 L0x4004+1"},
        // A counted walk follows the code even when the address lies behind the position.
        FlowRow{"q_ends_on_waypoint_before_address", 0, "@3000 Q2 @1000 N", "L0x3000+2 L0x1000+2 L0x1008+1"},
        // Instructions ran between a branch waiting for its target and the Q's address: the target is unknown.
        FlowRow{"q_after_waiting_branch", 0, "@2004 E Q1 @4000 N",
                "L0x2004+1 I[Q packet - ETM -> 1 instructions executed, path not traced] "
                "B0x2008>0xffffffffffffffff L0x4000+1 L0x4004+1"}));

TEST(ReturnStack, KeepsTheNewestFifteen) {
  auto context = testing::configuredContext();
  for (std::uint64_t i = 0; i < 16; ++i) pushReturnAddress(*context, 0x100 + i);
  ASSERT_EQ(context->returnStack.size(), kReturnStackDepth);
  EXPECT_EQ(context->returnStack.front(), 0x10Fu);
  EXPECT_EQ(context->returnStack.back(), 0x101u);
  EXPECT_EQ(popReturnAddress(*context), 0x10Fu);
}

TEST(P0Queue, UncommittedCountFollowsPushCommitAndCancel) {
  Harness h(8);
  h.run("@1000 NNN N");
  EXPECT_EQ(h.context->uncommittedCount, 4u);
  h.run("K2");
  EXPECT_EQ(h.context->uncommittedCount, 2u);
  ASSERT_EQ(h.context->p0Elements.size(), 1u);
  h.run("C1");
  EXPECT_EQ(h.context->uncommittedCount, 1u);
  h.run("D");
  EXPECT_EQ(h.context->uncommittedCount, 0u);
  EXPECT_TRUE(h.context->p0Elements.empty());
}

TEST(P0Queue, DepthCommitsAHugePlaceholderAtOnce) {
  Harness h(2);
  EXPECT_EQ(h.run("S4000000000 @1000 E"), "");
  EXPECT_EQ(h.context->uncommittedCount, 2u);
  ASSERT_EQ(h.context->p0Elements.size(), 2u);
  EXPECT_EQ(h.run("C2"), "L0x1000+2 B0x1008>0x2000");
}

TEST(AtomWalk, WithKeysEveryLoadSpendsAnAtomOfItsOwn) {
  Harness h(0);
  h.context->exceptionKeysEnabled = true;
  h.context->exceptionKeyCounter = 5;
  // 0x5004 plain, 0x5008 load: the load is its own event with key 5; the second atom takes the return.
  EXPECT_EQ(h.run("@5004 E E"), "L0x5004+1 L0x5008+1");
  EXPECT_TRUE(h.context->waitingForTarget);
  EXPECT_EQ(h.context->branchSourceAddress, 0x500Cu);
  EXPECT_EQ(h.context->exceptionKeyCounter, 7u);
}

TEST(AtomWalk, KeysSwitchedOnStopAtTheLoadOfCodeWalkedBefore) {
  Harness h(0);
  // Keys off: the load at 0x5008 is plain, the walk runs to the return and waits for its address.
  EXPECT_EQ(h.run("@5004 E"), "L0x5004+2");
  h.context->exceptionKeysEnabled = true;
  EXPECT_EQ(h.run("@5004 E"), "L0x5004+2 B0x500c>0x5004 L0x5004+1 L0x5008+1");
}

TEST(AtomWalk, ANewDataSetWalksItsOwnImage) {
  // Other code at the same addresses: one plain instruction and the branch back.
  testing::FakeImage other({{0xA000, 4, 'o'}, {0xA004, 4, 'b', 0xA000}});
  Harness h(0);
  EXPECT_EQ(h.run("@a000 E"), "L0xa000+3 B0xa00c>0xa000");
  // A new configuration comes with a new data set.
  auto set = vexaov::createTraceDataSet(1);
  ETMCfg("Cortex-A53", testing::kAtbId).configure(nullptr, set);
  auto configuration = std::make_shared<vexaov::TraceConfigurationImpl>(0);
  set->addTraceConfiguration(configuration);
  configuration->addExec({testing::kAtbId, 0}, std::make_shared<ov_sym_service::Executable>(&other));
  h.events.clear();
  h.context->traceDataSet = set;
  EXPECT_EQ(h.run("@a000 E"), "L0xa000+1 B0xa004>0xa000");
}

TEST(AtomWalk, WithoutAnImageAtomsAreDroppedAndLoggedOnce) {
  Harness h(0, kCode, false);
  testing::LogCapture log;
  // No error events: every address followed by atoms would make one.
  EXPECT_EQ(h.run("@1000 E @2000 EE @3000 N X @3002 @1000 E"), "I[Exception IRQ]");
  const std::string text = log.text();
  const std::string line = "Invalid executable for : trace source = 16 context id = 0 address = 0x1000";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find("Invalid executable", text.find(line) + 1), std::string::npos) << text;
}

TEST(AtomWalk, StepLimitLosesThePosition) {
  std::vector<FakeCode> code;
  for (std::uint64_t a = 0; a < 4 * 1200; a += 4) code.push_back({0x8000 + a, 4, 'o'});
  Harness h(0, code);
  const std::string events = h.run("@8000 E");
  EXPECT_EQ(events, "L0x8000+1000 X[Program flow lost - ETM - no waypoint within 1000 instructions at address 0x8fa0]");
}

}  // namespace
}  // namespace ETM4_0
