// kt9.decoder against OpenCSD's trc_pkt_lister -decode on OpenCSD's snapshots, with the snapshots' memory dumps
// as target images: the executed addresses, the taken branches and the places where the program position is lost
// (the lister's ADDR_NACC) agree per trace ID.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "etm40.decoder/ETM4AtomWalk.h"
#include "etm40.decoder/tests/OpenCsdFlowOracle.h"
#include "testing/TestData.h"
#include "testing/TestRequirements.h"

namespace ETM4_0 {
namespace {

const std::string kSnapshots = kt9test::testData("opencsd-snapshots/");

struct FlowCase {
  const char* name;
  std::size_t minimumExecuted;  // instructions over all IDs: a floor that shows the comparison ran
  // The snapshot whose lister output is the answer (the same run traced without speculation); "" for itself.
  const char* answer = "";
  // Instructions at the end of the trace that only one side lists: after the last commit the lister drops a
  // not-taken range at the end of the trace; an exception leaves us waiting for an address where the lister
  // walks on from its return address.
  std::size_t oursAtEnd = 0, theirsAtEnd = 0;
  const char* buffer = "";  // the trace buffer; "" for the first listed
  // Lister ranges longer than our walk limit are left out (see listerFlows).
  bool withoutRunaways = false;
};

// The flow without its last `n` executed instructions and the taken branches among them.
testing::Flow withoutEnd(testing::Flow flow, std::size_t n) {
  const std::size_t keep = flow.executed.size() - std::min(n, flow.executed.size());
  for (std::size_t i = flow.executed.size(); i-- > keep;)
    if (!flow.taken.empty() && flow.taken.back().first == flow.executed[i]) flow.taken.pop_back();
  flow.executed.resize(keep);
  return flow;
}

class FlowDifferential : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowDifferential, SameFlowAsTheLister) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  KT9_REQUIRE_TEST_DATA("opencsd-snapshots/" + std::string(GetParam().name) + "/snapshot.ini");
  const std::string name = GetParam().name;
  const testing::Snapshot snapshot = testing::readSnapshot(kSnapshots + name, GetParam().buffer);
  ASSERT_FALSE(snapshot.cores.empty());
  const std::string work = testing::freshFolder("flow_" + name);
  const auto inputs = testing::writeDecoderInputs(snapshot, testing::buildImages(snapshot, work), work);
  const testing::Flows ours = testing::csvFlows(testing::runDecoder(inputs.first, inputs.second, work, "1024"), snapshot);
  const std::string answer = *GetParam().answer ? GetParam().answer : name;
  const testing::Flows theirs = testing::listerFlows(kSnapshots + answer, {}, GetParam().buffer,
                                                     GetParam().withoutRunaways ? kWalkStepLimit : ~std::uint64_t(0));
  std::size_t executed = 0;
  for (const auto& entry : theirs) {
    SCOPED_TRACE("trace ID " + std::to_string(entry.first));
    const auto mine = ours.find(entry.first);
    const testing::Flow none;
    EXPECT_EQ(testing::compareFlows(withoutEnd(entry.second, GetParam().theirsAtEnd),
                                    withoutEnd(mine == ours.end() ? none : mine->second, GetParam().oursAtEnd)),
              "");
    executed += entry.second.executed.size();
  }
  EXPECT_GE(executed, GetParam().minimumExecuted);
  std::system(("rm -rf '" + work + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Snapshots, FlowDifferential,
                         ::testing::Values(FlowCase{"maxdepth0_commopt1", 6759},
                                           FlowCase{"maxdepth78_commopt0", 6759, "maxdepth0_commopt1"},
                                           FlowCase{"ete_commit_cancel_1", 250, "", 2, 0},
                                           FlowCase{"ete_commit_cancel_2", 260, "", 0, 1},
                                           FlowCase{"ete_commit_cancel_3", 261},
                                           FlowCase{"bugfix-exact-match", 7581461}, FlowCase{"juno_r1_1", 40000},
                                           FlowCase{"a57_single_step", 1}, FlowCase{"q_elem", 1100, "", 0, 0, "ETB_2", true},
                                           FlowCase{"q_elem", 1000, "", 0, 0, "ETB_1"}),
                         [](const ::testing::TestParamInfo<FlowCase>& info) {
                           std::string name = std::string(info.param.name) + (*info.param.buffer ? "_" : "") +
                                              info.param.buffer;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace ETM4_0
