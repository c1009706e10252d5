#pragma once
// Options of a processor, parsed from the text the user gave and applied to the processor once it exists.
#include <memory>
#include <string>

#include <boost/program_options/options_description.hpp>

#include "processors/ITraceEventProcessor.h"

namespace zelkor {

// No virtual destructor: options are owned by shared pointers made from their concrete type.
class ZelkorProcessorOptions {
 public:
  virtual void applyTo(std::shared_ptr<vexaov::ITraceEventProcessor> processor) = 0;
  // True when the text was understood.
  virtual bool parse(const std::string& text) = 0;

 protected:
  ~ZelkorProcessorOptions() = default;
};

// The code coverage processor's switches "--big-executable" (-B) and "--separate-coverage" (-A).
class CriticalCodeOptions : public ZelkorProcessorOptions {
 public:
  CriticalCodeOptions();
  virtual ~CriticalCodeOptions() = default;

  // Applied by the code coverage processor; any other processor is left alone.
  void applyTo(std::shared_ptr<vexaov::ITraceEventProcessor> processor) override;
  // Splits at blanks, strips one pair of quotes from a quoted piece, parses the pieces as a command line. A
  // failure writes "ERROR: " and the reason to standard error and leaves the flags as they were.
  bool parse(const std::string& text) override;

  bool bigExecutable() const { return m_BigExecutable; }
  bool separateCoverage() const { return m_SeparateCoverage; }

 private:
  bool m_BigExecutable = false;
  bool m_SeparateCoverage = false;
  boost::program_options::options_description m_Description;
};

}  // namespace zelkor
