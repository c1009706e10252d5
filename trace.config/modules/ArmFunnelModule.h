#pragma once
// A CoreSight trace funnel: unlocked, its enabled input ports opened and the priority of each of its eight ports
// set when the first trace source behind it is enabled. The port tables come from the funnel's port modules.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "trace.config/ConfigurationModule.h"
#include "trace.config/modules/RegisterSet.h"

namespace vexaov {

class ArmFunnelModule : public ConfigurationModule {
 public:
  static constexpr std::size_t kPorts = 8;
  using PortPriorities = std::array<std::uint32_t, kPorts>;

  ArmFunnelModule(std::string name, std::shared_ptr<ConfigBlock> block);

  int getModuleType() override { return Link; }
  // Writes nothing while the module is not enabled.
  bool writeEnableRegisters(Access access) override;
  // Rest: every port closed and the priorities back to their reset value.
  bool writeDisableRegisters(Access access) override;
  bool enableModule(Access access) override { return writeEnableRegisters(access); }
  // Switched off through its dependants: only the ports are closed.
  bool disableModule(Access access) override;

  bool readModuleConfiguration(std::shared_ptr<ConfigBlock> block);
  // Replaces both port tables (bit i / entry i: input port i).
  void setPortTables(std::bitset<kPorts> enabled, PortPriorities priorities);

  std::uint64_t getModuleBaseAddress() const { return m_ModuleBaseAddress; }

 private:
  std::bitset<kPorts> m_PortEnabled;
  PortPriorities m_PortPriorities{};
  std::uint64_t m_ModuleBaseAddress = 0;
  RegisterSet m_Registers;
};

}  // namespace vexaov
