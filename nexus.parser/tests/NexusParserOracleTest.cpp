// The N-Trace reference trace through the parser with our description of the N-Trace messages: every message of
// the reference dump, field by field, whatever the pieces the bytes arrive in and in either word byte order.
#include <gtest/gtest.h>

#include <algorithm>

#include "nexus.parser/NexusParser.h"
#include "nexus.parser/tests/NTraceDump.h"
#include "testing/TestRequirements.h"

namespace {

using nexus_test::readBytes;

// One way of feeding the reference bytes. piece is how many bytes each parseMessages call gets.
// reversed swaps the bytes of each 32-bit word before parsing and tells the parser so.
// inhibitSourceId is passed to every call.
struct OracleCase {
  const char* label;
  std::size_t piece;
  bool reversed;
  bool inhibitSourceId;
};

class NexusParserOracleTest : public ::testing::TestWithParam<OracleCase> {};

TEST_P(NexusParserOracleTest, SplitsEveryMessageOfTheDump) {
  KT9_REQUIRE_TEST_DATA("nexus-riscv-t1/test-DUMP.txt");
  KT9_REQUIRE_TEST_DATA("nexus-riscv-t1/test-NEX.bin");
  const OracleCase& c = GetParam();
  const auto expected = nexus_test::readDump(nexus_test::oracleFolder() + "/test-DUMP.txt");
  // The dump lists 367 messages. A different count means another file was read, so nothing below
  // could be compared.
  ASSERT_EQ(expected.size(), 367u);
  std::vector<std::uint8_t> bytes = readBytes(nexus_test::oracleFolder() + "/test-NEX.bin");
  // The reversal below works on whole 4-byte words, so a partial last word would be reversed past
  // the end of the buffer.
  ASSERT_EQ(bytes.size() % 4, 0u);
  if (c.reversed)
    for (std::size_t i = 0; i < bytes.size(); i += 4) std::reverse(bytes.begin() + i, bytes.begin() + i + 4);

  vexaov::NexusParser parser(nexus_test::ntraceDescription().c_str());
  ASSERT_EQ(parser.descriptionStatus(), 0);
  vexaov::NexusMessageList messages;
  for (std::size_t at = 0; at < bytes.size(); at += c.piece) {
    // The last piece may be shorter: 7-byte pieces over 12 bytes give calls of 7 and then 5 bytes.
    const std::size_t n = std::min(c.piece, bytes.size() - at);
    // The flag 1 tells the parser that each word arrives byte-reversed. 7 is the encoder id, and
    // the loop below expects every message to report it.
    ASSERT_EQ(parser.parseMessages(bytes.data() + at, static_cast<std::uint32_t>(n), c.reversed ? 1u : 0u, messages,
                                   c.inhibitSourceId, 7),
              0);
  }
  ASSERT_EQ(messages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(nexus_test::differenceFrom(expected[i], *messages[i]), "") << "message " << i;
    EXPECT_EQ(messages[i]->getSrcId(), 7);
  }
}

// A piece of 1u << 20 bytes is larger than the file, so the whole and reversedWhole cases parse in
// one call. The other cases cut messages and words at many different places.
INSTANTIATE_TEST_SUITE_P(Pieces, NexusParserOracleTest,
                         ::testing::Values(OracleCase{"whole", 1u << 20, false, false},
                                           OracleCase{"bytes1", 1, false, true}, OracleCase{"bytes3", 3, false, false},
                                           OracleCase{"bytes7", 7, false, true},
                                           OracleCase{"bytes1024", 1024, false, false},
                                           OracleCase{"reversedWhole", 1u << 20, true, false},
                                           OracleCase{"reversed7", 7, true, true}),
                         [](const ::testing::TestParamInfo<OracleCase>& info) { return info.param.label; });

}  // namespace
