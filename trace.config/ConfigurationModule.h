#pragma once
// The base of every trace block kt9.config programs: one module per configuration block, with its run-time state
// and the modules it depends on. `enable` brings the dependencies up first, `disable` releases them last; a
// dependency shared by several modules is switched on by the first and off when the last lets go of it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ConfigBlock.h"
#include "target.access/TaProcess.h"

namespace vexaov {

class ConfigurationModule {
 public:
  enum ModuleType { TraceSource = 0, DataStreamType = 1, Link = 2, FunnelPort = 3 };
  using Access = std::shared_ptr<TaProcess>;

  ConfigurationModule(std::string name, std::shared_ptr<ConfigBlock> block);
  virtual int getModuleType() = 0;
  virtual ~ConfigurationModule() = default;
  ConfigurationModule(const ConfigurationModule&) = delete;
  ConfigurationModule& operator=(const ConfigurationModule&) = delete;

  virtual bool writeEnableRegisters(Access access) = 0;
  virtual bool writeDisableRegisters(Access access) = 0;
  virtual bool enableModule(Access access) = 0;
  virtual bool disableModule(Access access) = 0;

  std::string getName() const { return m_Name; }
  bool isEnabled() const { return m_Enabled; }
  bool isTraceEnabled() const { return m_TraceEnabled; }
  const std::string& getMemorySpace() const { return m_MemorySpace; }
  std::int32_t getDependentCount() const { return m_DependentCount; }
  std::shared_ptr<ConfigBlock> getConfigBlock() const { return m_Block; }

  // No check for duplicates or cycles: the caller links an acyclic graph.
  void addDependency(std::shared_ptr<ConfigurationModule> module);
  bool enable(Access access);
  // cascade: also switch off dependencies that no other module holds even when they are not marked enabled.
  bool disable(Access access, bool cascade);
  // The last blank-separated word of the name read as an unsigned decimal number (leading digits count).
  bool getIndexFromName(std::uint32_t& index) const;

  // A module whose settings loader never stored its register location is incomplete. Its register sequences, and
  // the plugin's passes that would reach its registers, call requireLoaded first: it logs one ERROR line naming
  // the module and answers false, so that nothing is written at an address that was never configured.
  bool requireLoaded() const;

 protected:
  void setName(std::string name) { m_Name = std::move(name); }
  void setMemorySpace(std::string memorySpace) { m_MemorySpace = std::move(memorySpace); }
  void setTraceEnabled(bool on) { m_TraceEnabled = on; }
  void setConfigBlock(std::shared_ptr<ConfigBlock> block) { m_Block = std::move(block); }

  void markLoaded(bool loaded = true) { m_Loaded = loaded; }

 private:
  void updateEnableTrace();

  std::string m_Name;
  std::string m_MemorySpace;
  bool m_Enabled = false;
  bool m_TraceEnabled = false;
  std::shared_ptr<ConfigBlock> m_Block;
  std::vector<std::shared_ptr<ConfigurationModule>> m_Dependencies;
  std::int32_t m_DependentCount = 0;
  bool m_Loaded = false;
};

}  // namespace vexaov
