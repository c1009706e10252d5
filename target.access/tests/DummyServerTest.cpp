// The local agent: its greeting, the failure texts of its interpreter, the logging operations behind it, and its
// stop and join.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "target.access/server/DummyServer.h"
#include "target.agent/user/communication.h"
#include "target.agent/user/tests/AgentDouble.h"

using agenttest::Bytes;
using agenttest::hex;

namespace {

// A connect failure is recorded as a non-fatal expectation, and the socket is returned anyway.
int connectTo(std::uint16_t port) {
  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(0, ::connect(sock, reinterpret_cast<sockaddr*>(&peer), sizeof peer));
  return sock;
}

// Loops over partial recv results and stops early at close or error. A short or empty result
// therefore means the peer closed the connection.
Bytes readBytes(int sock, std::size_t count) {
  Bytes out(count);
  std::size_t got = 0;
  while (got < count) {
    ssize_t rc = ::recv(sock, out.data() + got, count - got, 0);
    if (rc <= 0) break;
    got += static_cast<std::size_t>(rc);
  }
  out.resize(got);
  return out;
}

// One whole message as it arrives.
Bytes readMessage(int sock) {
  // The header is a 4-byte big-endian length of what follows. "00 00 00 02 05 00" is length 2
  // followed by two bytes.
  Bytes head = readBytes(sock, 4);
  if (head.size() < 4) return head;
  // The length is built most significant byte first, so 00 00 00 13 reads as 19 body bytes.
  Bytes body = readBytes(sock, std::size_t(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3]);
  head.insert(head.end(), body.begin(), body.end());
  return head;
}

// The server runs on port 0, so the system picks a free port and boundPort() reports it. The
// greeting is 6 bytes: length 2, then 05 00.
TEST(DummyServer, GreetsThenAnswersBadRequestsWithTheirTexts) {
  vexaov::DummyServer server(false, 0);
  ASSERT_TRUE(server.run());
  int sock = connectTo(server.boundPort());
  EXPECT_EQ(hex("00 00 00 02 05 00"), readBytes(sock, 6));

  struct Answered {
    const char* what;
    const char* request;
    const char* text;
  } answered[] = {
      {"type 6", "00 00 00 02 06 00", "Invalid operation"},
      {"stm traffic", "00 00 00 0A 04 00 00 00 00 00 00 00 00 00", "Invalid operation"},
      {"width code 4", "00 00 00 13 00 01 04 00 00 00 00 00 00 10 00 00 00 00 00 00 00 00 01", "Invalid data length"},
      {"memory operation 2", "00 00 00 13 00 02 02 00 00 00 00 00 00 10 00 00 00 00 00 00 00 00 01",
       "Invalid memory operation"},
      {"register operation 5", "00 00 00 0B 01 00 00 00 00 00 00 00 00 05 00", "Invalid register operation"},
      {"resource operation 3", "00 00 00 12 02 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       "Invalid ddr operation"},
      {"ddr operation 2", "00 00 00 14 03 02 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 01 aa",
       "Invalid ddr operation"},
  };
  // All requests go over one connection, so it must stay open after each failure reply. Each reply
  // must equal the failure status that the agent double builds from the row's text.
  for (const auto& c : answered) {
    Bytes request = hex(c.request);
    ASSERT_EQ(static_cast<ssize_t>(request.size()), ::send(sock, request.data(), request.size(), 0));
    EXPECT_EQ(agenttest::failureStatus(c.text), readMessage(sock)) << c.what;
  }
  // The register request is the smallest possible (15 bytes); its reply needs 33 and was enlarged.
  EXPECT_EQ(33u, agenttest::failureStatus("Invalid register operation").size());

  // A request too short for its type cannot be converted: the agent ends the connection.
  Bytes tooShort = hex("00 00 00 02 00 00");
  ::send(sock, tooShort.data(), tooShort.size(), 0);
  // readMessage returns empty only when the socket reached end-of-file before a header arrived.
  EXPECT_TRUE(readMessage(sock).empty());
  ::close(sock);
  server.join();
}

TEST(DummyServer, LoggingOperationsPrintWritesAndReadTheLastValue) {
  vexaov::DummyServer server(false, 0);
  ASSERT_TRUE(server.run());
  ASSERT_EQ(0, agent_connect("127.0.0.1", server.boundPort()));
  // Capture starts after connecting, so only the two operation lines are compared. The read line
  // has two spaces after read_mem so it lines up with write_mem.
  testing::internal::CaptureStdout();
  EXPECT_EQ(0, io_write(0x1000, 0x12345678, 4));
  std::uint64_t value = 0;
  EXPECT_EQ(0, io_read(0x1000, &value, 4));
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(0x12345678u, value);
  EXPECT_EQ("write_mem 0x1000 data=0x12345678 length=0x4\nread_mem  0x1000 data=0x12345678 length=0x4\n", printed);
  // Order of shutdown: close the client connection, then stop the server and join its thread.
  agent_close();
  server.stop();
  server.join();
}

TEST(DummyServer, StopEndsTheThreadWithAndWithoutAClient) {
  {
    vexaov::DummyServer idle(false, 0);
    ASSERT_TRUE(idle.run());
    // Stopping with no client connected must still let join return.
    idle.stop();
    idle.join();
  }
  vexaov::DummyServer busy(false, 0);
  ASSERT_TRUE(busy.run());
  int sock = connectTo(busy.boundPort());
  EXPECT_EQ(6u, readBytes(sock, 6).size());
  // With a client connected and silent, stop and join must still return. The client then sees its
  // socket closed, because the next read gets no bytes.
  busy.stop();  // the client stays connected and silent
  busy.join();
  EXPECT_TRUE(readBytes(sock, 1).empty());
  ::close(sock);
}

TEST(DummyServer, SecondServerOnATakenPortFailsToBind) {
  vexaov::DummyServer first(false, 0);
  ASSERT_TRUE(first.run());
  // The second server asks for the port the first already holds. run() must return false and print
  // the bind error to stderr.
  vexaov::DummyServer second(false, first.boundPort());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(second.run());
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("ERROR : Failed to bind the socket"));
}

}  // namespace
