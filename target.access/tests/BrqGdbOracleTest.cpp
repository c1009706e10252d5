// The packet libbrq sends for a monitor command is compared byte for byte with the one gdb itself sends for
// "monitor <same text>", both received by the simulated debug server.
#include <gtest/gtest.h>

#include "BrqTestSupport.h"
#include "testing/debugserver/DebugServerSim.h"

namespace {

using brqtest::Connection;

// Only monitor packets are kept, so the other packets each client sends are ignored. The prefix is
// 7 characters long.
std::vector<std::string> qRcmdPackets(const debugserver::DebugServerSim& server) {
  std::vector<std::string> out;
  for (const auto& p : server.packets())
    if (p.compare(0, 7, "$qRcmd,") == 0) out.push_back(p);
  return out;
}

TEST(BrqGdbOracle, MonitorPacketsAreByteIdenticalToGdbs) {
  const std::vector<std::string> texts = {
      "ctx set current :c0:soc0:core0",
      "ctx connect",
      "mem list-ms",
      "mem read :c0:soc0:core0 0x1000 4 AXI 2",
      "mem read-piped :c0:soc0:core0 0xfffff000 4 AXI 16",
      "reg read :c0:soc0:core0 0x80000004 4",
      "reg read-piped :c0:soc0:core0 0x10004 4 3",
      "mem write :c0:soc0:core0 0x100 4 AXI 01020304",
      "reg write :c0:soc0:core0 0x80000010 4 c5acce55",
  };

  debugserver::DebugServerSim gdbSide;
  // gdb runs in batch mode without init files, connects to the simulator and sends one monitor
  // command per text.
  std::string command = "gdb -batch -nx -ex 'target remote 127.0.0.1:" + std::to_string(gdbSide.port()) + "'";
  for (const auto& t : texts) command += " -ex 'monitor " + t + "'";
  std::string output;
  brqtest::runCommand(command, output, 60);
  std::vector<std::string> fromGdb = qRcmdPackets(gdbSide);
  // gdb's output is shown if the count differs.
  ASSERT_EQ(fromGdb.size(), texts.size()) << output;

  debugserver::DebugServerSim ourSide;
  Connection c(ourSide.url());
  ASSERT_EQ(c.open, 0);
  brq_context* context = nullptr;
  // The context names match the ":c0:soc0:core0" path that the texts use.
  ASSERT_EQ(brq_context_create("c0", "soc0", 3, "core0", &context), 0);
  // The calls follow the order of texts, because packets are compared by position. Connecting the
  // context stands for the first two texts.
  ASSERT_EQ(brq_context_connect(c.c, context), 0);
  brq_packet* reply = nullptr;
  ASSERT_EQ(brq_monitor_command(c.c, "mem list-ms", &reply), 0);
  std::uint8_t data[64] = {};
  EXPECT_EQ(brq_mem_read(c.c, context, 0x1000, "AXI", 4, 2, data), 0);
  EXPECT_EQ(brq_mem_read_piped(c.c, context, 0xfffff000, "AXI", 4, 16, data), 0);
  EXPECT_EQ(brq_reg_read(c.c, context, 0x80000004, 4, data), 0);
  EXPECT_EQ(brq_reg_read_piped(c.c, context, 0x10004, 4, 3, data), 0);
  const std::uint8_t memory[] = {0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(brq_mem_write(c.c, context, 0x100, "AXI", 4, 1, memory), 0);
  const std::uint8_t value[] = {0xc5, 0xac, 0xce, 0x55};
  EXPECT_EQ(brq_reg_write(c.c, context, 0x80000010, 4, value), 0);
  brq_context_free(context);

  std::vector<std::string> fromUs = qRcmdPackets(ourSide);
  ASSERT_EQ(fromUs.size(), fromGdb.size());
  // The i-th packet from each side must be identical, checksum included.
  for (size_t i = 0; i < fromGdb.size(); ++i) EXPECT_EQ(fromUs[i], fromGdb[i]) << texts[i];
  // And both carry the text itself, hex-encoded once.
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(fromGdb[i], brqtest::framed("qRcmd," + brqtest::hex(texts[i])));
}

}  // namespace
