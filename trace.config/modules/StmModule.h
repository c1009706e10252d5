#pragma once
// The CoreSight System Trace Macrocell: unlocked, timestamps and hardware-event trace switched on as configured,
// all stimulus ports opened, and started with the fixed trace ID 0x40.
#include <cstdint>
#include <memory>
#include <string>

#include "trace.config/ConfigurationModule.h"
#include "trace.config/modules/RegisterSet.h"
#include "trace.config/modules/TimestampUtils.h"

namespace vexaov {

class StmModule : public ConfigurationModule {
 public:
  StmModule(std::string name, std::shared_ptr<ConfigBlock> block, std::shared_ptr<TimestampUtils> timestamps);

  int getModuleType() override { return TraceSource; }
  bool writeEnableRegisters(Access access) override;
  bool writeDisableRegisters(Access access) override;
  bool enableModule(Access access) override { return writeEnableRegisters(access); }
  bool disableModule(Access access) override { return writeDisableRegisters(access); }

  // A load that fails only at "Enable Hw Events Trace" keeps the settings read before it: the STM is complete,
  // without hardware events.
  bool loadSTMSettings(std::shared_ptr<ConfigBlock> block);

  std::uint64_t getModuleBaseAddress() const { return m_ModuleBaseAddress; }
  bool hasHardwareEvents() const { return m_HardwareEvents; }

 private:
  bool m_Timestamps = false;
  std::shared_ptr<TimestampUtils> m_TimestampGenerator;
  std::uint64_t m_ModuleBaseAddress = 0;
  std::uint32_t m_BankEventId = 0;
  bool m_HardwareEvents = false;
  RegisterSet m_Registers;
};

}  // namespace vexaov
