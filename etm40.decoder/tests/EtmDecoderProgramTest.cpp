// kt9.decoder on juno_r1_1's formatted buffer with a platform description of its six cores: one "SYNC packet - ETM"
// row per A-sync packet that trc_pkt_lister lists for the core's trace ID, whatever the chunk size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

const std::string kSnapshot = std::string(KT9_SOURCE_DIR) + "/../shared/oracles/opencsd-snapshots/juno_r1_1";

std::string workFolder(const std::string& name) {
  const std::string dir = ::testing::TempDir() + "etm_program_" + name + "_" + std::to_string(::getpid());
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  return dir;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
  if (std::system("command -v trc_pkt_lister > /dev/null 2>&1") != 0) GTEST_SKIP() << "trc_pkt_lister not installed";
  const std::string work = workFolder("juno");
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

}  // namespace
