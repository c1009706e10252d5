/*
 * Runs one trace collection for the plugin. It builds an OV1ProbeRegisters from the plugin's
 * configuration and opens the output file. The registers drain the DDR or ETF trace memory into
 * the file, lock the memory back, and the file is closed. As the plugin's friend, the registers
 * object reaches its file handle, write-failure flag, abort flag, status and target process. Both
 * return paths of collect reset the status to 0 and clear the abort request.
 */
#include "probe/OV1ProbePlugin.h"

#include "common/Exception.h"
#include "common/Log.h"
#include "probe/OV1ProbeRegisters.h"

namespace OV {
namespace {

vexaov::Log& logger() {
  static vexaov::Log log("vx.OV1ProbePlugin");
  return log;
}

}  // namespace

OV1ProbePlugin::OV1ProbePlugin(std::string uuid, std::string version, std::string configPath, std::string name)
    : vexaov::Plugin(uuid, version, configPath, name) {}

OV1ProbePlugin::~OV1ProbePlugin() = default;

void OV1ProbePlugin::setTaProcess(std::shared_ptr<vexaov::TaProcess> process) { m_taProcess = std::move(process); }

std::FILE* OV1ProbePlugin::openOutputFile(std::string path) {
  // An empty path opens nothing. m_writeFailed is cleared for each collection so an earlier write
  // error does not carry over.
  if (!path.empty()) m_file = std::fopen(path.c_str(), "wb");
  m_writeFailed = false;
  return m_file;
}

bool OV1ProbePlugin::closeOutputFile() {
  if (!m_file) return true;
  // The handle is cleared even when fclose fails, so the file is never closed twice.
  const bool closed = std::fclose(m_file) == 0;
  m_file = nullptr;
  return closed;
}

bool OV1ProbePlugin::collect(const std::string& outputPath, const std::string& /*soc*/) {
  bool result = false;
  try {
    // The constructor reads the data stream settings and throws when one is missing, ending the
    // collection before any file is opened.
    m_registers = std::make_shared<OV1ProbeRegisters>(this);
  } catch (const vexaov::Exception& e) {
    logger().Get("[PerformanceMetrics][COLLECT_DATA]: Cannot address the trace memory: " + e.getMessage(),
                 vexaov::logERROR);
    m_status = 0;
    m_abort = false;
    return false;
  }
  logger().Get("[PerformanceMetrics][COLLECT_DATA]: Start collecting!", vexaov::logINFO);
  // A file that cannot be created ends the collection before any target access; an empty path drains the
  // trace memory without writing.
  if (!openOutputFile(outputPath) && !outputPath.empty()) {
    logger().Get("[PerformanceMetrics][COLLECT_DATA]: Cannot open output file " + outputPath, vexaov::logERROR);
  } else {
    const bool readOut =
        m_registers->traceLocation() == "DDR" ? m_registers->readDDRBuffer() : m_registers->readInternalETFBuffer();
    // Relocking and closing run whatever the read-out returned, so the lock state is restored and
    // the file closed on failure too.
    const bool relocked = m_registers->lockBack();
    const bool closed = closeOutputFile();
    if (!closed || m_writeFailed)
      logger().Get("[PerformanceMetrics][COLLECT_DATA]: Cannot write output file " + outputPath, vexaov::logERROR);
    result = readOut && relocked && closed && !m_writeFailed;
  }
  if (!result) logger().Get("[PerformanceMetrics][COLLECT_DATA]: Error while reading trace buffer!", vexaov::logERROR);
  m_status = 0;
  m_abort = false;
  logger().Get("[PerformanceMetrics][COLLECT_DATA]: Stop collecting!", vexaov::logINFO);
  return result;
}

}  // namespace OV
