// libbrq against a real peer: Debian's gdbserver in multi-process mode on the loopback interface, without a
// program. It checks framing, checksums and acknowledgements, console-output skipping, run-length expansion,
// escaped binary data and the OK/error classification of replies.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "BrqTestSupport.h"

namespace {

using brqtest::Connection;

class BrqGdbserver : public ::testing::Test {
 protected:
  // gdbserver ends when a client leaves without detaching, so every test starts its own.
  void SetUp() override {
    server = std::make_unique<brqtest::GdbServer>();
    ASSERT_TRUE(server->running()) << server->failure();
    connection = std::make_unique<Connection>(server->url());
    ASSERT_EQ(connection->open, 0);
    brq_connection_set_timeout(connection->c, 5000);
  }
  brq_connection* c() { return connection->c; }

  // Sends one packet built from raw bytes and returns the reply's text.
  int exchange(const std::string& body, std::string& reply) {
    int rc = brq_packet_begin(c());
    if (!rc) rc = brq_packet_append(c(), body.data(), body.size(), BRQ_APPEND_RAW);
    if (!rc) rc = brq_packet_finish(c());
    if (!rc) rc = brq_send_packet(c());
    brq_packet* packet = nullptr;
    if (!rc) rc = brq_receive_reply(c(), &packet);
    reply = rc ? std::string() : brqtest::text(packet);
    return rc;
  }

  std::unique_ptr<brqtest::GdbServer> server;
  std::unique_ptr<Connection> connection;
};

TEST_F(BrqGdbserver, MonitorRepliesAreClassified) {
  struct Case {
    const char* command;
    int okResult;       // brq_monitor_command_ok
    uint32_t kind;      // of the reply brq_monitor_command hands back
  } cases[] = {
      {"set debug 0", 0, BRQ_PACKET_OK},
      // Help text arrives as console-output packets ahead of OK; they are skipped.
      {"help", 0, BRQ_PACKET_OK},
      // gdbserver prints a console line and answers E01.
      {"no-such-monitor-command", BRQ_E_REPLY, BRQ_PACKET_ERROR},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.command);
    EXPECT_EQ(brq_monitor_command_ok(c(), k.command), k.okResult);
    brq_packet* reply = nullptr;
    ASSERT_EQ(brq_monitor_command(c(), k.command, &reply), 0);
    EXPECT_EQ(brq_packet_kind(reply), k.kind) << brqtest::text(reply);
    if (k.kind == BRQ_PACKET_ERROR) {
      EXPECT_EQ(brq_packet_error_number(reply), 1);
    }
  }
}

TEST_F(BrqGdbserver, BadChecksumIsAnsweredWithANak) {
  brq_connection_set_retry_limits(c(), 2, 2);
  const std::string body = "qRcmd," + brqtest::hex("set debug 0");
  ASSERT_EQ(brq_packet_begin(c()), 0);
  std::string wrong = body + "#00";
  ASSERT_EQ(brq_packet_append(c(), wrong.data(), wrong.size(), BRQ_APPEND_RAW), 0);
  EXPECT_EQ(brq_send_packet(c()), BRQ_E_NAK);
  // The line stays in step: a well-formed packet is acknowledged and answered.
  EXPECT_EQ(brq_monitor_command_ok(c(), "set debug 0"), 0);
}

TEST_F(BrqGdbserver, RunLengthEncodedBinaryDataIsExpanded) {
  // Host file I/O works without a program; gdbserver compresses the zeros it reads from /dev/zero.
  std::string reply;
  ASSERT_EQ(exchange("vFile:open:" + brqtest::hex("/dev/zero") + ",0,0", reply), 0);
  ASSERT_EQ(reply.substr(0, 1), "F") << reply;
  std::string fd = reply.substr(1);
  ASSERT_EQ(exchange("vFile:pread:" + fd + ",c8,0", reply), 0);
  EXPECT_EQ(reply, "Fc8;" + std::string(200, '\0'));
  ASSERT_EQ(exchange("vFile:close:" + fd, reply), 0);
  EXPECT_EQ(reply, "F0");
}

// gdbserver unescapes the binary data of a vFile:pwrite packet and writes it to a file: every byte value, the
// four that need escaping among them, must reach the file as it was sent.
TEST_F(BrqGdbserver, EscapedBinaryDataArrivesAsSent) {
  char path[] = "/tmp/brq-escaped-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string data;
  for (int i = 0; i < 256; ++i) data += static_cast<char>(i);
  data += "}}##$$**";

  std::string reply;
  // Flags: write only, create, truncate; mode 0600.
  ASSERT_EQ(exchange("vFile:open:" + brqtest::hex(path) + ",601,180", reply), 0);
  ASSERT_EQ(reply.substr(0, 1), "F") << reply;
  const std::string file = reply.substr(1);
  const std::string head = "vFile:pwrite:" + file + ",0,";
  ASSERT_EQ(brq_packet_begin(c()), 0);
  ASSERT_EQ(brq_packet_append(c(), head.data(), head.size(), BRQ_APPEND_RAW), 0);
  ASSERT_EQ(brq_packet_append(c(), data.data(), data.size(), BRQ_APPEND_ESCAPED), 0);
  ASSERT_EQ(brq_packet_finish(c()), 0);
  ASSERT_EQ(brq_send_packet(c()), 0);
  brq_packet* written = nullptr;
  ASSERT_EQ(brq_receive_reply(c(), &written), 0);
  EXPECT_EQ(brqtest::text(written), "F108");  // 264 bytes, in hex
  ASSERT_EQ(exchange("vFile:close:" + file, reply), 0);
  EXPECT_EQ(reply, "F0");

  std::ifstream in(path, std::ios::binary);
  std::string arrived((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(path);
  EXPECT_EQ(arrived, data);
}

TEST_F(BrqGdbserver, UnknownPacketGetsAnEmptyReply) {
  std::string reply = "x";
  ASSERT_EQ(exchange("qNoSuchQuery", reply), 0);
  EXPECT_EQ(reply, "");
}

}  // namespace
