#pragma once
#include <string>

#include "target.access/TaProcess.h"
#include "target.access/libbrq/brq.h"

namespace vexaov {

// The target-access process that reaches the target through a debug server speaking the GDB remote serial
// protocol: one libbrq connection and one core debug context. Transport failures throw std::runtime_error.
//
// Byte order: memory data is reversed per element when the target is "big"; register values travel most
// significant byte first, so single register reads and writes are always reversed, piped ones only for "big".
class TaProcessBRQ : public TaProcess {
 public:
  // Connects to tcp://<serverAddress>:<port>, connects the context ":<connection>:<soc>:<core>" and loads the
  // server's memory-space list into ExtAddress::memorySpaceIds. Throws std::runtime_error (after an ERROR line)
  // when any step fails.
  TaProcessBRQ(std::string serverAddress, int port, std::string connection, std::string soc, std::string core,
               std::string memorySpace, std::string endianness);
  ~TaProcessBRQ() override;
  TaProcessBRQ(const TaProcessBRQ&) = delete;
  TaProcessBRQ& operator=(const TaProcessBRQ&) = delete;

  bool writeMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                   const void* data) override;
  bool readMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count, void* data) override;
  bool readMemoryPiped(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                       void* data) override;
  bool writeRegister(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                     const void* value) override;
  bool readRegister(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                    void* value) override;
  bool readRegisterPiped(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                         std::uint32_t count, void* data) override;
  bool unusedQuery() override { return false; }
  int getType() override { return 2; }

  // The number the server knows a register by: "DAPv6_DM_APB" A + 0x80000000 + O/4, "DAPv5_DM_APB"
  // A + 0x10000 + O/4, any other space A.
  static std::uint64_t registerNumber(const ExtAddress& registerSpace, std::uint64_t offset);

  // The connection, for settings such as its time-out and retry limits.
  brq_connection* connection() const { return m_Connection; }
  const std::string& getMemorySpace() const { return m_MemorySpace; }

 private:
  void requireConnected() const;
  bool bigEndian() const { return m_Endianness == "big"; }
  void loadMemorySpaces();
  bool readMemoryWith(bool piped, const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                      void* data);

  brq_connection* m_Connection = nullptr;
  brq_context* m_Context = nullptr;
  std::string m_Endianness;
  bool m_Connected = false;
  std::string m_MemorySpace;
};

}  // namespace vexaov
