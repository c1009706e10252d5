/*
 * Loads the STM settings from its block and programs the macrocell. The constructor loads first
 * because the register set is placed at the base address and memory space that the load stores.
 * writeEnableRegisters unlocks the STM and, when timestamps are on, enables the shared timestamp
 * generator. It then writes the control register, opens every stimulus port and, with hardware
 * events, programs the event registers. writeDisableRegisters resets only STMTCSR.
 */
#include "trace.config/modules/StmModule.h"

#include <iostream>

#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/CoreSight.h"

namespace vexaov {
namespace {

Log logger("vexaov.ov.kt9.config.StmModule");

const std::uint32_t kAllPorts = 0xFFFFFFFF;
const std::uint32_t kHardwareEventMainControl = 0xF7;

// STMTCSR bits.
const std::uint32_t kEnable = 0x01;
const std::uint32_t kTimestampEnable = 0x02;
const std::uint32_t kSyncEnable = 0x04;
const std::uint32_t kHardwareEventEnable = 0x08;
const std::uint32_t kTraceId = 0x40u << 16;

const char kNotFound[] = "[loadSTMSettings]: Error: Could not find attribute ";

}  // namespace

StmModule::StmModule(std::string name, std::shared_ptr<ConfigBlock> block, std::shared_ptr<TimestampUtils> timestamps)
    : ConfigurationModule(std::move(name), block), m_TimestampGenerator(std::move(timestamps)) {
  loadSTMSettings(block);
  m_Registers = RegisterSet(registertables::stm, m_ModuleBaseAddress, getMemorySpace());
}

bool StmModule::loadSTMSettings(std::shared_ptr<ConfigBlock> block) {
  namespace v = vocabulary;
  // These texts end in a line feed of their own.
  auto notFound = [&](const char* attribute) {
    logger.Get(kNotFound + std::string(attribute) + "\n", logERROR);
    return false;
  };
  auto traceEnabled = findAttribute<BoolAttribute>(block, v::kEnableTrace);
  if (!traceEnabled) {
    // This one goes to standard error, not through the logger.
    std::cerr << kNotFound << v::kEnableTrace << std::endl;
    return false;
  }
  auto memorySpace = findAttribute<StringAttribute>(block, v::kMemSpace);
  if (!memorySpace) return notFound(v::kMemSpace);
  auto base = findAttribute<Addr64Attribute>(block, v::kModuleBaseAddress);
  if (!base) {
    logger.Get("[loadDataStreamSettings] Could not find 'Module Base Address' for " + blockName(block), logERROR);
    return false;
  }
  auto timestamps = findAttribute<BoolAttribute>(block, v::kTimestamp);
  if (!timestamps) return notFound(v::kTimestamp);

  // Stored, and marked loaded, once the four required attributes exist. The bank event ID and
  // hardware events are reset here, so a reload without them keeps no earlier values.
  setTraceEnabled(traceEnabled->getValue());
  m_Timestamps = timestamps->getValue();
  setMemorySpace(ExtAddress::getMemorySpaceId(memorySpace->getValue(false)));
  m_ModuleBaseAddress = base->getValue();
  m_BankEventId = 0;
  m_HardwareEvents = false;
  markLoaded();

  auto bankEventId = findAttribute<UInt32Attribute>(block, v::kBankEventId);
  // Without a bank event ID the load succeeds with hardware events off, whatever "Enable Hw Events
  // Trace" says.
  if (!bankEventId) return true;
  auto hardwareEvents = findAttribute<BoolAttribute>(block, v::kEnableHwEventsTrace);
  if (!hardwareEvents) return notFound(v::kEnableHwEventsTrace);
  m_HardwareEvents = hardwareEvents->getValue();
  m_BankEventId = bankEventId->getValue();
  return true;
}

bool StmModule::writeEnableRegisters(Access access) {
  if (!requireLoaded()) return false;
  logger.Get("Write STM registers", logINFO);
  const auto& r = m_Registers;
  // The lock access key goes first, because a locked CoreSight component ignores writes to its
  // other registers.
  r["STMLAR"].write(access, kCoreSightLockAccessKey);
  if (m_Timestamps) {
    TimestampUtils::enableFor(m_TimestampGenerator, access, logger, getName());
    r["STMTSFREQR"].write(access, 0);
  }
  // Example: enabled, with timestamps and no hardware events, gives 0x400000 | 0x4 | 0x1 | 0x2 =
  // 0x400007, and the first write is then 0x400006. When disabled, a single write of 0x400006 is
  // made.
  std::uint32_t control = kTraceId | kSyncEnable | (isEnabled() ? kEnable : 0) |
                          (m_Timestamps ? kTimestampEnable : 0) | (m_HardwareEvents ? kHardwareEventEnable : 0);
  // Configured with EN clear, then started.
  if (isEnabled()) r["STMTCSR"].write(access, control & ~kEnable);
  r["STMTCSR"].write(access, control);
  r["STMAUXCR"].write(access, 1);
  r["STMSPER"].write(access, kAllPorts);
  if (m_HardwareEvents) {
    r["STMHEER"].write(access, kAllPorts);
    r["STMHETER"].write(access, kAllPorts);
    r["STMHEMCR"].write(access, kHardwareEventMainControl);
    // Bank select is 1 for any nonzero bank event ID and 0 otherwise.
    r["STMHEBSR"].write(access, m_BankEventId != 0 ? 1 : 0);
  }
  return true;
}

bool StmModule::writeDisableRegisters(Access access) {
  if (!requireLoaded()) return false;
  m_Registers["STMTCSR"].writeDefault(access);
  return true;
}

}  // namespace vexaov
