/*
 * Switches the decoder's shared logger by writing a small settings file to the test temp folder,
 * having etmLog() read it, and deleting it again. DebugLevel raises the level to DEBUG for its
 * lifetime and sets ERROR afterwards. LogCapture sends ERROR output to a per-process file and
 * deletes that file on destruction, so text() has to be read before then. configuredContext gives
 * a decoder context with a fresh trace data set and, optionally, one ETM source under kAtbId made
 * current.
 */
#include "etm40.decoder/tests/EtmTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "etm40.decoder/ETM4Config.h"
#include "etm40.decoder/ETM4Log.h"
#include "etm40.decoder/ETM4Tables.h"

namespace ETM4_0 {
namespace testing {
namespace {

void setLevel(const std::string& level) {
  // The process id in the name keeps test processes running at once from sharing a settings file.
  const std::string path = ::testing::TempDir() + "etm_log_" + std::to_string(::getpid()) + ".cfg";
  std::ofstream(path) << "level = " << level << "\n";
  etmLog().ReadConfiguration(path);
  std::remove(path.c_str());
}

}  // namespace

DebugLevel::DebugLevel() { setLevel("DEBUG"); }
DebugLevel::~DebugLevel() { setLevel("ERROR"); }

}  // namespace testing
}  // namespace ETM4_0

namespace ETM4_0 {
namespace testing {

LogCapture::LogCapture() : m_Path(::testing::TempDir() + "etm_log_" + std::to_string(::getpid()) + ".txt") {
  const std::string settings = m_Path + ".cfg";
  std::ofstream(settings) << "level = ERROR\ndestination = " << m_Path << "\n";
  etmLog().ReadConfiguration(settings);
  std::remove(settings.c_str());
}

LogCapture::~LogCapture() {
  const std::string settings = m_Path + ".cfg";
  std::ofstream(settings) << "level = ERROR\n";
  etmLog().ReadConfiguration(settings);
  std::remove(settings.c_str());
  std::remove(m_Path.c_str());
}

std::string LogCapture::text() const {
  std::ifstream in(m_Path);
  // A missing or unwritten file yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ContextPtr configuredContext(bool withSource) {
  auto context = std::make_shared<ETM4_0DecoderContext>("core", nullptr);
  context->traceDataSet = vexaov::createTraceDataSet(0);
  if (withSource) {
    auto cfg = std::make_shared<ETMCfg>("Cortex-A53", kAtbId);
    cfg->configure(nullptr, context->traceDataSet);
    cfg->setProperty(PropertyHardwareContext, std::uint32_t(0));
    // Registered under "core", the name the context was created with, and also made the current
    // source.
    context->sourceIds["core"] = kAtbId;
    context->sourceConfigs[kAtbId] = cfg;
    context->currentSourceId = kAtbId;
  }
  return context;
}

}  // namespace testing
}  // namespace ETM4_0
