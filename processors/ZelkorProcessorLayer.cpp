/*
 * Holds the trace processors that start enables through stage properties, and fans every event out
 * to them under one lock while isolating each processor's exceptions. start first starts the inner
 * stage, then reads the enabled flags, the output path and the OS kind. It reads trace generator
 * timestamps from the configuration file and creates the timeline, hierarchical and code coverage
 * processors in that order, which is also the order in which they see events. finishProcessors
 * lets each processor write its report and summarises repeated failures.
 */
#include "processors/ZelkorProcessorLayer.h"

#include <exception>
#include <iostream>

#include "pipeline/SourceInfo.h"
#include "pipeline/ZelkorProperty.h"
#include "processors/CodeCoverageProcessor.h"
#include "processors/HierarchicalProcessor.h"
#include "processors/TimelineProcessor.h"

namespace zelkor {

namespace {

bool boolProperty(IZelkor& stage, std::uint32_t id) {
  bool value = false;
  // A property the stage cannot supply counts as false.
  return stage.getBoolProperty(id, value) && value;
}

std::string stringProperty(IZelkor& stage, std::uint32_t id) {
  std::string value;
  // The getter's result is not checked; the value starts empty and keeps whatever the getter
  // leaves.
  stage.getStringProperty(id, value);
  return value;
}

}  // namespace

template <typename Call>
void ZelkorProcessorLayer::guarded(std::size_t position, Call call) {
  std::string failure;
  try {
    // Exceptions are caught per processor, so one failing processor does not stop the others or
    // the stage.
    call(*m_Processors[position]);
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  // Only the first failure of a processor is printed; the rest are counted for finishProcessors.
  if (m_Failures[position].count++ == 0) {
    std::cerr << "ERROR: [ZelkorProcessorLayer] processor " << position << " failed: " << failure << std::endl;
  }
}

void ZelkorProcessorLayer::processEvents(std::shared_ptr<vexaov::TraceEvent> event) {
  // Most runs enable no processor: their events pass without taking the lock.
  if (m_Count.load(std::memory_order_acquire) == 0) return;
  // The mutex is recursive, so the thread holding it may lock it again from inside a processor
  // call.
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (std::size_t i = 0; i < m_Processors.size(); ++i) {
    guarded(i, [&event](vexaov::ITraceEventProcessor& processor) { processor.processTraceEvent(event); });
  }
}

void ZelkorProcessorLayer::finishProcessors() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (std::size_t i = 0; i < m_Processors.size(); ++i) {
    guarded(i, [](vexaov::ITraceEventProcessor& processor) { processor.processingFinished(); });
    // Example: five failures print one line at the first and "failed 4 more times" here.
    if (m_Failures[i].count > 1) {
      std::cerr << "ERROR: [ZelkorProcessorLayer] processor " << i << " failed " << m_Failures[i].count - 1
                << " more times" << std::endl;
    }
  }
}

void ZelkorProcessorLayer::addProcessor(ProcessorPtr processor) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_Processors.push_back(std::move(processor));
  // A failure slot is added with each processor so the two vectors share indices.
  m_Failures.emplace_back();
  m_Count.store(m_Processors.size(), std::memory_order_release);
}

std::size_t ZelkorProcessorLayer::processorCount() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return m_Processors.size();
}

void ZelkorProcessorLayer::start() {
  inner().start();
  const bool timeline = boolProperty(*this, ZelkorProperty::TimelineEnabled);
  const bool coverage = boolProperty(*this, ZelkorProperty::CodeCoverageEnabled);
  const bool hierarchical = boolProperty(*this, ZelkorProperty::HierarchicalEnabled);
  const bool flag22 = boolProperty(*this, ZelkorProperty::ProcessorFlag22);
  const std::string outputPath = stringProperty(*this, ZelkorProperty::OutputFile);
  std::uint64_t osKind = 0;
  getUIntProperty(ZelkorProperty::ProcessorParameter, osKind);
  // With none of the four flags set, no configuration is read and no processor is made.
  if (!timeline && !coverage && !hierarchical && !flag22) return;

  vexaov::TraceGeneratorTimestamps timestamps;
  const std::string warning =
      readTraceGeneratorInfo(stringProperty(*this, ZelkorProperty::ConfigurationFile), timestamps, "Trace Generators");
  // A non-empty return is only a warning; processors are still created.
  if (!warning.empty()) std::cerr << "WARNING:  " << warning << std::endl;

  // The OS kind property is 64-bit and is narrowed to int here.
  const int kind = static_cast<int>(osKind);
  if (timeline) createProcessor(Timeline, outputPath, timestamps, kind);
  if (hierarchical) createProcessor(Hierarchical, outputPath, timestamps, kind);
  if (coverage) {
    const std::string optionText = stringProperty(*this, ZelkorProperty::CodeCoverageOptions);
    if (optionText.empty()) {
      createProcessor(CodeCoverage, outputPath, timestamps, kind);
    } else {
      auto options = std::make_shared<CriticalCodeOptions>();
      // The options object is used whether or not the text parsed; only the printed message
      // differs, and it ends without a newline.
      std::cerr << (options->parse(optionText) ? "Code coverage enabled options `" : "Unrecognized options `")
                << optionText << '`';
      createProcessorWithOptions(CodeCoverage, outputPath, options, timestamps, kind);
    }
  }
}

void ZelkorProcessorLayer::createProcessorWithOptions(int type, const std::string& outputPath,
                                                      std::shared_ptr<ZelkorProcessorOptions> options,
                                                      const vexaov::TraceGeneratorTimestamps& timestamps,
                                                      int osKind) {
  if (ProcessorPtr processor = makeProcessor(type, outputPath, std::move(options), timestamps, osKind)) {
    addProcessor(std::move(processor));
  }
}

void ZelkorProcessorLayer::createProcessor(int type, const std::string& outputPath,
                                           const vexaov::TraceGeneratorTimestamps& timestamps, int osKind) {
  createProcessorWithOptions(type, outputPath, nullptr, timestamps, osKind);
}

ZelkorProcessorLayer::ProcessorPtr ZelkorProcessorLayer::makeProcessor(
    int type, const std::string& outputPath, std::shared_ptr<ZelkorProcessorOptions> options,
    const vexaov::TraceGeneratorTimestamps& timestamps, int osKind) {
  ProcessorPtr processor;
  switch (type) {
    case Timeline:
      processor = std::make_shared<vexaov::TimelineProcessor>(outputPath, osKind);
      break;
    case Hierarchical:
      processor = std::make_shared<vexaov::HierarchicalProcessor>(outputPath, timestamps, osKind);
      break;
    case CodeCoverage:
      processor = std::make_shared<vexaov::CodeCoverageProcessor>(outputPath, timestamps, osKind);
      break;
    default:
      std::cerr << "Unknown processor type : " << type << std::endl;
      // No processor is returned, so createProcessorWithOptions adds nothing.
      return nullptr;
  }
  // Options are applied after construction, to the processor already built.
  if (options) options->applyTo(processor);
  return processor;
}

std::string ZelkorProcessorLayer::readTraceGeneratorInfo(const std::string& configurationPath,
                                                         vexaov::TraceGeneratorTimestamps& timestamps,
                                                         const std::string& blockName) {
  return zelkor::readTraceGeneratorInfo(configurationPath, timestamps, blockName, false);
}

}  // namespace zelkor
