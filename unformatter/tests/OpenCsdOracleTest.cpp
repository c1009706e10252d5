// Checks the unformatter against OpenCSD's trc_pkt_lister, an independent CoreSight decoder: for each formatted
// trace buffer of the reference snapshots, the bytes each ATB ID gets must be those that the lister's
// -o_raw_unpacked listing shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "TestBytes.h"
#include "unformatter/UnformatterOvPlugin.h"
#include "testing/TestData.h"
#include "testing/TestRequirements.h"

namespace vexaov {
namespace {

using namespace testing_bytes;

const char* const kLister = "/usr/bin/trc_pkt_lister";

std::string snapshotRoot() { return kt9test::testData("opencsd-snapshots"); }

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the lister on a snapshot in a temporary folder and collects the payload per ATB ID from its
// "Frame Data; Index n; ID_DATA[0xNN]; bytes" lines. The null source (ID 0) is left out: it is discarded by design.
AtbPayloadMap listerPayload(const std::string& snapshot) {
  char folder[] = "/tmp/kt9-opencsd-XXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string log = std::string(folder) + "/listing.txt";
  const std::string command = "cd '" + std::string(folder) + "' && " + kLister + " -ss_dir '" + snapshotRoot() + "/" +
                              snapshot + "' -o_raw_unpacked -logfilename listing.txt >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  AtbPayloadMap payload;
  std::ifstream in(log);
  std::string text;
  while (std::getline(in, text)) {
    // "Frame Data; Index     86;   ID_DATA[0x10]; 95 af 31 f7 "
    const std::string tag = "ID_DATA[0x";
    const std::size_t at = text.find(tag);
    if (text.compare(0, 11, "Frame Data;") != 0 || at == std::string::npos || text.size() < at + tag.size() + 4) {
      continue;
    }
    const std::string idText = text.substr(at + tag.size(), 2);
    if (idText.find_first_not_of("0123456789abcdef") != std::string::npos) continue;  // "????": no ID yet
    const auto id = static_cast<std::uint8_t>(std::stoul(idText, nullptr, 16));
    const Bytes bytes = hex(text.substr(at + tag.size() + 4));
    if (id != 0 && !bytes.empty()) payload[id].insert(payload[id].end(), bytes.begin(), bytes.end());
  }
  std::remove(log.c_str());
  rmdir(folder);
  EXPECT_EQ(status, 0) << command;
  return payload;
}

struct Snapshot {
  const char* folder;
  const char* buffer;  // the buffer the lister decodes first
  bool syncVariant;    // also check a copy with synchronisation packets inserted
};

TEST(UnformatterOracle, PayloadPerIdMatchesOpenCsd) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  KT9_REQUIRE_TEST_DATA("opencsd-snapshots");
  const std::vector<Snapshot> snapshots = {
      {"juno_r1_1", "cstrace.bin", true},          // six ETMv4 sources interleaved
      {"juno-uname-002", "trace.bin", true},       // one source, 100 KiB
      {"stm_only-juno", "cstraceitm.bin", false},  // a short buffer with many ID changes, trigger ID included
      {"stm-issue-27", "stuck_trace.bin", false},
      {"a57_single_step", "CSTMC_TRACE_FIFO.bin", false},
  };
  std::mt19937 random(1234);
  for (const Snapshot& s : snapshots) {
    SCOPED_TRACE(s.folder);
    const AtbPayloadMap expected = listerPayload(s.folder);
    ASSERT_FALSE(expected.empty());
    const Bytes input = readFile(snapshotRoot() + "/" + s.folder + "/" + s.buffer);

    UnformatterOvPlugin whole;
    AtbPayloadMap map;
    whole.unformat(input.data(), static_cast<std::uint32_t>(input.size()), 0, map);
    EXPECT_EQ(map, expected);

    // The same in random pieces through the list form.
    UnformatterOvPlugin pieces;
    AtbPayloadRuns runs;
    for (std::size_t pos = 0; pos < input.size();) {
      const std::size_t n = std::min<std::size_t>(random() % 1500 + 1, input.size() - pos);
      pieces.unformat(input.data() + pos, static_cast<std::uint32_t>(n), 0, runs);
      pos += n;
    }
    EXPECT_EQ(mergeRuns(runs), expected);

    if (!s.syncVariant) continue;
    // Leading garbage, then packets (sometimes several) before random frames: synchronisation mode must give the
    // lister's answer for the plain buffer.
    Bytes synced;
    for (int i = 0; i < 37; ++i) synced.push_back(static_cast<std::uint8_t>(random() % 0xFF));
    for (std::size_t pos = 0; pos + 16 <= input.size(); pos += 16) {
      if (pos == 0 || random() % 4 == 0) {
        for (unsigned k = 0; k <= random() % 2; ++k) synced.insert(synced.end(), {0xFF, 0xFF, 0xFF, 0x7F});
      }
      synced.insert(synced.end(), input.begin() + static_cast<long>(pos), input.begin() + static_cast<long>(pos) + 16);
    }
    UnformatterOvPlugin syncUnformatter;
    AtbPayloadMap syncMap;
    for (std::size_t pos = 0; pos < synced.size();) {
      const std::size_t n = std::min<std::size_t>(random() % 100 + 1, synced.size() - pos);
      syncUnformatter.unformat(synced.data() + pos, static_cast<std::uint32_t>(n), kUnformatSyncPackets, syncMap);
      pos += n;
    }
    EXPECT_TRUE(syncUnformatter.isSynchronized());
    EXPECT_EQ(syncMap, expected);
  }
}

TEST(UnformatterOracle, ProgramSplitsLikeOpenCsd) {
  const std::string program = std::string(KT9_BINARY_DIR) + "/bin/ov_unformatter";
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  KT9_REQUIRE_TEST_DATA("opencsd-snapshots");
  for (const char* snapshot : {"juno_r1_1", "stm_only-juno"}) {
    SCOPED_TRACE(snapshot);
    const AtbPayloadMap expected = listerPayload(snapshot);
    const std::string buffer = std::string(snapshot) == "juno_r1_1" ? "cstrace.bin" : "cstraceitm.bin";
    char folder[] = "/tmp/kt9-ov-oracle-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string command = "'" + program + "' -p '" + folder + "/out_' '" + snapshotRoot() + "/" + snapshot +
                                "/" + buffer + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    AtbPayloadMap files;
    for (int id = 0; id < 128; ++id) {
      char name[32];
      std::snprintf(name, sizeof name, "/out_0x%x.bin", id);
      const std::string path = std::string(folder) + name;
      if (access(path.c_str(), R_OK) != 0) continue;
      files[static_cast<std::uint8_t>(id)] = readFile(path);
      std::remove(path.c_str());
    }
    rmdir(folder);
    EXPECT_EQ(files, expected);
  }
}

}  // namespace
}  // namespace vexaov
