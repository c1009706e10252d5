#pragma once
#include <memory>
#include <ostream>

#include "pipeline/IZelkor.h"
#include "pipeline/ZelkorInputStream.h"

namespace zelkor {

// The outermost stage: drives a whole decoding run over the inputs, chunk by chunk.
class ZelkorPlatformLayer : public ZelkorDecorator {
 public:
  // Outcome of the last run: a run that could not open an input or write its output failed.
  enum RunResult { RunOk = 0, RunNoUnformatter, RunInputMissing, RunOutputFailed, RunAborted };

  explicit ZelkorPlatformLayer(std::shared_ptr<IZelkor> inner) : ZelkorDecorator(std::move(inner)) {}

  virtual void run(bool bigEndian, std::uint32_t exportMode);
  virtual int processStream(bool bigEndian, std::uint32_t exportMode, std::shared_ptr<ZelkorInputStream> input,
                            std::ostream& out);

  RunResult lastRunResult() const { return m_LastRunResult; }

 private:
  void flushDecoders(std::ostream& out, bool enabled);
  RunResult m_LastRunResult = RunOk;
};

}  // namespace zelkor
