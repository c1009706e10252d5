#pragma once
// The trace memory controller (TMC) that holds the collected trace: found through the "Data Streams" block, either
// an ETF (trace in its RAM) or an ETR (trace in system memory, "DDR"). Unlocks and relocks it, stops it with a
// manual flush and drains its RRD register into the plugin's file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "target.access/TaProcess.h"
#include "target.access/vexaov/Register.h"

namespace OV {

class OV1ProbePlugin;

class OV1ProbeRegisters {
 public:
  using Reg = vexaov::Register<std::uint32_t>;

  // Reads the data-stream settings and builds the register map of the chosen TMC. Throws vexaov::Exception when
  // the settings needed to address the TMC are missing.
  explicit OV1ProbeRegisters(OV1ProbePlugin* plugin);

  bool initRegisters();
  bool lockBack();
  // Unlocks the TMC at `tmc` and starts a manual flush that stops it.
  bool writeFunnelRegisters(ExtAddress tmc, std::shared_ptr<vexaov::TaProcess> process);
  // Reads the TMC's STS until TMCReady (bit 2) shows, at most the plugin's poll limit; false with an ERROR line
  // when it never does.
  bool waitForStop(const ExtAddress& tmc, std::shared_ptr<vexaov::TaProcess> process);

  bool readInternalETFBuffer();
  bool readDDRBuffer();
  bool readTraceBuffer(std::uint32_t size, std::shared_ptr<vexaov::TaProcess> process, Reg rrd);

  const std::string& traceLocation() const { return m_traceLocation; }
  const std::vector<ExtAddress>& etfBuffers() const { return m_etfBuffers; }
  const std::string& memSpace() const { return m_memSpace; }
  std::uint64_t baseAddress() const { return m_baseAddress; }

 private:
  void loadDataStreamSettings();
  void initValues();
  std::shared_ptr<vexaov::TaProcess> process() const;
  // Reads a register; on failure logs `sentence` with the exception's trace and returns false.
  bool readLogged(const Reg& reg, std::uint32_t& value, const char* sentence);
  bool writeLogged(const Reg& reg, std::uint32_t value, const char* sentence);
  bool writeWords(const std::uint32_t* words, std::uint32_t count);

  OV1ProbePlugin* m_plugin;
  std::string m_traceLocation;
  std::string m_memSpace;
  std::uint64_t m_baseAddress = 0;
  std::uint32_t m_bufferSize = 0;
  std::uint32_t m_writePointer = 0;
  bool m_wasLocked = false;
  std::vector<ExtAddress> m_etfBuffers;

  struct EtfMap {
    Reg ctl, lsr, lar, trg, rdp, mode, rrp, rwp, rrd, sts;
  } m_etf;
  struct EtrMap {
    Reg lsr, lar, ffcr, trg, ctl, rsz, mode, dbalo, dbahi, axictl, devid, sts, rrp, rwp, rrd;
  } m_etr;
};

}  // namespace OV
