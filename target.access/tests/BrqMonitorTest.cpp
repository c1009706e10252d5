// libbrq's contexts and monitor commands against the simulated debug server: the exact command texts, the
// double-hex data in both directions, the reply rules and the injected faults.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BrqTestSupport.h"
#include "testing/debugserver/DebugServerSim.h"

namespace {

using brqtest::Connection;
using debugserver::Access;
using debugserver::DebugServerSim;
using Bytes = std::vector<std::uint8_t>;

// Wraps brq_context_create and keeps its return code in rc instead of asserting, so tests can
// create contexts that must be refused. c starts as nullptr so the destructor always passes a
// defined pointer, even when creation did not set it.
struct Context {
  brq_context* c = nullptr;
  Context(const char* connection, const char* soc, int mode, const char* core) {
    rc = brq_context_create(connection, soc, mode, core, &c);
  }
  ~Context() { brq_context_free(c); }
  int rc;
};

std::string id(const brq_context* c) {
  char* text = brq_context_id(c);
  std::string out = text ? text : "<none>";
  brq_free(text);
  return out;
}

// The identifier is ":connection:soc:core". Mode 1 appends "-sim" to the soc name and mode 2
// appends "-emu". Modes 3, 0 and 7 all leave it plain, so any other value falls back to the plain
// form. Each case also checks that a clone keeps the same identifier and compares equal.
TEST(BrqContext, IdentifiersFollowTheMode) {
  struct Case {
    int mode;
    const char* id;
  } cases[] = {{3, ":c0:s:k"}, {1, ":c0:s-sim:k"}, {2, ":c0:s-emu:k"}, {0, ":c0:s:k"}, {7, ":c0:s:k"}};
  for (const auto& k : cases) {
    Context context("c0", "s", k.mode, "k");
    ASSERT_EQ(context.rc, 0);
    EXPECT_EQ(id(context.c), k.id) << k.mode;
    // The clone must carry the mode as well as the names, which the identifier check on it shows.
    brq_context* copy = brq_context_clone(context.c);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(id(copy), k.id);
    EXPECT_TRUE(brq_context_equals(context.c, copy));
    brq_context_free(copy);
  }
  // a and b differ only in mode, and a and c differ only in core; each difference alone must make
  // equals false.
  Context a("c0", "s", 1, "k"), b("c0", "s", 2, "k"), c("c0", "s", 1, "k2");
  EXPECT_FALSE(brq_context_equals(a.c, b.c));
  EXPECT_FALSE(brq_context_equals(a.c, c.c));
}

// Names spliced into command texts may not change the command: no blanks, no control characters, not empty.
TEST(BrqContext, NamesThatWouldChangeTheCommandAreRefused) {
  // Each bad name is tried in each of the three positions: empty, an inner space, a tab, a
  // newline, the DEL byte and a leading blank.
  const char* bad[] = {"", "a b", "a\tb", "a\nb", "a\x7f", " a"};
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    // The temporary Context is created and freed inside the expression, and only its rc is
    // compared.
    EXPECT_EQ(Context(name, "s", 3, "k").rc, BRQ_E_CONTEXT);
    EXPECT_EQ(Context("c", name, 3, "k").rc, BRQ_E_CONTEXT);
    EXPECT_EQ(Context("c", "s", 3, name).rc, BRQ_E_CONTEXT);
  }
  // Memory-space names pass the same check in reads and writes, after a valid context has already
  // been connected.
  DebugServerSim server;
  Connection c(server.url());
  Context context("c0", "s", 3, "k");
  ASSERT_EQ(brq_context_connect(c.c, context.c), 0);
  // Four bytes fit the size 4 by count 1 that each call asks for, so a failure can only come from
  // the space name.
  std::uint8_t data[4] = {};
  for (const char* name : bad) {
    EXPECT_EQ(brq_mem_read(c.c, context.c, 0, name, 4, 1, data), BRQ_E_CONTEXT);
    EXPECT_EQ(brq_mem_write(c.c, context.c, 0, name, 4, 1, data), BRQ_E_CONTEXT);
  }
  EXPECT_EQ(server.commands().size(), 2u);  // nothing went out after connecting
}

// Members are built in declaration order. The server comes first because the connection is opened
// from server.url(), and the context is created after that. SetUp then leaves every test with
// exactly two commands already in the server log: the current-context command and the connect
// command.
class BrqMonitor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(connection.open, 0);
    brq_connection_set_timeout(connection.c, 10000);
    ASSERT_EQ(context.rc, 0);
    ASSERT_EQ(brq_context_connect(connection.c, context.c), 0);
  }
  // Returns an empty string when nothing has been logged, so a comparison fails cleanly instead of
  // calling back() on an empty vector.
  std::string lastCommand() const {
    auto all = server.commands();
    return all.empty() ? std::string() : all.back();
  }

  DebugServerSim server;
  Connection connection{server.url()};
  Context context{"c0", "soc", 3, "core"};
};

// Connecting must send exactly two monitor commands, in this order. The simulator's state must
// then show that context as current and connected.
TEST_F(BrqMonitor, ConnectingSendsCurrentContextThenConnect) {
  EXPECT_EQ(server.commands(), (std::vector<std::string>{"ctx set current :c0:soc:core", "ctx connect"}));
  EXPECT_EQ(server.currentContext(), ":c0:soc:core");
  EXPECT_TRUE(server.contextConnected());
}

// One row per command: the call, the text the server must see, and the data it must return or receive.
TEST_F(BrqMonitor, CommandTextsAndDataInBothDirections) {
  // Each space keeps its own bytes, and reads at any address inside a stored block return from it.
  // The second row reads 3 single bytes from 0x1001 and gets 22 33 44.
  server.setMemory("AXI", 0x1000, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
  server.setMemory("APB", 0xffffffff00001000ull, {0xde, 0xad});
  // Queued piped-read values come back least significant byte first. 0x04030201 and 0x08070605
  // yield bytes 01 through 08 in the read-piped row below.
  server.queueMemoryReads("AXI", 0x2000, {0x04030201, 0x08070605});
  // A plain register read returns the value most significant byte first. 0x12345678 yields 12 34
  // 56 78, and the 8-byte value yields 01 through 08.
  server.setRegister(0x80000004, 0x12345678);
  server.setRegister(0x10004, 0x0102030405060708ull);
  server.queueRegisterReads(0x10010, {0xA1A2A3A4, 0xB1B2B3B4});

  struct Case {
    const char* text;
    // Each row's call takes the connection, the context and the output buffer, and returns the
    // library's code.
    std::function<int(brq_connection*, brq_context*, std::uint8_t*)> call;
    Bytes read;  // bytes handed back, in the order the server sent them
  } cases[] = {
      {"mem read :c0:soc:core 0x1000 4 AXI 2",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_mem_read(n, x, 0x1000, "AXI", 4, 2, o); },
       {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
      {"mem read :c0:soc:core 0x1001 1 AXI 3",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_mem_read(n, x, 0x1001, "AXI", 1, 3, o); },
       {0x22, 0x33, 0x44}},
      {"mem read :c0:soc:core 0xffffffff00001000 2 APB 1",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) {
         // The full 64-bit address must appear in the command text, so addresses above 32 bits are
         // not cut.
         return brq_mem_read(n, x, 0xffffffff00001000ull, "APB", 2, 1, o);
       },
       {0xde, 0xad}},
      {"mem read-piped :c0:soc:core 0x2000 4 AXI 2",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) {
         // The piped memory read keeps the argument order of "mem read" and only changes the verb.
         return brq_mem_read_piped(n, x, 0x2000, "AXI", 4, 2, o);
       },
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
      {"reg read :c0:soc:core 0x80000004 4",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_reg_read(n, x, 0x80000004, 4, o); },
       {0x12, 0x34, 0x56, 0x78}},
      {"reg read :c0:soc:core 0x10004 8",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_reg_read(n, x, 0x10004, 8, o); },
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
      {"reg read-piped :c0:soc:core 0x10010 4 2",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_reg_read_piped(n, x, 0x10010, 4, 2, o); },
       {0xA4, 0xA3, 0xA2, 0xA1, 0xB4, 0xB3, 0xB2, 0xB1}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    // The buffer is 4 bytes longer than the expected reply and filled with 0xEE. Any write past
    // the requested length would change out[k.read.size()].
    Bytes out(k.read.size() + 4, 0xEE);
    ASSERT_EQ(k.call(connection.c, context.c, out.data()), 0);
    EXPECT_EQ(lastCommand(), k.text);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(k.read.size())), k.read);
    EXPECT_EQ(out[k.read.size()], 0xEE);  // nothing written past the requested bytes
  }

  // Four bytes times count 2 give 8 bytes, sent as 16 plain hex characters. The count is not
  // written in the command; it follows from the data length.
  const Bytes memory = {0x01, 0x02, 0x03, 0x04, 0xff, 0x00, 0x7d, 0x23};
  ASSERT_EQ(brq_mem_write(connection.c, context.c, 0x100, "AXI", 4, 2, memory.data()), 0);
  EXPECT_EQ(lastCommand(), "mem write :c0:soc:core 0x100 4 AXI 01020304ff007d23");
  const Bytes value = {0xc5, 0xac, 0xce, 0x55};
  // The register write sends its width and the value bytes in buffer order, c5 ac ce 55.
  ASSERT_EQ(brq_reg_write(connection.c, context.c, 0x80000000, 4, value.data()), 0);
  EXPECT_EQ(lastCommand(), "reg write :c0:soc:core 0x80000000 4 c5acce55");
  // The simulator logs each write with its kind, its space (empty for registers), address, size
  // and bytes, so both writes must arrive decoded exactly as given.
  EXPECT_EQ(server.writes(), (std::vector<Access>{{Access::Memory, "AXI", 0x100, 4, memory},
                                                   {Access::Register, "", 0x80000000, 4, value}}));
  // The first byte of the written buffer becomes the most significant byte of the stored register,
  // the same order that reg read returns.
  EXPECT_EQ(server.registerValue(0x80000000), 0xc5acce55u);

  // brq_monitor_command hands back the raw reply packet. text() compares its bytes as received, so
  // the expected reply is the hex of the newline-separated list of spaces.
  brq_packet* reply = nullptr;
  ASSERT_EQ(brq_monitor_command(connection.c, "mem list-ms", &reply), 0);
  EXPECT_EQ(brqtest::text(reply), brqtest::hex("DAPv6_DM_APB\nAXI\nAPB\n"));
}

// Replies that do not fit the command: -300, or the decoder's -2 with the bytes before the fault kept.
TEST_F(BrqMonitor, RepliesMustFitTheCommand) {
  // Four characters stand for each byte here, so 4 bytes take 16 characters.
  const std::string eight = "3131323233333434";  // 11 22 33 44 as double hex
  // Worked sizes: a 4 x 2 memory read needs 8 x 4 = 32 characters, and 16 + 15 = 31 is refused. A
  // register read adds the 4-character prefix, so 4 bytes need 20 characters. A piped read of 4 x
  // 2 needs 4 + 32 = 36, and 4 + 16 + 12 = 32 is refused.
  struct Case {
    const char* name;
    std::string reply;
    std::function<int(brq_connection*, brq_context*, std::uint8_t*)> call;
    int rc;
    Bytes kept;
  } cases[] = {
      {"read of 8 bytes needs 32 characters", eight + eight.substr(0, 15),
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_mem_read(n, x, 0, "AXI", 4, 2, o); },
       BRQ_E_REPLY, {}},
      {"longer reply is cut", eight + "ffff",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_mem_read(n, x, 0, "AXI", 4, 1, o); }, 0,
       {0x11, 0x22, 0x33, 0x44}},
      {"error reply to a read", "E05",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_mem_read(n, x, 0, "AXI", 1, 1, o); },
       BRQ_E_REPLY, {}},
      {"OK to a read", "OK",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_mem_read(n, x, 0, "AXI", 1, 1, o); },
       BRQ_E_REPLY, {}},
      {"malformed double hex", "31313232zz333434",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_mem_read(n, x, 0, "AXI", 4, 1, o); },
       BRQ_E_HEX2, {0x11, 0x22}},
      {"register reply skips its prefix", "3078" + eight,
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_reg_read(n, x, 0, 4, o); }, 0,
       {0x11, 0x22, 0x33, 0x44}},
      {"register read needs 20 characters", "3078" + eight.substr(0, 15),
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_reg_read(n, x, 0, 4, o); }, BRQ_E_REPLY,
       {}},
      {"piped register read needs 4 + 4 x size x count", "3078" + eight + eight.substr(0, 12),
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_reg_read_piped(n, x, 0, 4, 2, o); },
       BRQ_E_REPLY, {}},
      {"write needs OK", "E01",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_mem_write(n, x, 0, "AXI", 1, 1, o); },
       BRQ_E_REPLY, {}},
      {"register write needs OK", "",
       [](brq_connection* n, brq_context* x, std::uint8_t* o) { return brq_reg_write(n, x, 0, 4, o); }, BRQ_E_REPLY,
       {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Each row replaces the reply to its own call only.
    server.replaceNextReply(k.reply);
    // The buffer starts zeroed. Only the bytes listed in kept are checked, so rows with an empty
    // kept list check nothing about out.
    Bytes out(8, 0);
    EXPECT_EQ(k.call(connection.c, context.c, out.data()), k.rc);
    // In the malformed row, the two pairs before "zz" are still decoded into out[0] and out[1],
    // even though the call fails with BRQ_E_HEX2.
    for (size_t i = 0; i < k.kept.size(); ++i) EXPECT_EQ(out[i], k.kept[i]) << i;
  }
  // brq_monitor_command_ok accepts nothing but an "OK" reply. The simulator's answer to an unknown
  // command must therefore yield BRQ_E_REPLY.
  EXPECT_EQ(brq_monitor_command_ok(connection.c, "no such command"), BRQ_E_REPLY);
}

// Each injected fault and the code it gives; after it the connection goes on working where the line survived.
TEST_F(BrqMonitor, InjectedFaultsGiveTheirCodes) {
  struct Case {
    const char* name;
    std::function<void(DebugServerSim&)> inject;
    int rc;
    bool usableAfter;
  } cases[] = {
      {"two NAKs are retried", [](DebugServerSim& s) { s.nakNextPackets(2); }, 0, true},
      {"NAKs beyond the retry limit", [](DebugServerSim& s) { s.nakNextPackets(3); }, BRQ_E_NAK, true},
      {"bad reply checksum is asked again", [](DebugServerSim& s) { s.corruptNextReplies(2); }, 0, true},
      {"bad reply checksums beyond the limit", [](DebugServerSim& s) { s.corruptNextReplies(5); }, BRQ_E_NAK, false},
      {"stray bytes before the reply", [](DebugServerSim& s) { s.sendBeforeNextReply("garbage\r\n"); }, 0, true},
      {"too many stray bytes", [](DebugServerSim& s) { s.sendBeforeNextReply(std::string(8193, 'x')); },
       BRQ_E_FRAMING, false},
      {"console output before the reply", [](DebugServerSim& s) { s.consoleOutputBeforeNextReply("busy\n"); }, 0,
       true},
      {"silence", [](DebugServerSim& s) { s.silenceInsteadOfNextReply(); }, BRQ_E_TIMEOUT, true},
      {"early close", [](DebugServerSim& s) { s.closeInsteadOfNextReply(); }, BRQ_E_CLOSED, false},
  };
  // Each row gets a new simulator and connection, so a fault that kills the line cannot affect
  // later rows. The fixture's context object is reused and connected again on the new line.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    DebugServerSim s;
    s.setMemory("AXI", 0, {0xab});
    Connection c(s.url());
    ASSERT_EQ(c.open, 0);
    // With both limits at 3: two NAKs still succeed and three give BRQ_E_NAK. Two corrupted
    // replies are recovered, but five are not.
    brq_connection_set_retry_limits(c.c, 3, 3);
    // Long enough that a loaded machine never turns a late reply into a timeout; the silent case still ends.
    brq_connection_set_timeout(c.c, 1500);
    // The context is connected before the fault is injected, so the fault hits the read and not
    // the connect commands.
    ASSERT_EQ(brq_context_connect(c.c, context.c), 0);
    k.inject(s);
    std::uint8_t byte = 0;
    // In the stray-bytes rows, the nine bytes of "garbage\r\n" are skipped, while 8193 stray bytes
    // give BRQ_E_FRAMING.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(brq_mem_read(c.c, context.c, 0, "AXI", 1, 1, &byte), k.rc);
    // Bounded: a stalled peer ends the read after the retries, whatever the load (a hang would never return).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // The byte is compared only when the read succeeded, because failing rows leave it untouched
    // at 0.
    if (k.rc == 0) {
      EXPECT_EQ(byte, 0xab);
    }
    // Rows that closed the line, overflowed framing or exhausted checksum retries are not tried
    // again. The others must answer a second read correctly.
    if (k.usableAfter) {
      byte = 0;
      EXPECT_EQ(brq_mem_read(c.c, context.c, 0, "AXI", 1, 1, &byte), 0);
      EXPECT_EQ(byte, 0xab);
    }
  }
}

// The fixture uses the default retry limit, and two NAKs still end in success.
TEST_F(BrqMonitor, NaksAreRetransmittedTheSamePacket) {
  server.nakNextPackets(2);
  ASSERT_EQ(brq_monitor_command_ok(connection.c, "ctx connect"), 0);
  auto packets = server.packets();
  ASSERT_GE(packets.size(), 3u);
  // A monitor command goes out as "qRcmd," followed by its text in hex, framed with the checksum.
  const std::string expected = brqtest::framed("qRcmd," + brqtest::hex("ctx connect"));
  // The last three packets are the original and its two retransmissions, and each must match it
  // byte for byte.
  EXPECT_EQ(packets[packets.size() - 1], expected);
  EXPECT_EQ(packets[packets.size() - 2], expected);
  EXPECT_EQ(packets[packets.size() - 3], expected);

  // A server that never stops asking for the packet again: the default limit ends it.
  server.nakNextPackets(1000);
  // Only packets sent after this point are counted, so earlier traffic cannot hide an extra send.
  const size_t before = server.packets().size();
  EXPECT_EQ(brq_monitor_command_ok(connection.c, "ctx connect"), BRQ_E_NAK);
  // Waiting makes sure the server has logged everything. The exact count then shows that
  // BRQ_DEFAULT_RETRY_LIMIT counts every transmission, including the first, and nothing more goes
  // out.
  ASSERT_TRUE(server.waitForPackets(before + BRQ_DEFAULT_RETRY_LIMIT, 20000));
  EXPECT_EQ(server.packets().size(), before + BRQ_DEFAULT_RETRY_LIMIT);
}

TEST_F(BrqMonitor, AClosedPeerGivesCodesNotSignals) {
  server.closeInsteadOfNextReply();
  // The server closes instead of replying, so the reply wait ends with BRQ_E_CLOSED.
  EXPECT_EQ(brq_monitor_command_ok(connection.c, "ctx connect"), BRQ_E_CLOSED);
  // The socket is gone: sending again reports it.
  EXPECT_EQ(brq_monitor_command_ok(connection.c, "ctx connect"), BRQ_E_SEND);

  // A peer that has hung up while nothing was being received: the first send draws a reset, the next one fails
  // with a broken pipe, which must come back as a code instead of SIGPIPE ending the process.
  Connection other(server.url());
  ASSERT_EQ(other.open, 0);
  server.closeInsteadOfNextReply();
  // The packet is built by hand: begin, append the 8 bytes as given with BRQ_APPEND_RAW, finish,
  // then send. No reply is waited for.
  ASSERT_EQ(brq_packet_begin(other.c), 0);
  ASSERT_EQ(brq_packet_append(other.c, "qRcmd,00", 8, BRQ_APPEND_RAW), 0);
  ASSERT_EQ(brq_packet_finish(other.c), 0);
  ASSERT_EQ(brq_send_packet(other.c), 0);  // acknowledged, then the server hangs up
  int rc = 0;
  // Up to 100 single-byte sends, 5 ms apart, until one fails. The first one may still be accepted
  // locally before the reset arrives.
  for (int i = 0; i < 100 && rc == 0; ++i) {
    rc = brq_connection_send_raw(other.c, "+", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(rc, BRQ_E_SEND);
}

// The simulator run-length encodes its replies, and the library must expand them before double-hex
// decoding.
TEST_F(BrqMonitor, RunLengthEncodedRepliesAreExpanded) {
  server.setRunLengthEncoding(true);
  Bytes pattern(64, 0x33);  // "33" per byte, "3333" in double hex: one long run on the wire
  // The zero at index 10 splits the run in two, so expansion must resume correctly after a break.
  pattern[10] = 0x00;
  server.setMemory("AXI", 0x40, pattern);
  Bytes out(64, 0);
  // 4 x 16 = 64 bytes, the whole pattern.
  ASSERT_EQ(brq_mem_read(connection.c, context.c, 0x40, "AXI", 4, 16, out.data()), 0);
  EXPECT_EQ(out, pattern);
}

// A simulator that has just been created and destroyed leaves a port with no listener, so opening
// it must give BRQ_E_CONNECT.
TEST(BrqConnection, UnreachableServerFailsAtOnce) {
  DebugServerSim* probe = new DebugServerSim();
  std::string url = probe->url();
  delete probe;  // nothing listens on the port any more
  Connection c(url);
  EXPECT_EQ(c.open, BRQ_E_CONNECT);
}

}  // namespace
