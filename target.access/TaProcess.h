#pragma once
// The target-access interface: every memory and register access the target-side programs make goes through a
// vexaov::TaProcess, addressed by an ExtAddress (memory-space name and 64-bit address).
#include <cstdint>
#include <string>
#include <vector>

// A location on the target: a memory-space name as the debug server or agent knows it, and a byte address in it.
// For a register space the address is the base from which register numbers are formed.
class ExtAddress {
 public:
  ExtAddress(std::uint64_t address, std::string memorySpace) : m_MemorySpace(std::move(memorySpace)), m_Address(address) {}
  ExtAddress(const ExtAddress&) = default;
  ExtAddress& operator=(const ExtAddress&) = default;

  std::uint64_t getAddress() const { return m_Address; }
  void setAddress(std::uint64_t address) { m_Address = address; }
  const std::string& getMemorySpace() const { return m_MemorySpace; }
  void setMemorySpace(std::string memorySpace) { m_MemorySpace = std::move(memorySpace); }

  // The memory-space name to use in accesses for a configured "MemSpace" text: a register space as it is, else
  // an entry of memorySpaceIds; the empty string (with an ERROR line) when nothing matches. With the logging
  // process any name is accepted.
  static std::string getMemorySpaceId(std::string name);

  // The target's memory-space names, set by each target-access process when it is constructed. Written only
  // while a process is being built, before any module runs; no lock.
  static std::vector<std::string> memorySpaceIds;

 private:
  std::string m_MemorySpace;
  std::uint64_t m_Address;
};

// Memory spaces reached with the register operations instead of the memory operations, in this order.
extern const std::vector<std::string> registerSpaceIds;

namespace vexaov {

// A target-access process. Buffers hold values in host byte order; each implementation converts for its
// transport. Operations return false on failure or throw, depending on the implementation.
class TaProcess {
 public:
  virtual ~TaProcess() = default;

  // accessSize: bytes per element (1, 2, 4 or 8); count elements; data holds count x accessSize bytes.
  virtual bool writeMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                           const void* data) = 0;
  virtual bool readMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count, void* data) = 0;
  virtual bool readMemoryPiped(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                               void* data) = 0;
  // offset: byte offset of the register inside the register space; width: 4 or 8 bytes.
  virtual bool writeRegister(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                             const void* value) = 0;
  virtual bool readRegister(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                            void* value) = 0;
  virtual bool readRegisterPiped(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                                 std::uint32_t count, void* data) = 0;
  virtual bool unusedQuery() = 0;
  // 1: the logging process and the target-agent process; 2: the debug-server process.
  virtual int getType() = 0;
};

}  // namespace vexaov
