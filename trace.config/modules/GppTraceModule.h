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

  std::uint64_t getModuleBaseAddress() const { return m_ModuleBaseAddress; }
  std::uint32_t getAtbId() const { return m_AtbId; }
  bool hasLockstepStatusRegister() const { return m_LockstepStatus != nullptr; }
  const RegisterSet& registers() const { return m_Registers; }

 private:
  bool isLockstepMode(Access access);
  // Lockstep rule shared by both sequences: true when this unit is a lockstep partner that must stay untouched.
  bool isLockstepPartner(Access access);
  void unlockTraceUnit(Access access);
  void readTraceUnitResources(Access access);
  bool hasScenario(const char* scenario) const;

  std::vector<std::string> m_TraceScenarios;
  std::vector<std::string> m_TraceModes;
  std::string m_GeneratorType;
  std::string m_LockstepMemorySpace;
  std::uint32_t m_AtbId = 0;
  bool m_LoggingEnabled = false;
  bool m_Timestamps = false;
  bool m_CycleCounting = false;
  bool m_MainLockstepCluster = false;
  std::string m_BlockName;
  std::uint64_t m_ModuleBaseAddress = 0;
  std::uint64_t m_LockstepStatusAddress = 0;

  std::shared_ptr<TimestampUtils> m_TimestampGenerator;
  std::unique_ptr<Register<std::uint32_t>> m_LockstepStatus;
  RegisterSet m_Registers;
};

}  // namespace vexaov
