// Configuration documents through the trace-configuration plugin: build, configure (with and without the reset
// pass) and switching the sources off, against a process that records writes and reads zeros. Names, attribute
// kinds, dependencies and trace locations come from the document; nothing may escape or recurse without end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

#include "common/ConfigurationLMX.h"
#include "common/xml/ConfigXml.h"
#include "trace.config/TraceTargetConfigPluginOV2.h"

namespace {

class RecordingProcess : public vexaov::TaProcess {
 public:
  bool writeMemory(const ExtAddress&, std::uint64_t, std::uint32_t count, const void*) override {
    m_Writes += count;
    return true;
  }
  bool readMemory(const ExtAddress&, std::uint64_t size, std::uint32_t count, void* data) override {
    std::memset(data, 0, size * count);
    return true;
  }
  bool readMemoryPiped(const ExtAddress& address, std::uint64_t size, std::uint32_t count,
                       void* data) override {
    return readMemory(address, size, count, data);
  }
  bool writeRegister(const ExtAddress&, std::uint64_t, std::uint32_t, const void*) override {
    ++m_Writes;
    return true;
  }
  bool readRegister(const ExtAddress&, std::uint64_t, std::uint32_t width, void* value) override {
    std::memset(value, 0, width);
    return true;
  }
  bool readRegisterPiped(const ExtAddress&, std::uint64_t, std::uint32_t width, std::uint32_t count,
                         void* data) override {
    std::memset(data, 0, std::size_t(width) * count);
    return true;
  }
  bool unusedQuery() override { return false; }
  int getType() override { return 1; }

 private:
  std::uint64_t m_Writes = 0;
};

std::ostringstream discarded;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::cout.rdbuf(discarded.rdbuf());  // the modules' ERROR lines
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  discarded.str(std::string());
  lmx::elmx_error error = -1;
  vexaov::c_VEXAOV root(reinterpret_cast<const char*>(data), size, &error);
  if (error != 0) return 0;
  auto configuration = vexaov::ConfigurationLMX::create(root.get_Configuration());
  auto plugin = std::make_shared<CONFIG_OV2::TraceTargetConfigPluginOV2>("fuzz", "1.0.0", "",
                                                                         "TraceTargetConfigPluginOV2");
  plugin->setConfig(configuration);
  plugin->setTaProcess(std::make_shared<RecordingProcess>());
  plugin->setResetBeforeConfig(size % 2 == 1);
  plugin->configure();
  for (const auto& entry : plugin->modules()) plugin->getFillLevelTrace(entry.first);
  plugin->disableTraceGenerators();
  return 0;
}
