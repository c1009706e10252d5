#pragma once
// Target access through a target agent: every memory and register access becomes a request of the target-agent
// protocol on the process-wide agent connection.
#include <mutex>
#include <string>

#include "target.access/TaProcess.h"
#include "target.agent/user/communication.h"

namespace vexaov {

class TaProcessDWQ : public TaProcess {
 public:
  // Sets ExtAddress::memorySpaceIds to the single entry "logger". Connects lazily, on the first access.
  TaProcessDWQ(const std::string& address, int port);

  // Over 8 bytes in all, one request per element; otherwise one request of accessSize x count bytes.
  bool writeMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                   const void* data) override;
  bool readMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count, void* data) override;
  // `count` reads of the same address, so that a data port such as a trace memory's RRD can be drained; each
  // element is stored in the target's (little-endian) byte order.
  bool readMemoryPiped(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                       void* data) override;
  // At register-space address + offset.
  bool writeRegister(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                     const void* value) override;
  bool readRegister(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                    void* value) override;
  bool readRegisterPiped(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                         std::uint32_t count, void* data) override;
  bool unusedQuery() override { return false; }
  int getType() override { return 1; }

  agent_connection getConnection() const { return m_Connection; }

 private:
  // Makes the shared agent connection the one of this object. Called with the client mutex held.
  void ensureConnection();

  agent_connection m_Connection;
};

}  // namespace vexaov
