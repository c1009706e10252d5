#pragma once
// A packet probe of the network-on-chip: a trace source that sends trace packets (optionally with payload and
// statistics) to a selected trace port; its trace reaches the ATB through a NoC observer.
#include <cstdint>
#include <memory>
#include <string>

#include "trace.config/ConfigurationModule.h"
#include "trace.config/modules/RegisterSet.h"

namespace vexaov {

class NocProbeModule : public ConfigurationModule {
 public:
  NocProbeModule(std::string name, std::shared_ptr<ConfigBlock> block);

  int getModuleType() override { return TraceSource; }
  bool writeEnableRegisters(Access access) override;
  bool writeDisableRegisters(Access access) override;
  bool enableModule(Access access) override { return writeEnableRegisters(access); }
  bool disableModule(Access access) override;

  // All seven settings or none are stored.
  bool loadNoCProbeSettings(std::shared_ptr<ConfigBlock> block);

 private:
  bool m_Payload = false;
  bool m_Statistics = false;
  bool m_IntrusiveMode = false;
  std::uint32_t m_TracePort = 0;
  std::uint64_t m_ModuleBaseAddress = 0;
  RegisterSet m_Registers;
};

}  // namespace vexaov
