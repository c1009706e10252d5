#pragma once
// The target's timestamp generator (the system counter whose value trace sources put into their timestamp
// packets): settings from the "Timestamp Generator" block; `enable` writes the counter control and, when a
// frequency is configured, the base frequency.
#include <cstdint>
#include <memory>
#include <string>

#include "common/ConfigBlock.h"
#include "target.access/TaProcess.h"

namespace vexaov {

class Log;

class TimestampUtils {
 public:
  explicit TimestampUtils(std::shared_ptr<ConfigBlock> block);
  virtual ~TimestampUtils() = default;

  // Writes nothing while the base address is unset; always true. A failed write throws vexaov::Exception.
  virtual bool enable(std::shared_ptr<TaProcess> access);
  // All five settings or none are stored.
  bool readModuleConfiguration(std::shared_ptr<ConfigBlock> block);

  std::uint64_t getModuleBaseAddress() const { return m_ModuleBaseAddress; }

  // The step of a trace source's enable sequence: enables the generator, or, when the source was given none,
  // logs one ERROR line naming the source on its logger and skips the step.
  static void enableFor(const std::shared_ptr<TimestampUtils>& generator, std::shared_ptr<TaProcess> access,
                        Log& logger, const std::string& source);

 private:
  std::uint64_t m_ModuleBaseAddress = 0xFFFFFFFFFFFFFFFFull;
  bool m_CounterEnable = false;
  bool m_HaltOnDebug = false;
  std::string m_MemorySpace;
  std::uint32_t m_CounterBaseFrequency = 0;
};

}  // namespace vexaov
