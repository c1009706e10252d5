// Source descriptions and trace generator flags read from platform description files.
#include <gtest/gtest.h>

#include <string>

#include "pipeline/SourceInfo.h"
#include "pipeline/tests/PlatformFile.h"

namespace zelkor {
namespace {

// Builds a TraceScenario enum attribute whose default is the given semicolon-separated selection
// of ProgramTrace, DataValue and DataAddress, with several values allowed at once.
std::string scenario(const std::string& values) {
  return "<EnumAttribute><Name>TraceScenario</Name><DefaultValue>" + values +
         "</DefaultValue><EnumValues>ProgramTrace;DataValue;DataAddress</EnumValues><AllowMultiple>true"
         "</AllowMultiple></EnumAttribute>\n";
}
// Builds a Timestamp bool attribute whose default is written as the text true or false.
std::string timestamp(bool on) {
  return std::string("<BoolAttribute><Name>Timestamp</Name><DefaultValue>") + (on ? "true" : "false") +
         "</DefaultValue></BoolAttribute>\n";
}

// Four entries are expected: 0x10 and 0x11 from Core A, whose scenario includes DataAddress, then
// 0x20 and 0x30. The Probe block adds none and also hides Inner's 0x41.
TEST(SourceInfoTest, BlocksFoundAtAnyDepthAndDataTraceOnTheNextId) {
  const PlatformFile file(block(
      "Trace Generators",
      block("Cluster", block("Core A", atbId(0x10) + decoderId("ETM") + scenario("ProgramTrace;DataAddress"))) +
          // The data trace test reads the untrimmed text: decoded as ETM, no data trace.
          block("Core B", atbId(0x20) + decoderId(" ETM") + scenario("DataValue")) +
          block("Core C", atbId(0x30) + decoderId("ETM") + scenario("ProgramTrace")) +
          // An ATB ID without a decoder type: no entry, and the blocks below it are not searched.
          block("Probe", atbId(0x40) + block("Inner", atbId(0x41) + decoderId("STM")))));
  const SourceInfoMap map = loadSourceInfoMap(file.path());
  ASSERT_EQ(map.size(), 4u);
  // The ID after a data-tracing source maps to the same block name, data trace flag and decoders.
  for (unsigned id : {0x10u, 0x11u}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(map.count(id), 1u);
    const SourceInfo& info = map.at(id);
    EXPECT_EQ(info.blockName, "Core A");
    EXPECT_TRUE(info.hasDataTrace);
    EXPECT_EQ(info.decoderIds, std::vector<int>{DecoderEtm});
  }
  ASSERT_EQ(map.count(0x20), 1u);
  // The decoder type keeps its leading space while the decoder IDs still resolve to ETM.
  EXPECT_EQ(map.at(0x20).decoderType, " ETM");
  EXPECT_EQ(map.at(0x20).decoderIds, std::vector<int>{DecoderEtm});
  EXPECT_FALSE(map.at(0x20).hasDataTrace);
  ASSERT_EQ(map.count(0x30), 1u);
  // ProgramTrace alone sets no data trace.
  EXPECT_FALSE(map.at(0x30).hasDataTrace);
}

// Core 2 is absent, so only the flags of Core 0 and Core 1 are read and Core 3 is never reached;
// an empty string means success.
TEST(SourceInfoTest, TraceGeneratorFlagsStopAtTheFirstMissingCore) {
  const PlatformFile file(block("Trace Generators", block("Core 0", atbId(3) + timestamp(true)) +
                                                           block("Core 1", atbId(4) + timestamp(false)) +
                                                           block("Core 3", atbId(6) + timestamp(true))));
  TraceGeneratorInfo info;
  EXPECT_EQ(readTraceGeneratorInfo(file.path(), info, "Trace Generators", false), "");
  EXPECT_EQ(info, (TraceGeneratorInfo{{3, true}, {4, false}}));

  // With the last argument true the result holds 32 entries instead, set at 0 and 15 and clear at
  // 16 and 31.
  TraceGeneratorInfo perCore;
  EXPECT_EQ(readTraceGeneratorInfo(file.path(), perCore, "Trace Generators", true), "");
  ASSERT_EQ(perCore.size(), 32u);
  EXPECT_TRUE(perCore.at(0));
  EXPECT_TRUE(perCore.at(15));
  EXPECT_FALSE(perCore.at(16));
  EXPECT_FALSE(perCore.at(31));

  TraceGeneratorInfo none;
  // A block name absent from the file returns the error text and leaves the result empty.
  EXPECT_EQ(readTraceGeneratorInfo(file.path(), none, "Other", false), "Error loading trace generator config block");
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace zelkor
