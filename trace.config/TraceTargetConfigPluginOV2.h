#pragma once
// The trace-configuration plugin kt9.config runs: builds one module per configuration block (funnel ports handed
// to their funnels, dependencies linked by name), optionally puts every source and what it depends on to rest,
// enables the marked sources (each bringing up its dependencies first) and the marked data streams, and saves
// the final states into the configuration file.
#include <memory>
#include <string>

#include "trace.config/TraceModuleCreator.h"
#include "trace.config/TraceTargetConfigPluginOV.h"

namespace CONFIG_OV2 {

// Chooses the trace sources of one kind code of the creator's name classification; the text is not used.
struct TraceGeneratorSelector {
  std::int32_t kind = 0;
  std::string text;
};

class TraceTargetConfigPluginOV2 : public CONFIG_OV::TraceTargetConfigPluginOV {
 public:
  TraceTargetConfigPluginOV2(std::string uuid, std::string version, std::string path, std::string name);

  bool configure() override;
  bool enableTraceGenerators() override;
  int getFillLevelTrace(std::string name) override;
  void buildModules() override;
  virtual bool enableTraceGeneratorsOfKind(TraceGeneratorSelector selector);

  // Writes the rest values of every trace generator and of everything it depends on, each module once; an
  // incomplete module is left out with its one line.
  bool resetTraceGenerators();

 private:
  void buildSources(vexaov::Configuration& configuration);
  void buildDebugModules(vexaov::Configuration& configuration);
  void buildLinksAndPorts(vexaov::Configuration& configuration);
  void buildDataStreams(vexaov::Configuration& configuration);
  void linkDependencies();
  bool enableMarkedDataStreams();

  std::shared_ptr<vexaov::TraceModuleCreator> m_Creator;
};

}  // namespace CONFIG_OV2
