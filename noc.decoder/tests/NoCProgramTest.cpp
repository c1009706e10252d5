// kt9.decoder over a formatted trace holding one NoC source: the csv rows, the same for any chunk size.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "noc.decoder/tests/NoCTestSupport.h"
#include "stm/tests/StpWriter.h"

namespace NOC {
namespace testing {
namespace {

// Runs the kt9.decoder program as a separate process on a trace file, and checks the csv rows it
// prints. platformXml writes a configuration that places source NOC_A on kAtbId with decoder NOC.
// Each test writes sync bytes followed by units of packet cells, wraps them into frames with
// formatFrames, writes the frames to a file and starts the program with std::system.
// CsvRowsForAnyChunkSize compares the whole output with expectedRows for two chunk sizes. The
// generation test only searches for single rows.
constexpr std::uint8_t kAtbId = 9;

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string platformXml(const std::string& specificationPath, const std::string& generation = "GEN") {
  // The ATB ID 9 also appears here as text, so changing kAtbId needs this string changed as well.
  const std::string generators =
      "<ConfigBlock>\n<Name>Trace Generators</Name>\n<ConfigBlock>\n<Name>NOC_A</Name>\n<UInt32Attribute><Name>ATB ID"
      "</Name><DefaultValue>9</DefaultValue></UInt32Attribute>\n<StringAttribute><Name>Decoder ID</Name>"
      "<DefaultValue>NOC</DefaultValue></StringAttribute>\n</ConfigBlock>\n</ConfigBlock>\n"
      "<ConfigBlock>\n<Name>Target Access</Name>\n<StringAttribute><Name>TraceComplexGeneration</Name>"
      "<DefaultValue>" + generation + "</DefaultValue></StringAttribute>\n</ConfigBlock>\n";
  return configurationXml(specificationPath, {{"NOC_A", kAtbId, "true"}}, generators);
}

// One unit of the trace: a write request of four payload bytes, a statistics packet with one counter, and a packet
// of unknown type.
std::vector<std::uint64_t> unitCells() {
  // Field i is written with the width traceLayout()[i].second, so this list must keep
  // traceLayout's order and must not be longer than it.
  const std::vector<std::pair<std::string, std::uint64_t>> fields = {
      {"PacketType", 0}, {"ProbeId", 10}, {"Lock", 0},         {"Urgency", 3}, {"InitFlow", 26},
      {"TargFlow", 5},   {"Targ SubRange", 2}, {"SeqId", 0x7}, {"Opc", 4},     {"Status", 0},
      {"Len1", 1},       {"Addr", 0x40},  {"User", 0},         {"ErrCode", 0}, {"Debug", 0}};
  CellWriter trace;
  for (std::size_t i = 0; i < fields.size(); ++i) trace.put(fields[i].second, traceLayout()[i].second);
  // The payload starts in a fresh cell. Its two valid items appear in kUnitRows as
  // "(valid)payload: 0xaa 0xb".
  trace.nextCell().item(true, 0xAA).item(true, 0x0B);
  std::vector<std::uint64_t> cells = trace.cells(3);
  // The statistics packet is written as its own cell list and placed after the trace packet's
  // cells.
  const auto stat = CellWriter().put(1, 2).put(3, 4).put(0, 1).put(0, 2).item(true, 5).cells();
  cells.insert(cells.end(), stat.begin(), stat.end());
  // A single cell with the top bit set and 2 in bits 62 and 61, the bits the packet type occupies
  // in FieldCursorTest. It yields the UNKNOWN packet row.
  cells.push_back((std::uint64_t(1) << 63) | (std::uint64_t(2) << 61));
  return cells;
}

// A row that starts with a comma continues the row before it and gets no index. expectedRows
// prefixes every other row with the next index.
const char* const kUnitRows[] = {
    "NOC_A,Info,,,\"NOC_A Trace packet\",,,0,",
    ",,,,,\" probeId = cpu\"",
    ",,,,,\" lockBit = 0x0\"",
    ",,,,,\" urgency = 3\"",
    ",,,,,\" initFlow = dma\"",
    ",,,,,\" targFlow = ddr\"",
    ",,,,,\" targSubRange = 0x2\"",
    ",,,,,\" seqId = 0x7\"",
    ",,,,,\" opcode = Write\"",
    ",,,,,\" status = Request\"",
    ",,,,,\" payload length = 2 bytes\"",
    ",,,,,\" addr = 0x40\"",
    ",,,,,\" initiator addr = 0x1040\"",
    ",,,,,\" target addr = 0x60\"",
    ",,,,,\" user = 0x0\"",
    ",,,,,\" errCode = no error\"",
    ",,,,,\" debug = 0x0\"",
    ",,,,,\" (valid)payload: 0xaa 0xb\"",
    "NOC_A,Info,,,\"Statistics packet\",,,0,",
    ",,,,,\" probeId = gpu\"",
    ",,,,,\" counters values are on 8 bits\"",
    ",,,,,\" counter#0: 0x5\"",
    "NOC_A,Error,,,UNKNOWN packet found while decoding - NoC,,,0,",
};

constexpr int kUnits = 1000;

std::string expectedRows() {
  // The leading 0x07 byte that CsvRowsForAnyChunkSize writes before the sync shows up as the
  // dropped packet with val=0x7, then the SYNC row follows. The unit rows start at index 3.
  std::string rows =
      "Index(n),Source(t),Type(t),Left-hand key(t),Right-hand key(t),Description(lt),Address(nh),Destination(nh),"
      "Timestamp(n),\n"
      "1,NOC_A,Info,,,\"Drop packet due to missing SYNC before it - NoC - val=0x7\",,,0,\n"
      "2,NOC_A,Info,,,\"SYNC packet - NoC\",,,0,\n";
  int index = 3;
  // Each unit has three indexed rows, so the last index is 2 + 3 × 1000 = 3002.
  for (int unit = 0; unit < kUnits; ++unit) {
    for (const char* row : kUnitRows) {
      if (row[0] == ',')
        rows += row;
      else
        rows += std::to_string(index++) + "," + row;
      rows += "\n";
    }
  }
  return rows;
}

// With a trace-complex generation of two words the rows and the observer take the source name behind the second.
TEST(NoCProgramTest, GenerationWithAnUnderscoreQualifiesRowsAndObserver) {
  TempFolder folder;
  const std::string spec = folder.write("spec.xml", descriptionXml("X_NOC_A"));
  const std::string platform = folder.write("platform.xml", platformXml(spec, "GEN_X"));
  // This stream has no byte before the sync, so no dropped-packet row is expected here.
  std::vector<std::uint8_t> stream(kSyncBytes.begin(), kSyncBytes.end());
  appendCells(stream, unitCells());
  const std::vector<std::uint8_t> frames = stm::testing::formatFrames({{kAtbId, stream}}, 14);
  const std::string input = folder.file("in.bin");
  // The temporary stream is flushed and closed at the end of this statement, before the program
  // reads the file.
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size()));
  const std::string out = folder.file("rows.csv");
  // Each path is single-quoted for the shell. Standard error goes to a file that is printed when
  // the exit status is not 0.
  const std::string command = "'" + std::string(KT9_BINARY_DIR) + "/bin/kt9.decoder' -t '" + platform + "' '" +
                              input + "' >'" + out + "' 2>'" + folder.file("err") + "'";
  const int status = std::system(command.c_str());
  // WIFEXITED is false when the program ended by a signal, and WEXITSTATUS means something only
  // after this check.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << readText(folder.file("err"));
  const std::string rows = readText(out);
  EXPECT_NE(rows.find(",NOC_A,Info,,,\"X_NOC_A Trace packet\",,,0,\n,,,,,\" probeId = cpu\"\n"), std::string::npos)
      << rows;
  EXPECT_NE(rows.find(",,,,,\" initFlow = dma\"\n"), std::string::npos) << rows;
  EXPECT_NE(rows.find(",NOC_A,Info,,,\"Statistics packet\",,,0,\n,,,,,\" probeId = gpu\"\n"), std::string::npos)
      << rows;
}

TEST(NoCProgramTest, CsvRowsForAnyChunkSize) {
  TempFolder folder;
  const std::string spec = folder.write("spec.xml", descriptionXml());
  const std::string platform = folder.write("platform.xml", platformXml(spec));
  // The 0x07 byte before the sync becomes the dropped-packet row that expectedRows starts with.
  std::vector<std::uint8_t> stream = {0x07};
  stream.insert(stream.end(), kSyncBytes.begin(), kSyncBytes.end());
  const std::vector<std::uint64_t> unit = unitCells();
  for (int i = 0; i < kUnits; ++i) appendCells(stream, unit);
  const std::vector<std::uint8_t> frames = stm::testing::formatFrames({{kAtbId, stream}}, 14);
  // The frames must span more than 32 chunks of 1024 bytes, so the small chunk size really splits
  // the trace.
  ASSERT_GT(frames.size(), 32u * 1024u);
  const std::string input = folder.file("in.bin");
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size()));

  const std::string program = std::string(KT9_BINARY_DIR) + "/bin/kt9.decoder";
  const std::string expected = expectedRows();
  // Both chunk sizes must give output identical to the expected rows, byte for byte.
  for (const char* chunk : {"1024", "102400"}) {
    const std::string out = folder.file(std::string("rows") + chunk);
    const std::string command = "'" + program + "' -t '" + platform + "' -c " + chunk + " '" + input + "' >'" + out +
                                "' 2>'" + folder.file("err") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << readText(folder.file("err"));
    const std::string rows = readText(out);
    // On failure the message gives the byte offset of the first difference, found with
    // std::mismatch, and at most 3000 bytes of the output, rather than both full strings.
    EXPECT_TRUE(rows == expected) << "chunk " << chunk << ", first difference at byte "
                                  << std::distance(rows.begin(), std::mismatch(rows.begin(), rows.end(),
                                                                               expected.begin(), expected.end())
                                                                     .first)
                                  << ":\n" << rows.substr(0, 3000);
  }
}

}  // namespace
}  // namespace testing
}  // namespace NOC
