#pragma once
#include <cstdint>
#include <string>

namespace vexaov {

// Copies collected trace from a target into a file.
class ITraceProbe {
 public:
  // One whole collection into outputPath; the SoC name belongs to the interface. True on success.
  virtual bool collect(const std::string& outputPath, const std::string& soc) = 0;
  // Asks a running collection to stop before its next chunk.
  virtual void abort() = 0;
  // Progress of the running collection in whole percent; 0 outside one.
  virtual std::int32_t getStatus() = 0;

 protected:
  ~ITraceProbe() = default;
};

}  // namespace vexaov
