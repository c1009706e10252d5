// The logging process's exact lines and the memory-space lookup of ExtAddress.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iomanip>
#include <memory>
#include <vector>

#include "OutputCapture.h"
#include "target.access/TaProcessLogger.h"

namespace {

using vexaov::TaProcessLogger;

// Write lines print the address as at least eight hex digits, widening when needed. The data is
// the first element cut to 32 bits, so the 8-byte value shows 0x55667788. Read lines carry two
// blanks to align columns. Register lines print the address and the full-width value in bare
// lower-case hex and leave out the offset.
TEST(TaProcessLogger, PrintsItsExactLines) {
  TaProcessLogger logger;
  std::uint32_t word = 0x12;
  std::uint32_t twoWords[2] = {0x44474144, 0x99};
  std::uint64_t wide = 0x1122334455667788ull;
  struct Case {
    const char* name;
    std::function<bool()> call;
    std::string line;
  } cases[] = {
      {"write", [&] { return logger.writeMemory(ExtAddress(0x1000, "M"), 4, 1, &word); },
       "write_mem 0x00001000 data=0x00000012 length=0x4 mem_space M\n"},
      {"address above 32 bits", [&] { return logger.writeMemory(ExtAddress(0x123456789ull, "AXI"), 4, 1, &word); },
       "write_mem 0x123456789 data=0x00000012 length=0x4 mem_space AXI\n"},
      {"read has two blanks", [&] { return logger.readMemory(ExtAddress(0x2000, "APB"), 4, 2, twoWords); },
       "read_mem  0x00002000 data=0x44474144 length=0x4 mem_space APB\n"},
      {"8-byte elements show the first word", [&] { return logger.writeMemory(ExtAddress(0, "M"), 8, 1, &wide); },
       "write_mem 0x00000000 data=0x55667788 length=0x8 mem_space M\n"},
      {"register", [&] {
         std::uint32_t v = 0xC5ACCE55;
         return logger.writeRegister(ExtAddress(0x80001000, "DAPv6_DM_APB"), 0x10, 4, &v);
       },
       "write_reg 80001000 c5acce55 mem_space DAPv6_DM_APB\n"},
      {"64-bit register", [&] { return logger.writeRegister(ExtAddress(0x10, "DAPv5_DM_APB"), 0, 8, &wide); },
       "write_reg 10 1122334455667788 mem_space DAPv5_DM_APB\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    tatest::CoutCapture capture;
    EXPECT_TRUE(k.call());
    EXPECT_EQ(capture.take(), k.line);
  }
  // Reads only print; the buffer is not filled.
  EXPECT_EQ(twoWords[0], 0x44474144u);  // reads leave the buffer as it was
}

// Buffers of one and two bytes on the heap, so that a read past them is caught by the address sanitizer.
TEST(TaProcessLogger, ReadsNoMoreThanTheBufferHolds) {
  TaProcessLogger logger;
  tatest::CoutCapture capture;
  auto one = std::make_unique<std::uint8_t[]>(1);
  one[0] = 0xAB;
  // A 1-byte element is read alone and zero-padded to eight digits.
  EXPECT_TRUE(logger.writeMemory(ExtAddress(0x10, "M"), 1, 1, one.get()));
  EXPECT_EQ(capture.take(), "write_mem 0x00000010 data=0x000000ab length=0x1 mem_space M\n");
  auto two = std::make_unique<std::uint16_t[]>(1);
  two[0] = 0xBEEF;
  EXPECT_TRUE(logger.readMemory(ExtAddress(0x12, "M"), 2, 1, two.get()));
  EXPECT_EQ(capture.take(), "read_mem  0x00000012 data=0x0000beef length=0x2 mem_space M\n");
  // A count of 0 with a null buffer still prints a line, with data 0.
  EXPECT_TRUE(logger.writeMemory(ExtAddress(0x14, "M"), 4, 0, nullptr));
  EXPECT_EQ(capture.take(), "write_mem 0x00000014 data=0x00000000 length=0x4 mem_space M\n");
}

TEST(TaProcessLogger, RestoresTheStreamFormatting) {
  TaProcessLogger logger;
  tatest::CoutCapture capture;
  std::uint32_t word = 0x12;
  logger.writeMemory(ExtAddress(0x1000, "M"), 4, 1, &word);
  logger.writeRegister(ExtAddress(0x20, "DAPv6_DM_APB"), 0, 4, &word);
  capture.take();
  // After both kinds of line, cout prints decimal again and pads with blanks, so base and fill
  // were restored.
  std::cout << 255 << '|' << std::setw(4) << 7;
  EXPECT_EQ(capture.take(), "255|   7");
}

// readRegister succeeds without touching the value, while the piped reads and unusedQuery report
// false. Nothing is printed, and construction leaves the global list as the single internal logger
// id.
TEST(TaProcessLogger, UnsupportedAndSilentOperations) {
  TaProcessLogger logger;
  tatest::CoutCapture capture;
  std::uint32_t value = 0x5A5A5A5A;
  EXPECT_TRUE(logger.readRegister(ExtAddress(0, "DAPv6_DM_APB"), 0, 4, &value));
  EXPECT_EQ(value, 0x5A5A5A5Au);
  EXPECT_FALSE(logger.readMemoryPiped(ExtAddress(0, "M"), 4, 1, &value));
  EXPECT_FALSE(logger.readRegisterPiped(ExtAddress(0, "M"), 0, 4, 1, &value));
  EXPECT_FALSE(logger.unusedQuery());
  EXPECT_EQ(logger.getType(), 1);
  EXPECT_EQ(capture.take(), "");
  EXPECT_EQ(ExtAddress::memorySpaceIds, std::vector<std::string>{"internal-logger-mem-space"});
}

// A list holding only the internal logger id passes any name through. DAPv5_DM_APB and
// DAPv6_DM_APB pass even when unlisted. Any other name must match an entry exactly, case included.
// A miss returns an empty string and logs, with a separate text for an empty list.
TEST(ExtAddress, MemorySpaceLookup) {
  const std::string empty = "- 12:34:56.789 [vexa.ov.common.ExtAddress] ERROR: ExtAddress::memorySpaceIds is empty, "
                            "check device xml files in BRQ.\n";
  auto invalid = [](const std::string& name) {
    return "- 12:34:56.789 [vexa.ov.common.ExtAddress] ERROR: Invalid memory space string: \"" + name +
           "\". Returning empty string.\n";
  };
  struct Case {
    std::vector<std::string> ids;
    std::string name;
    std::string result;
    std::string log;
  } cases[] = {
      {{"internal-logger-mem-space"}, "anything at all", "anything at all", ""},
      {{}, "DAPv5_DM_APB", "DAPv5_DM_APB", ""},
      {{}, "AXI", "", empty},
      {{"logger"}, "logger", "logger", ""},
      {{"logger"}, "DAPv6_DM_APB", "DAPv6_DM_APB", ""},
      {{"logger"}, "AXI", "", invalid("AXI")},
      {{"AXI", "APB"}, "APB", "APB", ""},
      {{"AXI", "APB"}, "axi", "", invalid("axi")},
      {{"internal-logger-mem-space", "AXI"}, "APB", "", invalid("APB")},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ExtAddress::memorySpaceIds = k.ids;
    tatest::CoutCapture capture;
    EXPECT_EQ(ExtAddress::getMemorySpaceId(k.name), k.result);
    EXPECT_EQ(capture.take(), k.log);
  }
  // Clears the global list so later tests do not inherit the last case.
  ExtAddress::memorySpaceIds.clear();
}

}  // namespace
