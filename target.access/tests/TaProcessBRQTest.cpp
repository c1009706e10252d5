// The debug-server process against the simulated debug server: construction, memory-space list, register
// numbers, byte order rules and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BrqTestSupport.h"
#include "OutputCapture.h"
#include "target.access/TaProcessBRQ.h"
#include "target.access/vexaov/Register.h"
#include "testing/debugserver/DebugServerSim.h"

namespace {

using debugserver::Access;
using debugserver::DebugServerSim;
using vexaov::TaProcessBRQ;
using Bytes = std::vector<std::uint8_t>;

// Builds a process on the loopback address for context c0/soc/core and memory space AXI. The
// constructor already talks to the server, so the timeout set afterwards governs only the accesses
// a test makes later.
std::unique_ptr<TaProcessBRQ> connect(const DebugServerSim& server, const std::string& endianness = "little") {
  auto process = std::make_unique<TaProcessBRQ>("127.0.0.1", server.port(), "c0", "soc", "core", "AXI", endianness);
  brq_connection_set_timeout(process->connection(), 10000);
  return process;
}

// Returns the what() text of the std::exception that f throws, or "<no exception>" when f returns
// normally, so a message check also fails when nothing was thrown.
std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no exception>";
}

// The memory-space reply is split at line feeds. A last name without a line feed is kept, and a
// trailing line feed adds no empty name. An inner empty line gives an empty name, and an empty
// reply gives an empty list.
TEST(TaProcessBRQ, ConnectsTheContextAndLoadsTheMemorySpaces) {
  struct Case {
    const char* name;
    const char* listing;  // nullptr: the server's own list
    std::vector<std::string> ids;
  } cases[] = {
      {"three names", nullptr, {"DAPv6_DM_APB", "AXI", "APB"}},
      {"last name without a line feed is kept", "AXI\nAPB", {"AXI", "APB"}},
      {"empty names between line feeds", "AXI\n\nAPB\n", {"AXI", "", "APB"}},
      {"empty list", "", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    DebugServerSim server;
    if (k.listing) server.setMemorySpaceListing(k.listing);
    // Seeds the global list with a name no case expects, so the check below fails if construction
    // keeps or appends to the old list instead of replacing it.
    ExtAddress::memorySpaceIds = {"stale"};
    auto process = connect(server);
    EXPECT_EQ(ExtAddress::memorySpaceIds, k.ids);
    // Construction sends exactly these three commands in this order: select the context, connect
    // it, then list the memory spaces.
    EXPECT_EQ(server.commands(),
              (std::vector<std::string>{"ctx set current :c0:soc:core", "ctx connect", "mem list-ms"}));
    // The memory space is the constructor argument, so AXI is reported even when the loaded list
    // lacks it, as in the empty-list case.
    EXPECT_EQ(process->getType(), 2);
    EXPECT_FALSE(process->unusedQuery());
    EXPECT_EQ(process->getMemorySpace(), "AXI");
  }
}

// Each failure is thrown and also printed once as an ERROR line. The name cases expect 0
// connections, so names are checked before dialing. The two hex cases show that an odd digit count
// or a non-hex digit in the mem list-ms reply fails the load.
TEST(TaProcessBRQ, ConstructionFailuresAreLoggedAndThrown) {
  auto line = [](const std::string& text) { return "- 12:34:56.789 [vexa.ta.brq] ERROR: " + text + "\n"; };
  struct Case {
    const char* name;
    std::function<void(DebugServerSim&)> prepare;
    std::string core;
    bool closed;  // nothing listens
    std::string message;
    int connections;
  } cases[] = {
      {"unreachable server", nullptr, "core", true, "Cannot open a connection to server", 0},
      {"context refused", [](DebugServerSim& s) { s.replaceNextReply("E02"); }, "core", false,
       "Cannot create memory context", 1},
      {"memory-space list odd length", [](DebugServerSim& s) { s.setReplyFor("mem list-ms", "414"); }, "core",
       false, "Cannot load memory spaces.", 1},
      {"memory-space list not hex", [](DebugServerSim& s) { s.setReplyFor("mem list-ms", "41zz"); }, "core", false,
       "Cannot load memory spaces.", 1},
      {"server hangs up while connecting", [](DebugServerSim& s) { s.closeInsteadOfNextReply(); }, "core", false,
       "Cannot create memory context", 1},
      {"core name with a blank", nullptr, "core 1", false,
       "Invalid debug context name \"core 1\": connection, SOC and core names must be non-empty, without blanks or "
       "control characters",
       0},
      {"core name with a line feed", nullptr, "core\n", false,
       "Invalid debug context name \"core\\x0a\": connection, SOC and core names must be non-empty, without blanks "
       "or control characters",
       0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto server = std::make_unique<DebugServerSim>();
    // The port is read before the simulator may be destroyed, so the unreachable case dials a port
    // nobody listens on.
    const int port = server->port();
    if (k.prepare) k.prepare(*server);
    if (k.closed) server.reset();
    tatest::CoutCapture capture;
    // The temporary is built only for its exception; a successful construction yields "<no
    // exception>".
    std::string message = failureOf([&] { TaProcessBRQ("127.0.0.1", port, "c0", "soc", k.core, "AXI", "little"); });
    EXPECT_EQ(message, k.message);
    EXPECT_EQ(capture.take(), line(k.message));
    if (server) {
      EXPECT_EQ(server->connectionsAccepted(), k.connections);
    }
  }
}

// gdbserver knows no debug contexts: its error reply to the first context command fails the construction.
TEST(TaProcessBRQ, APeerWithoutDebugContextsIsRefused) {
  brqtest::GdbServer gdbserver;
  // Stops the test with the helper's failure text when gdbserver could not be started.
  ASSERT_TRUE(gdbserver.running()) << gdbserver.failure();
  tatest::CoutCapture capture;
  EXPECT_EQ(failureOf([&] { TaProcessBRQ("127.0.0.1", gdbserver.port(), "c0", "soc", "core", "AXI", "little"); }),
            "Cannot create memory context");
  EXPECT_EQ(capture.take(), "- 12:34:56.789 [vexa.ta.brq] ERROR: Cannot create memory context\n");
}

// Byte order: memory per element only for "big"; single register reads and writes always travel most significant
// byte first; piped register reads are reversed only for "big".
TEST(TaProcessBRQ, ByteOrderRules) {
  // Only "big" changes the expectations; "other" must behave exactly like "little".
  for (const std::string endianness : {"little", "big", "other"}) {
    SCOPED_TRACE(endianness);
    const bool big = endianness == "big";
    DebugServerSim server;
    server.setBigEndian(big);
    server.setMemory("AXI", 0x1000, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    // These are the register numbers that the DAPv6 read and the piped DAPv5 read below map to.
    server.setRegister(0x80000004, 0x12345678);
    server.queueRegisterReads(0x10004, {0xA1A2A3A4, 0xB1B2B3B4});
    auto process = connect(server, endianness);

    Bytes memory(8);
    // With two 4-byte elements, "big" reverses each element on its own, turning 11 22 33 44 into
    // 44 33 22 11, while the elements keep their order.
    ASSERT_TRUE(process->readMemory(ExtAddress(0x1000, "AXI"), 4, 2, memory.data()));
    EXPECT_EQ(memory, big ? Bytes({0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55})
                          : Bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    // A piped read of one 2-byte element overwrites only the first two bytes, reversed to 22 11
    // under "big".
    ASSERT_TRUE(process->readMemoryPiped(ExtAddress(0x1000, "AXI"), 2, 1, memory.data()));
    EXPECT_EQ(Bytes(memory.begin(), memory.begin() + 2), big ? Bytes({0x22, 0x11}) : Bytes({0x11, 0x22}));

    std::uint32_t value = 0;
    ASSERT_TRUE(process->readRegister(ExtAddress(0, "DAPv6_DM_APB"), 0x10, 4, &value));
    EXPECT_EQ(value, 0x12345678u);  // reversed whatever the endianness

    std::uint32_t piped[2] = {};
    ASSERT_TRUE(process->readRegisterPiped(ExtAddress(0, "DAPv5_DM_APB"), 0x10, 4, 2, piped));
    EXPECT_EQ(piped[0], 0xA1A2A3A4u);  // the server sends target order; "big" turns it into host order
    EXPECT_EQ(piped[1], 0xB1B2B3B4u);

    std::uint32_t word = 0x0A0B0C0D;
    ASSERT_TRUE(process->writeMemory(ExtAddress(0x2000, "APB"), 4, 1, &word));
    EXPECT_EQ(word, 0x0A0B0C0Du);  // the caller's buffer is unchanged
    std::uint32_t lock = 0xC5ACCE55;
    // The DAPv6 number is 0x80000000 plus address 0x100 plus offset 0xFB0 divided by four (0x3EC),
    // giving 0x800004EC.
    ASSERT_TRUE(process->writeRegister(ExtAddress(0x100, "DAPv6_DM_APB"), 0xFB0, 4, &lock));
    EXPECT_EQ(lock, 0xC5ACCE55u);
    std::uint64_t wide = 0x1122334455667788ull;
    // An 8-byte element goes out as two 4-byte memory writes: the low word at 0x100 first, then
    // the high word at 0x104.
    ASSERT_TRUE(process->writeMemory(ExtAddress(0x100, "AXI"), 8, 1, &wide));

    // Wire bytes are least significant first unless "big". The register write is C5 AC CE 55 in
    // every pass and carries an empty space name.
    const Bytes word4 = big ? Bytes({0x0A, 0x0B, 0x0C, 0x0D}) : Bytes({0x0D, 0x0C, 0x0B, 0x0A});
    const Bytes low = big ? Bytes({0x55, 0x66, 0x77, 0x88}) : Bytes({0x88, 0x77, 0x66, 0x55});
    const Bytes high = big ? Bytes({0x11, 0x22, 0x33, 0x44}) : Bytes({0x44, 0x33, 0x22, 0x11});
    EXPECT_EQ(server.writes(), (std::vector<Access>{{Access::Memory, "APB", 0x2000, 4, word4},
                                                     {Access::Register, "", 0x800004ec, 4, {0xC5, 0xAC, 0xCE, 0x55}},
                                                     {Access::Memory, "AXI", 0x100, 4, low},
                                                     {Access::Memory, "AXI", 0x104, 4, high}}));
    EXPECT_EQ(server.registerValue(0x800004ec), 0xC5ACCE55u);
  }
}

// DAPv6 adds 0x80000000, the address and the offset divided by four, so 0x2000 with offset 0x13
// gives 0x80002004. DAPv5 at 0 with offset 0x10 gives 0x10004. Any other space sends the address
// alone and ignores the offset.
TEST(TaProcessBRQ, RegisterNumbers) {
  struct Case {
    const char* space;
    std::uint64_t address, offset;
    const char* command;
  } cases[] = {
      {"DAPv5_DM_APB", 0, 0x10, "reg read :c0:soc:core 0x10004 4"},
      {"DAPv6_DM_APB", 0, 0x10, "reg read :c0:soc:core 0x80000004 4"},
      {"DAPv6_DM_APB", 0x2000, 0x13, "reg read :c0:soc:core 0x80002004 4"},
      {"AXI", 0x1234, 0x10, "reg read :c0:soc:core 0x1234 4"},
  };
  DebugServerSim server;
  auto process = connect(server);
  // One process serves all cases, so only the last command is checked.
  for (const auto& k : cases) {
    std::uint32_t value = 0;
    ASSERT_TRUE(process->readRegister(ExtAddress(k.address, k.space), k.offset, 4, &value));
    EXPECT_EQ(server.commands().back(), k.command);
  }
}

// Memory reads and all register failures throw without logging, while memory writes and invalid
// space names also log. Register texts give the address in decimal, and a failed piped register
// read reports the memory-read text.
TEST(TaProcessBRQ, AccessFailuresThrow) {
  DebugServerSim server;
  auto process = connect(server);
  std::uint32_t word = 1;
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
    bool logged;
  } cases[] = {
      {"read refused", [&] { process->readMemory(ExtAddress(0, "NOSUCH"), 4, 1, &word); },
       "Cannot read memory through BRQ", false},
      {"piped read refused", [&] { process->readMemoryPiped(ExtAddress(0, "NOSUCH"), 4, 1, &word); },
       "Cannot read memory through BRQ", false},
      {"write refused", [&] { process->writeMemory(ExtAddress(0, "NOSUCH"), 4, 1, &word); },
       "Cannot write memory through BRQ", true},
      {"register read refused", [&] { server.replaceNextReply("E07"); process->readRegister(ExtAddress(77, "AXI"), 0, 4, &word); },
       "Cannot read register 77 through BRQ", false},
      {"register write refused", [&] { server.replaceNextReply("E07"); process->writeRegister(ExtAddress(77, "AXI"), 0, 4, &word); },
       "Cannot write register 77 through BRQ", false},
      {"piped register read refused",
       [&] { server.replaceNextReply("E07"); process->readRegisterPiped(ExtAddress(77, "AXI"), 0, 4, 1, &word); },
       "Cannot read memory through BRQ", false},
      {"memory space with a blank", [&] { process->readMemory(ExtAddress(0, "A B"), 4, 1, &word); },
       "Invalid memory space name \"A B\": it must be non-empty, without blanks or control characters", true},
      {"empty memory space", [&] { process->writeMemory(ExtAddress(0, ""), 4, 1, &word); },
       "Invalid memory space name \"\": it must be non-empty, without blanks or control characters", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    tatest::CoutCapture capture;
    EXPECT_EQ(failureOf(k.call), k.message);
    EXPECT_EQ(capture.take(), k.logged ? "- 12:34:56.789 [vexa.ta.brq] ERROR: " + k.message + "\n" : "");
  }
  // A null buffer makes the write return false instead of throwing.
  EXPECT_FALSE(process->writeMemory(ExtAddress(0, "AXI"), 8, 1, nullptr));
  // The register objects hide the transport's text behind their own.
  vexaov::Register<std::uint32_t> reg(0, 0, "NOSUCH", "TRCPRGCTLR");
  try {
    // The unique pointer gives up the process here, so nothing after this point may use it. The
    // capture swallows any log the failed read prints.
    std::shared_ptr<vexaov::TaProcess> shared(process.release());
    tatest::CoutCapture capture;
    reg.read(shared);
    FAIL() << "no exception";
  } catch (const vexaov::Exception& e) {
    EXPECT_EQ(e.getMessage(), "Error while reading TRCPRGCTLR");
  }
}

}  // namespace
