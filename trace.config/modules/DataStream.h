#pragma once
// A data stream: a trace sink whose TMC collects the formatted trace. Programmed once per build (the first
// successful enable); its rest operation stops capture; switching it off through `disable` leaves the TMC
// capturing.
#include <cstdint>
#include <memory>
#include <string>

#include "trace.config/ConfigurationModule.h"
#include "trace.config/modules/TMC.h"

namespace vexaov {

class Log;

class DataStream : public ConfigurationModule {
 public:
  explicit DataStream(std::string name);

  int getModuleType() override { return DataStreamType; }
  // Programs the TMC the first time only; later calls write nothing and answer true.
  bool enableModule(Access access) override;
  // Stops capture; false (with the incomplete-module line) without a TMC.
  bool writeDisableRegisters(Access access) override;
  bool disableModule(Access) override { return true; }
  virtual bool supportsBufferMonitoring() { return m_BufferMonitoring; }
  virtual int getFillLevel(Access) { return 0; }

  const std::shared_ptr<TMC>& getTmc() const { return m_Tmc; }
  bool isProgrammed() const { return m_Programmed; }

 protected:
  // Settings shared by both streams, each with its loader's message on failure.
  struct TmcLocation {
    bool enableBuffer = false;
    std::string memorySpace;
    std::uint64_t baseAddress = 0;
  };
  static bool readTmcLocation(const std::shared_ptr<ConfigBlock>& block, Log& logger, TmcLocation& location);
  // The first selected "TraceCollectionMode" value.
  static bool readCollectionMode(const std::shared_ptr<ConfigBlock>& block, Log& logger, std::string& mode);
  static bool missingBlock(Log& logger);

  // Unlock, stop capture, circular when the collection mode is "Overwrite", the given kind, then configure.
  bool programTmc(Access access, std::uint32_t kind);
  // The stream is complete exactly while it has a TMC.
  void setTmc(std::shared_ptr<TMC> tmc);

  std::string m_BufferMode;
  std::string m_CollectionMode;
  bool m_BufferMonitoring = false;
  bool m_Programmed = false;
  std::shared_ptr<TMC> m_Tmc;
};

// On-chip trace memory: an ETF used as a buffer, or as a FIFO for "PassThrough".
class TobraModule : public DataStream {
 public:
  TobraModule(std::string name, std::shared_ptr<ConfigBlock> block);
  bool writeEnableRegisters(Access access) override;
  bool loadDataStreamSettings(std::shared_ptr<ConfigBlock> block);
};

// A buffer in system memory behind an ETR.
class TobraModuleDDR : public DataStream {
 public:
  TobraModuleDDR(std::string name, std::shared_ptr<ConfigBlock> block);
  bool writeEnableRegisters(Access access) override;
  // Refuses (no TMC) a buffer address beyond 40 bits or a size whose word count exceeds 32 bits, which the
  // TMC's registers cannot hold.
  bool loadDataStreamSettings(std::shared_ptr<ConfigBlock> block);

  std::uint64_t getTraceBufferBaseAddress() const { return m_TraceBufferBaseAddress; }
  std::uint64_t getTraceBufferSize() const { return m_TraceBufferSize; }

 private:
  std::uint64_t m_TraceBufferSize = 0;
  std::uint64_t m_TraceBufferBaseAddress = 0;
};

}  // namespace vexaov
