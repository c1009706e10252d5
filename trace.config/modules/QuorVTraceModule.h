#pragma once
// The trace encoder of one RISC-V core of the QuorV family: encoder control, implementation (trace source ID),
// timestamp control and ATB sink registers at "Module Base Address". No lockstep handling, no filters; the
// timestamp generator is kept but never switched on.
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

class QuorVTraceModule : public ConfigurationModule, public LinuxTraceGenerator {
 public:
  QuorVTraceModule(std::string name, std::shared_ptr<ConfigBlock> block, std::shared_ptr<TimestampUtils> timestamps);

  int getModuleType() override { return TraceSource; }
  bool writeEnableRegisters(Access access) override;
  bool writeDisableRegisters(Access access) override;
  bool enableModule(Access access) override { return writeEnableRegisters(access); }
  bool disableModule(Access access) override { return writeDisableRegisters(access); }

  // True when all sixteen settings were found; nothing is stored otherwise.
  bool readModuleConfiguration(std::shared_ptr<ConfigBlock> block);

  std::uint64_t getModuleBaseAddress() const { return m_Core.moduleBaseAddress; }
  const std::vector<std::string>& getTraceScenarios() const { return m_Core.traceScenarios; }
  const std::string& getInstructionTraceMode() const { return m_InstructionTraceMode; }

 private:
  std::string m_InstructionTraceMode;
  std::uint32_t m_TimestampFrequency = 0;
  std::uint32_t m_TraceSourceId = 0;
  bool m_InhibitSourceId = false;
  bool m_DataAcquisitionMessages = false;

  CoreTraceAttributes m_Core;
  std::shared_ptr<TimestampUtils> m_TimestampGenerator;
  RegisterSet m_Registers;
};

}  // namespace vexaov
