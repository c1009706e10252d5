// Runs the built ov_unformatter on small fixture files and checks its standard output, standard error, exit code
// and output files.
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <cctype>
#include <sstream>
#include <string>

#include "TestBytes.h"
#include "unformatter/UnformatterOvPlugin.h"
#include "testing/TestData.h"
#include "testing/TestRequirements.h"

namespace vexaov {
namespace {

using namespace testing_bytes;

// The path is fixed when the tests are built, from KT9_BINARY_DIR; SetUp fails every test of the
// fixture when nothing executable is found there.
std::string program() { return std::string(KT9_BINARY_DIR) + "/bin/ov_unformatter"; }

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string rather
// than an error.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One run of the program; exitCode keeps -1 when the folder could not be made or the program did
// not exit normally, so no expected code can match by accident.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::map<std::string, Bytes> files;  // files the run created in its folder, by name
};

// Runs the program in a fresh folder that holds `input` as "in.bin" (unless `input` is null) and the given
// subfolders; `feed`, when given, is a command whose output is piped into the program.
Outcome run(const std::string& arguments, const Bytes* input, const std::vector<std::string>& folders = {},
            const std::string& feed = "") {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/kt9-ov-unformatter-XXXXXX";
  Outcome outcome;
  // Without a folder nothing is run and the default Outcome comes back, so the checks of the
  // caller fail instead of the harness crashing.
  if (!mkdtemp(folder)) return outcome;
  const std::string dir = folder;
  // A null input leaves the folder without in.bin, for runs such as --help or -v that must not
  // need one.
  if (input) {
    std::ofstream(dir + "/in.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(input->data()), static_cast<long>(input->size()));
  }
  // Extra folders let a test put a directory where the program expects a file, for example "sub"
  // as an input name or "out_0x10.bin" as an output name; mkdir errors are not checked.
  for (const std::string& sub : folders) mkdir((dir + "/" + sub).c_str(), 0755);
  // The program runs inside the folder so its output files land there; the folder and program path
  // are single-quoted, but `arguments` is not, so the shell splits it into words, and `feed`, such
  // as "cat in.bin", becomes the program's standard input.
  const std::string command =
      "cd '" + dir + "' && " + (feed.empty() ? "" : feed + " | ") + "'" + program() + "' " + arguments +
      " >.stdout 2>.stderr";
  const int status = std::system(command.c_str());
  // std::system returns a wait status; a run ended by a signal has no exit code and is reported as
  // -1.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = readText(dir + "/.stdout");
  outcome.err = readText(dir + "/.stderr");
  // Only the top level is scanned; the harness's own three files and anything that is not a
  // regular file, such as a folder made through `folders`, are left out of `files`.
  for (const auto& entry : boost::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == ".stdout" || name == ".stderr" || name == "in.bin" || !boost::filesystem::is_regular_file(entry)) {
      continue;
    }
    const std::string text = readText(entry.path().string());
    outcome.files[name] = Bytes(text.begin(), text.end());
  }
  boost::system::error_code ignored;
  // The error_code overload keeps a failed cleanup from throwing out of the test.
  boost::filesystem::remove_all(dir, ignored);
  return outcome;
}

// Bytes of a piece from the last to the first, as the diagnostics show them.
std::string reversedHex(const Bytes& bytes) {
  // toHex gives spaced pairs, which are then joined; for the bytes 23 aa bb cc dd the result is
  // "ddccbbaa23", as in the stderr line of an incomplete frame.
  std::string text = toHex(Bytes(bytes.rbegin(), bytes.rend()));
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// Byte 0 is an ID change (0x21 >> 1 = 0x10), bytes 1 to 14 are fourteen data bytes 01..0e, and
// byte 15 is 0 so no auxiliary bit is set.
const Bytes kFrameA = hex("21 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 00");  // ID 0x10
// 0xfb opens the trigger ID 0x7d with the single data byte 0x41, then 0x21 returns to 0x10 for
// twelve bytes 11..1c.
const Bytes kFrameB = hex("fb 41 21 11 12 13 14 15 16 17 18 19 1a 1b 1c 00");  // trigger byte, back to 0x10
const Bytes kSyncPacket = hex("ff ff ff 7f");
// The 0x10 data of kFrameA followed by that of kFrameB: 14 + 12 = 26 bytes.
const Bytes kPayload10 = hex("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 11 12 13 14 15 16 17 18 19 1a 1b 1c");

class OvUnformatterProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so a missing binary is
    // reported once per test instead of as many failed runs.
    if (access(program().c_str(), X_OK) != 0) GTEST_FAIL() << "not built: " << program();
  }
};

TEST_F(OvUnformatterProgram, SplitMixAndList) {
  // 16 + 16 + 5 bytes, so the last piece is short in every case and the same stderr line is
  // expected each time.
  const Bytes input = concat({kFrameA, kFrameB, hex("23 aa bb cc dd")});  // ends with an incomplete frame
  const std::string tail = "Frame data[127:0]: ddccbbaa23\n";
  struct Case {
    const char* arguments;
    std::string out;
    std::map<std::string, Bytes> files;
  };
  // Default runs write one file per ID with the prefix out_; -p and --output-prefix only change
  // that prefix; -m puts all data into out_0x0.bin in stream order, with 0x41 between the two 0x10
  // runs; list modes print each run instead of writing files, and -c needs no existing file here,
  // since settings.txt is never created.
  const std::vector<Case> cases = {
      {"in.bin", "Processing...\nDone.\n", {{"out_0x10.bin", kPayload10}, {"out_0x7d.bin", hex("41")}}},
      {"-p trace_ in.bin", "Processing...\nDone.\n",
       {{"trace_0x10.bin", kPayload10}, {"trace_0x7d.bin", hex("41")}}},
      {"--output-prefix=x- -i in.bin", "Processing...\nDone.\n",
       {{"x-0x10.bin", kPayload10}, {"x-0x7d.bin", hex("41")}}},
      {"-m in.bin",
       "INFO: Algorithm will mix all ATB Ids in a single output file\nProcessing...\nDone.\n",
       {{"out_0x0.bin", hex("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 41 11 12 13 14 15 16 17 18 19 1a 1b 1c")}}},
      {"--list --mix in.bin",
       "INFO: Algorithm will mix all ATB Ids in a single output file\nProcessing...\n"
       "SrcId 0x10 len= 14: 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8 0x9 0xa 0xb 0xc 0xd 0xe \n"
       "SrcId 0x7d len= 1: 0x41 \n"
       "SrcId 0x10 len= 12: 0x11 0x12 0x13 0x14 0x15 0x16 0x17 0x18 0x19 0x1a 0x1b 0x1c \n"
       "Done.\n",
       {}},
      {"-c settings.txt -l in.bin",
       "INFO: Using config file: settings.txt\nProcessing...\n"
       "SrcId 0x10 len= 14: 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8 0x9 0xa 0xb 0xc 0xd 0xe \n"
       "SrcId 0x7d len= 1: 0x41 \n"
       "SrcId 0x10 len= 12: 0x11 0x12 0x13 0x14 0x15 0x16 0x17 0x18 0x19 0x1a 0x1b 0x1c \n"
       "Done.\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome o = run(c.arguments, &input);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, tail);
    EXPECT_EQ(o.files, c.files);
  }
}

TEST_F(OvUnformatterProgram, FrameDiagnostics) {
  // Trigger with three bytes (0x10), a delayed change followed by a change without payload (0x8), and a delayed
  // change at byte 14 (0x4), all in the third piece.
  const Bytes irregular = hex("fb 41 42 43 25 50 27 51 52 53 54 55 56 57 29 84");
  // Two plain frames come first, so the diagnostics name index 2 and the two 0x10 payloads reach
  // the same file.
  const Bytes input = concat({kFrameA, kFrameA, irregular});
  const Outcome o = run("in.bin", &input);
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out, "Processing...\nDone.\n");
  // The piece's bytes are printed once, then one line per warning in a fixed order (auxiliary bit,
  // no payload, trigger), the same order that pieceByPiece checks the result bits in.
  EXPECT_EQ(o.err, "Frame data[127:0]: " + reversedHex(irregular) +
                       "\n[Frame index 2]Warning: Auxiliary bit for source ID change at byte 14 is illegal"
                       "\n[Frame index 2]Warning: There is no payload data between two source ID changes"
                       "\n[Frame index 2]Warning: Trigger within the trace stream is accompanied by more than one "
                       "byte of data\n");
  const Bytes twice = hex("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e");
  // 0x50 at byte 5 goes to 0x7d because the change at byte 4 is delayed; 0x12 gets no file since
  // another change follows it at once, and the change to 0x14 at byte 14 has no data after it, so
  // no file appears for it either.
  EXPECT_EQ(o.files, (std::map<std::string, Bytes>{{"out_0x10.bin", concat({twice, twice})},
                                                   {"out_0x7d.bin", hex("41 42 43 50")},
                                                   {"out_0x13.bin", hex("51 52 53 54 55 56 57")}}));
}

TEST_F(OvUnformatterProgram, TriggerSourceWarnsForEveryPieceItOwns) {
  const Bytes f0 = hex("21 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d fb 00");  // ID 0x10, then the trigger ID at byte 14
  const Bytes f1 = hex("40 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 00");
  const Bytes f2 = hex("50 51 52 53 54 55 56 57 58 59 5a 5b 5c 5d 5e 00");
  const Bytes f3 = hex("21 60 62 61 64 63 66 65 68 67 6a 69 6c 6b 6e 00");  // back to 0x10
  const Bytes f4 = hex("70 71 72 73 74 75 76 77 78 79 7a 7b 7c 7d 7e 00");
  const Bytes input = concat({f0, f1, f2, f3, f4});
  const std::string trigger = "Warning: Trigger within the trace stream is accompanied by more than one byte of data\n";
  // Only pieces 1 and 2 carry trigger-source data; piece 0 opens the trigger ID at its last data
  // byte and piece 3 leaves it at byte 0, so neither warns.
  const std::string err = "Frame data[127:0]: " + reversedHex(f1) + "\n[Frame index 1]" + trigger +
                          "Frame data[127:0]: " + reversedHex(f2) + "\n[Frame index 2]" + trigger;
  const Bytes payload10 = hex("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 60 62 61 64 63 66 65 68 67 6a 69 6c 6b 6e "
                              "70 71 72 73 74 75 76 77 78 79 7a 7b 7c 7d 7e");
  const Bytes payload7d =
      hex("40 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 50 51 52 53 54 55 56 57 58 59 5a 5b 5c 5d 5e");
  const Outcome split = run("in.bin", &input);
  EXPECT_EQ(split.exitCode, 0);
  EXPECT_EQ(split.err, err);
  EXPECT_EQ(split.files, (std::map<std::string, Bytes>{{"out_0x10.bin", payload10}, {"out_0x7d.bin", payload7d}}));
  const Outcome mixed = run("-m in.bin", &input);
  EXPECT_EQ(mixed.err, err);
  // The mixed file keeps stream order: 13 bytes of 0x10, the 30 trigger bytes, then the rest of
  // 0x10, while the diagnostics stay the same as in the split run.
  EXPECT_EQ(mixed.files, (std::map<std::string, Bytes>{
                             {"out_0x0.bin", concat({Bytes(payload10.begin(), payload10.begin() + 13), payload7d,
                                                     Bytes(payload10.begin() + 13, payload10.end())})}}));
}

// What the program must print and write, worked out by reading the file in 16-byte pieces and unformatting each
// piece on its own, the way the program is specified to.
Outcome pieceByPiece(const Bytes& input, bool mix) {
  // One plugin serves every piece, so state such as the current ID carries from piece to piece, as
  // in one program run.
  Outcome expected;
  expected.exitCode = 0;
  expected.out = std::string(mix ? "INFO: Algorithm will mix all ATB Ids in a single output file\n" : "") +
                 "Processing...\nDone.\n";
  UnformatterOvPlugin unformatter;
  AtbPayloadRuns runs;
  for (std::size_t pos = 0, index = 0;; pos += 16, ++index) {
    // When the input length is a multiple of 16, including an empty input, the last pass gets n =
    // 0 and unformats an empty piece.
    const std::size_t n = std::min<std::size_t>(16, input.size() - pos);
    const Bytes piece(input.begin() + static_cast<long>(pos), input.begin() + static_cast<long>(pos + n));
    const std::uint32_t result = unformatter.unformat(piece.data(), static_cast<std::uint32_t>(n), 0, runs);
    // Any nonzero result prints the piece, even one without a warning bit, as for a short last
    // piece; then each set warning bit adds its own line.
    if (result != 0) {
      expected.err += "Frame data[127:0]: " + reversedHex(piece) + "\n";
      // Pieces are counted from 0, one per 16 input bytes.
      const std::string prefix = "[Frame index " + std::to_string(index) + "]";
      if (result & kUnformatIllegalAuxBit) {
        expected.err += prefix + "Warning: Auxiliary bit for source ID change at byte 14 is illegal\n";
      }
      if (result & kUnformatNoPayload) {
        expected.err += prefix + "Warning: There is no payload data between two source ID changes\n";
      }
      if (result & kUnformatTriggerData) {
        expected.err +=
            prefix + "Warning: Trigger within the trace stream is accompanied by more than one byte of data\n";
      }
    }
    for (const auto& run : runs) {
      char name[32];
      // %x gives lowercase hex without padding, so ID 0x7d gives out_0x7d.bin; in mix mode every
      // run goes to out_0x0.bin.
      std::snprintf(name, sizeof name, "out_0x%x.bin", mix ? 0u : run.first);
      Bytes& file = expected.files[name];
      file.insert(file.end(), run.second.begin(), run.second.end());
    }
    // Runs are cleared after each piece, so every piece appends only its own bytes, in order, to
    // the expected files.
    runs.clear();
    // The loop ends at the first piece shorter than 16, so exactly one short or empty piece is
    // processed last.
    if (n < 16) break;
  }
  return expected;
}

TEST_F(OvUnformatterProgram, DiagnosticsAndFilesAsIfReadPieceByPiece) {
  // Random frames: many ID changes, trigger bytes and both kinds of warning, with a trailing incomplete frame.
  // Long enough for the program to take the file in several batches; frames 4094-4096 and 8191-8192 hold ID
  // changes that a batch's start must see in the right state: a change at byte 14 then a change at byte 0 is
  // warned about, unless a data frame came between.
  std::mt19937 random(31337);
  // 9000 full frames plus 7 bytes, so the input ends with an incomplete frame.
  Bytes noisy(16 * 9000 + 7);
  for (auto& b : noisy) b = static_cast<std::uint8_t>(random());
  const std::vector<std::uint8_t> changes = {0x21, 0x23, 0xFB, 0x01};  // IDs 0x10, 0x11, 0x7d and 0
  for (std::size_t pos = 0; pos + 16 <= noisy.size(); pos += 16) {
    for (std::size_t i = 0; i < 15; i += 2) {
      // Clearing bit 0 makes every even slot a data byte unless it is replaced by a change; byte
      // 15 stays random, so auxiliary bits and delayed changes are random too.
      noisy[pos + i] &= 0xFE;
      if (random() % 24 == 0) noisy[pos + i] = changes[random() % changes.size()];
    }
  }
  auto frame = [&noisy](std::size_t index) { return noisy.begin() + static_cast<long>(16 * index); };
  // These frames are made plain, with only data and no auxiliary bits, so the two ID changes set
  // below are the only events near the batch edges.
  for (std::size_t index : {4094, 4095, 4096, 8191, 8192}) {
    for (int i = 0; i < 15; i += 2) frame(index)[i] &= 0xFE;
    frame(index)[15] = 0;
  }
  // 4094 changes at byte 14 and 4096 at byte 0 with the data frame 4095 between them, so no
  // warning; 8191 and 8192 change back to back, so frame 8192 must warn.
  frame(4094)[14] = 0x23;
  frame(4096)[0] = 0x21;
  frame(8191)[14] = 0x23;
  frame(8192)[0] = 0x21;
  std::vector<std::pair<std::string, Bytes>> inputs = {{"random frames", noisy}};
  KT9_REQUIRE_TEST_DATA("opencsd-snapshots/stm_only-juno/cstraceitm.bin");
  const std::string text = readText(kt9test::testData("opencsd-snapshots/stm_only-juno/cstraceitm.bin"));
  inputs.emplace_back("stm_only-juno", Bytes(text.begin(), text.end()));
  for (const auto& input : inputs) {
    for (bool mix : {false, true}) {
      SCOPED_TRACE(input.first + (mix ? ", mixed" : ""));
      const Outcome expected = pieceByPiece(input.second, mix);
      // The comparison only means something if the reference itself reports warnings.
      ASSERT_NE(expected.err.find("[Frame index"), std::string::npos) << "the input raises no warning";
      if (input.first == "random frames") {
        EXPECT_EQ(expected.err.find("[Frame index 4096]Warning: There is no payload"), std::string::npos);
        EXPECT_NE(expected.err.find("[Frame index 8192]Warning: There is no payload"), std::string::npos);
      }
      // A regular file, and the same bytes from a pipe, which cannot be mapped and is read block by block.
      for (bool piped : {false, true}) {
        SCOPED_TRACE(piped ? "piped" : "file");
        const std::string name = piped ? "/dev/stdin" : "in.bin";
        // in.bin is written in both cases; the piped run reads /dev/stdin fed by cat, so the
        // program sees the same bytes through a pipe.
        const Outcome o = run(mix ? "-m " + name : name, &input.second, {}, piped ? "cat in.bin" : "");
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.out, expected.out);
        EXPECT_EQ(o.err, expected.err);
        EXPECT_EQ(o.files, expected.files);
      }
    }
  }
}

TEST_F(OvUnformatterProgram, IncludeSync) {
  const std::string info = "INFO: Algorithm will synchronize with Formatter Frame Sync packets\n";
  const std::string warning = "WARNING: No synchronization packet found in the input file\n";
  // A 4-byte packet first means each 16-byte piece of the file straddles two frames.
  const Bytes synced = concat({kSyncPacket, kFrameA, kFrameB});  // frames shifted by 4 bytes
  const Bytes noPacket = concat({kFrameA, kFrameB, hex("00 00 00")});
  const Bytes noPacketWhole = concat({kFrameA, kFrameB});
  struct Case {
    const char* name;
    const char* arguments;
    Bytes input;
    std::string out;
    std::string err;
    std::map<std::string, Bytes> files;
  };
  // With -s, pieces that do not line up with frames are shown but raise no warning and the files
  // match the plain run; without any packet, a warning goes to stdout, every piece is shown and
  // nothing is written.
  const std::vector<Case> cases = {
      {"packet shifts the frames: every piece that ends inside a frame is shown", "-s in.bin", synced,
       info + "Processing...\nDone.\n",
       "Frame data[127:0]: " + reversedHex(Bytes(synced.begin(), synced.begin() + 16)) + "\n" +
           "Frame data[127:0]: " + reversedHex(Bytes(synced.begin() + 16, synced.begin() + 32)) + "\n",
       {{"out_0x10.bin", kPayload10}, {"out_0x7d.bin", hex("41")}}},
      {"packet in list mode: no warning", "-s -l in.bin", synced,
       info + "Processing...\n"
              "SrcId 0x10 len= 14: 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8 0x9 0xa 0xb 0xc 0xd 0xe \n"
              "SrcId 0x7d len= 1: 0x41 \n"
              "SrcId 0x10 len= 12: 0x11 0x12 0x13 0x14 0x15 0x16 0x17 0x18 0x19 0x1a 0x1b 0x1c \n"
              "Done.\n",
       "Frame data[127:0]: " + reversedHex(Bytes(synced.begin(), synced.begin() + 16)) + "\n" +
           "Frame data[127:0]: " + reversedHex(Bytes(synced.begin() + 16, synced.begin() + 32)) + "\n",
       {}},
      {"no packet", "--include-sync in.bin", noPacket, info + "Processing...\n" + warning + "Done.\n",
       "Frame data[127:0]: " + reversedHex(kFrameA) + "\nFrame data[127:0]: " + reversedHex(kFrameB) +
           "\nFrame data[127:0]: 000000\n",
       {}},
      {"no packet, length a multiple of 16", "-s -l in.bin", noPacketWhole,
       info + "Processing...\n" + warning + "Done.\n",
       "Frame data[127:0]: " + reversedHex(kFrameA) + "\nFrame data[127:0]: " + reversedHex(kFrameB) + "\n", {}},
      {"only packets", "-s in.bin", concat({kSyncPacket, kSyncPacket, kSyncPacket, kSyncPacket}),
       info + "Processing...\nDone.\n", "Frame data[127:0]: 7fffffff7fffffff7fffffff7fffffff\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = run(c.arguments, &c.input);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.files, c.files);
  }
}

TEST_F(OvUnformatterProgram, HelpVersionUsageAndErrors) {
  const std::string description =
      "This application extracts individual streams from a binary file that contains formatted frames produced by a "
      "Coresight v2.0 Trace Formatter. The output is stored in files named <prefix>_<sourceId>.bin where prefix may "
      "be submitted as a parameter and sourceId is the identifier of the source stream as found in the formatted "
      "file.\n";
  const std::string shortUsage =
      "Usage: ov_unformatter -h|-v|-s|-c <xml_config_file>|-p <prefix>|-l|-m|-i <input_file>\n";
  const Bytes input = kFrameA;
  struct Case {
    const char* arguments;
    int exitCode;
    std::string outStart;  // standard output starts with this
    std::string errStart;  // standard error starts with this
  };
  // Help exits with 1 and version with 0; with no input file the usage goes to stderr, after any
  // INFO line already printed for -s or -c; bad options start with "ERROR: ", and a missing file
  // or a folder gives "Cannot open file".
  const std::vector<Case> cases = {
      {"--help", 1, description + shortUsage + "Options:\n  -h [ --help ] ", ""},
      {"-h in.bin", 1, description + shortUsage + "Options:\n", ""},
      {"-v", 0, description + "Version: 3.5.10 (built on ", ""},
      {"--version in.bin", 0, description + "Version: 3.5.10 (built on ", ""},
      {"", 1, "", "Usage: ov_unformatter [Options] <input_file>\nOptions:\n"},
      {"-s", 1, "INFO: Algorithm will synchronize with Formatter Frame Sync packets\n",
       "Usage: ov_unformatter [Options] <input_file>\nOptions:\n"},
      {"-c my.xml", 1, "INFO: Using config file: my.xml\n", "Usage: ov_unformatter [Options] <input_file>\n"},
      {"--bogus in.bin", 1, "", "ERROR: "},
      {"-p", 1, "", "ERROR: "},
      {"a.bin b.bin", 1, "", "ERROR: "},
      {"missing.bin", 1, "", "Cannot open file: missing.bin\n"},
      {"sub", 1, "", "Cannot open file: sub\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Every case runs with in.bin and a folder "sub" present, so "sub" names a directory and no
    // case may leave any output file behind.
    const Outcome o = run(c.arguments, &input, {"sub"});
    EXPECT_EQ(o.exitCode, c.exitCode);
    // substr of a shorter output returns all of it, so a missing prefix fails the comparison
    // instead of throwing.
    EXPECT_EQ(o.out.substr(0, c.outStart.size()), c.outStart) << o.out;
    EXPECT_EQ(o.err.substr(0, c.errStart.size()), c.errStart) << o.err;
    // An empty expected prefix means the stream must be empty, not just start with nothing.
    if (c.outStart.empty()) {
      EXPECT_EQ(o.out, "");
    }
    if (c.errStart.empty()) {
      EXPECT_EQ(o.err, "");
    }
    EXPECT_TRUE(o.files.empty());
  }
  // The help shows the visible options only, the version its build stamp.
  const Outcome help = run("--help", nullptr);
  for (const char* option : {"--include-sync", "--output-prefix", "--list", "--config-file", "--version", "--mix",
                             "Displays this help message", "Prefix of output files", "(=out_)"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // The positional input option is hidden from the help text.
  EXPECT_EQ(help.out.find("input-file"), std::string::npos);
  EXPECT_EQ(help.out.find("Hidden"), std::string::npos);
  const Outcome version = run("-v", nullptr);
  // "Version: 3.5.10 (built on YYYY-MM-DDTHH:MM:SS)" as the last line.
  const std::string stamp = "\nVersion: 3.5.10 (built on ";
  const std::size_t at = version.out.rfind(stamp);
  ASSERT_NE(at, std::string::npos) << version.out;
  const std::string when = version.out.substr(at + stamp.size());
  // 21 = 19 characters of the timestamp plus ")\n".
  ASSERT_EQ(when.size(), 21u) << when;
  for (std::size_t i = 0; i < 19; ++i) {
    // A 'd' in the pattern stands for any digit; every other character must match exactly.
    const char expected = std::string("dddd-dd-ddTdd:dd:dd")[i];
    EXPECT_TRUE(expected == 'd' ? std::isdigit(static_cast<unsigned char>(when[i])) != 0 : when[i] == expected) << when;
  }
  EXPECT_EQ(when.substr(19), ")\n");
  const Outcome error = run("--bogus in.bin", nullptr);
  // The error message ends with a blank line; output of two characters or fewer compares "" and
  // fails.
  EXPECT_EQ(error.err.size() > 2 ? error.err.substr(error.err.size() - 2) : "", "\n\n");
}

TEST_F(OvUnformatterProgram, OutputFileThatCannotBeCreatedIsReported) {
  const Bytes input = concat({kFrameA, kFrameB});
  // A folder stands where the file of ID 0x10 would go; the file of the trigger ID is still written.
  const Outcome o = run("in.bin", &input, {"out_0x10.bin"});
  // The failure gives exit code 1, yet processing still ends with "Done." and the other ID's file
  // is still written.
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "Processing...\nDone.\n");
  EXPECT_EQ(o.err, "ERROR: Cannot create file: out_0x10.bin\n");
  EXPECT_EQ(o.files, (std::map<std::string, Bytes>{{"out_0x7d.bin", hex("41")}}));
}

TEST_F(OvUnformatterProgram, BadInputEndsCleanly) {
  std::mt19937 random(99);
  Bytes noise(4096);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  const std::vector<std::pair<const char*, Bytes>> inputs = {
      {"empty", {}}, {"one byte", hex("21")}, {"random bytes", noise}};
  for (const auto& input : inputs) {
    // Each input is tried without options, with sync, with list, and with all three together, and
    // every run must end normally.
    for (const char* arguments : {"in.bin", "-s in.bin", "-l in.bin", "-s -l -m in.bin"}) {
      SCOPED_TRACE(std::string(input.first) + ": " + arguments);
      const Outcome o = run(arguments, &input.second);
      EXPECT_EQ(o.exitCode, 0);
      EXPECT_NE(o.out.find("Processing...\n"), std::string::npos);
      // The last six characters must be "Done.\n", so nothing may be printed after it.
      EXPECT_EQ(o.out.substr(o.out.size() - 6), "Done.\n");
    }
  }
  // An empty file gives one empty piece and nothing else; one byte gives a piece that stays pending.
  EXPECT_EQ(run("in.bin", &inputs[0].second).err, "");
  EXPECT_EQ(run("in.bin", &inputs[1].second).err, "Frame data[127:0]: 21\n");
}

}  // namespace
}  // namespace vexaov
