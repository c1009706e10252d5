// libbrq below the monitor commands: URLs, codecs, packet building and the receiving state machine. Received
// bytes are fed through the in-process "memory" transport, where the acknowledgement the client sends can be read
// back as the next lone '+' or '-'; built packets are read as the simulated server received them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "target.access/libbrq/brq.h"
#include "testing/debugserver/DebugServerSim.h"

namespace {

// Opens a connection for the test and closes it at the end of scope. open holds the result of
// brq_connection_open.
struct FramingConnection {
  brq_connection* c = nullptr;
  explicit FramingConnection(const char* url) { open = brq_connection_open(url, &c); }
  ~FramingConnection() { brq_connection_close(c); }
  int open;
};

// "$body#cc" with the checksum of the body as it goes on the wire.
std::string framed(const std::string& body) {
  // The checksum is the byte sum modulo 256 in two lower-case hex digits. For example, "OK" gives
  // 0x4F + 0x4B = 0x9A, so the frame is "$OK#9a".
  unsigned sum = 0;
  for (unsigned char ch : body) sum += ch;
  char tail[4];
  // Four characters: '#', two digits and the terminator.
  snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
  return "$" + body + tail;
}

// A port may be empty after the colon, and a '/' before the colon is tolerated. Ports above 65535,
// signs, letters, a missing "//" and a missing host are all rejected, and a rejected URL leaves
// url null.
TEST(BrqUrl, ParsesSchemeHostAndPort) {
  struct Case {
    const char* text;
    int rc;
    const char* scheme;
    const char* host;
    const char* port;
  } cases[] = {
      {"tcp://host:1234", 0, "tcp", "host", "1234"},
      {"tcp://host/:1234", 0, "tcp", "host", "1234"},
      {"tcp://host:", 0, "tcp", "host", ""},
      {"tcp://127.0.0.1:65535", 0, "tcp", "127.0.0.1", "65535"},
      {"memory", 0, "memory", nullptr, nullptr},
      {"tcp://host", BRQ_E_URL, nullptr, nullptr, nullptr},
      {"tcp:host:1", BRQ_E_URL, nullptr, nullptr, nullptr},
      {":x", BRQ_E_URL, nullptr, nullptr, nullptr},
      {"tcp://:1", BRQ_E_URL, nullptr, nullptr, nullptr},
      {"tcp://host:70000", BRQ_E_URL, nullptr, nullptr, nullptr},
      {"tcp://host:65536", BRQ_E_URL, nullptr, nullptr, nullptr},
      {"tcp://host:12a", BRQ_E_URL, nullptr, nullptr, nullptr},
      {"tcp://host:-1", BRQ_E_URL, nullptr, nullptr, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    brq_url* url = nullptr;
    ASSERT_EQ(brq_url_parse(k.text, &url), k.rc);
    if (k.rc) {
      EXPECT_EQ(url, nullptr);
      continue;
    }
    EXPECT_STREQ(url->scheme, k.scheme);
    EXPECT_STREQ(url->host, k.host);
    EXPECT_STREQ(url->port, k.port);
    brq_url_free(url);
  }
}

// "TCP" fails because scheme matching is case-sensitive. A host under ".invalid" never resolves,
// so that case reaches the connect step and fails there.
TEST(BrqUrl, TransportChoiceFollowsTheScheme) {
  struct Case {
    const char* url;
    int rc;
  } cases[] = {
      {"TCP://127.0.0.1:1", BRQ_E_SCHEME},
      {"udp://127.0.0.1:1", BRQ_E_SCHEME},
      {"tcp", BRQ_E_URL},                 // tcp needs host and port
      {"memory://127.0.0.1:1", BRQ_E_URL},  // memory takes neither
      {"memory", BRQ_OK},
      {"tcp://no-such-host.invalid:1", BRQ_E_CONNECT},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.url);
    FramingConnection c(k.url);
    EXPECT_EQ(c.open, k.rc);
    // The connection handle is set only when opening succeeds.
    EXPECT_EQ(c.c != nullptr, k.rc == BRQ_OK);
  }
}

// Each byte takes four characters: the ASCII codes of two hex digits. So "3166" is '1' and 'f',
// which is 0x1F. A length that is not a multiple of 4 fails.
TEST(BrqCodecs, DoubleHexDecoding) {
  struct Case {
    std::string text;
    int rc;
    std::vector<std::uint8_t> bytes;  // what is stored, also before a fault
  } cases[] = {
      {"3166", 0, {0x1F}},
      {"30304141", 0, {0x00, 0xAA}},
      {"3041", 0, {0x0A}},   // upper-case digits at both levels
      {"3130", 0, {0x10}},
      {"31", BRQ_E_HEX2, {}},
      {"31663", BRQ_E_HEX2, {}},
      {"3g66", BRQ_E_HEX2, {}},
      {"31663767", BRQ_E_HEX2, {0x1F}},  // 0x67 is 'g', not a hex digit
      {"3166zz00", BRQ_E_HEX2, {0x1F}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    // The output has one spare byte and is prefilled with 0xEE. Only the first k.bytes entries are
    // checked.
    std::vector<std::uint8_t> out(k.text.size() / 4 + 1, 0xEE);
    EXPECT_EQ(brq_hex2_decode(k.text.data(), k.text.size(), out.data()), k.rc);
    for (std::size_t i = 0; i < k.bytes.size(); ++i) EXPECT_EQ(out[i], k.bytes[i]);
  }
}

// Each append mode on the wire, as the simulated server received the packet. The mode is read bit by bit: hex
// before double hex before escaped.
TEST(BrqCodecs, AppendModesOnTheWire) {
  // The payload holds the four bytes that need escaping. Each is sent as '}' followed by the byte
  // XOR 0x20: '#' (0x23) becomes 0x03 and '}' (0x7D) becomes 0x5D. 'a' and 0x1F go out unchanged.
  const std::string payload = "#$*}a\x1f";
  const std::string hex = "23242a7d611f";
  const std::string doubleHex = "323332343261376436313166";
  struct Case {
    int mode;
    std::string wire;
  } cases[] = {
      {BRQ_APPEND_ESCAPED, "}\x03}\x04}\x0a}\x5d" "a\x1f"},
      {BRQ_APPEND_HEX, hex},
      {BRQ_APPEND_HEX2, doubleHex},
      {BRQ_APPEND_HEX | BRQ_APPEND_ESCAPED, hex},
      {BRQ_APPEND_HEX | BRQ_APPEND_HEX2, hex},
      {BRQ_APPEND_HEX2 | BRQ_APPEND_ESCAPED, doubleHex},
  };
  // Each reply is read before the next packet is built, which keeps the line in step. The
  // simulator records every packet it receives.
  debugserver::DebugServerSim server;
  FramingConnection c(server.url().c_str());
  ASSERT_EQ(c.open, 0);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mode);
    ASSERT_EQ(brq_packet_begin(c.c), 0);
    ASSERT_EQ(brq_packet_append(c.c, "vT:", 3, BRQ_APPEND_RAW), 0);
    ASSERT_EQ(brq_packet_append(c.c, payload.data(), payload.size(), k.mode), 0);
    ASSERT_EQ(brq_packet_finish(c.c), 0);
    ASSERT_EQ(brq_send_packet(c.c), 0);
    brq_packet* reply = nullptr;
    ASSERT_EQ(brq_receive_reply(c.c, &reply), 0);
    EXPECT_EQ(server.packets().back(), framed("vT:" + k.wire));
  }
}

// Long texts are decoded many characters at a time: every byte value, both cases at both levels, and a fault at any
// place of a block stores the bytes before it and fails.
TEST(BrqCodecs, LongDoubleHexTexts) {
  std::string text;
  std::vector<std::uint8_t> bytes;
  // Builds 300 bytes of the form i*37+11 modulo 256. The inner digits are upper case when i%3 is 0
  // and the outer digits when i%2 is 0. For example, i = 1 gives 0x30, inner "30", outer "3330".
  for (int i = 0; i < 300; ++i) {
    const auto byte = static_cast<std::uint8_t>(i * 37 + 11);
    char inner[3], outer[5];
    std::snprintf(inner, sizeof inner, i % 3 ? "%02x" : "%02X", byte);
    std::snprintf(outer, sizeof outer, i % 2 ? "%02x%02x" : "%02X%02X", inner[0], inner[1]);
    text += outer;
    bytes.push_back(byte);
  }
  std::vector<std::uint8_t> out(bytes.size(), 0xEE);
  ASSERT_EQ(brq_hex2_decode(text.data(), text.size(), out.data()), 0);
  EXPECT_EQ(out, bytes);
  // bad/4 is the number of whole groups before the fault, and those bytes must be stored. Position
  // 1001 gives 250 bytes.
  for (std::size_t bad : {std::size_t(0), std::size_t(5), std::size_t(31), std::size_t(64), std::size_t(1001)}) {
    // Each character lies just outside a digit range ('/' before '0', ':' after '9', '@' before
    // 'A', 'G' after 'F', '`' before 'a', 'g' after 'f'), plus one high byte.
    for (char c : {'g', '/', ':', '@', 'G', '`', '\x80'}) {
      std::string broken = text;
      broken[bad] = c;
      std::vector<std::uint8_t> got(bytes.size(), 0xEE);
      EXPECT_EQ(brq_hex2_decode(broken.data(), broken.size(), got.data()), BRQ_E_HEX2) << bad << " " << c;
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(bad / 4), bytes.begin())) << bad;
    }
  }
}

TEST(BrqCodecs, FormatGrowsPastItsFirstBuffer) {
  std::string longText(300, 'x');
  // The returned count excludes the terminator and equals the argument length plus 2. The 126- and
  // 127-character arguments give 128- and 129-character results.
  for (const std::string& arg : {std::string("ab"), std::string(126, 'y'), std::string(127, 'y'), longText}) {
    char* text = nullptr;
    int n = brq_format(&text, "<%s>", arg.c_str());
    ASSERT_EQ(n, static_cast<int>(arg.size() + 2));
    EXPECT_EQ(std::string(text), "<" + arg + ">");
    brq_free(text);
  }
}

// One received byte sequence per row: result, packet body, kind, error number and the acknowledgement sent.
TEST(BrqPacket, ReceivingStateMachine) {
  // An error number of -1 means "not an error reply". "$E05#aa" sums 0x45 + 0x30 + 0x35 = 0xAA.
  // Only 'E' followed by two decimal digits is an error reply, and only exactly "OK" is an OK
  // reply. A failed checksum is answered with '-'; a framing fault sends no acknowledgement. In
  // the run-length cases the count character minus 29 gives the number of repeats: '!' (33) gives
  // 4 more, and 0x1D gives none, which is refused.
  struct Case {
    const char* name;
    std::string input;
    int rc;
    std::string body;
    uint32_t kind;
    int32_t error;
    std::string ack;
  } cases[] = {
      {"ok", "$OK#9a", 0, "OK", BRQ_PACKET_OK, -1, "+"},
      {"ok upper-case checksum", "$OK#9A", 0, "OK", BRQ_PACKET_OK, -1, "+"},
      {"bad checksum", "$OK#9b", BRQ_E_NAK, "", 0, -1, "-"},
      {"error reply", "$E05#aa", 0, "E05", BRQ_PACKET_ERROR, 5, "+"},
      {"error 99", framed("E99"), 0, "E99", BRQ_PACKET_ERROR, 99, "+"},
      {"two-byte E is data", framed("E5"), 0, "E5", BRQ_PACKET_DATA, -1, "+"},
      {"hex error is data", framed("E0A"), 0, "E0A", BRQ_PACKET_DATA, -1, "+"},
      {"OK plus is data", framed("OKK"), 0, "OKK", BRQ_PACKET_DATA, -1, "+"},
      {"escape", "$}]#da", 0, "}", BRQ_PACKET_DATA, -1, "+"},
      {"escaped star is data", framed("a}\x0a"), 0, "a*", BRQ_PACKET_DATA, -1, "+"},
      {"restart on $", "$abc$OK#9a", 0, "OK", BRQ_PACKET_OK, -1, "+"},
      {"restart inside checksum", "$abc#1$OK#9a", 0, "OK", BRQ_PACKET_OK, -1, "+"},
      {"stray bytes", "noise\r\n$OK#9a", 0, "OK", BRQ_PACKET_OK, -1, "+"},
      {"lone plus", "+", 0, "+", BRQ_PACKET_ACK, -1, ""},
      {"lone minus", "-", 0, "-", BRQ_PACKET_NAK, -1, ""},
      {"bad first checksum digit", "$OK#x9", BRQ_E_FRAMING, "", 0, -1, ""},
      {"bad second checksum digit", "$OK#9x", BRQ_E_FRAMING, "", 0, -1, ""},
      // Run-length encoding: "0*\"" is '0' and 34 - 29 = 5 more.
      {"run length", framed("0*\""), 0, "000000", BRQ_PACKET_DATA, -1, "+"},
      {"run length twice", framed("ab*!c*\x1e"), 0, "abbbbbcc", BRQ_PACKET_DATA, -1, "+"},
      {"run length of an escaped byte", framed("}]*!"), 0, "}]]]]", BRQ_PACKET_DATA, -1, "+"},
      {"run length without a byte", framed("*!"), BRQ_E_FRAMING, "", 0, -1, ""},
      {"run length count too small", framed("a*\x1d"), BRQ_E_FRAMING, "", 0, -1, ""},
      {"truncated", "$OK", BRQ_E_RECEIVE, "", 0, -1, ""},
  };
  // Every case uses a fresh memory connection, because its loopback holds everything sent on it.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FramingConnection c("memory");
    ASSERT_EQ(c.open, 0);
    // The raw bytes go into the loopback and are read back as if they came from a peer.
    ASSERT_EQ(brq_connection_send_raw(c.c, k.input.data(), k.input.size()), 0);
    ASSERT_EQ(brq_receive_packet(c.c), k.rc);
    // The test reads p again after the next receive, so it relies on the connection refilling one
    // packet object.
    brq_packet* p = brq_received_packet(c.c);
    if (k.rc == 0) {
      EXPECT_EQ(std::string(brq_packet_data(p), brq_packet_length(p)), k.body);
      EXPECT_EQ(brq_packet_kind(p), k.kind);
      EXPECT_EQ(brq_packet_error_number(p), k.error);
    }
    // The acknowledgement went back into the loopback and arrives as the next lone '+' or '-'.
    if (!k.ack.empty()) {
      ASSERT_EQ(brq_receive_packet(c.c), 0);
      EXPECT_EQ(std::string(brq_packet_data(p), brq_packet_length(p)), k.ack);
    }
    EXPECT_EQ(brq_receive_packet(c.c), BRQ_E_RECEIVE);  // nothing else was sent
  }
}

TEST(BrqPacket, StrayBytesBeforeAPacketAreLimited) {
  // Exactly 8192 stray bytes are skipped; one more is a framing error.
  for (int stray : {8192, 8193}) {
    FramingConnection c("memory");
    std::string input = std::string(static_cast<size_t>(stray), 'x') + "$OK#9a";
    ASSERT_EQ(brq_connection_send_raw(c.c, input.data(), input.size()), 0);
    EXPECT_EQ(brq_receive_packet(c.c), stray == 8192 ? 0 : BRQ_E_FRAMING) << stray;
  }
}

TEST(BrqPacket, ReceivedPacketsAreCapped) {
  // A body of exactly BRQ_MAX_PACKET_SIZE bytes is accepted, and one byte more gives
  // BRQ_E_CAPACITY.
  for (size_t size : {size_t{BRQ_MAX_PACKET_SIZE}, size_t{BRQ_MAX_PACKET_SIZE} + 1}) {
    FramingConnection c("memory");
    std::string input = framed(std::string(size, 'a'));
    ASSERT_EQ(brq_connection_send_raw(c.c, input.data(), input.size()), 0);
    EXPECT_EQ(brq_receive_packet(c.c), size == BRQ_MAX_PACKET_SIZE ? 0 : BRQ_E_CAPACITY) << size;
    // A run length that would expand past the cap is refused the same way.
  }
  FramingConnection c("memory");
  std::string body;
  // 20000 groups expand to 1,960,000 bytes from only 60,000 on the wire.
  for (int i = 0; i < 20000; ++i) body += "a*~";  // 98 characters each
  std::string input = framed(body);
  ASSERT_EQ(brq_connection_send_raw(c.c, input.data(), input.size()), 0);
  EXPECT_EQ(brq_receive_packet(c.c), BRQ_E_CAPACITY);
}

// Bodies that start with 'O', including a lone "O", are skipped as console output. A bad checksum
// is answered with a NAK and the next packet is read.
TEST(BrqPacket, ReplyWaitSkipsConsoleOutputAndRetriesBadChecksums) {
  struct Case {
    const char* name;
    std::string input;
    int rc;
    std::string body;
  } cases[] = {
      {"console output then OK", framed("O48690a") + "$OK#9a", 0, "OK"},
      {"two console packets", framed("O41") + framed("O42") + framed("E01"), 0, "E01"},
      {"bad checksum then OK", "$OK#9b$OK#9a", 0, "OK"},
      {"lone O is console output", framed("O") + framed("1234"), 0, "1234"},
      {"empty reply", framed(""), 0, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    FramingConnection c("memory");
    ASSERT_EQ(brq_connection_send_raw(c.c, k.input.data(), k.input.size()), 0);
    brq_packet* reply = nullptr;
    ASSERT_EQ(brq_receive_reply(c.c, &reply), k.rc);
    EXPECT_EQ(std::string(brq_packet_data(reply), brq_packet_length(reply)), k.body);
  }
}

// With both limits at 3, three bad checksums in a row end the wait with BRQ_E_NAK, although a good
// packet follows them.
TEST(BrqPacket, ReplyWaitGivesUpAfterTheRetryLimit) {
  FramingConnection c("memory");
  brq_connection_set_retry_limits(c.c, 3, 3);
  std::string input = "$OK#00$OK#00$OK#00$OK#9a";
  ASSERT_EQ(brq_connection_send_raw(c.c, input.data(), input.size()), 0);
  brq_packet* reply = nullptr;
  EXPECT_EQ(brq_receive_reply(c.c, &reply), BRQ_E_NAK);
}

}  // namespace
