// Registers, register banks and resource marks. A recording process stands in for the target.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "OutputCapture.h"
#include "target.access/TaProcessLogger.h"
#include "target.access/vexaov/RegisterManager.h"

namespace {

using vexaov::Register;
using vexaov::RegisterManager;
using vexaov::ResourceManager;

// Records each call as "op space address offset width count" and answers with `result` (or throws).
class RecordingProcess : public vexaov::TaProcess {
 public:
  // m_Type is what getType() reports; the cases use it as the process kind.
  explicit RecordingProcess(int type) : m_Type(type) {}
  std::vector<std::string> calls;
  // result is the return value of every call; throws makes every call throw after it has been
  // recorded.
  bool result = true;
  bool throws = false;
  std::uint64_t fill = 0;  // what reads store
  // When fills is false, plain reads leave the caller's buffer untouched.
  bool fills = true;
  // Keeps the bytes of the most recent memory or register write: size times count bytes for
  // memory, width bytes for registers.
  std::vector<std::uint8_t> lastWrite;

  bool writeMemory(const ExtAddress& a, std::uint64_t size, std::uint32_t count, const void* data) override {
    lastWrite.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size * count);
    return record("writeMemory", a, 0, size, count);
  }
  bool readMemory(const ExtAddress& a, std::uint64_t size, std::uint32_t count, void* data) override {
    // Copies the first size bytes of fill in their in-memory order. With fill 0x11223344 and size
    // 4, a 32-bit read gets 0x11223344 back.
    if (fills) std::memcpy(data, &fill, size);
    return record("readMemory", a, 0, size, count);
  }
  bool readMemoryPiped(const ExtAddress& a, std::uint64_t size, std::uint32_t count, void* data) override {
    // Byte i of a piped memory read is i. Two 4-byte words are filled with bytes 00 to 07.
    for (std::uint32_t i = 0; i < count * size; ++i) static_cast<std::uint8_t*>(data)[i] = static_cast<std::uint8_t>(i);
    return record("readMemoryPiped", a, 0, size, count);
  }
  bool writeRegister(const ExtAddress& a, std::uint64_t offset, std::uint32_t width, const void* value) override {
    lastWrite.assign(static_cast<const std::uint8_t*>(value), static_cast<const std::uint8_t*>(value) + width);
    return record("writeRegister", a, offset, width, 1);
  }
  bool readRegister(const ExtAddress& a, std::uint64_t offset, std::uint32_t width, void* value) override {
    if (fills) std::memcpy(value, &fill, width);
    return record("readRegister", a, offset, width, 1);
  }
  bool readRegisterPiped(const ExtAddress& a, std::uint64_t offset, std::uint32_t width, std::uint32_t count,
                         void* data) override {
    // Piped register reads fill bytes 0x10, 0x11 and onward, so they can be told apart from piped
    // memory reads.
    for (std::uint32_t i = 0; i < count * width; ++i) static_cast<std::uint8_t*>(data)[i] = static_cast<std::uint8_t>(0x10 + i);
    return record("readRegisterPiped", a, offset, width, count);
  }
  bool unusedQuery() override { return false; }
  int getType() override { return m_Type; }

 private:
  // Throws only after the call has been recorded, so a failing call still shows up in calls.
  bool record(const char* op, const ExtAddress& a, std::uint64_t offset, std::uint64_t width, std::uint32_t count) {
    char text[160];
    std::snprintf(text, sizeof text, "%s %s 0x%llx 0x%llx %llu %u", op, a.getMemorySpace().c_str(),
                  static_cast<unsigned long long>(a.getAddress()), static_cast<unsigned long long>(offset),
                  static_cast<unsigned long long>(width), count);
    calls.push_back(text);
    if (throws) throw std::runtime_error("transport failed");
    return result;
  }
  int m_Type;
};

// Returns "file: message" of a vexaov::Exception, or "<no exception>" when f returns normally.
// Exceptions of other types pass through.
std::string messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const vexaov::Exception& e) {
    return e.getFile() + ": " + e.getMessage();
  }
  return "<no exception>";
}

// The space name picks the path. "AXI" goes to memory operations at base plus offset with offset
// 0: 0x1000 + 0x20 = 0x1020. The DAP spaces go to register operations, which keep base and offset
// separate.
TEST(Register, ReadsAndWritesThroughTheRightOperation) {
  struct Case {
    const char* name;
    Register<std::uint32_t> reg;
    int type;
    std::uint32_t read;  // what read() returns when the process fills in 0x11223344
    std::string readCall, writeCall;
  } cases[] = {
      {"memory-mapped", Register<std::uint32_t>(0x1000, 0x20, "AXI", "CTRL"), 2, 0x11223344,
       "readMemory AXI 0x1020 0x0 4 1", "writeMemory AXI 0x1020 0x0 4 1"},
      {"register space v6", Register<std::uint32_t>(0x2000, 0x10, "DAPv6_DM_APB", "CTRL"), 2, 0x11223344,
       "readRegister DAPv6_DM_APB 0x2000 0x10 4 1", "writeRegister DAPv6_DM_APB 0x2000 0x10 4 1"},
      {"register space v5", Register<std::uint32_t>(0, 4, "DAPv5_DM_APB", "CTRL", 7), 2, 0x11223344,
       "readRegister DAPv5_DM_APB 0x0 0x4 4 1", "writeRegister DAPv5_DM_APB 0x0 0x4 4 1"},
      {"kind 1 with a default that is overwritten", Register<std::uint32_t>(0x1000, 0, "AXI", "ID", 0x44474144), 1,
       0x11223344, "readMemory AXI 0x1000 0x0 4 1", "writeMemory AXI 0x1000 0x0 4 1"},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto process = std::make_shared<RecordingProcess>(k.type);
    process->fill = 0x11223344;
    EXPECT_EQ(k.reg.read(process), k.read);
    k.reg.write(process, 0xCAFEF00D);
    EXPECT_EQ(process->calls, (std::vector<std::string>{k.readCall, k.writeCall}));
    // Writing 0xCAFEF00D passes its bytes least significant first: 0D F0 FE CA.
    EXPECT_EQ(process->lastWrite, (std::vector<std::uint8_t>{0x0D, 0xF0, 0xFE, 0xCA}));
  }
}

// The logging process prints each access and returns the default on reads, or 0 when there is
// none. The printed address is base plus offset as 8 hex digits: 0x1000 + 0x4 = 0x00001004.
TEST(Register, WithTheLoggingProcessAReadYieldsTheDefault) {
  auto logger = std::make_shared<vexaov::TaProcessLogger>();
  tatest::CoutCapture capture;
  EXPECT_EQ(Register<std::uint32_t>(0x1000, 0x4, "AXI", "ID", 0x44474144).read(logger), 0x44474144u);
  EXPECT_EQ(capture.take(), "read_mem  0x00001004 data=0x44474144 length=0x4 mem_space AXI\n");
  EXPECT_EQ(Register<std::uint32_t>(0x1000, 0x8, "AXI", "CTRL").read(logger), 0u);
  EXPECT_EQ(capture.take(), "read_mem  0x00001008 data=0x00000000 length=0x4 mem_space AXI\n");
  // writeDefault writes the register's default value, 5 here, through the normal write path.
  Register<std::uint32_t>(0x1000, 0x8, "AXI", "CTRL", 0x5).writeDefault(logger);
  EXPECT_EQ(capture.take(), "write_mem 0x00001008 data=0x00000005 length=0x4 mem_space AXI\n");
}

TEST(Register, DefaultsAreReadFromTheTargetByOtherKinds) {
  auto process = std::make_shared<RecordingProcess>(2);
  process->fills = false;  // a process that leaves the buffer alone shows what the register started with
  // For kind 2 the read buffer starts at 0 and not at the default, so a process that leaves the
  // buffer alone yields 0.
  EXPECT_EQ(Register<std::uint32_t>(0x1000, 0, "AXI", "ID", 0x44474144).read(process), 0u);
}

// Every failure becomes a vexaov::Exception with file "Register". Piped reads put a detail line
// before the "Error while reading" line.
TEST(Register, FailuresBecomeRegisterExceptions) {
  auto process = std::make_shared<RecordingProcess>(2);
  auto refusing = std::make_shared<RecordingProcess>(2);
  refusing->result = false;
  auto throwing = std::make_shared<RecordingProcess>(2);
  throwing->throws = true;
  Register<std::uint32_t> fine(0x1000, 0, "AXI", "CTRL");
  // 0xFFFFFFFFFFFFFFF0 + 0x20 passes 2^64, so accesses are refused before the process is called.
  // 18446744073709551600 in the expected text is that base in decimal.
  Register<std::uint32_t> wrapping(0xFFFFFFFFFFFFFFF0ull, 0x20, "AXI", "WRAP");
  Register<std::uint64_t> wide(0x1000, 0, "AXI", "WIDE");
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {"uninitialized read", [&] { Register<std::uint32_t>().read(process); }, "Register: Register not initialized"},
      {"uninitialized write", [&] { Register<std::uint64_t>().write(process, 1); },
       "Register: Register not initialized"},
      {"false on read", [&] { fine.read(refusing); }, "Register: Error while reading CTRL"},
      {"false on write", [&] { fine.write(refusing, 1); }, "Register: Error while writing CTRL"},
      {"exception on read", [&] { fine.read(throwing); }, "Register: Error while reading CTRL"},
      {"exception on write", [&] { wide.write(throwing, 1); }, "Register: Error while writing WIDE"},
      {"address wraps on read", [&] { wrapping.read(process); }, "Register: Error while reading WRAP"},
      {"address wraps on write", [&] { wrapping.write(process, 1); }, "Register: Error while writing WRAP"},
      {"no process", [&] { fine.read(nullptr); }, "Register: Error while reading CTRL"},
      {"piped wraps", [&] { std::uint32_t w[1]; wrapping.readPiped(process, 1, w); },
       "Register: Error: Base address: 18446744073709551600 will overflow with offset 32\nError while reading WRAP"},
      {"piped false", [&] { std::uint32_t w[1]; fine.readPiped(refusing, 1, w); },
       "Register: Error: Failed read piped access operation\nError while reading CTRL"},
      {"piped process throws", [&] { std::uint32_t w[1]; fine.readPiped(throwing, 1, w); },
       "Register: Error: transport failed\nError while reading CTRL"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(messageOf(k.call), k.message);
  }
  // Neither the uninitialized nor the wrapping register reached the process.
  EXPECT_TRUE(process->calls.empty());
  Register<std::uint32_t>().writeDefault(process);  // no default: nothing happens
}

TEST(Register, WideWritesAndPipedReads) {
  auto process = std::make_shared<RecordingProcess>(2);
  // Eight-byte registers give width 8. Memory-space address 0x1000 + 0x8 = 0x1008.
  Register<std::uint64_t>(0x1000, 0x8, "AXI", "WIDE").write(process, 0x1122334455667788ull);
  Register<std::uint64_t>(0x0, 0x8, "DAPv6_DM_APB", "WIDE").write(process, 1);
  std::uint32_t words[2] = {};
  // Two 4-byte words at 0x2000 + 0xC = 0x200c. Piped bytes 00 to 07 become 0x00010203 and
  // 0x04050607.
  Register<std::uint32_t>(0x2000, 0xC, "AXI", "RRD").readPiped(process, 2, words);
  EXPECT_EQ(words[0], 0x00010203u);  // the first byte is the most significant
  EXPECT_EQ(words[1], 0x04050607u);
  Register<std::uint32_t>(0x0, 0x10, "DAPv5_DM_APB", "RRD").readPiped(process, 1, words);
  // Bytes 0x10 to 0x13 from the register-space piped read give 0x10111213.
  EXPECT_EQ(words[0], 0x10111213u);
  EXPECT_EQ(process->calls, (std::vector<std::string>{"writeMemory AXI 0x1008 0x0 8 1",
                                                      "writeRegister DAPv6_DM_APB 0x0 0x8 8 1",
                                                      "readMemoryPiped AXI 0x200c 0x0 4 2",
                                                      "readRegisterPiped DAPv5_DM_APB 0x0 0x10 4 1"}));
}

// Each register is named prefix plus index and sits at offset index times the value size: 31 x 4 =
// 124, and 3 x 8 = 24. A default of 0 still counts as a default. For register-space banks the
// address stays at the base, 0x8000.
TEST(RegisterManager, BuildsNamedRegistersAtTheirOffsets) {
  RegisterManager<std::uint32_t> bank(0x4000, "AXI", 32, "ETM_TRCRSCTLR", 0);
  ASSERT_EQ(bank.registers.size(), 32u);
  EXPECT_EQ(bank.registers[0]->getName(), "ETM_TRCRSCTLR0");
  EXPECT_EQ(bank.registers[31]->getName(), "ETM_TRCRSCTLR31");
  EXPECT_EQ(bank.registers[31]->getOffset(), 124u);
  EXPECT_TRUE(bank.registers[5]->hasDefaultValue());
  RegisterManager<std::uint64_t> wide(0x8000, "DAPv6_DM_APB", 4, "ETM_TRCACVR", 0x10);
  EXPECT_EQ(wide.registers[3]->getOffset(), 24u);
  EXPECT_EQ(wide.registers[3]->getDefaultValue(), 0x10u);
  EXPECT_TRUE(wide.registers[3]->isInRegisterSpace());
  EXPECT_EQ(wide.registers[3]->getAddress().getAddress(), 0x8000u);

  RegisterManager<std::uint32_t> eight(0, "AXI", 8, "C", 0);
  eight.markUsed(1);
  eight.markUsed(6);
  // Shrinking to 4 drops registers 4 to 7, including the mark on 6, and keeps the mark on 1.
  eight.resize(4);
  EXPECT_EQ(eight.registers.size(), 4u);
  EXPECT_EQ(eight.count(), 4u);
  EXPECT_TRUE(eight.isUsed(1));
  eight.resize(8);  // never grows
  EXPECT_EQ(eight.registers.size(), 4u);
  EXPECT_EQ(eight.count(), 4u);
}

// findFreeResource returns the lowest unused index. findFreeResourcePair returns the index k of
// the first pair whose resources 2k and 2k+1 are both free, and ResourceManager::none when no pair
// is free.
TEST(ResourceManager, FindsFreeResourcesAndPairs) {
  struct Case {
    const char* name;
    std::uint32_t count;
    std::vector<std::uint32_t> used;
    std::uint32_t freeOne, freePair;
    bool hasFree;
  } cases[] = {
      {"empty bank", 0, {}, ResourceManager::none, ResourceManager::none, false},
      {"all free", 4, {}, 0, 0, true},
      {"first used", 4, {0}, 1, 1, true},
      {"odd count", 3, {}, 0, 0, true},
      {"odd last never pairs", 3, {0, 1}, 2, ResourceManager::none, true},
      {"all used", 2, {0, 1}, ResourceManager::none, ResourceManager::none, false},
      {"beyond one block", 40, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34},
       33, 18, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ResourceManager resources(k.count);
    for (auto i : k.used) resources.markUsed(i);
    EXPECT_EQ(resources.findFreeResource(), k.freeOne);
    EXPECT_EQ(resources.findFreeResourcePair(), k.freePair);
    EXPECT_EQ(resources.hasFreeResource(), k.hasFree);
  }
  ResourceManager grow(30);
  grow.markUsed(29);
  // Growing keeps existing marks: 29 stays used, and pair 0 is free.
  grow.resize(40);
  EXPECT_TRUE(grow.isUsed(29));
  EXPECT_EQ(grow.findFreeResourcePair(), 0u);
  // Shrinking to 29 drops index 29 with its mark, so growing to 33 brings it back unused.
  grow.resize(29);
  grow.resize(33);
  EXPECT_FALSE(grow.isUsed(29));  // dropped and new again
}

}  // namespace
