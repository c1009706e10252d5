/*
 * Runs the kt9.decoder program end to end on a synthetic STM trace. It writes a short STP stream
 * wrapped in trace frames as in.bin and a platform description whose one generator has the same
 * ATB ID, then runs the decoder in the folder with the caller's switches and collects its exit
 * status and redirected output.
 */
#include "processors/tests/StmDecoderRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "stm/tests/StpWriter.h"

namespace vexaov {
namespace processortest {

namespace {

// The ATB ID attribute ties generator GEN_0 to the frames of that ID, and Decoder ID "STM" selects
// the decoder for it.
std::string platformXml(unsigned atbId) {
  return "<VEXAOV>\n<Configuration>\n<Name>Test platform</Name>\n<Version>1.0</Version>\n"
         "<ConfigBlock>\n<Name>Trace Generators</Name>\n<ConfigBlock>\n<Name>GEN_0</Name>\n<UInt32Attribute>\n"
         "<Name>ATB ID</Name>\n<DefaultValue>" +
         std::to_string(atbId) +
         "</DefaultValue>\n</UInt32Attribute>\n<StringAttribute>\n<Name>Decoder ID</Name>\n"
         "<DefaultValue>STM</DefaultValue>\n</StringAttribute>\n</ConfigBlock>\n</ConfigBlock>\n</Configuration>\n"
         "</VEXAOV>\n";
}

}  // namespace

DecoderRun runDecoderOnStmTrace(const TempFolder& folder, const std::string& switches) {
  // The same ID is passed to the frame formatter and to the platform XML, so the decoder finds the
  // framed stream under GEN_0.
  constexpr std::uint8_t kStmId = 32;
  stm::testing::StpWriter writer;
  writer.async();
  writer.version(4);
  writer.master8(5);
  writer.channel8(9);
  for (int i = 0; i < 50; ++i) writer.data(16, static_cast<std::uint64_t>(i), false, false);
  const std::vector<std::uint8_t> frames = stm::testing::formatFrames({{kStmId, writer.bytes()}}, 14);
  std::ofstream(folder.file("in.bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size()));
  std::ofstream(folder.file("platform.xml")) << platformXml(kStmId);

  // cd into the folder so in.bin, platform.xml, rows.csv and the output files resolve there;
  // switches are appended unquoted, so several may be passed.
  const std::string command = "cd '" + folder.path() + "' && '" + KT9_BINARY_DIR +
                              "/bin/kt9.decoder' in.bin rows.csv -t platform.xml " + switches + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  DecoderRun run;
  // Same convention as runCommand: -1 unless the decoder exited normally.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readWholeFile(folder.file("out.txt"));
  run.err = readWholeFile(folder.file("err.txt"));
  return run;
}

}  // namespace processortest
}  // namespace vexaov
