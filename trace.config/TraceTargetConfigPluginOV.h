#pragma once
// The first generation of the trace-configuration plugin: holds the loaded configuration, the access process and
// the module set of the last build, and switches the trace sources on and off. The build itself is left to the
// subclass.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Plugin.h"
#include "trace.config/ConfigurationModule.h"
#include "trace.config/ITraceConfigOV.h"

namespace vexaov {
class Log;
}  // namespace vexaov

namespace CONFIG_OV {

class TraceTargetConfigPluginOV : public vexaov::ITraceConfigOV, public vexaov::Plugin {
 public:
  using Module = std::shared_ptr<vexaov::ConfigurationModule>;

  TraceTargetConfigPluginOV(std::string uuid, std::string version, std::string path, std::string name);
  ~TraceTargetConfigPluginOV() override;

  bool configure() override;
  void setTaProcess(std::shared_ptr<vexaov::TaProcess> access) override { m_Access = std::move(access); }
  void abort() override { m_Abort = true; }
  void setResetBeforeConfig(bool reset) override { m_ResetBeforeConfig = reset; }
  int getStatus() override { return m_Status; }

  // Switches the sources of the last build: all off, the marked ones on, then saves.
  virtual bool enableTraceGenerators();
  // The fill level of the data stream of that name; 0 when there is none or it cannot tell.
  virtual int getFillLevelTrace(std::string name);
  virtual void buildModules() = 0;

  // Builds, then switches off every source marked for tracing; an incomplete source is left out with its one
  // line. Saves nothing.
  bool disableTraceGenerators();
  // The "Dependency" of the block; empty (after one ERROR line) when it has none.
  std::string loadConfigBlockDependency(std::shared_ptr<vexaov::ConfigBlock> block);

  // The module set of the last build.
  const std::map<std::string, Module>& modules() const { return m_Modules; }
  const std::map<std::string, std::string>& dependencyNames() const { return m_DependencyNames; }
  const std::vector<Module>& traceGenerators() const { return m_TraceGenerators; }

 protected:
  // Writes the configuration with the modules' final states back to its file; false (after an ERROR line naming
  // the path) when that fails.
  bool save(vexaov::Log& logger);
  // Enables every marked trace generator in list order; stops at the first failure (and at an abort request when
  // `testAbort`).
  bool enableMarkedGenerators(bool testAbort);
  int fillLevelOf(const std::string& name, vexaov::Log& logger);

  std::shared_ptr<vexaov::TaProcess> m_Access;
  bool m_Abort = false;
  bool m_ResetBeforeConfig = false;
  std::int32_t m_Status = 0;
  std::string m_ConfigPath;
  std::map<std::string, Module> m_Modules;
  std::map<std::string, std::string> m_DependencyNames;
  std::vector<Module> m_TraceGenerators;

 private:
  bool disableAllGenerators();
};

}  // namespace CONFIG_OV
