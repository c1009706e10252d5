#pragma once
// The interface through which kt9.config drives a trace-configuration plugin.
#include <memory>

#include "target.access/TaProcess.h"

namespace vexaov {

class ITraceConfigOV {
 public:
  // Builds the modules and programs the trace hardware.
  virtual bool configure() = 0;
  // The process every register access goes through.
  virtual void setTaProcess(std::shared_ptr<TaProcess> access) = 0;
  // Asks the running operation to stop; tested between modules.
  virtual void abort() = 0;
  // Selects the pass that puts the trace sources and their dependencies to rest before programming.
  virtual void setResetBeforeConfig(bool reset) = 0;
  virtual int getStatus() = 0;

 protected:
  ~ITraceConfigOV() = default;
};

}  // namespace vexaov
