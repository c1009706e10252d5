#pragma once
// The pipeline layer that owns the trace processors: creates them at start from the pipeline properties, hands
// them every decoded event, and makes them write their reports when the program calls finishProcessors.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pipeline/IZelkor.h"
#include "processors/ITraceEventProcessor.h"
#include "processors/ZelkorProcessorOptions.h"

namespace zelkor {

class ZelkorProcessorLayer : public ZelkorDecorator {
 public:
  enum ProcessorType : int { Timeline = 0, Hierarchical = 1, CodeCoverage = 2 };
  using ProcessorPtr = std::shared_ptr<vexaov::ITraceEventProcessor>;

  explicit ZelkorProcessorLayer(std::shared_ptr<IZelkor> inner) : ZelkorDecorator(std::move(inner)) {}

  // Every processor gets the event, in creation order; the event goes no further inward. A processor that throws
  // does not keep the event from the others.
  void processEvents(std::shared_ptr<vexaov::TraceEvent> event) override;
  bool processesEvents() override { return true; }  // processors may be added at any time
  void start() override;

  virtual void addProcessor(ProcessorPtr processor);
  // Every processor writes its report, in creation order, then the failures left out are counted on stderr.
  virtual void finishProcessors();
  virtual void createProcessorWithOptions(int type, const std::string& outputPath,
                                          std::shared_ptr<ZelkorProcessorOptions> options,
                                          const vexaov::TraceGeneratorTimestamps& timestamps, int osKind);
  virtual void createProcessor(int type, const std::string& outputPath,
                               const vexaov::TraceGeneratorTimestamps& timestamps, int osKind);
  // Empty for a type no processor exists for ("Unknown processor type : " on stderr).
  virtual ProcessorPtr makeProcessor(int type, const std::string& outputPath,
                                     std::shared_ptr<ZelkorProcessorOptions> options,
                                     const vexaov::TraceGeneratorTimestamps& timestamps, int osKind);
  // The per-source timestamp settings of the block; a warning text, empty when all went well.
  virtual std::string readTraceGeneratorInfo(const std::string& configurationPath,
                                             vexaov::TraceGeneratorTimestamps& timestamps,
                                             const std::string& blockName);

  std::size_t processorCount();

 private:
  struct Failures {
    std::uint64_t count = 0;
  };
  // Runs `call` on the processor; the first failure of a processor is written to stderr, later ones counted.
  template <typename Call>
  void guarded(std::size_t position, Call call);

  std::vector<ProcessorPtr> m_Processors;
  std::atomic<std::size_t> m_Count{0};  // m_Processors.size(), read without the lock
  std::recursive_mutex m_Lock;
  std::vector<Failures> m_Failures;  // one per processor, same order
};

}  // namespace zelkor
