// kt9.decoder on OpenCSD snapshots: juno_r1_1's formatted buffer gives one "SYNC packet - ETM" row per A-sync packet
// that trc_pkt_lister lists for the core's trace ID; juno-uname-002 with its memory dumps as target images gives the
// program flow trc_pkt_lister decodes. Rows do not depend on the chunk size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "etm40.decoder/tests/OpenCsdFlowOracle.h"
#include "testing/TestData.h"
#include "testing/TestRequirements.h"

namespace {

const std::string kSnapshots = kt9test::testData("opencsd-snapshots/");
const std::string kSnapshot = kSnapshots + "juno_r1_1";

using ETM4_0::testing::readText;

// Six ETMv4 cores on ATB IDs 0x10 to 0x15, named "Cortex-A57 <n>".
std::string junoPlatform() {
  std::string cores;
  for (int i = 0; i < 6; ++i) {
    cores += "<ConfigBlock><Name>cpu_" + std::to_string(i) +
             "</Name>\n<UInt32Attribute><Name>ATB ID</Name><DefaultValue>" + std::to_string(16 + i) +
             "</DefaultValue></UInt32Attribute>\n<StringAttribute><Name>Decoder ID</Name><DefaultValue>ETM"
             "</DefaultValue></StringAttribute>\n<StringAttribute><Name>UI Name</Name><DefaultValue>Cortex-A57 " +
             std::to_string(i) +
             "</DefaultValue></StringAttribute>\n<EnumAttribute><Name>TraceScenario</Name><DefaultValue>"
             "InstructionTrace</DefaultValue><EnumValues>InstructionTrace;DataValue;DataAddress;UbootTrace"
             "</EnumValues><AllowMultiple>true</AllowMultiple></EnumAttribute>\n<ConfigBlock><Name>Target Images"
             "</Name><Mutable>true</Mutable></ConfigBlock>\n</ConfigBlock>\n";
  }
  return "<VEXAOV><Configuration><Name>juno</Name><Version>1.0</Version>\n<ConfigBlock><Name>Trace Generators</Name>"
         "<ConfigBlock><Name>CORE</Name>\n" +
         cores + "</ConfigBlock></ConfigBlock></Configuration></VEXAOV>\n";
}

// Source name -> number of A-sync rows.
std::map<std::string, int> syncRows(const std::string& csv) {
  std::map<std::string, int> rows;
  static const std::regex row(R"(^\d+,([^,]*),Info,,,"SYNC packet - ETM",)");
  std::istringstream in(csv);
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, row)) ++rows[m[1]];
  return rows;
}

TEST(EtmDecoderProgram, OneSyncRowPerListedASync) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  KT9_REQUIRE_TEST_DATA("opencsd-snapshots/juno_r1_1/cstrace.bin");
  const std::string work = ETM4_0::testing::freshFolder("program_juno");
  std::ofstream(work + "/juno.xml") << junoPlatform();

  std::system(("cd '" + work + "' && trc_pkt_lister -ss_dir '" + kSnapshot +
               "' -pkt_mon -logfilename lister.ppl > /dev/null 2>&1")
                  .c_str());
  std::map<std::string, int> expected;
  static const std::regex async(R"(; ID:([0-9a-f]+); \[[^\]]*\];\tI_ASYNC )");
  std::istringstream lister(readText(work + "/lister.ppl"));
  std::smatch m;
  for (std::string line; std::getline(lister, line);)
    if (std::regex_search(line, m, async))
      ++expected["Cortex-A57 " + std::to_string(std::stoul(m[1], nullptr, 16) - 16)];
  ASSERT_EQ(expected["Cortex-A57 0"], 31);

  std::string first;
  for (const char* chunk : {"4", "1024"}) {
    const std::string out = work + "/rows_" + chunk + ".csv";
    const std::string command = "'" + std::string(KT9_BINARY_DIR) + "/bin/kt9.decoder' -c " + chunk + " -t '" + work +
                                "/juno.xml' -i '" + kSnapshot + "/cstrace.bin' -o '" + out + "' > '" + work +
                                "/stdout.txt' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(work + "/stdout.txt");
    const std::string csv = readText(out);
    EXPECT_EQ(syncRows(csv), expected) << "chunk " << chunk;
    if (first.empty()) first = csv;
    EXPECT_EQ(csv, first) << "chunk " << chunk;
  }
  std::system(("rm -rf '" + work + "'").c_str());
}

// Every executed address, taken branch and lost position of juno-uname-002 (a user program whose kernel code is
// not in the dumps: the lister's ADDR_NACC places) as the lister decodes them.
TEST(EtmDecoderProgram, UnameFlowAsTheListerDecodesIt) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  KT9_REQUIRE_TEST_DATA("opencsd-snapshots/juno-uname-002/snapshot.ini");
  using namespace ETM4_0::testing;
  const Snapshot snapshot = readSnapshot(kSnapshots + "juno-uname-002");
  ASSERT_EQ(snapshot.cores.size(), 6u);
  ASSERT_EQ(snapshot.images.size(), 4u);
  const std::string work = freshFolder("program_uname");
  const auto inputs = writeDecoderInputs(snapshot, buildImages(snapshot, work), work);
  const std::string rows = runDecoder(inputs.first, inputs.second, work, "1024");
  EXPECT_EQ(runDecoder(inputs.first, inputs.second, work, "4"), rows);

  const Flows theirs = listerFlows(kSnapshots + "juno-uname-002", {});
  ASSERT_EQ(theirs.size(), 6u);  // one core ran the program; the others have a few packets
  const Flows ours = csvFlows(rows, snapshot);
  ASSERT_EQ(theirs.at(0x16).executed.size(), 31566u);
  ASSERT_EQ(theirs.at(0x16).lost.size(), 15974u);
  for (const auto& entry : theirs) {
    SCOPED_TRACE("trace ID " + std::to_string(entry.first));
    const Flow none;
    EXPECT_EQ(compareFlows(entry.second, ours.count(entry.first) ? ours.at(entry.first) : none), "");
  }
  std::system(("rm -rf '" + work + "'").c_str());
}

}  // namespace
