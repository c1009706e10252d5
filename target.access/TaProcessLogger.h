#pragma once
#include "target.access/TaProcess.h"

namespace vexaov {

// Prints each write (and each memory read) to standard output instead of performing it; reads leave the
// caller's buffer as it was. Never fails; the piped reads are not supported and return false.
class TaProcessLogger : public TaProcess {
 public:
  // Sets ExtAddress::memorySpaceIds to the single entry "internal-logger-mem-space".
  TaProcessLogger();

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
  int getType() override { return 1; }
};

}  // namespace vexaov
