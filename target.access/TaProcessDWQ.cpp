/*
 * Carries memory and register accesses to a target agent over one connection shared by the whole
 * process. Each access first takes the agent client mutex and calls ensureConnection, then issues
 * io_read or io_write requests. A non-zero result throws Exception naming the failing address, so
 * the methods return true or throw. Register accesses go to the register space's address plus the
 * offset and take the memory path.
 */
#include "target.access/TaProcessDWQ.h"

#include <cstring>
#include <sstream>

#include "common/Exception.h"
#include "common/Log.h"

namespace vexaov {
namespace {

// Created on first use, so every warning in this file goes through the same log channel.
Log& logger() {
  static Log log("vexa.ta.dwq");
  return log;
}

// Example: verb "read", address 0x1000 in space "logger" gives "Cannot read address 1000 with
// memory space logger"; the address is hex without a 0x prefix.
std::string failure(const char* verb, const ExtAddress& address) {
  std::ostringstream text;
  text << "Cannot " << verb << " address " << std::hex << address.getAddress() << " with memory space "
       << address.getMemorySpace();
  return text.str();
}

}  // namespace

TaProcessDWQ::TaProcessDWQ(const std::string& address, int port) {
  // The mutex also guards the settings, since ensureConnection copies this object's connection
  // into the shared one while holding it.
  std::lock_guard<std::mutex> guard(agent_client_mutex());
  m_Connection.setAddress(address);
  m_Connection.setPort(port);
  // The list is process-wide, so building this object replaces any list another process type
  // loaded.
  ExtAddress::memorySpaceIds = {"logger"};
}

void TaProcessDWQ::ensureConnection() {
  agent_connection& shared = agent_shared_connection();
  // As long as the settings stay those of the shared connection, it is used as it is: no new connection is tried.
  if (m_Connection == shared) return;
  // A shared connection with other settings is closed and both copies are marked disconnected
  // before connecting. Afterwards the shared one is an exact copy of this object's connected
  // settings, so later calls return early.
  agent_close();
  shared.connected = false;
  m_Connection.connected = false;
  m_Connection.connect();
  shared = m_Connection;
}

bool TaProcessDWQ::readMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count, void* data) {
  std::lock_guard<std::mutex> guard(agent_client_mutex());
  ensureConnection();
  const std::uint64_t total = accessSize * count;
  if (total > 8) logger().Get("Trying to read more than 64 bits into IO_MAPPED memory once.", logWARNING);
  // Example: accessSize 4 and count 2 give total 8 and one 8-byte request. accessSize 4 and count
  // 4 give total 16 and four 4-byte requests at address, +4, +8 and +12.
  const std::uint32_t requests = total > 8 ? count : 1;
  const std::uint64_t size = total > 8 ? accessSize : total;
  for (std::uint32_t i = 0; i < requests; ++i) {
    std::uint64_t value = 0;
    const std::uint64_t at = address.getAddress() + i * size;
    if (io_read(at, &value, static_cast<std::uint8_t>(size > 0xFF ? 0 : size)) != 0)
      throw Exception(__FILE__, __LINE__, failure("read", ExtAddress(at, address.getMemorySpace())));
    // Copies the leading bytes of the 64-bit value, so the caller gets the host's byte order.
    std::memcpy(static_cast<std::uint8_t*>(data) + i * size, &value, static_cast<std::size_t>(size));
  }
  return true;
}

bool TaProcessDWQ::writeMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                               const void* data) {
  std::lock_guard<std::mutex> guard(agent_client_mutex());
  ensureConnection();
  const std::uint64_t total = accessSize * count;
  if (total > 8) logger().Get("Trying to write more than 64 bits into IO_MAPPED memory once.", logWARNING);
  const std::uint32_t requests = total > 8 ? count : 1;
  const std::uint64_t size = total > 8 ? accessSize : total;
  for (std::uint32_t i = 0; i < requests; ++i) {
    std::uint64_t value = 0;
    const std::uint64_t at = address.getAddress() + i * size;
    std::memcpy(&value, static_cast<const std::uint8_t*>(data) + i * size, static_cast<std::size_t>(size > 8 ? 0 : size));
    if (io_write(at, value, static_cast<std::uint8_t>(size > 0xFF ? 0 : size)) != 0)
      throw Exception(__FILE__, __LINE__, failure("write", ExtAddress(at, address.getMemorySpace())));
  }
  return true;
}

bool TaProcessDWQ::readMemoryPiped(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                                   void* data) {
  std::lock_guard<std::mutex> guard(agent_client_mutex());
  ensureConnection();
  auto* bytes = static_cast<std::uint8_t*>(data);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t value = 0;
    if (io_read(address.getAddress(), &value, static_cast<std::uint8_t>(accessSize > 0xFF ? 0 : accessSize)) != 0)
      throw Exception(__FILE__, __LINE__, failure("read", address));
    // Byte b of an element gets bits 8b to 8b+7, so elements land low byte first whatever the
    // host's order.
    for (std::uint64_t b = 0; b < accessSize && b < 8; ++b) bytes[i * accessSize + b] = static_cast<std::uint8_t>(value >> (8 * b));
  }
  return true;
}

bool TaProcessDWQ::writeRegister(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                                 const void* value) {
  // One element of width bytes at the space's address plus offset.
  return writeMemory(ExtAddress(registerSpace.getAddress() + offset, registerSpace.getMemorySpace()), width, 1, value);
}

bool TaProcessDWQ::readRegister(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                                void* value) {
  return readMemory(ExtAddress(registerSpace.getAddress() + offset, registerSpace.getMemorySpace()), width, 1, value);
}

bool TaProcessDWQ::readRegisterPiped(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                                     std::uint32_t count, void* data) {
  return readMemoryPiped(ExtAddress(registerSpace.getAddress() + offset, registerSpace.getMemorySpace()), width, count,
                         data);
}

}  // namespace vexaov
