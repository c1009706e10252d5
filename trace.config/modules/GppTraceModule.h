#pragma once
// The ETMv4 trace unit of one general-purpose core: settings from the core's block (loadCoreSettings), the
// trace unit's registers at "Module Base Address", and the enable and rest sequences. Every core gets the same
// programming, sized only by what its trace unit reports in TRCIDR4. In lockstep operation only the trace units
// of the main lockstep cluster are touched.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "trace.config/ConfigurationModule.h"
#include "trace.config/modules/CoreTraceAttributes.h"
#include "trace.config/modules/LinuxTraceGenerator.h"
#include "trace.config/modules/RegisterSet.h"
#include "trace.config/modules/TimestampUtils.h"

namespace vexaov {

class GppTraceModule : public ConfigurationModule, public LinuxTraceGenerator {
 public:
  GppTraceModule(std::string name, std::shared_ptr<ConfigBlock> block, std::shared_ptr<TimestampUtils> timestamps);

  int getModuleType() override { return TraceSource; }
  bool writeEnableRegisters(Access access) override;
  bool writeDisableRegisters(Access access) override;
  bool enableModule(Access access) override { return writeEnableRegisters(access); }
  bool disableModule(Access access) override { return writeDisableRegisters(access); }

  // True when every required attribute was found (the lockstep attributes are optional).
  bool loadCoreSettings(std::shared_ptr<ConfigBlock> block);

  std::uint64_t getModuleBaseAddress() const { return m_Core.moduleBaseAddress; }
  std::uint32_t getAtbId() const { return m_Core.atbId; }
  bool hasLockstepStatusRegister() const { return m_LockstepStatus != nullptr; }
  const RegisterSet& registers() const { return m_Registers; }

 private:
  bool isLockstepMode(Access access);
  // Lockstep rule shared by both sequences: true when this unit is a lockstep partner that must stay untouched.
  bool isLockstepPartner(Access access);
  void unlockTraceUnit(Access access);
  void readTraceUnitResources(Access access);
  bool hasScenario(const char* scenario) const;

  std::string m_LockstepMemorySpace;
  bool m_MainLockstepCluster = false;
  std::uint64_t m_LockstepStatusAddress = 0;

  CoreTraceAttributes m_Core;
  std::shared_ptr<TimestampUtils> m_TimestampGenerator;
  std::unique_ptr<Register<std::uint32_t>> m_LockstepStatus;
  RegisterSet m_Registers;
};

}  // namespace vexaov
