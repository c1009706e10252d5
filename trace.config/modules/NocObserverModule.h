#pragma once
// A NoC observer: the link through which network-on-chip trace reaches the ATB as an STPv2 stream. Two register
// groups: the ATB interface at "Module Base Address", the STPv2 packer at "STP Base Address".
#include <cstdint>
#include <memory>
#include <string>

#include "trace.config/ConfigurationModule.h"
#include "trace.config/modules/RegisterSet.h"

namespace vexaov {

class NocObserverModule : public ConfigurationModule {
 public:
  NocObserverModule(std::string name, std::shared_ptr<ConfigBlock> block);

  int getModuleType() override { return Link; }
  bool writeEnableRegisters(Access access) override;
  bool writeDisableRegisters(Access access) override;
  bool enableModule(Access access) override { return writeEnableRegisters(access); }
  // Only the two enables are cleared; the ATB ID and the ASYNC period stay.
  bool disableModule(Access access) override;

  // All six settings or none are stored.
  bool loadNoCObserverSettings(std::shared_ptr<ConfigBlock> block);

 private:
  std::uint8_t m_SyncPeriod = 0;
  std::uint32_t m_AtbId = 0;
  std::uint64_t m_ModuleBaseAddress = 0;
  std::uint64_t m_StpBaseAddress = 0;
  RegisterSet m_Registers;
};

}  // namespace vexaov
