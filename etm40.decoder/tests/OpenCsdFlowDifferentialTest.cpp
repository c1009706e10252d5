// kt9.decoder against OpenCSD's trc_pkt_lister -decode_only on OpenCSD's snapshots, with the snapshots' memory dumps
// as target images: the executed addresses, the taken branches and the places where the program position is lost
// (the lister's ADDR_NACC) agree per trace ID.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "etm40.decoder/tests/OpenCsdFlowOracle.h"

namespace ETM4_0 {
namespace {

const std::string kSnapshots = std::string(KT9_SOURCE_DIR) + "/../shared/oracles/opencsd-snapshots/";

struct FlowCase {
  const char* name;
  std::size_t minimumExecuted;  // instructions over all IDs: a floor that shows the comparison ran
};

class FlowDifferential : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowDifferential, SameFlowAsTheLister) {
  if (!testing::haveLister()) GTEST_SKIP() << "trc_pkt_lister not installed";
  const std::string name = GetParam().name;
  const testing::Snapshot snapshot = testing::readSnapshot(kSnapshots + name);
  ASSERT_FALSE(snapshot.cores.empty());
  const std::string work = testing::freshFolder("flow_" + name);
  const auto inputs = testing::writeDecoderInputs(snapshot, testing::buildImages(snapshot, work), work);
  const testing::Flows ours = testing::csvFlows(testing::runDecoder(inputs.first, inputs.second, work, "1024"), snapshot);
  const testing::Flows theirs = testing::listerFlows(kSnapshots + name, {});
  std::size_t executed = 0;
  for (const auto& entry : theirs) {
    SCOPED_TRACE("trace ID " + std::to_string(entry.first));
    const auto mine = ours.find(entry.first);
    const testing::Flow none;
    EXPECT_EQ(testing::compareFlows(entry.second, mine == ours.end() ? none : mine->second), "");
    executed += entry.second.executed.size();
  }
  EXPECT_GE(executed, GetParam().minimumExecuted);
  std::system(("rm -rf '" + work + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Snapshots, FlowDifferential,
                         ::testing::Values(FlowCase{"maxspec0_commopt1", 6759}, FlowCase{"ete_spec_3", 261}),
                         [](const ::testing::TestParamInfo<FlowCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace ETM4_0
