#pragma once
// The settings both core trace modules (ETMv4 and QuorV) read from a core's configuration block, and the reader
// that looks them up in the order the modules report them missing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ConfigBlock.h"
#include "common/Log.h"

namespace vexaov {

struct CoreTraceAttributes {
  bool traceEnabled = false;
  std::string memorySpace;  // as written in the block
  std::uint64_t moduleBaseAddress = 0;
  std::string generatorType;
  std::uint32_t atbId = 0;
  bool timestamps = false;
  bool cycleCounting = false;
  std::vector<std::string> traceScenarios;  // in selection order
  std::vector<std::string> traceModes;      // in selection order
  bool loggingEnabled = false;
  std::string blockName;
};

class CoreTraceAttributeReader {
 public:
  CoreTraceAttributeReader(std::shared_ptr<ConfigBlock> block, Log& logger);

  // "Enable Trace", the memory space and "Module Base Address".
  bool readLocation(CoreTraceAttributes& into) const;
  // Generator type, ATB ID, timestamps, cycle counting, scenarios, modes and logging.
  bool readTraceSettings(CoreTraceAttributes& into) const;
  // Logs the message followed by the block's name as an error; always false.
  bool missing(const std::string& message) const;

  const std::shared_ptr<ConfigBlock>& block() const { return m_Block; }
  const std::string& blockName() const { return m_BlockName; }

 private:
  std::shared_ptr<ConfigBlock> m_Block;
  std::string m_BlockName;
  Log& m_Logger;
};

}  // namespace vexaov
