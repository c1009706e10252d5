// Message conversion and whole-message I/O of the target-agent protocol, checked against wire bytes written by hand
// from the protocol's field tables.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "target.agent/user/communication.h"
#include "target.agent/user/tests/AgentDouble.h"

using agenttest::Bytes;
using agenttest::hex;

namespace {

// Frees with free, matching the malloc'd buffers that conversion and build_status_reply return.
struct Freed {
  std::uint8_t* p = nullptr;
  ~Freed() { std::free(p); }
};

// Host form of a memory access (type 0).
Bytes hostMemory(std::uint8_t operation, std::uint8_t code, std::uint64_t address, std::uint64_t data) {
  // 4 prefix bytes plus 19 counted. The length is in host order, operation at 5, width code at 6,
  // address at 7 and data at 15.
  Bytes m(23, 0);
  agent::putLength(m.data(), 19);
  m[4] = 0;
  m[5] = operation;
  m[6] = code;
  agent::putField64(m.data(), 7, address);
  agent::putField64(m.data(), 15, data);
  return m;
}

// The size comes from the host-form length, because the wire copy's length is swapped. An empty
// result means the conversion failed.
Bytes toWire(Bytes host) {
  Freed out;
  EXPECT_EQ(0, htonm(host.data(), &out.p));
  if (!out.p) return {};
  return Bytes(out.p, out.p + agent::messageLength(host.data()) + 4);
}

TEST(AgentProtocol, MemoryWriteOnTheWire) {
  // The width code passes through unchanged, and address and data become big-endian.
  EXPECT_EQ(hex("00 00 00 13 00 01 02 00 00 00 00 00 00 10 00 00 00 00 00 12 34 56 78"),
            toWire(hostMemory(1, 2, 0x1000, 0x12345678)));
}

TEST(AgentProtocol, RegisterReadOnTheWire) {
  Bytes m(17, 0);
  agent::putLength(m.data(), 13);
  m[4] = 1;
  // The zero operation and value stay zero on the wire, and the name "ab" with its NUL passes
  // unchanged.
  std::memcpy(&m[14], "ab", 3);
  EXPECT_EQ(hex("00 00 00 0D 01 00 00 00 00 00 00 00 00 00 61 62 00"), toWire(m));
}

TEST(AgentProtocol, FailureStatusCarriesTextAndNul) {
  std::uint8_t* buffer = nullptr;
  std::size_t size = 0;
  // A null buffer with size 0 makes the reply allocate exactly what it needs and report that size.
  ASSERT_EQ(0, build_status_reply(&buffer, &size, "Out of memory"));
  Freed owned{buffer};
  Bytes wire = toWire(Bytes(buffer, buffer + size));
  EXPECT_EQ(agenttest::failureStatus("Out of memory"), wire);
  // 16 is 2 fixed bytes plus 13 characters plus the NUL.
  EXPECT_EQ(16u, wire[3]);
  EXPECT_EQ(0u, wire.back());
}

TEST(AgentProtocol, DdrElementsAreReversedByWidth) {
  Bytes m(23 + 8, 0);
  agent::putLength(m.data(), 27);
  m[4] = 3;
  m[5] = 1;
  // Count 8 at offset 6, address at 14, width 4 at 22 and data from 23.
  agent::putField64(m.data(), 6, 8);
  agent::putField64(m.data(), 14, 0x80000000);
  m[22] = 4;
  const std::uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(&m[23], data, 8);
  // The count and address turn big-endian, and each 4-byte element is reversed on its own.
  EXPECT_EQ(hex("00 00 00 1B 03 01 00 00 00 00 00 00 00 08 00 00 00 00 80 00 00 00 04 04 03 02 01 08 07 06 05"),
            toWire(m));
  // And back: the host form is restored.
  Bytes wire = toWire(m);
  Freed host;
  ASSERT_EQ(0, ntohm(wire.data(), &host.p));
  EXPECT_EQ(m, Bytes(host.p, host.p + m.size()));
}

// Wire messages that must be refused with -22, and never read past their end.
TEST(AgentProtocol, MalformedWireMessagesAreRefused) {
  // Each case breaks one rule of the shape check; "length above the cap" declares 0x10014 bytes.
  struct Case {
    const char* what;
    const char* bytes;
  } cases[] = {
      {"length 2 with type 0", "00 00 00 02 00 00"},
      {"unknown type", "00 00 00 02 06 00"},
      {"register name without NUL", "00 00 00 0C 01 00 00 00 00 00 00 00 00 00 61 62"},
      {"ddr n not length - 19", "00 00 00 14 03 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 01 aa"},
      {"ddr width 3", "00 00 00 16 03 01 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 03 aa bb cc"},
      {"ddr n not a multiple of the width",
       "00 00 00 16 03 01 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 02 aa bb cc"},
      {"failure text without NUL", "00 00 00 03 05 01 41"},
      {"failure without text", "00 00 00 02 05 01"},
      {"length above the cap", "00 01 00 14 05 00"},
  };
  for (const auto& c : cases) {
    Bytes m = hex(c.bytes);
    Freed out;
    EXPECT_EQ(-EINVAL, ntohm(m.data(), &out.p)) << c.what;
    // A refused conversion leaves the destination null.
    EXPECT_EQ(nullptr, out.p) << c.what;
  }
}

TEST(AgentProtocol, StmTrafficIsConvertedInPlace) {
  // Type 4 needs no destination: its length and the 8 bytes at offset 6 are reversed where they
  // lie.
  Bytes m = hex("00 00 00 0A 04 00 01 02 03 04 05 06 07 08");
  EXPECT_EQ(0, ntohm(m.data(), nullptr));
  // After the conversion the length is in host order.
  EXPECT_EQ(10u, agent::messageLength(m.data()));
  EXPECT_EQ(0x0102030405060708ull, agent::getField64(m.data(), 6));
}

TEST(AgentProtocol, NullMessageOrDestination) {
  Freed out;
  EXPECT_EQ(-EINVAL, htonm(nullptr, &out.p));
  Bytes m = hostMemory(0, 2, 0, 0);
  // A null destination for a type other than 4 is refused.
  EXPECT_EQ(-EINVAL, htonm(m.data(), nullptr));
}

// recv_sock_message over a socket pair: the peer's bytes, then its close.
TEST(AgentProtocol, ReceivingWholeMessages) {
  struct Case {
    const char* what;
    const char* sent;
    int expected;
  } cases[] = {
      {"a whole status", "00 00 00 02 05 00", 0},
      {"close before a message", "", agent::kPeerClosed},
      {"close inside the length", "00 00", -EIO},
      {"close inside the body", "00 00 00 13 00 01", -EIO},
      {"length above the cap", "00 01 00 14", -EINVAL},
  };
  for (const auto& c : cases) {
    int pair[2];
    // Closing the writing end after the bytes gives the reader end of file right after them.
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    Bytes sent = hex(c.sent);
    if (!sent.empty()) {
      ASSERT_EQ(static_cast<ssize_t>(sent.size()), ::write(pair[1], sent.data(), sent.size()));
    }
    ::close(pair[1]);
    std::uint8_t* message = nullptr;
    EXPECT_EQ(c.expected, recv_sock_message(pair[0], &message)) << c.what;
    if (c.expected == 0) {
      // The received buffer is exactly the sent bytes, wire-order length included.
      EXPECT_EQ(sent, Bytes(message, message + sent.size()));
    }
    std::free(message);
    ::close(pair[0]);
  }
}

}  // namespace
