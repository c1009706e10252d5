// The two read-outs of OV1ProbeRegisters and their chunk loop: stop the TMC with a manual flush, then drain RRD in
// piped chunks up to the end marker into the plugin's file.
#include <cstdio>
#include <iostream>
#include <vector>

#include "common/Exception.h"
#include "common/Log.h"
#include "probe/OV1ProbePlugin.h"
#include "probe/OV1ProbeRegisters.h"

namespace OV {

// Defined in OV1ProbeRegisters.cpp, so the read-out logs under the registers' logger.
vexaov::Log& registersLogger();

namespace {

// A word equal to this marks the end of the stored trace; neither it nor any word after it in the
// chunk is written.
constexpr std::uint32_t kEndMarker = 0xFFFFFFFFu;
constexpr std::uint32_t kMaxChunk = 1024;
// Reading this many words without meeting the end marker stops the loop as a failure.
constexpr std::uint64_t kMaxWords = 0x7D000000ull;

void logError(const std::string& text) { registersLogger().Get(text, vexaov::logERROR); }

// The carriage return makes each value overwrite the previous one on the same line.
void showProgress(float percent) { std::fprintf(stderr, "%.2f %%\r", static_cast<double>(percent)); }

}  // namespace

// Each word goes to the file most significant byte first: the order in which the target delivered its bytes.
bool OV1ProbeRegisters::writeWords(const std::uint32_t* words, std::uint32_t count) {
  // With no file (empty output path) the words are read and discarded.
  if (!m_plugin->m_file || count == 0) return true;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    bytes[4 * i] = static_cast<unsigned char>(words[i] >> 24);
    bytes[4 * i + 1] = static_cast<unsigned char>(words[i] >> 16);
    bytes[4 * i + 2] = static_cast<unsigned char>(words[i] >> 8);
    bytes[4 * i + 3] = static_cast<unsigned char>(words[i]);
  }
  // A short write sets the plugin's m_writeFailed, which collect reports as a write error.
  if (std::fwrite(bytes.data(), 1, bytes.size(), m_plugin->m_file) != bytes.size()) {
    m_plugin->m_writeFailed = true;
    return false;
  }
  return true;
}

bool OV1ProbeRegisters::readTraceBuffer(std::uint32_t size, std::shared_ptr<vexaov::TaProcess> process, Reg rrd) {
  // The chunk is size itself when it lies in 1..1024, else 1024. Size 300 reads 300 words per
  // chunk; size 0 or 5000 reads 1024.
  const std::uint32_t chunk = size >= 1 && size <= kMaxChunk ? size : kMaxChunk;
  std::uint64_t total = 0;
  std::uint64_t lastShown = 0;
  bool result = true;
  std::vector<std::uint32_t> words(chunk);
  try {
    for (;;) {
      if (total >= kMaxWords) {
        result = false;
        break;
      }
      // An abort is checked before each chunk and leaves through the common end, which reports
      // 100% and returns true.
      if (m_plugin->m_abort) break;
      std::fill(words.begin(), words.end(), 0);
      rrd.readPiped(process, chunk, words.data());
      std::uint32_t n = 0;
      while (n < chunk && words[n] != kEndMarker) ++n;
      if (!writeWords(words.data(), n)) {
        logError("[OV1ProbeRegisters::readTraceBuffer]: Error while writing the output file.");
        return false;
      }
      total += n;
      // A marker inside this chunk means the memory is drained.
      if (n < chunk) {
        showProgress(100);
        m_plugin->m_status = 100;
        return true;
      }
      if (total != lastShown) {
        lastShown = total;
        // Progress is words read against size. With size 4096 and 1024-word chunks, two full
        // chunks give 50%. Above 100%, more words came back than size allows; with size 0 the
        // first full chunk already fails.
        const float progress = static_cast<float>(total) / static_cast<float>(size) * 100.0f;
        if (progress > 100) {
          showProgress(100);
          m_plugin->m_status = 100;
          logError(
              "[OV1ProbeRegisters::readTraceBuffer]: Internal buffer read contents exceeded buffer total size. Never "
              "found final value of TMC_INVALID_BUFFER_DATA - 0xffff");
          return false;
        }
        showProgress(progress);
        m_plugin->m_status = static_cast<std::int32_t>(progress);
      }
    }
  } catch (const vexaov::Exception& e) {
    // A target access error prints its message and fails without setting the status to 100.
    std::cerr << e.getMessage();
    return false;
  }
  showProgress(100);
  m_plugin->m_status = 100;
  return result;
}

bool OV1ProbeRegisters::readInternalETFBuffer() {
  if (!initRegisters()) {
    logError("[readInternalETFBuffer]: Unable to init registers.");
    return false;
  }
  auto access = process();
  if (!access) {
    logError("[getTAProcess]: No active process set.");
    return false;
  }
  const ExtAddress self(m_baseAddress, "");
  writeFunnelRegisters(self, access);
  // The result of writeFunnelRegisters is not checked here; only the wait for TMCReady decides
  // whether to go on.
  if (!waitForStop(self, access)) return false;
  std::uint32_t depth = 0;
  // RWP is read again after the flush. RDP gives the depth used as the chunk and progress size.
  if (!readLogged(m_etf.rwp, m_writePointer, "[initValues]: Error while reading ETF's RWP register.") ||
      !readLogged(m_etf.rdp, depth, "[initValues]: Error while reading ETF's RDP register."))
    return false;
  const bool drained = readTraceBuffer(depth, access, m_etf.rrd);
  std::uint32_t readPointer = 0;
  if (!readLogged(m_etf.rrp, readPointer, "[readInternalETFBuffer]: Error while reading contents of RRD register."))
    return false;
  // After a full drain the read pointer must have reached the write pointer; an abort skips this
  // check.
  if (readPointer != m_writePointer && !m_plugin->m_abort) return false;
  return drained;
}

bool OV1ProbeRegisters::readDDRBuffer() {
  if (!initRegisters()) {
    logError("[readDDRBuffer]: Unable to init registers.");
    return false;
  }
  auto access = process();
  if (!access) {
    logError("[getTAProcess]: No active process set.");
    return false;
  }
  // Every enabled ETF flushes into the ETR and stops; one that does not stop is reported and passed by.
  for (const auto& etf : m_etfBuffers)
    if (writeFunnelRegisters(etf, access)) waitForStop(etf, access);
  // The ETR at the module base is flushed and must stop last, after the ETFs that flush into it.
  const ExtAddress self(m_baseAddress, "");
  writeFunnelRegisters(self, access);
  if (!waitForStop(self, access)) return false;
  if (!readLogged(m_etr.rwp, m_writePointer, "[readDDRBuffer]: Error while reading ETR's RWP register.")) return false;
  // m_bufferSize was read from RSZ in initRegisters.
  if (!readTraceBuffer(m_bufferSize, access, m_etr.rrd)) {
    logError("[readDDRBuffer]: Error while reading trace buffer at " + m_etr.rrd.getName());
    return false;
  }
  // CTL is cleared before AXICTL, and AXICTL is left untouched when clearing CTL fails.
  return writeLogged(m_etr.ctl, 0, "[readDDRBuffer]: Error while writing ETR's CTL register.") &&
         writeLogged(m_etr.axictl, 0, "[readDDRBuffer]: Error while writing ETR's AXICTL register.");
}

}  // namespace OV
