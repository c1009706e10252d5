// The agent client against an agent double whose answers are written byte by byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "target.agent/user/communication.h"
#include "target.agent/user/tests/AgentDouble.h"

using agenttest::AgentDouble;
using agenttest::Bytes;
using agenttest::hex;

namespace {

// Connects on construction and always closes on destruction, even after a failed connect, so no
// test leaves a connection open.
struct Connected {
  explicit Connected(AgentDouble& agent) { rc = agent_connect("127.0.0.1", agent.port()); }
  ~Connected() { agent_close(); }
  int rc;
};

TEST(AgentClient, FailedGreetingGivesItsText) {
  AgentDouble agent(agenttest::failureStatus("x"));
  Connected c(agent);
  EXPECT_EQ(-EINVAL, c.rc);
  EXPECT_STREQ("x", agent_last_error());
}

// "localhost" is not a numeric address, so the address parse fails. A port taken from a double
// that has already been destroyed has no listener, so the connect is refused. Either way the
// socket is back at -1.
TEST(AgentClient, ConnectFailuresReturnOneAndCloseTheSocket) {
  EXPECT_EQ(1, agent_connect("localhost", 5000));
  EXPECT_STREQ("inet_pton error occured", agent_last_error());
  EXPECT_EQ(-1, agent_socket());
  int port;
  {
    AgentDouble gone;
    port = gone.port();
  }
  EXPECT_EQ(1, agent_connect("127.0.0.1", port));
  EXPECT_STREQ("Error : connect Failed", agent_last_error());
  EXPECT_EQ(-1, agent_socket());
}

TEST(AgentClient, MemoryReadSendsRequestAndTakesTheEcho) {
  AgentDouble agent;
  agent.setReadValue(0xCAFEF00D);
  Connected c(agent);
  ASSERT_EQ(0, c.rc);
  std::uint64_t value = 0;
  ASSERT_EQ(0, io_read(0x1000, &value, 4));
  EXPECT_EQ(0xCAFEF00Du, value);
  ASSERT_EQ(1u, agent.requests().size());
  // Length 0x13 (19), type 0, operation 0 (read), width code 2 (4 bytes), address 0x1000
  // big-endian and a zero data field.
  EXPECT_EQ(hex("00 00 00 13 00 00 02 00 00 00 00 00 00 10 00 00 00 00 00 00 00 00 00"), agent.requests()[0]);
}

// How each kind of wrong answer ends a memory read.
TEST(AgentClient, AnswersInPlaceOfTheEcho) {
  // Each case scripts one answer to the read's request; `text` is the expected error text, empty
  // when it is not checked.
  struct Case {
    const char* what;
    AgentDouble::Step step;
    int expected;
    const char* text;
  } cases[] = {
      {"failure status for the echo", {AgentDouble::Step::Send, agenttest::failureStatus("bad address")}, -EINVAL,
       "bad address"},
      {"success status for the echo", {AgentDouble::Step::Send, agenttest::successStatus()}, 0, ""},
      {"echo of another type",
       {AgentDouble::Step::Send, hex("00 00 00 12 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")},
       -EINVAL, "Unexpected type of message : 2"},
      {"close", {AgentDouble::Step::Close, {}}, -EIO, "Failed to receive a message from server"},
      {"silence", {AgentDouble::Step::Silence, {}}, -EIO, "Failed to receive a message from server"},
  };
  // The short time-out lets the "silence" case fail within 200 ms; the old 10 s is set again
  // afterwards.
  agent_set_timeout_ms(200);
  for (auto& c : cases) {
    AgentDouble agent;
    agent.script(c.step);
    Connected connected(agent);
    ASSERT_EQ(0, connected.rc) << c.what;
    std::uint64_t value = 7;
    EXPECT_EQ(c.expected, io_read(0x20, &value, 4)) << c.what;
    // A success status standing in for the echo leaves the caller's value at its 7.
    if (c.expected == 0) {
      EXPECT_EQ(7u, value) << c.what;
    }
    if (*c.text) {
      EXPECT_STREQ(c.text, agent_last_error()) << c.what;
    }
  }
  agent_set_timeout_ms(10000);
}

// Without a socket the memory calls give -1 and "Invalid socket", while ddr_res_op2 and wait_reply
// give -EIO.
TEST(AgentClient, RequestsWithoutSocketFail) {
  agent_close();
  std::uint64_t value = 0;
  EXPECT_EQ(-1, io_read(0, &value, 4));
  EXPECT_STREQ("Invalid socket", agent_last_error());
  EXPECT_EQ(-1, io_write(0, 0, 4));
  EXPECT_EQ(-EIO, ddr_res_op2());
  EXPECT_EQ(-EIO, wait_reply());
}

// Width 3 is refused locally: the double records no request.
TEST(AgentClient, BadWidthIsRefusedBeforeSending) {
  AgentDouble agent;
  Connected c(agent);
  ASSERT_EQ(0, c.rc);
  EXPECT_EQ(-EINVAL, io_write(0x10, 1, 3));
  std::uint64_t value;
  EXPECT_EQ(-EINVAL, io_read(0x10, &value, 3));
  EXPECT_TRUE(agent.requests().empty());
}

TEST(AgentClient, DdrTransfersAreCutIntoPieces) {
  // A size of 0 sends nothing, 130000 sends two pieces of 65000, and 65001 sends 65000 then 1.
  struct Case {
    std::uint64_t size;
    std::vector<std::uint64_t> pieces;
  } cases[] = {{0, {}}, {130000, {65000, 65000}}, {65001, {65000, 1}}};
  for (const auto& c : cases) {
    AgentDouble agent;
    Connected connected(agent);
    ASSERT_EQ(0, connected.rc);
    std::vector<std::uint8_t> data(c.size, 0x5A);
    ASSERT_EQ(0, ddr_write_bytes(0x1000, c.size, data.data()));
    auto requests = agent.requests();
    ASSERT_EQ(c.pieces.size(), requests.size()) << c.size;
    std::uint64_t address = 0x1000;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      // Each request is 23 fixed bytes plus its piece. The count at offset 6 and the address at
      // offset 14 are read big-endian, and the address advances by each piece.
      EXPECT_EQ(23 + c.pieces[i], requests[i].size());
      std::uint64_t n = 0, at = 0;
      for (int b = 0; b < 8; ++b) {
        n = n << 8 | requests[i][6 + b];
        at = at << 8 | requests[i][14 + b];
      }
      EXPECT_EQ(c.pieces[i], n);
      EXPECT_EQ(address, at);
      address += n;
    }
  }
}

// After the double drops the link, the failure is reported as -1 once, the error text is emptied,
// and the next query gives 0.
TEST(AgentClient, LinkFailureIsRecordedOnceAndClearsTheText) {
  AgentDouble agent;
  Connected c(agent);
  ASSERT_EQ(0, c.rc);
  agent.script({AgentDouble::Step::Close, {}});
  EXPECT_EQ(-EIO, io_write(0, 1, 4));
  EXPECT_EQ(-1, agent_link_failed());
  EXPECT_STREQ("", agent_last_error());
  EXPECT_EQ(0, agent_link_failed());
}

}  // namespace
