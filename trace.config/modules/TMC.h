#pragma once
// A CoreSight Trace Memory Controller, the sink at the end of the trace path: an embedded FIFO that passes trace
// on (kind 0), an on-chip trace buffer (kind 2) or a router into a buffer in system memory (kind 3). Owned and
// driven by a data stream module; failed accesses throw vexaov::Exception from the registers.
#include <cstdint>
#include <memory>
#include <string>

#include "target.access/TaProcess.h"
#include "trace.config/modules/RegisterSet.h"

namespace vexaov {

class TMC {
 public:
  enum Kind : std::uint32_t { Fifo = 0, OnChipBuffer = 2, SystemMemory = 3 };

  TMC(std::uint64_t baseAddress, std::string memorySpace);

  bool unlock(std::shared_ptr<TaProcess> access);
  bool disableCapture(std::shared_ptr<TaProcess> access);
  void setCircular(bool circular) { m_Circular = circular; }
  void setKind(std::uint32_t kind) { m_Kind = kind; }
  // Size in 32-bit words.
  void setBuffer(std::uint64_t address, std::uint32_t sizeInWords) {
    m_BufferAddress = address;
    m_BufferSize = sizeInWords;
  }
  // Programs the TMC for its kind from the stored settings and starts capture.
  bool configure(std::shared_ptr<TaProcess> access);

  bool isCircular() const { return m_Circular; }
  std::uint32_t getKind() const { return m_Kind; }
  std::uint64_t getBufferAddress() const { return m_BufferAddress; }
  std::uint32_t getBufferSize() const { return m_BufferSize; }

 private:
  bool m_Circular = false;
  std::uint32_t m_Kind = OnChipBuffer;
  std::uint64_t m_BufferAddress = 0;
  std::uint32_t m_BufferSize = 0;
  RegisterSet m_Registers;
};

}  // namespace vexaov
