// The target-agent process against an agent double: requests per access, register offsets, reuse of the agent
// socket and the texts of failed accesses.
#include <gtest/gtest.h>

#include <cstring>

#include "common/Exception.h"
#include "target.access/TaProcessDWQ.h"
#include "target.agent/user/tests/AgentDouble.h"

using agenttest::AgentDouble;
using agenttest::Bytes;

namespace {

// Reads eight bytes from offset as a most-significant-first number. Requests hold the operation at
// byte 5, a code at byte 6, the address at bytes 7 to 14 and a written value from byte 15.
std::uint64_t field(const Bytes& m, std::size_t offset) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | m[offset + i];
  return v;
}

// Closes the process-wide agent connection under its mutex and puts a fresh one in its place, so
// each test connects anew. Declared after the agent double, it is destroyed before the double.
struct Closed {
  ~Closed() {
    std::lock_guard<std::mutex> guard(agent_client_mutex());
    agent_shared_connection().close();
    agent_shared_connection() = agent_connection();
  }
};

// A 4-element read becomes four requests stepping by the element size. The register write goes to
// address plus offset, 0x4000 + 0xFB0 = 0x4FB0, as operation 1. All six requests share one
// accepted connection.
TEST(TaProcessDWQ, AccessesBecomeMemoryRequests) {
  AgentDouble agent;
  agent.setReadValue(0x11223344);
  Closed closed;
  vexaov::TaProcessDWQ process("127.0.0.1", agent.port());
  EXPECT_EQ("logger", ExtAddress::memorySpaceIds.at(0));

  std::uint32_t one = 0;
  ASSERT_TRUE(process.readMemory(ExtAddress(0x2000, "logger"), 4, 1, &one));
  EXPECT_EQ(0x11223344u, one);
  std::uint32_t four[4] = {};
  ASSERT_TRUE(process.readMemory(ExtAddress(0x3000, "logger"), 4, 4, four));
  std::uint32_t value = 0xA5A5A5A5;
  ASSERT_TRUE(process.writeRegister(ExtAddress(0x4000, "DAPv6_DM_APB"), 0xFB0, 4, &value));

  auto requests = agent.requests();
  ASSERT_EQ(6u, requests.size());
  struct Expected {
    std::uint8_t operation, code;
    std::uint64_t address;
  } expected[] = {{0, 2, 0x2000}, {0, 2, 0x3000}, {0, 2, 0x3004}, {0, 2, 0x3008}, {0, 2, 0x300C}, {1, 2, 0x4FB0}};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(expected[i].operation, requests[i][5]) << i;
    EXPECT_EQ(expected[i].code, requests[i][6]) << i;
    EXPECT_EQ(expected[i].address, field(requests[i], 7)) << i;
  }
  EXPECT_EQ(0xA5A5A5A5u, field(requests[5], 15));
  for (auto word : four) EXPECT_EQ(0x11223344u, word);
  EXPECT_EQ(1, agent.accepted());
}

// The value 0x44332211 lands as bytes 11 22 33 44 in each slot, and every request repeats address
// 0x10.
TEST(TaProcessDWQ, PipedReadRepeatsOneAddressInTargetByteOrder) {
  AgentDouble agent;
  agent.setReadValue(0x44332211);
  Closed closed;
  vexaov::TaProcessDWQ process("127.0.0.1", agent.port());
  std::uint8_t bytes[8] = {};
  ASSERT_TRUE(process.readMemoryPiped(ExtAddress(0x10, "logger"), 4, 2, bytes));
  const std::uint8_t expected[8] = {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(0, std::memcmp(expected, bytes, 8));
  auto requests = agent.requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(0x10u, field(requests[1], 7));
}

// Processes with the same host and port share one socket. Another port opens a new one, and the
// first double sees both earlier requests.
TEST(TaProcessDWQ, SameSettingsShareTheSocketOtherPortReconnects) {
  AgentDouble first, second;
  Closed closed;
  std::uint32_t value = 0;
  vexaov::TaProcessDWQ a("127.0.0.1", first.port());
  ASSERT_TRUE(a.readMemory(ExtAddress(0, "logger"), 4, 1, &value));
  vexaov::TaProcessDWQ b("127.0.0.1", first.port());
  ASSERT_TRUE(b.readMemory(ExtAddress(0, "logger"), 4, 1, &value));
  EXPECT_EQ(1, first.accepted());
  vexaov::TaProcessDWQ c("127.0.0.1", second.port());
  ASSERT_TRUE(c.readMemory(ExtAddress(0, "logger"), 4, 1, &value));
  EXPECT_EQ(1, second.accepted());
  EXPECT_EQ(2u, first.requests().size());
}

TEST(TaProcessDWQ, FailedAccessThrowsWithAddressAndSpace) {
  AgentDouble agent;
  Closed closed;
  vexaov::TaProcessDWQ process("127.0.0.1", agent.port());
  std::uint8_t three[3];
  try {
    process.readMemory(ExtAddress(0xABC0, "logger"), 1, 3, three);
    FAIL() << "no exception";
  } catch (const vexaov::Exception& e) {
    // The text gives the address in hex without a prefix, followed by the space name.
    EXPECT_EQ("Cannot read address abc0 with memory space logger", e.getMessage());
  }
  agent.answer(agenttest::failureStatus("denied"));
  std::uint32_t value = 1;
  try {
    process.writeMemory(ExtAddress(0x10, "logger"), 4, 1, &value);
    FAIL() << "no exception";
  } catch (const vexaov::Exception& e) {
    EXPECT_EQ("Cannot write address 10 with memory space logger", e.getMessage());
    // The agent's failure text stays readable after the throw.
    EXPECT_STREQ("denied", agent_last_error());
  }
}

// Construction against a port nobody listens on does not throw; the first access does.
TEST(TaProcessDWQ, NoAgentMakesTheAccessThrow) {
  int port;
  {
    AgentDouble gone;
    port = gone.port();
  }
  Closed closed;
  vexaov::TaProcessDWQ process("127.0.0.1", port);
  std::uint32_t value;
  EXPECT_THROW(process.readMemory(ExtAddress(0, "logger"), 4, 1, &value), vexaov::Exception);
}

}  // namespace
