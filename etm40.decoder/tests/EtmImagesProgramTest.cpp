// kt9.decoder on OpenCSD snapshots without the code the trace ran. juno_r1_1 with empty "Target Images" blocks, or
// blocks naming files that do not exist, gives the trace's own Info rows of the run with the snapshot's memory
// dump as image, no error row and no per-address log line: the missing image once per source and context.
// juno-uname-002 with its user-space images but no kernel gives one flow-lost row where the flow leaves known code,
// where trc_pkt_lister reports a loss at every walk into the kernel.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "etm40.decoder/tests/OpenCsdFlowOracle.h"
#include "testing/TestData.h"
#include "testing/TestRequirements.h"

namespace ETM4_0 {
namespace {

const std::string kSnapshots = kt9test::testData("opencsd-snapshots/");

using testing::csvRowFields;
using testing::readText;

// Rows of a csv by type: (source, description) in row order.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> rowsByType(const std::string& csv) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> rows;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    const auto fields = csvRowFields(line);
    if (fields.size() >= 6) rows[fields[2]].emplace_back(fields[1], fields[5]);
  }
  return rows;
}

std::string makeFolder(const std::string& path) {
  std::system(("mkdir -p '" + path + "'").c_str());
  return path;
}

TEST(EtmImagesProgram, WithoutImagesOnlyTheTraceOwnRows) {
  KT9_REQUIRE_COMMANDS("llvm-14", "llvm-objcopy-14");
  KT9_REQUIRE_COMMANDS("lld-14", "ld.lld");
  const testing::Snapshot snapshot = testing::readSnapshot(kSnapshots + "juno_r1_1");
  ASSERT_EQ(snapshot.cores.size(), 6u);
  const std::string work = testing::freshFolder("images_juno");
  const std::string withImages = makeFolder(work + "/with");
  const auto inputs = testing::writeDecoderInputs(snapshot, testing::buildImages(snapshot, withImages), withImages);
  auto expected = rowsByType(testing::runDecoder(inputs.first, inputs.second, withImages, "1024"));
  ASSERT_GT(expected["Linear"].size(), 1000u);  // the dump was walked
  ASSERT_GT(expected["Info"].size(), 1000u);

  struct Case {
    const char* name;
    std::vector<std::string> images;
  };
  for (const Case& c : {Case{"empty_blocks", {}}, Case{"missing_files", {work + "/nowhere/kernel.elf"}}}) {
    SCOPED_TRACE(c.name);
    const std::string folder = makeFolder(work + "/" + c.name);
    const auto platform = testing::writeDecoderInputs(snapshot, c.images, folder);
    auto rows = rowsByType(testing::runDecoder(platform.first, platform.second, folder, "1024"));
    EXPECT_EQ(rows["Error"].size(), 0u);
    EXPECT_EQ(rows["Linear"].size() + rows["Branch"].size(), 0u);
    EXPECT_EQ(rows["Info"], expected["Info"]);

    // Log lines: the missing image once per source and context, a missing file named once, nothing else.
    std::map<std::string, int> missing;
    int others = 0;
    static const std::regex invalid(R"(ERROR: Invalid executable for : trace source = (\d+) context id = (\d+) )");
    std::istringstream log(readText(folder + "/stdout.txt"));
    std::smatch m;
    for (std::string line; std::getline(log, line);) {
      if (std::regex_search(line, m, invalid))
        ++missing[m[1].str() + "/" + m[2].str()];
      else if (line.find("kernel.elf` not found") != std::string::npos)
        ++missing["file"];
      else if (line.find("ERROR") != std::string::npos)
        ++others;
    }
    EXPECT_EQ(others, 0);
    EXPECT_FALSE(missing.empty());
    for (const auto& entry : missing) EXPECT_EQ(entry.second, 1) << entry.first;
    EXPECT_EQ(missing.count("file"), c.images.empty() ? 0u : 1u);
  }
  std::system(("rm -rf '" + work + "'").c_str());
}

TEST(EtmImagesProgram, UnameFlowLostOncePerDepartureIntoUnknownCode) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  KT9_REQUIRE_COMMANDS("llvm-14", "llvm-objcopy-14");
  KT9_REQUIRE_COMMANDS("lld-14", "ld.lld");
  const testing::Snapshot snapshot = testing::readSnapshot(kSnapshots + "juno-uname-002");
  ASSERT_EQ(snapshot.images.size(), 4u);
  const std::string work = testing::freshFolder("images_uname");
  const auto inputs = testing::writeDecoderInputs(snapshot, testing::buildImages(snapshot, work), work);
  const std::string csv = testing::runDecoder(inputs.first, inputs.second, work, "1024");
  const testing::Flows ours = testing::csvFlows(csv, snapshot);
  const testing::Flows theirs = testing::listerFlows(kSnapshots + "juno-uname-002", {});

  const testing::Flow& lister = theirs.at(0x16);
  const std::vector<std::uint64_t> departures = testing::departures(lister);
  ASSERT_EQ(lister.lost.size(), 15974u);  // a loss at every walk into the kernel
  ASSERT_GT(departures.size(), 0u);
  ASSERT_LT(departures.size(), lister.lost.size() / 10);
  ASSERT_EQ(ours.count(0x16), 1u);
  EXPECT_EQ(ours.at(0x16).lost, departures);
  EXPECT_EQ(ours.at(0x16).executed, lister.executed);

  // Every error row is one of those departures.
  std::size_t allDepartures = 0;
  for (const auto& entry : theirs) allDepartures += testing::departures(entry.second).size();
  EXPECT_EQ(rowsByType(csv)["Error"].size(), allDepartures);
  const std::string log = readText(work + "/stdout.txt");
  EXPECT_EQ(log.find("Illegal value"), std::string::npos);
  std::system(("rm -rf '" + work + "'").c_str());
}

}  // namespace
}  // namespace ETM4_0
