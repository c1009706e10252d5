#pragma once
// One input port of a funnel: holds the port's number (the last word of its name), enable flag and priority for
// the funnel's port tables; it touches no register and takes part only in the dependency counting.
#include <cstdint>
#include <memory>
#include <string>

#include "trace.config/ConfigurationModule.h"

namespace vexaov {

class ArmFunnelPortModule : public ConfigurationModule {
 public:
  static constexpr std::uint32_t kMaximum = 7;  // highest port number and lowest priority

  ArmFunnelPortModule(std::string name, std::shared_ptr<ConfigBlock> block);

  int getModuleType() override { return FunnelPort; }
  bool writeEnableRegisters(Access) override { return true; }
  bool writeDisableRegisters(Access) override { return true; }
  bool enableModule(Access) override { return true; }
  bool disableModule(Access) override { return true; }

  bool readModuleConfiguration(std::shared_ptr<ConfigBlock> block);

  bool isPortEnabled() const { return m_PortEnabled; }
  std::uint32_t getPriority() const { return m_Priority; }
  std::uint32_t getPortNumber() const { return m_PortNumber; }

 private:
  bool m_PortEnabled = false;
  std::uint32_t m_Priority = 0;
  std::uint32_t m_PortNumber = 0;
};

}  // namespace vexaov
