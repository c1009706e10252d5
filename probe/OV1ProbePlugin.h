#pragma once
// The probe plugin: one collection opens the output file, has OV1ProbeRegisters read the trace memory out into
// it, locks the trace memory again and closes the file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "common/Plugin.h"
#include "probe/ITraceProbe.h"
#include "target.access/TaProcess.h"

namespace OV {

class OV1ProbeRegisters;

class OV1ProbePlugin : public vexaov::Plugin, public vexaov::ITraceProbe {
 public:
  OV1ProbePlugin(std::string uuid, std::string version, std::string configPath, std::string name);
  ~OV1ProbePlugin() override;

  virtual void setTaProcess(std::shared_ptr<vexaov::TaProcess> process);
  // Opens the file for writing ("wb") for a non-empty path; the stored handle (none for an empty path or a failed
  // open).
  virtual std::FILE* openOutputFile(std::string path);
  // Closes the stored file; false when the close reported an error (buffered data not written).
  virtual bool closeOutputFile();

  bool collect(const std::string& outputPath, const std::string& soc) override;
  void abort() override { m_abort = true; }
  std::int32_t getStatus() override { return m_status; }

  // How many STS reads wait for a flushed trace memory to stop (100 at start).
  void setStatusPollLimit(int reads) { m_statusPollLimit = reads; }

 private:
  friend class OV1ProbeRegisters;

  std::FILE* m_file = nullptr;
  bool m_abort = false;
  std::int32_t m_status = 0;
  bool m_writeFailed = false;
  int m_statusPollLimit = 100;
  std::shared_ptr<OV1ProbeRegisters> m_registers;
  std::shared_ptr<vexaov::TaProcess> m_taProcess;
};

}  // namespace OV
