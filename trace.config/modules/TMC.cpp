/*
 * Programs a Trace Memory Controller for its kind from settings stored before configure is called.
 * unlock and disableCapture are single writes, and they return true like configure, because failed
 * accesses surface as exceptions from the registers.
 */
#include "trace.config/modules/TMC.h"

#include "trace.config/modules/CoreSight.h"

namespace vexaov {
namespace {

const std::uint32_t kStatusFlagToClear = 0x20;  // STS bit 5, cleared by writing it back
// FFCR: formatter on (bit 0) and flush settings; the collected trace is made of 16-byte formatter frames.
const std::uint32_t kFormatterOnChip = 0x1003;
const std::uint32_t kFormatterSystemMemory = 0x5003;
const std::uint32_t kSyncPeriod = 0x1B;
const std::uint32_t kModeCircular = 0;
const std::uint32_t kModeSoftwareFifo = 1;
const std::uint32_t kModeHardwareFifo = 2;

}  // namespace

TMC::TMC(std::uint64_t baseAddress, std::string memorySpace)
    : m_Registers(registertables::tmc, baseAddress, memorySpace) {}

bool TMC::unlock(std::shared_ptr<TaProcess> access) {
  m_Registers["LAR"].write(access, kCoreSightLockAccessKey);
  return true;
}

bool TMC::disableCapture(std::shared_ptr<TaProcess> access) {
  m_Registers["CTL"].write(access, 0);
  return true;
}

bool TMC::configure(std::shared_ptr<TaProcess> access) {
  const auto& r = m_Registers;
  // Circular selects mode 0 and otherwise mode 1; the Fifo kind ignores this value and uses mode
  // 2.
  std::uint32_t mode = m_Circular ? kModeCircular : kModeSoftwareFifo;
  if (m_Kind == Fifo) {
    r["MODE"].write(access, kModeHardwareFifo);
  } else if (m_Kind == OnChipBuffer) {
    r["PSCR"].write(access, kSyncPeriod);
    r["FFCR"].write(access, kFormatterOnChip);
    r["MODE"].write(access, mode);
  } else if (m_Kind == SystemMemory) {
    std::uint32_t status = r["STS"].read(access);
    if (status & kStatusFlagToClear) r["STS"].write(access, status);
    r["FFCR"].write(access, kFormatterSystemMemory);
    r["MODE"].write(access, mode);
    // Example: buffer address 0x1280000000 gives DBALO, RWP and RRP 0x80000000 and DBAHI 0x12.
    auto low = static_cast<std::uint32_t>(m_BufferAddress);
    r["DBALO"].write(access, low);
    r["DBAHI"].write(access, static_cast<std::uint32_t>(m_BufferAddress >> 32) & 0xFF);
    r["RWP"].write(access, low);
    r["RRP"].write(access, low);
    r["RSZ"].write(access, m_BufferSize);
  }
  // Reached for every kind; an unknown kind programs nothing else and only starts capture.
  r["CTL"].write(access, 1);
  return true;
}

}  // namespace vexaov
