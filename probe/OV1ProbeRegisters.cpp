/*
 * Maps the trace memory controller registers from the configuration and wraps its target accesses.
 * The constructor reads the Data Streams settings, throwing vexaov::Exception when one is missing,
 * then lays out the ETF or ETR registers at fixed offsets from the module base. A read-out calls
 * initRegisters first, which unlocks the controller when LSR shows it locked and samples its
 * pointers. collect calls lockBack afterwards to restore that lock. readLogged and writeLogged
 * turn any std::exception into a logged false.
 */
#include "probe/OV1ProbeRegisters.h"

#include "common/ConfigAttribute.h"
#include "common/Configuration.h"
#include "common/Exception.h"
#include "common/Log.h"
#include "probe/OV1ProbePlugin.h"
#include "trace.config/ConfigAttributes.h"

namespace OV {

// Also used by OV1ProbeReadout.cpp; the static logger is created on first use.
vexaov::Log& registersLogger() {
  static vexaov::Log log("vexa.ov1probeplugin.OV1ProbeRegisters");
  return log;
}

namespace {

// Written to LAR to unlock a controller; lockBack writes 0 to lock it again.
constexpr std::uint32_t kUnlockKey = 0xC5ACCE55;
constexpr std::uint32_t kFlushAndStop = 0x1040;  // FFCR: stop on flush (bit 12), manual flush (bit 6)
// Polled by waitForStop; a controller with this bit set counts as stopped.
constexpr std::uint32_t kStatusReady = 1u << 2;  // STS.TMCReady

void logError(const std::string& text) { registersLogger().Get(text, vexaov::logERROR); }

// The fixed sentence, then the exception's trace text for one of the suite's exceptions.
void logFailure(const char* sentence, const std::exception& failure) {
  std::string text = sentence;
  // Exceptions other than vexaov::Exception log only the sentence.
  if (auto* e = dynamic_cast<const vexaov::Exception*>(&failure)) vexaov::formatExceptionTrace(text, *e);
  logError(text);
}

[[noreturn]] void missing(const std::string& what) {
  // Thrown out of the constructor and caught by collect, which then fails the collection.
  throw vexaov::Exception(__FILE__, __LINE__, "[loadDataStreamSettings] Missing " + what);
}

}  // namespace

OV1ProbeRegisters::OV1ProbeRegisters(OV1ProbePlugin* plugin) : m_plugin(plugin) {
  // initValues needs the trace location, base address and memory space that loadDataStreamSettings
  // sets, so it must run second.
  loadDataStreamSettings();
  initValues();
}

std::shared_ptr<vexaov::TaProcess> OV1ProbeRegisters::process() const { return m_plugin->m_taProcess; }

void OV1ProbeRegisters::loadDataStreamSettings() {
  auto config = m_plugin->getConfig();
  // A plugin without configuration is reported like a missing block.
  auto streams = config ? config->getConfigBlock("Data Streams") : nullptr;
  if (!streams) missing("block 'Data Streams'");
  auto location = vexaov::findAttribute<vexaov::EnumAttribute>(streams, "TraceLocation");
  if (!location) missing("attribute 'TraceLocation'");
  // Only the first selected TraceLocation value is used, as the name of a sub-block of Data
  // Streams.
  auto values = vexaov::selectedValues(*location);
  if (values.empty()) missing("value of 'TraceLocation'");
  auto selected = streams->getConfigBlock(values[0]);
  if (!selected) missing("block '" + values[0] + "'");

  const std::string name = selected->getName();
  // Any selected block name containing DDR selects the DDR path; every other name selects ETF.
  m_traceLocation = name.find("DDR") != std::string::npos ? "DDR" : "ETF";
  auto memSpace = vexaov::findAttribute<vexaov::StringAttribute>(selected, "MemSpace");
  if (!memSpace) logError("[OV1 Probe Registers] Could not find MemSpace attribute.");
  auto base = vexaov::findAttribute<vexaov::Addr64Attribute>(selected, "Module Base Address");
  if (!base) logError("[loadDataStreamSettings] Could not find 'Module Base Address' for " + name);
  // Both absent attributes are logged before the single throw.
  if (!memSpace || !base) missing("'MemSpace' or 'Module Base Address' of " + name);
  const std::string space = memSpace->getValue(false);

  // On the DDR path, each Data Streams block whose name contains ETF and whose Enable Buffer is
  // true becomes a controller to flush. A block without that attribute is logged and skipped. An
  // enabled one without a base address throws.
  if (m_traceLocation == "DDR") {
    auto blocks = streams->getConfigBlocks();
    for (std::size_t i = 0; i < blocks->size(); ++i) {
      auto block = (*blocks)[i];
      const std::string etfName = block->getName();
      if (etfName.find("ETF") == std::string::npos) continue;
      auto enable = vexaov::findAttribute<vexaov::BoolAttribute>(block, "Enable Buffer");
      if (!enable) {
        logError("[OV1 Probe Registers] Could not find attribute Enable Buffer for " + etfName);
        continue;
      }
      if (!enable->getValue()) continue;
      auto etfBase = vexaov::findAttribute<vexaov::Addr64Attribute>(block, "Module Base Address");
      if (!etfBase) {
        logError("[loadDataStreamSettings] Could not find 'Module Base Address' for " + etfName);
        missing("'Module Base Address' of " + etfName);
      }
      // Each ETF takes the memory space string of the selected block, not one of its own.
      m_etfBuffers.emplace_back(etfBase->getValue(), space);
    }
  }
  m_memSpace = ExtAddress::getMemorySpaceId(space);
  // base cannot be null here, because a missing one already threw above.
  m_baseAddress = base->getValue();
}

void OV1ProbeRegisters::initValues() {
  const std::uint64_t b = m_baseAddress;
  const std::string& s = m_memSpace;
  // Only the map of the selected location is filled. Entries are positional, so their order must
  // follow the fields of EtfMap. Each is an offset from the module base, for example RRD at base +
  // 0x010.
  if (m_traceLocation == "ETF") {
    m_etf = EtfMap{Reg(b, 0x020, s, "ctl_reg_address_etf"),  Reg(b, 0xFB4, s, "lsr_reg_address_etf"),
                   Reg(b, 0xFB0, s, "lar_reg_address_etf"),  Reg(b, 0x01C, s, "trg_reg_address_etf"),
                   Reg(b, 0x004, s, "rdp_reg_address_etf"),  Reg(b, 0x028, s, "mode_reg_address_etf"),
                   Reg(b, 0x014, s, "rrp_reg_address_etf"),  Reg(b, 0x018, s, "rwp_reg_address_etf"),
                   Reg(b, 0x010, s, "rrd_reg_address_etf"),  Reg(b, 0x00C, s, "sts_reg_address_etf")};
  } else {
    // The ETR's FFCR at 0x304, LAR at 0xFB0 and STS at 0x00C are the offsets writeFunnelRegisters
    // and waitForStop use for any controller.
    m_etr = EtrMap{Reg(b, 0xFB4, s, "lsr_reg_address_etr"),   Reg(b, 0xFB0, s, "lar_reg_address_etr"),
                   Reg(b, 0x304, s, "ffcr_reg_address_etr"),  Reg(b, 0x01C, s, "trg_reg_address_etr"),
                   Reg(b, 0x020, s, "ctl_reg_address_etr"),   Reg(b, 0x004, s, "rsz_reg_address_etr"),
                   Reg(b, 0x028, s, "mode_reg_address_etr"),  Reg(b, 0x118, s, "dbalo_reg_address_etr"),
                   Reg(b, 0x11C, s, "dbahi_reg_address_etr"), Reg(b, 0x110, s, "axictl_reg_address_etr"),
                   Reg(b, 0xFC8, s, "devid_reg_address_etr"), Reg(b, 0x00C, s, "sts_reg_address_etr"),
                   Reg(b, 0x014, s, "rrp_reg_address_etr"),   Reg(b, 0x018, s, "rwp_reg_address_etr"),
                   Reg(b, 0x010, s, "rrd_reg_address_etr")};
  }
}

bool OV1ProbeRegisters::readLogged(const Reg& reg, std::uint32_t& value, const char* sentence) {
  try {
    // value is assigned only when the read returns, so on failure the caller's value is left as it
    // was.
    value = reg.read(process());
    return true;
  } catch (const std::exception& e) {
    logFailure(sentence, e);
    return false;
  }
}

bool OV1ProbeRegisters::writeLogged(const Reg& reg, std::uint32_t value, const char* sentence) {
  try {
    reg.write(process(), value);
    return true;
  } catch (const std::exception& e) {
    logFailure(sentence, e);
    return false;
  }
}

bool OV1ProbeRegisters::initRegisters() {
  if (!process()) {
    logError("[initValues]: No active process set.");
    return false;
  }
  std::uint32_t value = 0;
  if (m_traceLocation == "DDR") {
    if (!readLogged(m_etr.lsr, value, "[initValues]: Error while reading ETR's LSR register.")) return false;
    // LSR bit 1 set means locked. LSR 0x3 is unlocked with the key and later relocked; LSR 0x1
    // leaves the lock alone both times.
    m_wasLocked = (value & 0x2) != 0;
    if (m_wasLocked && !writeLogged(m_etr.lar, kUnlockKey, "[initValues]: Error while writing LAR register to unlock ETR."))
      return false;
    // MODE, STS, DBAHI, DBALO and RRP go into a scratch value, so only whether they can be read
    // matters. RSZ sets m_bufferSize and RWP sets m_writePointer. The chain stops at the first
    // failing read.
    return readLogged(m_etr.mode, value, "[initValues]: Error while reading ETR's MODE register.") &&
           readLogged(m_etr.sts, value, "[initValues]: Error while reading ETR's STS register.") &&
           readLogged(m_etr.dbahi, value, "[initValues]: Error while reading ETR's DBAHI register.") &&
           readLogged(m_etr.dbalo, value, "[initValues]: Error while reading ETR's DBALO register.") &&
           readLogged(m_etr.rsz, m_bufferSize, "[initValues]: Error while reading ETR's RSZ register.") &&
           readLogged(m_etr.rwp, m_writePointer, "[initValues]: Error while reading ETR's RWP register.") &&
           readLogged(m_etr.rrp, value, "[initValues]: Error while reading ETR's RRP register.");
  }
  // The ETF path reads no size register; readInternalETFBuffer takes its depth from RDP instead.
  if (!readLogged(m_etf.lsr, value, "[initValues]: Error while reading ETF's LSR register.")) return false;
  m_wasLocked = (value & 0x2) != 0;
  if (m_wasLocked && !writeLogged(m_etf.lar, kUnlockKey, "[initValues]: Error while writing LAR register to unlock ETF."))
    return false;
  return readLogged(m_etf.mode, value, "[initValues]: Error while reading ETF's MODE register.") &&
         readLogged(m_etf.sts, value, "[initValues]: Error while reading ETF's STS register.") &&
         readLogged(m_etf.rwp, m_writePointer, "[initValues]: Error while reading ETF's RWP register.") &&
         readLogged(m_etf.rrp, value, "[initValues]: Error while reading ETF's RRP register.");
}

bool OV1ProbeRegisters::lockBack() {
  if (!process()) {
    logError("[initValues]: No active process set.");
    return false;
  }
  // Relocks only a controller that initRegisters found locked.
  if (!m_wasLocked) return true;
  if (m_traceLocation == "DDR")
    return writeLogged(m_etr.lar, 0, "[initValues]: Error while writing LAR register to lock ETR back.");
  return writeLogged(m_etf.lar, 0, "[initValues]: Error while writing LAR register to lock ETF back.");
}

bool OV1ProbeRegisters::writeFunnelRegisters(ExtAddress tmc, std::shared_ptr<vexaov::TaProcess> process) {
  if (!process) {
    logError("[getTAProcess]: No active process set.");
    return false;
  }
  // The decimal address tells apart the registers of different controllers by name, for example
  // TMC_LAR4096 for address 4096.
  const std::string suffix = std::to_string(tmc.getAddress());
  try {
    // Both registers use m_memSpace, not the memory space stored in tmc.
    Reg(tmc.getAddress(), 0xFB0, m_memSpace, "TMC_LAR" + suffix).write(process, kUnlockKey);
  } catch (...) {
    logError("[writeFunnelRegisters]: Error while writing TMC_LAR register.");
    return false;
  }
  try {
    Reg(tmc.getAddress(), 0x304, m_memSpace, "TMC_FFCR" + suffix).write(process, kFlushAndStop);
  } catch (...) {
    logError("[writeFunnelRegisters]: Error while writing TMC_FFCR register.");
    return false;
  }
  return true;
}

bool OV1ProbeRegisters::waitForStop(const ExtAddress& tmc, std::shared_ptr<vexaov::TaProcess> process) {
  const Reg sts(tmc.getAddress(), 0x00C, m_memSpace, "TMC_STS" + std::to_string(tmc.getAddress()));
  const int limit = m_plugin->m_statusPollLimit;
  try {
    // Reads up to limit times and stops at the first read with TMCReady set; a limit of 0 or below
    // makes no read and fails.
    for (int i = 0; i < limit; ++i)
      if (sts.read(process) & kStatusReady) return true;
  } catch (const std::exception& e) {
    // A failed read ends the wait at once instead of retrying.
    logFailure("[waitForStop]: Error while reading TMC_STS register.", e);
    return false;
  }
  logError("[waitForStop]: TMC at address " + std::to_string(tmc.getAddress()) + " not ready after " +
           std::to_string(limit) + " status reads.");
  return false;
}

}  // namespace OV
